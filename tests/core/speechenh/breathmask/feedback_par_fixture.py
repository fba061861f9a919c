# CTest fixture of the breathing mask's residual feedback files.
#   feedback_par_fixture.py <folder>
# Writes <folder>parameters/residual_feedback_lsp<l>_mic<m>.par for two
# loudspeakers and two microphones from a known FIR path model, leaving
# pair (1, 1) out, and <folder>feedback_model.txt with what the files mean at
# 22050 Hz, frame shift 128 and 9 subbands: per written pair "l m frames"
# and the 9 linear couplings.
# Path model: loudspeaker l to microphone m is a two-tap FIR
#   h = (1 + 0.5 l + 0.25 m) * {0.3, 0.1}
# behind a pure delay of 1, 6 or 17 ms; the coupling of subband k is |H| at
# the subband's centre frequency k fs / (2 (K - 1)), written in dB; the
# pre-delay is written in ms and read as the nearest whole frame.
import os
import sys
import numpy as np

folder = sys.argv[1]
fs, F, K = 22050.0, 128, 9
os.makedirs(os.path.join(folder, 'parameters'), exist_ok=True)
pre_ms = [1.0, 6.0, 17.0]
model = []
for l in range(2):
    for m in range(2):
        path = os.path.join(folder, 'parameters', 'residual_feedback_lsp%d_mic%d.par' % (l, m))
        if l == 1 and m == 1:
            if os.path.exists(path):
                os.remove(path)
            continue
        h = (1.0 + 0.5 * l + 0.25 * m) * np.array([0.3, 0.1])
        pre = pre_ms[(l + 2 * m) % 3]
        w = np.pi * np.arange(K) / (K - 1)
        H = np.abs(h[0] + h[1] * np.exp(-1j * w))
        lines = ['PreDelay = %.9g' % pre]
        lines += ['CouplingFactor%d = %.9g' % (k, 20 * np.log10(H[k])) for k in range(K)]
        with open(path, 'w') as f:
            f.write('\r\n'.join(lines) + '\r\n')
        frames = int(np.floor(pre * 1e-3 * fs / F + 0.5))
        model.append('%d %d %d %s' % (l, m, frames, ' '.join('%.9g' % v for v in H)))
with open(os.path.join(folder, 'feedback_model.txt'), 'w') as f:
    f.write('\n'.join(model) + '\n')
