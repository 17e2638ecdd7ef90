#!/usr/bin/env python3
"""Compares two files of 16-bit little-endian PCM sample by sample: prints the signal-to-error
ratio in dB, the correlation and the largest difference, and fails when the ratio is below --min-snr,
the correlation below --min-correlation, a sample differs by more than --max-difference, or the
lengths differ by more than --max-length-difference samples. Used on what the codec programs decode."""
import argparse
import array
import math
import sys


def samples(path):
    data = array.array("h")
    with open(path, "rb") as f:
        raw = f.read()
    data.frombytes(raw[: len(raw) // 2 * 2])
    if sys.byteorder != "little":
        data.byteswap()
    return data


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("reference")
    parser.add_argument("candidate")
    parser.add_argument("--min-snr", type=float, default=None)
    parser.add_argument("--min-correlation", type=float, default=None)
    parser.add_argument("--max-length-difference", type=int, default=0)
    parser.add_argument("--max-difference", type=int, default=None)
    args = parser.parse_args()
    ref, got = samples(args.reference), samples(args.candidate)
    if abs(len(ref) - len(got)) > args.max_length_difference:
        print(f"length differs: {len(ref)} reference samples, {len(got)} decoded")
        return 1
    n = min(len(ref), len(got))
    signal = error = cross = got_energy = largest = 0
    for i in range(n):
        r, g = ref[i], got[i]
        largest = max(largest, abs(r - g))
        signal += r * r
        error += (r - g) * (r - g)
        cross += r * g
        got_energy += g * g
    snr = math.inf if error == 0 else 10 * math.log10(max(signal, 1) / error)
    correlation = cross / math.sqrt(max(signal, 1) * max(got_energy, 1))
    print(f"{n} samples, SNR {snr:.2f} dB, correlation {correlation:.4f}, largest difference {largest}")
    if args.max_difference is not None and largest > args.max_difference:
        print(f"a sample differs by more than {args.max_difference}")
        return 1
    if args.min_snr is not None and snr < args.min_snr:
        print(f"SNR below {args.min_snr} dB")
        return 1
    if args.min_correlation is not None and correlation < args.min_correlation:
        print(f"correlation below {args.min_correlation}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
