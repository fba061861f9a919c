# Reads a RIFF/WAVE file with its own chunk walk (Python's wave module
# refuses IEEE float data) and prints one line:
#   format-tag channels rate bits frames sizes-final onset rms frequency
# sizes-final is 1 when the RIFF size is the file's length less 8 and the
# data chunk ends inside the file (a recorder that has not finished its file
# leaves placeholder sizes).  onset: the first frame of channel 0 above 0.05
# of full scale (-1 when none); rms (full scale 1) and the frequency of the
# strongest spectral peak (Hann window) are taken from the onset on.
import struct
import sys

import numpy as np


def main():
    data = open(sys.argv[1], 'rb').read()
    riff, riff_size, wave = struct.unpack('<4sI4s', data[:12])
    sizes_final = riff == b'RIFF' and wave == b'WAVE' and riff_size == len(data) - 8
    fmt = None
    body = b''
    pos = 12
    while pos + 8 <= len(data):
        chunk, size = struct.unpack('<4sI', data[pos:pos + 8])
        if chunk == b'fmt ':
            fmt = struct.unpack('<HHIIHH', data[pos + 8:pos + 24])
            if fmt[0] == 0xFFFE:  # extensible: the sub-format's first two bytes
                fmt = (struct.unpack('<H', data[pos + 32:pos + 34])[0],) + fmt[1:]
        elif chunk == b'data':
            sizes_final = sizes_final and pos + 8 + size <= len(data)
            body = data[pos + 8:pos + 8 + size]
            break
        pos += 8 + size + (size & 1)
    tag, channels, rate, _, _, bits = fmt
    if tag == 3 and bits == 32:
        x = np.frombuffer(body[:len(body) // 4 * 4], dtype='<f4').astype(np.float64)
    elif tag == 1 and bits == 16:
        x = np.frombuffer(body[:len(body) // 2 * 2], dtype='<i2') / 32768.0
    elif tag == 1 and bits == 32:
        x = np.frombuffer(body[:len(body) // 4 * 4], dtype='<i4') / 2147483648.0
    else:
        print(tag, channels, rate, bits, 0, int(sizes_final), -1, 0.0, 0.0)
        return
    x = x[:len(x) // channels * channels].reshape(-1, channels)[:, 0]
    loud = np.nonzero(np.abs(x) > 0.05)[0]
    onset = int(loud[0]) if len(loud) else -1
    rms = 0.0
    freq = 0.0
    if onset >= 0 and len(x) - onset > 16:
        y = x[onset:]
        rms = float(np.sqrt(np.mean(y * y)))
        spectrum = np.abs(np.fft.rfft(y * np.hanning(len(y))))
        freq = float(np.argmax(spectrum)) * rate / len(y)
    print(tag, channels, rate, bits, len(x), int(sizes_final), onset, '%.6f' % rms, '%.3f' % freq)


main()
