#!/usr/bin/env python3
"""Quality of the tempo and pitch effects beside sox and Rubber Band, on the same material.

Material (44.1 kHz stereo 16-bit, made once in the work folder): espeak-ng speech, a piano-like
sequence of decaying harmonic notes, a click train. For each tool and each change the measures are:
the length ratio (output / input against the expected one), the pitch of the steady part of each
note (worst error in %), the level change (RMS of the whole output against the input, dB) and the
onset rise time of the clicks (10 % to 90 % of each click's peak in a 1 ms envelope, median, ms),
the smearing of transients a frame-based stretcher brings.

Usage: bench/stretch_quality.py [path/to/trelvox-cli] [work folder]
"""
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import wave

RATE = 44100
NOTES = [220.0, 329.63, 440.0, 523.25, 659.26, 392.0]  # Hz, 0.8 s each
NOTE_SECONDS = 0.8
CLICK_EVERY = 0.25  # s


def write_wav(path, frames):  # frames: list of floats (-1..1), written as stereo 16-bit
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        data = bytearray()
        for x in frames:
            s = max(-32768, min(32767, int(round(x * 32767))))
            data += struct.pack("<hh", s, s)
        w.writeframes(bytes(data))


def read_left(path):
    with wave.open(path, "rb") as w:
        ch, width, n = w.getnchannels(), w.getsampwidth(), w.getnframes()
        raw = w.readframes(n)
    if width != 2:
        raise SystemExit(f"{path}: {width * 8}-bit, expected 16")
    vals = struct.unpack("<%dh" % (len(raw) // 2), raw)
    return [v / 32768.0 for v in vals[::ch]]


def make_material(work):
    piano = os.path.join(work, "q-piano.wav")
    if not os.path.exists(piano):
        out = []
        for f in NOTES:
            n = int(NOTE_SECONDS * RATE)
            for i in range(n):
                t = i / RATE
                env = min(1.0, t / 0.005) * math.exp(-t * 1.5)
                x = sum(a * math.sin(2 * math.pi * f * h * t) for h, a in ((1, 0.5), (2, 0.25), (3, 0.12), (4, 0.06)))
                out.append(0.9 * env * x)
        write_wav(piano, out)
    clicks = os.path.join(work, "q-clicks.wav")
    if not os.path.exists(clicks):
        rnd = random.Random(7)
        out = [0.0] * (RATE * 4)
        step = int(CLICK_EVERY * RATE)
        for start in range(step // 2, len(out) - step // 2, step):
            for i in range(int(0.004 * RATE)):  # a 4 ms decaying noise burst
                out[start + i] = 0.8 * rnd.uniform(-1, 1) * math.exp(-i / (0.001 * RATE))
        write_wav(clicks, out)
    speech = os.path.join(work, "q-speech.wav")
    if not os.path.exists(speech):
        raw = os.path.join(work, "q-speech-raw.wav")
        subprocess.run(["espeak-ng", "-v", "fr", "-w", raw,
                        "Bonjour, ceci est un essai de la modification de vitesse et de hauteur tonale."], check=True)
        subprocess.run(["sox", "-D", raw, "-r", str(RATE), "-c", "2", "-b", "16", speech, "rate", "-h"], check=True)
    return {"piano": piano, "clicks": clicks, "speech": speech}


def rms(x):
    return math.sqrt(sum(v * v for v in x) / max(1, len(x)))


def pitch_near(x, f0):
    """Frequency of the strongest component within ±4 % of f0 (Hann-windowed DTFT scan, refined)."""
    n = len(x)
    w = [0.5 - 0.5 * math.cos(2 * math.pi * i / (n - 1)) for i in range(n)]
    xw = [a * b for a, b in zip(x, w)]

    def mag(f):
        c = s = 0.0
        step = 2 * math.pi * f / RATE
        for i, v in enumerate(xw):
            c += v * math.cos(step * i)
            s += v * math.sin(step * i)
        return c * c + s * s

    best, lo, hi = f0, f0 * 0.96, f0 * 1.04
    for _ in range(3):  # coarse to fine
        steps = 24
        cands = [lo + (hi - lo) * k / steps for k in range(steps + 1)]
        mags = [mag(f) for f in cands]
        k = max(range(len(cands)), key=lambda j: mags[j])
        best = cands[k]
        width = (hi - lo) / steps
        lo, hi = best - width, best + width
    return best


def measure(kind, src, out, tempo, pitch):
    """tempo: output length = input / tempo; pitch: frequency factor."""
    x, y = read_left(src), read_left(out)
    res = {"length": (len(y) / len(x)) * tempo}
    if kind in ("piano", "speech"):
        res["level_db"] = 20 * math.log10(max(1e-9, rms(y)) / rms(x))
    if kind == "piano":
        worst = 0.0
        for i, f in enumerate(NOTES):
            centre = (i + 0.4) * NOTE_SECONDS / tempo  # the note's steady part in the output, s
            a = int(centre * RATE) - 2048
            seg = y[a:a + 4096]
            got = pitch_near(seg, f * pitch)
            worst = max(worst, abs(got / (f * pitch) - 1) * 100)
        res["pitch_err_pct"] = worst
    if kind == "clicks":
        env = []
        hop = RATE // 1000
        for i in range(0, len(y) - hop, hop):
            env.append(max(abs(v) for v in y[i:i + hop]))
        rises = []
        every = CLICK_EVERY / tempo * 1000  # ms
        k = 1
        while (k + 0.5) * every < len(env) - 1:
            # click k starts at (k + 0.5) periods: half a period either side of it
            a, b = max(0, int(k * every)), min(len(env), int((k + 1) * every))
            win = env[a:b]
            p = max(range(len(win)), key=lambda j: win[j])
            peak = win[p]
            j = p
            while j > 0 and win[j] >= 0.1 * peak:
                j -= 1
            j90 = j
            while win[j90] < 0.9 * peak:
                j90 += 1
            rises.append(j90 - j)
            k += 1
        rises.sort()
        res["rise_ms"] = rises[len(rises) // 2] if rises else float("nan")
    return res


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    cli = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build/native/trelvox-cli")
    work = sys.argv[2] if len(sys.argv) > 2 else os.environ.get("TV_BENCH_DIR", os.path.join(root, "build/bench"))
    os.makedirs(work, exist_ok=True)
    mats = make_material(work)
    rb = shutil.which("rubberband")
    # change name, tempo factor, pitch factor, our arguments, sox effect, rubberband arguments
    changes = [
        ("tempo 80", 0.8, 1.0, ["tempo", "ConstPitchSpeed=80"], ["tempo", "0.8"], ["-T", "0.8"]),
        ("tempo 150", 1.5, 1.0, ["tempo", "ConstPitchSpeed=150"], ["tempo", "1.5"], ["-T", "1.5"]),
        ("pitch 150", 1.0, 1.5, ["pitch", "ConstSpeedPitch=150"], ["pitch", "702"], ["-f", "1.5"]),
    ]
    print(f"{'change':10} {'tool':10} {'length':>7} {'pitch err %':>11} {'level piano':>11} {'level speech':>12} {'click rise ms':>13}")
    for name, tempo, pitch, ours, soxfx, rbargs in changes:
        tools = [("trelvox", lambda i, o: [cli, "effect", i, o] + ours),
                 ("sox", lambda i, o: ["sox", "-D", i, o] + soxfx)]
        if rb:
            tools.append(("rubberband", lambda i, o: [rb, "-q"] + rbargs + [i, o]))
        for tool, cmd in tools:
            row = {}
            for kind, src in mats.items():
                out = os.path.join(work, f"q-out-{tool}-{kind}.wav")
                subprocess.run(cmd(src, out), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                if tool == "rubberband":  # Rubber Band writes float WAV: bring it to 16-bit for the reader
                    subprocess.run(["sox", "-D", out, "-b", "16", out + ".16.wav"], check=True)
                    os.replace(out + ".16.wav", out)
                row[kind] = measure(kind, src, out, tempo, pitch)
            print(f"{name:10} {tool:10} {row['piano']['length']:7.4f} {row['piano']['pitch_err_pct']:11.3f} "
                  f"{row['piano']['level_db']:11.2f} {row['speech']['level_db']:12.2f} {row['clicks']['rise_ms']:13.1f}")


if __name__ == "__main__":
    main()
