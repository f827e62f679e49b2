"""Prints the decoder step of both programs side by side from their JSON:

    compare.py ORVO_BENCH_JSON LLAMA_BENCH_JSON

The first is Google Benchmark's output of qwen3asr_decoder_bench's
DecoderStep cases at one depth, the second llama-bench's (-o json) at the
same depth and threads. Each row: milliseconds per step of each, their ratio,
and each program's 4-bit step over its own 8-bit one."""
import json
import re
import sys


def ours(path: str) -> dict:
    steps = {}
    for case in json.load(open(path))["benchmarks"]:
        found = re.match(r"DecoderStep/bits:(\d+)/threads:(\d+)/depth:(\d+)", case["name"])
        if found and "ms per step" in case:
            bits, threads, depth = map(int, found.groups())
            steps[(bits, threads, depth)] = case["ms per step"]
    return steps


def theirs(path: str) -> dict:
    steps = {}
    for case in json.load(open(path)):
        bits = 8 if "Q8_0" in case["model_type"] else 4
        steps[(bits, case["n_threads"], case["n_depth"])] = 1000.0 / case["avg_ts"]
    return steps


def main(orvo_path: str, llama_path: str) -> None:
    a, b = ours(orvo_path), theirs(llama_path)
    print(f"{'bits':>4} {'threads':>7} {'depth':>5} {'Orvo ms':>9} {'llama.cpp ms':>12} "
          f"{'ratio':>6} {'Orvo x 8-bit':>12} {'llama.cpp x 8-bit':>17}")
    for key in sorted(set(a) & set(b), key=lambda k: (k[2], k[1], -k[0])):
        bits, threads, depth = key
        eight = (8, threads, depth)
        own = f"{a[key] / a[eight]:12.2f}" if bits == 4 and eight in a else f"{'':>12}"
        other = f"{b[key] / b[eight]:17.2f}" if bits == 4 and eight in b else f"{'':>17}"
        print(f"{bits:>4} {threads:>7} {depth:>5} {a[key]:9.2f} {b[key]:12.2f} "
              f"{a[key] / b[key]:6.2f} {own} {other}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
