# Reads a task's WAV file with the standard library and compares it with the
# microphone signal the test fed (float32 file), frame offset given:
#   parkrec_wav_check.py <wav> <signal.f32> <first sample> <rate>
# Prints "rate R channels C width W frames N" and "OK" or the first difference.
import sys
import wave
import numpy as np
path, sig_path, first, rate = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
w = wave.open(path, 'rb')
n = w.getnframes()
print('rate', w.getframerate(), 'channels', w.getnchannels(), 'width', w.getsampwidth(), 'frames', n)
data = np.frombuffer(w.readframes(n), dtype='<i2').astype(np.int64)
x = np.fromfile(sig_path, dtype=np.float32).astype(np.float64)[first:first + n]
want = np.clip(np.floor(32768.0 * x), -32768, 32767).astype(np.int64)
ok = w.getframerate() == rate and w.getnchannels() == 1 and w.getsampwidth() == 2 and len(x) == n
diff = np.nonzero(data != want)[0]
print('OK' if ok and diff.size == 0 else 'BAD first difference at %s' % (diff[:1],))
