#!/usr/bin/env python3
"""An independent computation of trelvox-cli's analysis output with numpy, from the formulas alone.

  analysis_reference.py spectrum WAV FRAME
      prints the lines "bin Hz left [right]" the spectrum command must print; a value that sits on a
      rounding edge within floating-point error is printed as "lo|hi" (either is right).
  analysis_reference.py spectrogram WAV PICTURE WIDTH HEIGHT SLIDER FOURKHZ START END
      compares the pixels of the PNG or BMP picture with the picture of frames [START, END) (END -1: the whole file);
      exit 0 when every pixel agrees, 1 with the first differences otherwise.

Samples are 16-bit PCM read with the wave module, times 16 (the editor's internal scale); frames
past the end of the file are zeros.
"""
import struct
import sys
import wave
import zlib

import numpy as np

REFERENCE = 92682.0
EDGE = 1e-9  # relative error within which two correct transforms may disagree


def read_wav(path):
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 2, "16-bit files only"
        channels, rate = w.getnchannels(), w.getframerate()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.int64) * 16
    return rate, channels, data.reshape(-1, channels)


def frames_at(samples, start, count):
    out = np.zeros((count, samples.shape[1]), dtype=np.int64)
    if start < len(samples):
        part = samples[start:start + count]
        out[:len(part)] = part
    return out


def hamming(n):
    i = np.arange(n)
    return 0.54 - 0.46 * np.cos(2 * np.pi * i / n)


def magnitudes(block):
    """|X[k]| / N of each column of `block` (N × channels), bins 0 … N/2 − 1."""
    n = block.shape[0]
    x = np.fft.fft(block * hamming(n)[:, None], axis=0)[: n // 2]
    return np.sqrt(x.real ** 2 + x.imag ** 2) / n


def db_byte(mag):
    if mag <= 0:
        return -127
    x = 20 * np.log10(mag / REFERENCE)
    if x > 200:
        return 127
    if x < -200:
        return -127
    v = int(x + 0.5) if x > 0 else int(x - 0.5)  # int() truncates toward zero
    return max(-127, min(127, v))


def spectrum(path, at):
    rate, channels, samples = read_wav(path)
    mags = magnitudes(frames_at(samples, at, 4096).astype(np.float64))
    lines = []
    for k in range(2048):
        words = [str(k), str(k * rate // 4096)]
        for c in range(min(channels, 2)):
            m = mags[k, c]
            lo, hi = db_byte(m * (1 - EDGE)), db_byte(m * (1 + EDGE))
            words.append(str(lo) if lo == hi else f"{lo}|{hi}")
        lines.append(" ".join(words))
    print("\n".join(lines))


def palette():
    p = []
    for i in range(256):
        if i <= 64:
            p.append((0, 0, 2 * i))
        elif i <= 127:
            p.append((0, 2 * i - 128, 128))
        elif i <= 191:
            p.append((2 * i - 256, 128, 128))
        else:
            p.append((2 * i - 256,) * 3)
    return np.array(p, dtype=np.int64)


def read_bmp(data):
    offset, = struct.unpack("<I", data[10:14])
    width, height, planes, bits = struct.unpack("<iiHH", data[18:30])
    assert bits == 32 and height > 0
    rows = np.frombuffer(data[offset:offset + width * height * 4], dtype=np.uint8).reshape(height, width, 4)
    return rows[::-1, :, 2::-1].astype(np.int64)  # bottom-up rows of blue, green, red, 0


def read_picture(path):
    data = open(path, "rb").read()
    if data[:2] == b"BM":
        return read_bmp(data)
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        assert zlib.crc32(kind + body) == struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 2)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = np.frombuffer(zlib.decompress(idat), dtype=np.uint8).reshape(height, 1 + 3 * width)
    assert (raw[:, 0] == 0).all(), "unfiltered rows expected"
    return raw[:, 1:].reshape(height, width, 3).astype(np.int64)


def spectrogram(path, png, width, height, slider, four_khz, start, end):
    rate, channels, samples = read_wav(path)
    if end < 0:
        end = len(samples)
    length = end - start
    m = 5
    while m < 16 and (1 << m) * 30 < rate:
        m += 1
    n, bins = 1 << m, 1 << (m - 1)
    frames = max(1, length // bins * 4)
    # The magnitudes, each as the range a correct transform may truncate to.
    lo = np.zeros((frames, bins), dtype=np.int64)
    hi = np.zeros((frames, bins), dtype=np.int64)
    used = min(channels, 2)
    for j in range(frames):
        mags = magnitudes(frames_at(samples, start + j * length // frames, n)[:, :used].astype(np.float64))
        lo_c = np.minimum(np.floor(mags * (1 - EDGE)), 65535).astype(np.int64)
        hi_c = np.minimum(np.floor(mags * (1 + EDGE) + EDGE), 65535).astype(np.int64)
        lo[j] = lo_c.sum(axis=1) // used
        hi[j] = hi_c.sum(axis=1) // used
    slider = min(max(slider, 0), 100)
    gain = (100 - min(slider, 99)) * 255 // 100
    top = bins - 1
    if four_khz:
        top = min((4000 << m) // rate, bins - 1)
    rows = (height - 1 - np.arange(height)) * (top + 1) // height
    columns = np.clip(((np.arange(width) + 1) * frames - 1) // width, 0, frames - 1)
    index_lo = np.minimum(lo[np.ix_(columns, rows)] * gain * 3 >> 11, 255).T  # height × width
    index_hi = np.minimum(hi[np.ix_(columns, rows)] * gain * 3 >> 11, 255).T
    colours = palette()
    got = read_picture(png)
    if got.shape != (height, width, 3):
        print(f"picture is {got.shape[1]}x{got.shape[0]}, expected {width}x{height}")
        return 1
    ok_lo = (got == colours[index_lo]).all(axis=2)
    ok_hi = (got == colours[index_hi]).all(axis=2)
    bad = np.argwhere(~(ok_lo | ok_hi))
    edges = int((index_lo != index_hi).sum())
    if len(bad):
        for y, x in bad[:10]:
            print(f"pixel {x},{y}: {tuple(got[y, x])}, expected {tuple(colours[index_lo[y, x]])}")
        print(f"{len(bad)} pixels differ ({edges} on a rounding edge)")
        return 1
    print(f"{width}x{height} pixels agree ({frames} frames of {n}; {edges} on a rounding edge)")
    return 0


if __name__ == "__main__":
    if sys.argv[1] == "spectrum":
        spectrum(sys.argv[2], int(sys.argv[3]))
    elif sys.argv[1] == "spectrogram":
        a = sys.argv[2:]
        sys.exit(spectrogram(a[0], a[1], int(a[2]), int(a[3]), int(a[4]), a[5] == "1", int(a[6]), int(a[7])))
    else:
        sys.exit(2)
