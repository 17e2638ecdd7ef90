#!/usr/bin/env python3
"""An independent reader and writer of batch scripts (".tvb"), written from the byte layout alone:
a version byte 0, then records back to back, each a little-endian int32 type, an int32 data length
and the data; no count, no terminator. The data of each type:

  1, 2: int32 ms      3, 4: int16 %      5: int32 Hz      6, 9: point list, 129 bytes
  7, 8: int32 ms, int16 %               11: int8 dB      12, 13, 14: int16 %
  15: int8 dB, uint8 index, int8 dB     16: int32 Hz     17: uint8     18: int32
  0, 10, 19: none

Usage:
  batch_reference.py decode FILE   one line per record: "TYPE LENGTH" then the values of a complete
                                   layout ("p:l" pairs for point lists), or "short" when the data is
                                   shorter than the layout
  batch_reference.py write FILE    writes a script with every type and two unknown ones, and prints
                                   the lines `decode` gives for it
"""
import struct
import sys

LAYOUT = {1: "<i", 2: "<i", 3: "<h", 4: "<h", 5: "<i", 7: "<ih", 8: "<ih", 11: "<b", 12: "<h", 13: "<h",
          14: "<h", 15: "<bBb", 16: "<i", 17: "<B", 18: "<i"}
POINTS = {6, 9}


def records(data):
    if not data or data[0] != 0:
        raise SystemExit("bad version")
    at = 1
    while at + 8 <= len(data):
        rtype, length = struct.unpack_from("<ii", data, at)
        at += 8
        if length < 0 or length > len(data) - at:
            break
        yield rtype, data[at:at + length]
        at += length


def describe(rtype, payload):
    words = [str(rtype), str(len(payload))]
    if rtype in LAYOUT:
        size = struct.calcsize(LAYOUT[rtype])
        if len(payload) < size:
            words.append("short")
        else:
            words += [str(v) for v in struct.unpack_from(LAYOUT[rtype], payload)]
    elif rtype in POINTS:
        if len(payload) < 129:
            words.append("short")
        else:
            count = min(payload[0], 64)
            words += ["%d:%d" % (payload[1 + 2 * i], payload[2 + 2 * i]) for i in range(count)]
    return " ".join(words)


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == "decode":
        with open(path, "rb") as f:
            for rtype, payload in records(f.read()):
                print(describe(rtype, payload))
        return
    # write: every type with values chosen away from the defaults, short data, unknown types.
    values = {1: (500,), 2: (1250,), 3: (180,), 4: (75,), 5: (4000,), 7: (1200, 33), 8: (300, 80), 11: (-42,),
              12: (150,), 13: (80,), 14: (120,), 15: (-10, 2, 4), 16: (22050,), 17: (2,), 18: (30,)}
    out = bytearray(b"\0")
    lines = []
    for rtype in range(20):
        if rtype in LAYOUT:
            payload = struct.pack(LAYOUT[rtype], *values[rtype])
        elif rtype in POINTS:
            pts = [(0, 0), (64, 200), (255, 128)] if rtype == 9 else [(0, 128), (100, 40), (200, 220), (255, 128)]
            payload = bytes([len(pts)]) + b"".join(bytes(p) for p in pts)
            payload += bytes(129 - len(payload))
        else:
            payload = b""
        out += struct.pack("<ii", rtype, len(payload)) + payload
        lines.append(describe(rtype, payload))
    for rtype, payload in [(3, b"\x07"), (42, b"abc"), (-3, b"")]:
        out += struct.pack("<ii", rtype, len(payload)) + payload
        lines.append(describe(rtype, payload))
    out += struct.pack("<i", 5)[:3]  # a cut record ends the script
    with open(path, "wb") as f:
        f.write(out)
    print("\n".join(lines))


if __name__ == "__main__":
    main()
