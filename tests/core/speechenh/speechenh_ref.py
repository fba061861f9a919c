# Reference of the speech-enhancement top's rate conversion: the cascade of
# the converter's stored sections (denominators added, so scipy's a holds
# their negatives) run over the whole signal in float64, then decimation
# (keep every ratio-th sample from the first) or hold-up (each low-rate
# sample repeated ratio times) and the same cascade.
# Arguments: data file, ratio.  The data file holds "b b0 b1 b2 a1 a2" per
# section and "x v" per input sample; prints the down-converted stream
# ("d v") and the stream after down, hold-up and up filtering ("u v").
import sys
import numpy as np
from scipy.signal import lfilter

sections = []
x = []
for line in open(sys.argv[1]):
    p = line.split()
    if p[0] == 'b':
        sections.append([float(v) for v in p[1:]])
    elif p[0] == 'x':
        x.append(float(p[1]))
ratio = int(sys.argv[2])
x = np.array(x, dtype=np.float64)


def cascade(v):
    for b0, b1, b2, a1, a2 in sections:
        v = lfilter([b0, b1, b2], [1.0, -a1, -a2], v)
    return v


d = cascade(x)[::ratio]
u = cascade(np.repeat(d, ratio))
for v in d:
    print('d %.9e' % v)
for v in u:
    print('u %.9e' % v)
