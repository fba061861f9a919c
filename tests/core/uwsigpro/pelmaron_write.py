# Writes recorded ping files for the reader's tests into the folder given as
# the first argument, with the rows the reader must make of them as raw
# float32 files (row-major [H][S], one file per ping and part):
#   rot.sig     H = 256, S = 3, two pings; expected with compass 90 and the
#               "Mod_1" receiver (rotation by 64 rows, repaired channels):
#               rot_p<k>_re.f32, rot_p<k>_im.f32
#   mod2.sig    H = 256, S = 2, one ping; expected with compass 0 and the
#               "Mod_2" receiver over rows that held 7: mod2_re.f32, mod2_im.f32
#   trunc.sig   H = 8, S = 100, the ping cut after 150 complex samples and
#               two bytes; expected over rows that held 0: trunc_re.f32, ...
#   crlf.sig    first line with a carriage return (no signal file)
#   crlfdata.sig  "$DATA" with a carriage return (no ping)
#   header.sig  every header key, "SampleRate = 26041.7"
# Then prints the names of the signal files of the folder in the order of
# its listing (os.listdir, the order the system gives): regular files that
# are no links, with names shorter than 100 characters.
import os
import struct
import sys

import numpy as np

folder = sys.argv[1]
rng = np.random.default_rng(12)


def header(h, s, extra=""):
    return ("$SIGNAL_FILE\nSampleRate = 60000\nArray Size = %d * %d\nStart Frequency = 90000\n"
            "Stop Frequency = 110000\nCentre Frequency = 100000\n%s" % (h, s, extra)).encode()


def ping_bytes(re, im):
    # re, im [S][H] int16: sample-major, real part first
    h = re.shape[1]
    out = bytearray(b"$DATA\n")
    for s in range(re.shape[0]):
        for b in range(h):
            out += struct.pack("<hh", int(re[s, b]), int(im[s, b]))
    return bytes(out)


def place(re, im, shift, mod, rows_re, rows_im):
    # The reader's placement, sample by sample and channel by channel.
    h = re.shape[1]
    f = np.float32
    for s in range(re.shape[0]):
        for b in range(h):
            r = (b + shift) % h
            if mod == 1:
                rows_re[r, s], rows_im[r, s] = f(re[s, b]), f(im[s, b])
                if b in (32, 64, 96, 128, 160, 192, 224):
                    bad, before = (r - 1) % h, (r - 2) % h
                    rows_re[bad, s] = (rows_re[before, s] + rows_re[r, s]) * f(0.5)
                    rows_im[bad, s] = (rows_im[before, s] + rows_im[r, s]) * f(0.5)
                elif b == 255:
                    before = (r - 1) % h
                    rows_re[r, s] = (rows_re[before, s] + rows_re[0, s]) * f(0.5)
                    rows_im[r, s] = (rows_im[before, s] + rows_im[0, s]) * f(0.5)
            elif mod == 2 and b < 125:
                rows_re[r, s], rows_im[r, s] = f(re[s, b]), f(im[s, b])


def save(name, rows):
    rows.astype("<f4").tofile(os.path.join(folder, name))


def draw(s, h):
    return (rng.integers(-32768, 32768, size=(s, h)), rng.integers(-32768, 32768, size=(s, h)))


# Rotation and repair: two pings, the rows carried from one to the next.
data = header(256, 3, "Pelm Reference Lat = 54.25\nPelm Reference Long = 10.5\n")
rows_re, rows_im = np.zeros((256, 3), np.float32), np.zeros((256, 3), np.float32)
for k in range(2):
    re, im = draw(3, 256)
    data += ping_bytes(re, im)
    place(re, im, 64, 1, rows_re, rows_im)
    save("rot_p%d_re.f32" % k, rows_re)
    save("rot_p%d_im.f32" % k, rows_im)
open(os.path.join(folder, "rot.sig"), "wb").write(data)

re, im = draw(2, 256)
rows_re, rows_im = np.full((256, 2), 7, np.float32), np.full((256, 2), 7, np.float32)
place(re, im, 0, 2, rows_re, rows_im)
save("mod2_re.f32", rows_re)
save("mod2_im.f32", rows_im)
open(os.path.join(folder, "mod2.sig"), "wb").write(header(256, 2) + ping_bytes(re, im))

re, im = draw(100, 8)
full = ping_bytes(re, im)
cut = len(b"$DATA\n") + 150 * 4 + 2
flat_re, flat_im = re.reshape(-1)[:150], im.reshape(-1)[:150]
rows_re, rows_im = np.zeros((8, 100), np.float32), np.zeros((8, 100), np.float32)
for i in range(150):
    rows_re[i % 8, i // 8], rows_im[i % 8, i // 8] = flat_re[i], flat_im[i]
save("trunc_re.f32", rows_re)
save("trunc_im.f32", rows_im)
open(os.path.join(folder, "trunc.sig"), "wb").write(header(8, 100) + full[:cut])

open(os.path.join(folder, "crlf.sig"), "wb").write(b"$SIGNAL_FILE\r\nSampleRate = 60000\r\n")
open(os.path.join(folder, "crlfdata.sig"), "wb").write(header(8, 1) + b"$DATA\r\n" + b"\0" * 32)
open(os.path.join(folder, "header.sig"), "wb").write(
    b"$SIGNAL_FILE\nComment = x\nSampleRate = 26041.7\nArray Size = 128 * 20000\nStart Frequency = 91000\n"
    b"Stop Frequency = 109000\nCentre Frequency = 99500\nPelm Reference Lat = -33.875\n"
    b"Pelm Reference Long = 151.2\n$DATA\n")

names = []
for name in os.listdir(folder):
    path = os.path.join(folder, name)
    if os.path.islink(path) or not os.path.isfile(path) or len(name) >= 100:
        continue
    with open(path, "rb") as f:
        if f.readline(99) == b"$SIGNAL_FILE\n":
            names.append(name)
print(" ".join(names))
