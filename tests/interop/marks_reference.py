#!/usr/bin/env python3
"""An independent reader and writer of ".tvp" projects and ".tbm" bookmark files, written from the
documented byte layout with the struct module (little-endian; texts: a length byte, or 255 and an
int32 length, then UTF-8; version-1 texts: 260 bytes of NUL-terminated Windows-1252).

  check-tvp FILE EXPECTED.json   decode FILE and compare it field by field with EXPECTED
  check-tbm FILE EXPECTED.json
  write-tvp1 FILE                write a version-1 project (content: see sample() and write_tvp1)
  write-tvp2 FILE
  write-tbm FILE
Exit status 0 when everything matches, 1 with the differences printed otherwise.
"""
import json
import struct
import sys
import wave


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, n):
        if n < 0 or self.at + n > len(self.data):
            raise ValueError("truncated at byte %d (wanted %d)" % (self.at, n))
        part = self.data[self.at:self.at + n]
        self.at += n
        return part

    def byte(self):
        return self.take(1)[0]

    def int32(self):
        return struct.unpack("<i", self.take(4))[0]

    def text(self):
        n = self.byte()
        if n == 255:
            n = self.int32()
        return self.take(n).decode("utf-8")

    def sound(self):
        rate, channels, frames = self.int32(), self.byte(), self.int32()
        raw = self.take(frames * channels * 4)
        return {"rate": rate, "channels": channels, "frames": frames,
                "samples": list(struct.unpack("<%di" % (frames * channels), raw))}


def bookmark(r):
    return {"name": r.text(), "documentName": r.text(), "positionMs": r.int32(), "visits": r.byte(),
            "lastVisit": r.int32()}


def read_tvp(data):
    r = Reader(data)
    version = r.byte()
    if version != 2:
        raise ValueError("version %d" % version)
    docs = []
    for _ in range(r.byte()):
        d = {"name": r.text()}
        for key in ("cursor", "selectionStart", "selectionEnd", "viewStart", "viewEnd"):
            d[key] = r.int32()
        d["bookmarks"] = [bookmark(r) for _ in range(r.byte())]
        d["sound"] = r.sound()
        docs.append(d)
    regions = []
    for _ in range(r.byte()):
        g = {"name": r.text(), "sourceName": r.text(), "startMs": r.int32(), "endMs": r.int32()}
        g["sound"] = r.sound()
        regions.append(g)
    if r.at != len(data):
        raise ValueError("%d bytes after the last region" % (len(data) - r.at))
    return docs, regions


def read_tbm(data):
    r = Reader(data)
    version = r.byte()
    if version != 2:
        raise ValueError("version %d" % version)
    marks = [bookmark(r) for _ in range(r.byte())]
    if r.at != len(data):
        raise ValueError("%d bytes after the last bookmark" % (len(data) - r.at))
    return marks


def expected_samples(spec):
    """The samples a sound of EXPECTED should hold: a 16-bit WAV × 16, or raw int32 little-endian."""
    if "wav" in spec:
        with wave.open(spec["wav"], "rb") as w:
            assert w.getsampwidth() == 2
            frames = w.readframes(w.getnframes())
            return [v * 16 for v in struct.unpack("<%dh" % (len(frames) // 2), frames)]
    with open(spec["raw"], "rb") as f:
        raw = f.read()
    return list(struct.unpack("<%di" % (len(raw) // 4), raw))


problems = []


def same(what, got, want):
    if got != want:
        problems.append("%s: got %r, expected %r" % (what, got, want))


def check_sound(what, got, spec):
    for key in ("rate", "channels", "frames"):
        same(what + "." + key, got[key], spec[key])
    want = expected_samples(spec)
    if got["samples"] != want:
        diff = next((i for i, (a, b) in enumerate(zip(got["samples"], want)) if a != b), min(len(want), len(got["samples"])))
        problems.append("%s: samples differ from index %d (%d vs %d values)" % (what, diff, len(got["samples"]), len(want)))


def check_marks(what, got, want):
    same(what + " count", len(got), len(want))
    for i, (g, w) in enumerate(zip(got, want)):
        for key in w:
            same("%s[%d].%s" % (what, i, key), g[key], w[key])


def check_tvp(path, expected):
    data = open(path, "rb").read()
    if "size" in expected:
        same("file size", len(data), expected["size"])
    docs, regions = read_tvp(data)
    same("document count", len(docs), len(expected["documents"]))
    for i, (d, w) in enumerate(zip(docs, expected["documents"])):
        for key in ("name", "cursor", "selectionStart", "selectionEnd", "viewStart", "viewEnd"):
            same("document %d %s" % (i, key), d[key], w[key])
        check_marks("document %d bookmarks" % i, d["bookmarks"], w["bookmarks"])
        check_sound("document %d sound" % i, d["sound"], w["sound"])
    same("region count", len(regions), len(expected["regions"]))
    for i, (g, w) in enumerate(zip(regions, expected["regions"])):
        for key in ("name", "sourceName", "startMs", "endMs"):
            same("region %d %s" % (i, key), g[key], w[key])
        check_sound("region %d sound" % i, g["sound"], w["sound"])


# ---- writing ----

def text2(s):
    b = s.encode("utf-8")
    return (bytes([len(b)]) if len(b) < 255 else b"\xff" + struct.pack("<i", len(b))) + b


def text1(s):
    b = s.encode("cp1252")
    assert len(b) < 260
    return b + b"\0" * (260 - len(b))


def sample(i, seed):
    """The n-th sample of a made-up sound: spread over the whole int32 range every few values."""
    v = (i * 2654435761 + seed * 40503) % 4294967296
    if i % 7 == 3:
        return v - 2147483648
    return (v % 1048577) - 524288


def sound(rate, channels, frames, seed):
    n = frames * channels
    return struct.pack("<iBi", rate, channels, frames) + struct.pack("<%di" % n, *[sample(i, seed) for i in range(n)])


def mark(t, name, doc, ms, visits, last):
    return t(name) + t(doc) + struct.pack("<iBi", ms, visits, last)


def write_tvp1(path):
    out = b"\x01\x02"
    out += text1("C:\\Sons\\Première.wav") + b"\x55" * 260 + struct.pack("<5i", 100, 50, 400, 0, 1000)
    out += sound(22050, 1, 1000, 1)
    out += text1("D:\\deux.wav") + b"\0" * 260 + struct.pack("<5i", 0, 0, 0, 0, 300)
    out += sound(8000, 2, 300, 2)
    out += b"\x00"  # the skipped byte
    out += b"\x04"
    out += mark(text1, "été", "PREMIÈRE.WAV", 1500, 3, 1234567890)
    out += mark(text1, "orphelin", "absent.wav", 10, 1, 0)
    out += mark(text1, "fin", "deux.wav", 20, 255, 42)
    out += mark(text1, "avant", "première.wav", 5, 2, 7)
    out += b"\x01" + text1("zone 1") + text1("C:\\ailleurs\\source.wav") + struct.pack("<ii", 100, 300)
    out += sound(44100, 2, 50, 3)
    open(path, "wb").write(out)


def write_tvp2(path):
    out = b"\x02\x01"
    out += text2("C:\\Projets\\voix €.wav") + struct.pack("<5i", 10, 20, 30, 0, 500)
    out += b"\x02" + mark(text2, "n" * 300, "voix €.wav", 250, 9, 1700000000) + mark(text2, "b", "x", 0, 1, 0)
    out += sound(48000, 2, 500, 4)
    out += b"\x02" + text2("zone é") + text2("voix €.wav") + struct.pack("<ii", 0, 10) + sound(48000, 2, 480, 5)
    out += text2("vide") + text2("voix €.wav") + struct.pack("<ii", 7, 7) + sound(48000, 2, 0, 6)
    open(path, "wb").write(out)


def write_tbm(path):
    out = b"\x02\x03"
    out += mark(text2, "un", "a.wav", 100, 1, 5)
    out += mark(text2, "ü" * 200, "a.wav", 200, 200, -1)
    out += mark(text2, "trois", "a.wav", 200, 0, 0)
    open(path, "wb").write(out)


def main():
    command, path = sys.argv[1], sys.argv[2]
    if command == "check-tvp":
        check_tvp(path, json.load(open(sys.argv[3], encoding="utf-8")))
    elif command == "check-tbm":
        check_marks("bookmarks", read_tbm(open(path, "rb").read()), json.load(open(sys.argv[3], encoding="utf-8")))
    elif command == "write-tvp1":
        write_tvp1(path)
    elif command == "write-tvp2":
        write_tvp2(path)
    elif command == "write-tbm":
        write_tbm(path)
    else:
        raise SystemExit("unknown command " + command)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
