"""The voice activity detector against its publisher's own model.

Runs the publisher's ONNX file (from its package on the package index,
installed in build/reference-venv by scripts/reference-env) through
onnxruntime chunk by chunk, 512 samples with the 64 before them and the
state carried, and our network on the same file converted by our converter,
over a fixed clip of tones, noise and silence; every probability must agree
within 1e-3.

Usage: vad_reference.py <silero-reference-run> <work folder>
"""

import importlib.util
import pathlib
import subprocess
import sys

import numpy as np
import onnxruntime

RATE = 16000
CHUNK = 512
CONTEXT = 64
TOLERANCE = 1e-3


def clip() -> np.ndarray:
    """About 10 s alternating between silence, noise and voiced-like sounds:
    a pitch-gliding harmonic tone under a syllable-rate envelope, a chirp,
    and both with noise under them."""
    rng = np.random.default_rng(20270101)
    t = np.arange(RATE) / RATE
    silence = np.zeros(RATE // 2)
    pitch = 140 + 30 * np.sin(2 * np.pi * 1.5 * t)
    phase = 2 * np.pi * np.cumsum(pitch) / RATE
    voiced = sum(np.sin(k * phase) / k for k in range(1, 12))
    syllables = 0.5 * (1 - np.cos(2 * np.pi * 4 * t))
    vowel = 0.3 * voiced * syllables
    chirp = 0.3 * np.sin(2 * np.pi * (200 * t + 900 * t * t))
    noise = rng.normal(0, 0.05, RATE)
    parts = [silence, vowel, silence, noise, vowel + 0.3 * noise, chirp, silence,
             0.1 * vowel, vowel, noise * 0.2, chirp + vowel, silence, vowel]
    return np.concatenate(parts).astype(np.float32)


def publisher_model() -> pathlib.Path:
    # Found without importing the package, which would load torch.
    spec = importlib.util.find_spec("silero_vad")
    if spec is None or not spec.submodule_search_locations:
        raise SystemExit("vad_reference.py: the silero-vad package is not installed")
    return pathlib.Path(list(spec.submodule_search_locations)[0]) / "data" / "silero_vad.onnx"


def reference_probabilities(model: pathlib.Path, samples: np.ndarray) -> np.ndarray:
    options = onnxruntime.SessionOptions()
    options.intra_op_num_threads = 1
    session = onnxruntime.InferenceSession(str(model), options,
                                           providers=["CPUExecutionProvider"])
    state = np.zeros((2, 1, 128), dtype=np.float32)
    context = np.zeros((1, CONTEXT), dtype=np.float32)
    rate = np.array(RATE, dtype=np.int64)
    out = []
    for start in range(0, len(samples) - CHUNK + 1, CHUNK):
        chunk = samples[start:start + CHUNK].reshape(1, CHUNK)
        x = np.concatenate([context, chunk], axis=1)
        probability, state = session.run(None, {"input": x, "state": state, "sr": rate})
        context = x[:, -CONTEXT:]
        out.append(float(probability.reshape(-1)[0]))
    return np.array(out)


def main() -> int:
    runner, work = sys.argv[1], pathlib.Path(sys.argv[2])
    work.mkdir(parents=True, exist_ok=True)
    samples = clip()
    clip_file = work / "clip.f32"
    samples.tofile(clip_file)
    model = publisher_model()
    expected = reference_probabilities(model, samples)
    result = subprocess.run([runner, str(model), str(work), str(clip_file)],
                            capture_output=True, text=True, check=False)
    if result.returncode != 0:
        print(result.stderr, file=sys.stderr)
        return 1
    ours = np.array([float(line) for line in result.stdout.split()])
    if ours.shape != expected.shape:
        print(f"vad_reference.py: {len(ours)} chunks scored, the reference scored {len(expected)}")
        return 1
    difference = np.abs(ours - expected)
    worst = int(np.argmax(difference))
    print(f"{len(ours)} chunks; reference probabilities {expected.min():.4f} to "
          f"{expected.max():.4f}; largest difference {difference[worst]:.3g} at chunk {worst}")
    # A clip the model scores all alike would not show a wrong conversion.
    if expected.max() - expected.min() < 0.5:
        print("vad_reference.py: the clip does not move the reference between speech and silence")
        return 1
    if difference[worst] > TOLERANCE:
        print(f"vad_reference.py: ours {ours[worst]:.6f}, the reference {expected[worst]:.6f}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
