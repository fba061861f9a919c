# Writes the 5-minute 360 Hz ECG recording that scipy bundles (no download)
# as float32 to the file named by the first argument and prints its sample
# count, then 1 and the R peaks mne's ECG event finder gives when mne can be
# imported, else 0.
import sys
import numpy as np
import warnings

with warnings.catch_warnings():
    warnings.simplefilter("ignore")
    from scipy.misc import electrocardiogram

    x = electrocardiogram().astype(np.float32)
x.tofile(sys.argv[1])
line = "%d" % x.size
try:
    import mne
except ImportError:
    mne = None
if mne is None:
    line += " 0"
else:
    info = mne.create_info(["ECG"], 360.0, ["ecg"])
    events, _, _ = mne.preprocessing.find_ecg_events(mne.io.RawArray(x[None, :].astype(np.float64), info,
                                                                      verbose=False), verbose=False)
    line += " 1 " + " ".join(str(int(e)) for e in events[:, 0])
print(line)
