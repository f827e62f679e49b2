"""The test meetings spoken by neural voices agree with their reference.

Makes one meeting twice with scripts/make-voice-meetings, loads it with the
evaluation tool (its reference lines as the transcript), and checks the
audio against the reference: each line is loud on its own track while it is
said, each track is silent where its reference has no line (beyond the call
track's echo of the user), the user's own words come back on the call track
softly and late, and the second run made the same audio.

Usage: voice_meetings_check.py <make-voice-meetings> <pipeline-eval> <work folder>
"""

import json
import pathlib
import shutil
import subprocess
import sys
import wave

import numpy as np

RATE = 16000
CASE = "standup-three"
ECHO_DELAY = 0.18


def samples(path):
    with wave.open(str(path)) as file:
        assert file.getframerate() == RATE and file.getnchannels() == 1, path
        return np.frombuffer(file.readframes(file.getnframes()), "<i2").astype(np.float64) / 32768


def rms(audio, start, end):
    piece = audio[int(start * RATE):int(end * RATE)]
    return float(np.sqrt(np.mean(piece * piece))) if piece.size else 0.0


def main():
    generator, evaluator, work = sys.argv[1], sys.argv[2], pathlib.Path(sys.argv[3])
    shutil.rmtree(work, ignore_errors=True)
    for run in ("first", "second"):
        subprocess.run([sys.executable, generator, str(work / run), "--case", CASE], check=True)
    folder = work / "first" / CASE
    for name in ("me.wav", "others.wav"):
        if (folder / name).read_bytes() != (work / "second" / CASE / name).read_bytes():
            sys.exit(f"{name} differs between two runs")

    report = work / "report.json"
    subprocess.run([evaluator, str(folder), "--output", str(report)], check=True)
    lines = json.loads((folder / "reference.json").read_text())["lines"]
    heard = json.loads(report.read_text())["lines"]
    if sorted(l["text"] for l in heard) != sorted(l["text"] for l in lines):
        sys.exit("the evaluation did not read the reference's lines back")

    tracks = {name: samples(folder / f"{name}.wav") for name in ("me", "others")}
    failures = []
    for line in lines:
        level = rms(tracks[line["track"]], line["start"], line["end"])
        if level < 0.02:
            failures.append(f"{line['id']} is silent on {line['track']} ({level:.4f})")
    me_lines = [l for l in lines if l["track"] == "me"]
    for name, audio in tracks.items():
        spoken = [(l["start"], l["end"]) for l in lines if l["track"] == name]
        if name == "others":
            spoken += [(l["start"], l["end"] + ECHO_DELAY + 0.01) for l in me_lines]
        quiet = np.ones(audio.size, bool)
        for start, end in spoken:
            quiet[int(start * RATE):int(end * RATE) + 1] = False
        residue = float(np.sqrt(np.mean(audio[quiet] ** 2))) if quiet.any() else 0.0
        if residue > 1e-3:
            failures.append(f"{name} is not silent between its lines ({residue:.4f})")
    for line in me_lines:
        said = rms(tracks["me"], line["start"], line["end"])
        back = rms(tracks["others"], line["start"] + ECHO_DELAY, line["end"] + ECHO_DELAY)
        if not 0.03 * said < back < 0.2 * said:
            failures.append(f"{line['id']}'s echo on the call is {back / said:.3f} of it")
    if failures:
        sys.exit("\n".join(failures))
    print(f"{CASE}: {len(lines)} lines agree with the audio")


if __name__ == "__main__":
    main()
