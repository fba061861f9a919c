# Writes the frequency-domain equaliser's parameter files for one case into
# <configuration folder>/parameters/ (argv: folder, case, loudspeakers,
# subbands).  A case may remove a file to leave it missing.
import os
import sys

folder, case, L, K = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
params = os.path.join(folder, 'parameters')
os.makedirs(params, exist_ok=True)
mag_path = os.path.join(params, 'frequency_domain_eq_mag.par')
phase_path = os.path.join(params, 'frequency_domain_eq_phase.par')


def write(path, values):
    with open(path, 'w', newline='\r\n') as f:
        f.write('; written by freqeq_par.py (%s)\n' % case)
        for (i, k), v in sorted(values.items()):
            f.write('Loudspeaker%dSubband%d = %s\n' % (i, k, v))


def full_mag():
    return {(i, k): repr(0.5 + 0.125 * (i * K + k)) for i in range(L) for k in range(K)}


def full_phase():
    return {(i, k): repr(0.25 * k + 0.5 * i) for i in range(L) for k in range(K)}


for path in (mag_path, phase_path):
    if os.path.exists(path):
        os.remove(path)
if case == 'full':
    write(mag_path, full_mag())
    write(phase_path, full_phase())
elif case == 'partial':
    write(mag_path, {(0, 1): '2', (1, K - 1): '0.5'})
    write(phase_path, {(1, 2): '1.5'})
elif case == 'missing':
    pass
elif case == 'above':
    write(mag_path, {(0, 0): '1000', (0, 1): '-1e6', (1, 0): '0.0001', (1, 1): '0', (1, 2): '-2'})
    write(phase_path, {(0, 0): '7', (0, 1): '5'})
elif case == 'negative':
    write(phase_path, {(1, 3): '-1'})
    write(mag_path, {})
elif case == 'nonfinite':
    write(mag_path, {(0, 0): 'nan', (0, 1): 'inf', (1, 0): '-inf', (1, 1): '1e999'})
    write(phase_path, {(0, 2): 'nan', (1, 1): 'inf'})
else:
    raise SystemExit('unknown case ' + case)
print('ok')
