#!/usr/bin/env python3
"""Checks trelvox-cli.exe's VST output against the same processing computed here over the whole file.

usage: vst_check.py MODE INPUT.wav OUTPUT.wav
  half     every sample is the input halved, within one step
  quarter  the same at a quarter
  delay    every channel is the input 100 frames later (silence before), within one step
  same     the output equals the input within one step
  zero     every sample is 0
"""
import array
import sys
import wave

TO_FLOAT = 1.9074068e-6


def samples(path):
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 2, path
        data = array.array("h", w.readframes(w.getnframes()))
        return w.getnchannels(), w.getframerate(), data


def main():
    mode, inp, out = sys.argv[1:4]
    ch_in, rate_in, a = samples(inp)
    ch_out, rate_out, b = samples(out)
    if (ch_in, rate_in, len(a)) != (ch_out, rate_out, len(b)):
        sys.exit(f"format differs: {ch_in}/{rate_in}/{len(a)} against {ch_out}/{rate_out}/{len(b)}")
    if mode in ("half", "quarter", "same"):
        g = {"half": 0.5, "quarter": 0.25, "same": 1.0}[mode]
        want = [x * g for x in a]
    elif mode == "delay":
        d = 100 * ch_in
        want = [0.0] * min(d, len(a)) + [float(x) for x in a[: max(len(a) - d, 0)]]
    elif mode == "zero":
        want = [0.0] * len(a)
    else:
        sys.exit("unknown mode " + mode)
    worst = max((abs(y - w), i) for i, (y, w) in enumerate(zip(b, want)))
    if worst[0] > 1.0:
        i = worst[1]
        sys.exit(f"{mode}: sample {i} (frame {i // ch_in}) is {b[i]}, expected {want[i]:.2f}")
    if mode != "zero" and not any(b):
        sys.exit("the output is silent")
    print(f"{mode}: {len(b)} samples within {worst[0]:.2f} step")


main()
