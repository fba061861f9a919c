#!/usr/bin/python3
"""An OSC 1.0 message decoder for the tests of the OSC packet layer.

Written from the OSC 1.0 format alone (OSC-strings padded to 4 bytes,
big-endian numbers), so the encoder is checked against an independent
reader.  Each line of standard input is one packet in hex; each line of
standard output is its decoding: the address, the type tags and the
arguments as repr() of Python values, separated by '|', or "error TEXT"
when the packet is not a well-formed message (truncated, misaligned, bytes
left over).
"""

import struct
import sys


def read_string(data, pos):
    end = data.index(b"\0", pos)
    text = data[pos:end].decode("utf-8")
    length = end - pos + 1
    pos += (length + 3) // 4 * 4
    if pos > len(data) or any(data[end:pos]):
        raise ValueError("bad string padding")
    return text, pos


def read_args(tags, data, pos, i):
    out = []
    while i < len(tags):
        t = tags[i]
        i += 1
        if t == "]":
            return out, pos, i
        if t == "[":
            inner, pos, i = read_args(tags, data, pos, i)
            out.append(inner)
        elif t == "T":
            out.append(True)
        elif t == "F":
            out.append(False)
        elif t == "i":
            out.append(struct.unpack(">i", data[pos:pos + 4])[0]); pos += 4
        elif t == "h":
            out.append(struct.unpack(">q", data[pos:pos + 8])[0]); pos += 8
        elif t == "f":
            out.append(struct.unpack(">f", data[pos:pos + 4])[0]); pos += 4
        elif t == "d":
            out.append(struct.unpack(">d", data[pos:pos + 8])[0]); pos += 8
        elif t == "c":
            out.append(chr(struct.unpack(">I", data[pos:pos + 4])[0])); pos += 4
        elif t == "s":
            s, pos = read_string(data, pos); out.append(s)
        else:
            raise ValueError("unknown tag " + t)
    return out, pos, i


def decode(data):
    if len(data) % 4:
        raise ValueError("length not a multiple of 4")
    address, pos = read_string(data, 0)
    tags, pos = read_string(data, pos)
    if not tags.startswith(","):
        raise ValueError("no type tag string")
    args, pos, _ = read_args(tags[1:], data, pos, 0)
    if pos != len(data):
        raise ValueError("bytes left over")
    return address, tags[1:], args


def fmt(value):
    if isinstance(value, list):
        return "[" + ",".join(fmt(v) for v in value) + "]"
    return repr(value)


for line in sys.stdin:
    line = line.strip()
    if not line:
        continue
    try:
        address, tags, args = decode(bytes.fromhex(line))
        print("|".join([address, tags] + [fmt(a) for a in args]))
    except Exception as e:  # noqa: BLE001 - every failure is a test answer
        print("error " + str(e))
    sys.stdout.flush()
