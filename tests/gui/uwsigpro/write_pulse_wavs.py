# Writes mono 16-bit PCM wave files of given lengths (a 1 kHz tone at half
# scale) as pulse_<n>.wav into a folder.  Arguments: folder, rate, lengths.
import math
import struct
import sys
import wave

folder, rate = sys.argv[1], int(sys.argv[2])
for n in (int(a) for a in sys.argv[3:]):
    with wave.open(f"{folder}/pulse_{n}.wav", "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(16000 * math.sin(2 * math.pi * 1000 * i / rate)))
                               for i in range(n)))
    print(n)
