#include "tremor_fixture.h"

#include "core/medsigpro/neuro/tremor_analysis_ini.h"

void TremorTest::writeTremorIni(const std::string& text)
{
    writeConfigFile(kTovixTremorAnalysisIniFile, text);
}

std::string TremorTest::writeSamples(const std::string& name, const std::vector<float>& samples)
{
    const std::string path = m_folder + name;
    writeFileBytes(path, std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(float)));
    return path;
}

FrameRows::FrameRows(int iChannels, int iFrameshift)
    : data(static_cast<size_t>(iChannels > 0 ? iChannels : 1), std::vector<float>(static_cast<size_t>(iFrameshift)))
{
    for (auto& row : data)
        pp.push_back(row.data());
}

// argv: input file [C][N] float32, dB file [frames][C][bins] float32 (or
// "-": not compared), ratio
// file [frames][C] float32, C, F, FFT length, fs, threshold, decisions file
// [frames][C] float32.  The filterbank: the newest FFT-length samples (zeros
// before the start), Hann window w[i] = 0.5 (1 - cos(2 pi (i + 1) / (N + 1)))
// (its square root when N = 2F), an unscaled real FFT.  Prints the largest
// dB error, the number of wrong decisions, the number of frames whose ratio
// lies within 1e-5 of the threshold, and the largest ratio error.
const char kTremorSpectraModelScript[] = R"(
import sys, numpy as np
a = sys.argv
x = np.fromfile(a[1], dtype=np.float32).astype(np.float64)
db = np.fromfile(a[2], dtype=np.float32).astype(np.float64) if a[2] != '-' else None
ra = np.fromfile(a[3], dtype=np.float32).astype(np.float64)
C, F, N = int(a[4]), int(a[5]), int(a[6]); fs, thr = float(a[7]), float(a[8])
de = np.fromfile(a[9], dtype=np.float32)
x = x.reshape(C, -1); T = x.shape[1] // F; K = N // 2 + 1
S = min(max(int(np.floor(K / (fs / 40) + 0.5)), 1), K)
ra = ra.reshape(T, C); de = de.reshape(T, C)
if db is not None: db = db.reshape(T, C, K)
w = 0.5 * (1 - np.cos(2 * np.pi * np.arange(1, N + 1) / (N + 1)))
if N == 2 * F: w = np.sqrt(w)
xp = np.concatenate([np.zeros((C, N)), x], axis=1)
sm = np.zeros((C, K)); e_db = 0; wrong = 0; near = 0; e_ra = 0
for t in range(T):
    h = xp[:, (t + 1) * F: (t + 1) * F + N]
    P = np.abs(np.fft.rfft(h * w, axis=1)) ** 2
    sm += 0.5 * (P - sm)
    if db is not None: e_db = max(e_db, np.max(np.abs(10 * np.log10(sm) - db[t])))
    r = P[:, :S].sum(axis=1) / P.sum(axis=1)
    e_ra = max(e_ra, np.max(np.abs(r - ra[t])))
    for c in range(C):
        if abs(r[c] - thr) < 1e-5: near += 1
        elif (r[c] > thr) != (de[t, c] > 0.5): wrong += 1
print(e_db, wrong, near, e_ra)
)";

