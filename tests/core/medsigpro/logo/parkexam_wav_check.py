# Reads each task's WAV file of an examination with the standard library and
# checks that it is whole: a mono 16-bit file whose RIFF and data sizes match
# the file's length, holding at least one frame.
#   parkexam_wav_check.py <frame length> <wav>...
# Prints "<wav> frames N" per file, then "OK" or "BAD" with the reasons.
import os
import struct
import sys
import wave
frame = int(sys.argv[1])
bad = []
for path in sys.argv[2:]:
    try:
        w = wave.open(path, 'rb')
        n = w.getnframes()
        print(path, 'frames', n)
        with open(path, 'rb') as f:
            head = f.read(44)
        riff, = struct.unpack('<I', head[4:8])
        data, = struct.unpack('<I', head[40:44])
        size = os.path.getsize(path)
        if w.getnchannels() != 1 or w.getsampwidth() != 2:
            bad.append('%s format' % path)
        if riff != size - 8 or data != size - 44 or data != 2 * n:
            bad.append('%s sizes riff %d data %d file %d' % (path, riff, data, size))
        if n == 0 or n % frame != 0:
            bad.append('%s holds %d samples' % (path, n))
    except Exception as e:  # a missing or unreadable file
        bad.append('%s %s' % (path, e))
print('OK' if not bad else 'BAD ' + '; '.join(bad))
