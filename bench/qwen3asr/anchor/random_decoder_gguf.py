"""Writes the recognizer's text decoder at its 0.6B shapes (28 layers,
hidden 1024, 16 query and 8 key/value heads of 128, MLP 3072, a tied
151,936-row head) as a GGUF of random weights in Q8_0 or Q4_0, so that
llama.cpp's own benchmark steps the same network the decoder-step benchmark
does. The vocabulary is placeholder names: nothing is tokenized.

    random_decoder_gguf.py OUTPUT {q8_0|q4_0}
"""
import sys

import gguf
import numpy as np

HIDDEN, LAYERS, MLP, HEADS, KV_HEADS, HEAD_DIM, VOCAB = 1024, 28, 3072, 16, 8, 128, 151936


def main(path: str, kind: str) -> None:
    qtype, file_type = {
        "q8_0": (gguf.GGMLQuantizationType.Q8_0, gguf.LlamaFileType.MOSTLY_Q8_0),
        "q4_0": (gguf.GGMLQuantizationType.Q4_0, gguf.LlamaFileType.MOSTLY_Q4_0),
    }[kind]
    rng = np.random.default_rng(7)
    writer = gguf.GGUFWriter(path, "qwen3")
    writer.add_context_length(8192)
    writer.add_embedding_length(HIDDEN)
    writer.add_block_count(LAYERS)
    writer.add_feed_forward_length(MLP)
    writer.add_head_count(HEADS)
    writer.add_head_count_kv(KV_HEADS)
    writer.add_key_length(HEAD_DIM)
    writer.add_value_length(HEAD_DIM)
    writer.add_rope_freq_base(1e6)
    writer.add_layer_norm_rms_eps(1e-6)
    writer.add_file_type(file_type)
    writer.add_tokenizer_model("gpt2")
    writer.add_tokenizer_pre("qwen2")
    writer.add_token_list([f"t{i}" for i in range(VOCAB)])
    writer.add_token_types([gguf.TokenType.NORMAL] * VOCAB)
    # The loader wants a merge table; none is ever used.
    writer.add_token_merges(["t 0"])
    writer.add_bos_token_id(151643)
    writer.add_eos_token_id(151645)

    def matrix(name: str, rows: int, columns: int) -> None:
        values = rng.standard_normal((rows, columns), dtype=np.float32) * np.float32(0.02)
        writer.add_tensor(name, gguf.quants.quantize(values, qtype), raw_dtype=qtype)

    def ones(name: str, size: int) -> None:
        writer.add_tensor(name, np.ones(size, dtype=np.float32))

    matrix("token_embd.weight", VOCAB, HIDDEN)
    ones("output_norm.weight", HIDDEN)
    for layer in range(LAYERS):
        block = f"blk.{layer}."
        ones(block + "attn_norm.weight", HIDDEN)
        matrix(block + "attn_q.weight", HEADS * HEAD_DIM, HIDDEN)
        matrix(block + "attn_k.weight", KV_HEADS * HEAD_DIM, HIDDEN)
        matrix(block + "attn_v.weight", KV_HEADS * HEAD_DIM, HIDDEN)
        matrix(block + "attn_output.weight", HIDDEN, HEADS * HEAD_DIM)
        ones(block + "attn_q_norm.weight", HEAD_DIM)
        ones(block + "attn_k_norm.weight", HEAD_DIM)
        ones(block + "ffn_norm.weight", HIDDEN)
        matrix(block + "ffn_gate.weight", MLP, HIDDEN)
        matrix(block + "ffn_up.weight", MLP, HIDDEN)
        matrix(block + "ffn_down.weight", HIDDEN, MLP)
    writer.write_header_to_file()
    writer.write_kv_data_to_file()
    writer.write_tensors_to_file()
    writer.close()


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[2] not in ("q8_0", "q4_0"):
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
