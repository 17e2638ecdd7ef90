#!/usr/bin/env python3
"""The WAV files the Windows codecs (Wine's ACM drivers) wrote through the save dispatcher in this
run (AcmSave.ImaAdpcmMuLawAndGsmThroughTheDispatcher, into the folder given), decoded by ffmpeg and
compared with the signal they were made from (tests/support/SaveSignal.h, made again here)."""
import math
import os
import subprocess
import sys


def signal():
    out, seed = [], 12345
    for i in range(8000):
        seed = (seed * 1664525 + 1013904223) & 0xFFFFFFFF
        noise = ((seed >> 16) - 32768.0) / 32768.0 * 400.0
        t = i / 8000.0
        x = (9000 * math.sin(2 * math.pi * 300 * t) + 5000 * math.sin(2 * math.pi * 1100 * t + 0.5)
             + 3000 * math.sin(2 * math.pi * 2500 * t + 1.0) + noise)
        out.append(int(math.copysign(math.floor(abs(x) + 0.5), x)))
    return out


def ffmpeg_decode(path):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-"],
                         check=True, capture_output=True).stdout
    return [int.from_bytes(raw[i:i + 2], "little", signed=True) for i in range(0, len(raw) - 1, 2)]


def codec_of(path):
    return subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", path],
                          check=True, capture_output=True, text=True).stdout.strip()


def main(folder):
    want = signal()
    failures = 0
    for name, codec, min_snr in (("acm_written_ima.wav", "adpcm_ima_wav", 17),
                                 ("acm_written_mulaw.wav", "pcm_mulaw", 35),
                                 ("acm_written_gsm.wav", "gsm_ms", 8)):
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            print(f"{name}: not written by this run")
            failures += 1
            continue
        got_codec = codec_of(path)
        got = ffmpeg_decode(path)
        signal_energy = sum(v * v for v in want)
        error = sum((g - w) ** 2 for g, w in zip(got, want))
        snr = 10 * math.log10(signal_energy / max(error, 1e-9))
        ok = got_codec == codec and len(got) >= len(want) and snr >= min_snr
        print(f"{name}: {got_codec}, {len(got)} samples, {snr:.1f} dB {'ok' if ok else 'FAILED'}")
        failures += not ok
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
