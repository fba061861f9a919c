# Peer of the localisation's beamformer and MUSIC on the same forward matrix:
# MNE-Python's LCMV beamformer (make_lcmv / apply_lcmv, maximum-power
# orientation, no regularisation) and RAP-MUSIC (rap_music), from Debian's
# python3-mne.  Not a reference of the equations: an independent method on
# the same data, for comparison only.
# Arguments: data file (float32: lead field [M][NP], grid dipole rows [NP][6],
# the true dipole indices [E], then FRAMES sensor frames [M][N]), M, NP, E,
# N, FRAMES, frames per block.  The lead field's three dipoles per grid point
# (x, y, z orientation) form a free-orientation forward solution.  Prints
# per method the median and 95th percentile of the position error (the
# unit of the grid) over the blocks, or "mne not installed".
import sys
import numpy as np

try:
    import mne
    from mne.io.constants import FIFF
except ImportError:
    print("mne not installed")
    sys.exit(0)

mne.set_log_level('ERROR')
M, NP, E, N, F, B = (int(a) for a in sys.argv[2:8])
data = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64)
G = data[:M * NP].reshape(M, NP)
pot = data[M * NP:M * NP + NP * 6].reshape(NP, 6)
truth = data[M * NP + NP * 6:M * NP + NP * 6 + E].astype(int)
frames = data[M * NP + NP * 6 + E:].reshape(F, M, N)
nsrc = NP // 3
rr = pot[::3, :3]
ch = ['S%d' % m for m in range(M)]
info = mne.create_info(ch, 1000.0, 'mag')
for m in range(M):
    loc = np.zeros(12)
    loc[3:12] = np.eye(3).ravel()
    info['chs'][m]['loc'] = loc
    info['chs'][m]['coil_type'] = FIFF.FIFFV_COIL_POINT_MAGNETOMETER
src = mne.SourceSpaces([dict(type='discrete', rr=rr, nn=np.tile([0, 0, 1.0], (nsrc, 1)), inuse=np.ones(nsrc, int),
                             nuse=nsrc, vertno=np.arange(nsrc), id=-1, coord_frame=FIFF.FIFFV_COORD_HEAD, np=nsrc,
                             nuse_tri=0, ntri=0, tris=None, use_tris=None, subject_his_id=None)])
fwd = mne.Forward(sol=dict(data=G, row_names=ch, col_names=[], nrow=M, ncol=NP),
                  source_ori=FIFF.FIFFV_MNE_FREE_ORI, nsource=nsrc, coord_frame=FIFF.FIFFV_COORD_HEAD, src=src,
                  source_rr=rr, source_nn=np.tile(np.eye(3), (nsrc, 1)), surf_ori=False, info=info, sol_grad=None,
                  nchan=M, mri_head_t=mne.transforms.Transform('mri', 'head'),
                  _orig_source_ori=FIFF.FIFFV_MNE_FREE_ORI, _orig_sol=G, _orig_sol_grad=None)
true_pos = pot[truth, :3]


def error(found):
    # Better of the assignments of found positions to the true ones.
    if E == 2 and len(found) == 2:
        a = np.linalg.norm(found[0] - true_pos[0]) + np.linalg.norm(found[1] - true_pos[1])
        b = np.linalg.norm(found[0] - true_pos[1]) + np.linalg.norm(found[1] - true_pos[0])
        if a <= b:
            return [np.linalg.norm(found[0] - true_pos[0]), np.linalg.norm(found[1] - true_pos[1])]
        return [np.linalg.norm(found[0] - true_pos[1]), np.linalg.norm(found[1] - true_pos[0])]
    return [min(np.linalg.norm(f - t) for f in found) for t in true_pos]


lcmv, rap = [], []
for start in range(0, F - B + 1, B):
    X = np.concatenate(list(frames[start:start + B]), axis=1)
    evoked = mne.EvokedArray(X, info, tmin=0.0)
    n = X.shape[1]
    data_cov = mne.Covariance(X @ X.T / n, ch, [], [], n)
    filters = mne.beamformer.make_lcmv(info, fwd, data_cov, reg=0.0, noise_cov=None, pick_ori='max-power',
                                       weight_norm=None)
    stc = mne.beamformer.apply_lcmv(evoked, filters)
    best = np.argsort(-(stc.data ** 2).mean(axis=1))[:E]
    lcmv += error(rr[best])
    # RAP-MUSIC whitened by the noise floor: the smallest eigenvalue of the
    # block's covariance.
    floor = max(np.linalg.eigvalsh(X @ X.T / n)[0], 1e-30)
    noise_cov = mne.Covariance(np.eye(M) * floor, ch, [], [], n)
    dips = mne.beamformer.rap_music(evoked, fwd, noise_cov, n_dipoles=E)
    rap += error(np.array([d.pos[0] for d in dips]))
for name, err in (("LCMV", lcmv), ("RAP-MUSIC", rap)):
    print("%s %.3f %.3f" % (name, np.median(err), np.percentile(err, 95)))
