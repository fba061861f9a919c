// Recordings of internal signals: registered buffers with known contents
// (counter ramps) are recorded over many frames and the files are read back
// by an independent Python reader; the request states, the folder and file
// names, the overflow and write-failure paths and measrec.ini are checked.

#include "core/measrec/measrec.h"
#include "core/measrec/measrec_rec.h"
#include "core/runtime/globals.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "core/runtime/sal.h"
#include "scoped_globals.h"
#include "test_support.h"
#include "worker_gate.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace core_measrec_measrec_rec_test {

namespace
{

// Independent reader: parses the binary data files and the WAV files and
// compares them with the ramps the test wrote, frame by frame.  Arguments:
// folder, WAV format (0/1), then the list of recorded frame numbers as
// "a-b,c-d" (inclusive ranges).  Prints one line per file and "OK" or the
// first difference.
const char* const kReader = R"PY(
import sys, os, struct, wave
import numpy as np
folder, fmt, spec = sys.argv[1], int(sys.argv[2]), sys.argv[3]
frames = []
for part in spec.split(','):
    a, b = part.split('-')
    frames += list(range(int(a), int(b) + 1))
frames = np.array(frames, dtype=np.int64)
F = 64
def ramp(k):      # pfRamp[n] = 64 k + n
    return (64 * k[:, None] + np.arange(F)[None, :]).astype(np.float32)
def sig(k, r):    # ppfSig[r][n]
    v = (64 * k[:, None] + np.arange(F)[None, :] + 7919 * r) % 65536 - 32768
    return (v / 32768.0).astype(np.float32)
def cube(k, a, b):  # pppfCube[a][b][m], 8 samples
    v = (8 * k[:, None] + np.arange(8)[None, :] + 100 * (2 * a + b)) % 4096 - 2048
    return (v / 4096.0).astype(np.float32)
def count(k):     # piCount[i] = 3 k + i
    return (3 * k[:, None] + np.arange(3)[None, :]).astype(np.int32)
def read_tvb(path):
    d = open(path, 'rb').read()
    assert d[:8] == b'ToVIXdat', 'magic'
    off, = struct.unpack('<I', d[8:12])
    efmt, esize, n = d[12], d[13], d[14]
    dims = struct.unpack('<%di' % n, d[15:15 + 4 * n])
    assert d[off:off + 4] == b'data', 'marker'
    dt = {1: '<i4', 2: '<f4'}[efmt]
    a = np.frombuffer(d[off + 4:], dtype=dt)
    assert a.size == int(np.prod(dims)), 'size %d vs %s' % (a.size, dims)
    return efmt, esize, dims, a.reshape(dims)
def read_wav(path):
    w = wave.open(path, 'rb') if fmt == 0 else None
    d = open(path, 'rb').read()
    assert d[:4] == b'RIFF' and d[8:12] == b'WAVE'
    riff, = struct.unpack('<I', d[4:8])
    assert riff == len(d) - 8, 'RIFF size'
    tag, ch, rate = struct.unpack('<HHI', d[20:28])
    bits, = struct.unpack('<H', d[34:36])
    size, = struct.unpack('<I', d[40:44])
    assert d[36:40] == b'data' and size == len(d) - 44, 'data size'
    assert ch == 1 and rate == 16000
    if fmt == 0:
        assert tag == 1 and bits == 16
        return np.frombuffer(d[44:], '<i2').astype(np.float64) / 32768.0
    assert tag == 3 and bits == 32
    return np.frombuffer(d[44:], '<f4')
def as_wav(x):
    if fmt == 1:
        return x.reshape(-1)
    return np.clip(np.floor(32768.0 * x.astype(np.float64)), -32768, 32767).reshape(-1) / 32768.0
bad = []
def check(name, got, want):
    if got.shape != want.shape:
        bad.append('%s shape %s vs %s' % (name, got.shape, want.shape)); return
    diff = np.nonzero(got != want)[0] if got.ndim == 1 else np.nonzero((got != want).reshape(got.shape[0], -1).any(1))[0]
    if diff.size:
        bad.append('%s differs first at %d' % (name, diff[0]))
N = frames.size
e, s, dims, a = read_tvb(os.path.join(folder, 'internal_pfRamp.tvb'))
print('pfRamp', e, s, dims)
check('pfRamp', a, ramp(frames))
e, s, dims, a = read_tvb(os.path.join(folder, 'internal_ppfSig.tvb'))
print('ppfSig', e, s, dims)
check('ppfSig', a, np.stack([sig(frames, 0), sig(frames, 1)], 1))
e, s, dims, a = read_tvb(os.path.join(folder, 'internal_piCount.tvb'))
print('piCount', e, s, dims)
check('piCount', a, count(frames))
e, s, dims, a = read_tvb(os.path.join(folder, 'internal_pppfCube.tvb'))
print('pppfCube', e, s, dims)
check('pppfCube', a, np.stack([np.stack([cube(frames, x, y) for y in range(2)], 1) for x in range(2)], 1))
check('ppfSig_0 wav', read_wav(os.path.join(folder, 'internal_ppfSig_0_ch_0.wav')), as_wav(sig(frames, 0)))
check('ppfSig_1 wav', read_wav(os.path.join(folder, 'internal_ppfSig_1_ch_1.wav')), as_wav(sig(frames, 1)))
for x in range(2):
    for y in range(2):
        nm = 'internal_pppfCube_%d_%d_ch_%d.wav' % (x, y, 2 * x + y)
        check(nm, read_wav(os.path.join(folder, nm)), as_wav(cube(frames, x, y)))
files = sorted(os.listdir(folder))
print('files', ' '.join(files))
print('OK' if not bad else 'BAD ' + '; '.join(bad))
)PY";

const int F = 64;

// A pool published for one test; jobs run on its workers.
struct ScopedPool
{
    explicit ScopedPool(int threads) : pool(createJobPool(threads, 64)) { setTovixJobPool(pool); }
    ~ScopedPool()
    {
        pool->waitUntilPendingAtMost(0);
        setTovixJobPool(nullptr);
        delete pool;
    }
    void drain() { pool->waitUntilPendingAtMost(0); }
    TovixJobPool* pool;
};

class Recordings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString() + "/";
        globals.reset(new ScopedGlobals(folder));
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(root, nullptr);
        rootProfiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "ToVIX", 1, 1.0f);
        core = TovixAlgCoreMemmanInit(root, "Algcore", "Algorithmic core");
        sig = TovixAlgCoreMemmanInit(core, "Sig", "Signals");
        other = TovixAlgCoreMemmanInit(core, "Other", "");
        ASSERT_NE(sig, nullptr);
        // The test's buffers go with the contexts.
        TovixAlgCoreMemmanSetLeakReport(sig, 0);
        TovixAlgCoreMemmanSetLeakReport(other, 0);
        ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pfRamp, F, sizeof(float), "pfRamp", sig), 0);
        ASSERT_EQ(TovixAlgCoreMemmanAlloc2D(&ppfSig, 2, F, sizeof(float), "ppfSig", sig), 0);
        ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&piCount, 3, sizeof(int), "piCount", sig), 0);
        ASSERT_EQ(TovixAlgCoreMemmanAlloc3D(&pppfCube, 2, 2, 8, sizeof(float), "pppfCube", sig), 0);
        ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pfTwin, F, sizeof(float), "pfRamp", other), 0);
        const auto T = TOVIX_SAL_DOMAIN_TIME;
        ASSERT_EQ(TovixAlgCoreSalAddSignal(pfRamp, sig, "pfRamp", "Ramp", 16000.0f, F, TOVIX_SAL_KIND_SIGNAL,
                                           TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, T,
                                           {{TOVIX_SAL_AXIS_SAMPLE, F}}),
                  0);
        ASSERT_EQ(TovixAlgCoreSalAddSignal(ppfSig, sig, "ppfSig", "Two rows", 16000.0f, F, TOVIX_SAL_KIND_SIGNAL,
                                           TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, T,
                                           {{TOVIX_SAL_AXIS_CHANNEL, 2}, {TOVIX_SAL_AXIS_SAMPLE, F}}),
                  0);
        ASSERT_EQ(TovixAlgCoreSalAddSignal(piCount, sig, "piCount", "Counts", 16000.0f, F, TOVIX_SAL_KIND_SIGNAL,
                                           TOVIX_SAL_TYPE_INT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY,
                                           {{TOVIX_SAL_AXIS_SUBBAND, 3}}),
                  0);
        ASSERT_EQ(TovixAlgCoreSalAddSignal(pppfCube, sig, "pppfCube", "Cube", 16000.0f, F, TOVIX_SAL_KIND_SIGNAL,
                                           TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, T,
                                           {{TOVIX_SAL_AXIS_CHANNEL, 2}, {TOVIX_SAL_AXIS_CHANNEL, 2},
                                            {TOVIX_SAL_AXIS_SAMPLE, 8}}),
                  0);
        ASSERT_EQ(TovixAlgCoreSalAddSignal(pfTwin, other, "pfRamp", "Same name elsewhere", 16000.0f, F,
                                           TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, T,
                                           {{TOVIX_SAL_AXIS_SAMPLE, F}}),
                  0);
    }

    void TearDown() override
    {
        if (rec)
        {
            EXPECT_EQ(TovixAlgCoreMeasrecRecFree(rec), 0);
        }
        EXPECT_EQ(TovixAlgCoreMeasrecRecGetCurrent(), nullptr);
        if (rootProfiler)
            TovixAlgCoreProfilerDeinit(rootProfiler, root);
        for (tTovixAlgCoreMemManagement* m : {other, sig, core, root})
            if (m)
                TovixAlgCoreMemmanDeinit(m);
        globals.reset();
    }

    void init()
    {
        rec = TovixAlgCoreMeasrecRecInit(core, rootProfiler, nullptr, F, 16000.0f, core);
        ASSERT_NE(rec, nullptr);
    }

    tTovixAlgCoreSalEntry* entry(tTovixAlgCoreMemManagement* m, const char* name)
    {
        return TovixAlgCoreSalFindInContext(m, name);
    }
    void selectAll(bool wav)
    {
        for (const char* n : {"pfRamp", "ppfSig", "piCount", "pppfCube"})
            ASSERT_EQ(TovixAlgCoreSalSelectForRecording(entry(sig, n), 1), 0);
        ASSERT_EQ(TovixAlgCoreSalSelectForWav(entry(sig, "ppfSig"), wav ? 1 : 0), 0);
        ASSERT_EQ(TovixAlgCoreSalSelectForWav(entry(sig, "pppfCube"), wav ? 1 : 0), 0);
    }

    // Contents of frame k (see the reader).
    void fill(long k)
    {
        for (int n = 0; n < F; n++)
        {
            pfRamp[n] = static_cast<float>(64 * k + n);
            for (int r = 0; r < 2; r++)
                ppfSig[r][n] = static_cast<float>(((64 * k + n + 7919 * r) % 65536) - 32768) / 32768.0f;
        }
        for (int i = 0; i < 3; i++)
            piCount[i] = static_cast<int>(3 * k + i);
        for (int a = 0; a < 2; a++)
            for (int b = 0; b < 2; b++)
                for (int m = 0; m < 8; m++)
                    pppfCube[a][b][m] = static_cast<float>(((8 * k + m + 100 * (2 * a + b)) % 4096) - 2048) / 4096.0f;
    }
    void frame(long k)
    {
        fill(k);
        TovixAlgCoreMeasrecRecProcess(rec);
    }
    bool recording() const { return TovixAlgCoreFlagLoad(&rec->bRecording) != 0; }
    // Frames back to back from k on while the module is busy (a generous
    // bound turns a hang into a failure); the next frame number.
    long framesWhileBusy(long k)
    {
        for (long n = 0; n < 50000000 && TovixAlgCoreMeasrecRecBusy(rec); n++)
            frame(k++);
        EXPECT_FALSE(TovixAlgCoreMeasrecRecBusy(rec));
        return k;
    }
    // The frame whose ramp begins the recording in the given folder.
    long firstRecordedFrame(const std::string& recFolder) const
    {
        const std::string d = readFileBytes(folder + recFolder + "/internal_pfRamp.tvb");
        uint32_t iOffset = 0;
        float fFirst = -1.0f;
        if (d.size() >= 12)
            std::memcpy(&iOffset, d.data() + 8, 4);
        if (d.size() >= size_t(iOffset) + 8)
            std::memcpy(&fFirst, d.data() + iOffset + 4, 4);
        return long(fFirst) / 64;
    }

    std::vector<std::string> folders() const
    {
        std::vector<std::string> v;
        for (const QString& s : QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            v.push_back(s.toStdString());
        return v;
    }
    std::string readBack(const std::string& recFolder, int format, const std::string& frames)
    {
        return runPythonScript(kReader, folder + "reader.py", recFolder + " " + std::to_string(format) + " " + frames);
    }

    QTemporaryDir dir;
    std::string folder;
    std::unique_ptr<ScopedGlobals> globals;
    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreMemManagement* core = nullptr;
    tTovixAlgCoreMemManagement* sig = nullptr;
    tTovixAlgCoreMemManagement* other = nullptr;
    tTovixAlgCoreProfiler* rootProfiler = nullptr;
    float* pfRamp = nullptr;
    float** ppfSig = nullptr;
    int* piCount = nullptr;
    float*** pppfCube = nullptr;
    float* pfTwin = nullptr;
    tTovixAlgCoreMeasrecRec* rec = nullptr;
};

// N frames across several ring wraps, with jobs run at once and on a real
// pool, in both WAV formats: every file holds exactly the frames recorded.
TEST_F(Recordings, FilesHoldEveryRecordedFrameExactlyAcrossRingWraps)
{
    struct Case
    {
        int threads;  // 0: no pool, jobs run at once
        int format;
        long frames;
        bool waitForWriter;  // as with the file master: the writer sets the pace
    };
    const Case cases[] = {{0, 1, 1000, false}, {0, 0, 700, false}, {2, 1, 1337, false},
                          {1, 0, 129, false},  {2, 0, 5, false},    {1, 1, 3000, true}};
    init();
    selectAll(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE("threads " + std::to_string(c.threads) + " format " + std::to_string(c.format) +
                     (c.waitForWriter ? " waiting for the writer" : ""));
        std::unique_ptr<ScopedPool> pool(c.threads ? new ScopedPool(c.threads) : nullptr);
        MessageCapture capture;
        rec->iWavFormat = c.format;
        rec->bWaitForWriter = c.waitForWriter ? 1 : 0;
        const std::vector<std::string> before = folders();
        ASSERT_EQ(TovixAlgCoreMeasrecRecStart(rec), 0);
        frame(-1);  // serves the start; not recorded
        if (pool)
            pool->drain();
        ASSERT_TRUE(recording());
        for (long k = 0; k < c.frames; k++)
        {
            frame(k);
            // The test produces frames far faster than real time: it waits
            // for the writer whenever three quarters of the ring are full, as
            // a paced device would.
            if (pool && !c.waitForWriter &&
                rec->iFramesIn - __atomic_load_n(&rec->iFramesOut, __ATOMIC_ACQUIRE) >= 192)
                pool->drain();
        }
        ASSERT_EQ(TovixAlgCoreMeasrecRecStop(rec), 0);
        frame(c.frames);  // serves the stop; not recorded
        if (pool)
            pool->drain();
        EXPECT_FALSE(TovixAlgCoreMeasrecRecBusy(rec));
        const std::vector<std::string> after = folders();
        ASSERT_EQ(after.size(), before.size() + 1);
        std::string made;
        for (const std::string& f : after)
            if (std::find(before.begin(), before.end(), f) == before.end())
                made = f;
        // "rec_" with the local date and time, yyyy-MM-dd_hh-mm-ss (and "_2" ...
        // when a recording of the same second came first).
        EXPECT_TRUE(std::regex_match(made, std::regex("rec_[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}(_[0-9]+)?")))
            << made;
        const std::string out = readBack(folder + made, c.format, "0-" + std::to_string(c.frames - 1));
        EXPECT_NE(out.find("\nOK\n"), std::string::npos) << out;
        EXPECT_NE(out.find("pfRamp 2 4 (" + std::to_string(c.frames) + ", 64)"), std::string::npos) << out;
        EXPECT_NE(out.find("piCount 1 4 (" + std::to_string(c.frames) + ", 3)"), std::string::npos) << out;
        EXPECT_TRUE(capture.contains("Recording started. Using 4 internal signals.", TOVIX_MESSAGE_INFO));
        EXPECT_TRUE(capture.contains("Finished recording of 4 internal signals.", TOVIX_MESSAGE_INFO))
            << capture.dump();
        EXPECT_FALSE(capture.contains("Recording ended with errors."));
        EXPECT_EQ(rec->psSalSignals, nullptr);  // the tables went with the finish
        EXPECT_EQ(rec->iDroppedFrames, 0);
    }
    rec->bWaitForWriter = 0;
}

// A write job that falls behind past the ring: the frames that found no
// room are not copied over older ones; they are counted and reported, and
// the recording ends with errors instead of success.  The files hold the
// frames before and after the gap, each once.
TEST_F(Recordings, AWriterThatFallsBehindLosesFramesAloudNeverSilently)
{
    struct Gate
    {
        std::mutex m;
        std::condition_variable cv;
        bool open = false;
        bool entered = false;
    } gate;
    init();
    selectAll(true);
    rec->iWavFormat = 1;
    ScopedPool pool(2);
    MessageCapture capture;
    ASSERT_EQ(TovixAlgCoreMeasrecRecStart(rec), 0);
    frame(-1);
    pool.drain();
    ASSERT_TRUE(recording());
    rec->pvWriteHookContext = &gate;
    rec->pfWriteHook = [](void* pv) {
        Gate* g = static_cast<Gate*>(pv);
        std::unique_lock<std::mutex> lock(g->m);
        g->entered = true;
        g->cv.notify_all();
        g->cv.wait(lock, [g] { return g->open; });
    };
    for (long k = 0; k < 600; k++)
        frame(k);
    {
        std::unique_lock<std::mutex> lock(gate.m);
        gate.cv.wait(lock, [&] { return gate.entered; });
        gate.open = true;
        gate.cv.notify_all();
    }
    pool.drain();
    EXPECT_TRUE(capture.contains("Recording: 344 frames dropped so far", TOVIX_MESSAGE_WARNING)) << capture.dump();
    for (long k = 600; k < 700; k++)
        frame(k);
    ASSERT_EQ(TovixAlgCoreMeasrecRecStop(rec), 0);
    frame(700);
    pool.drain();
    rec->pfWriteHook = nullptr;
    EXPECT_TRUE(capture.contains("Recording lost 344 frames", TOVIX_MESSAGE_ERROR)) << capture.dump();
    EXPECT_TRUE(capture.contains("Recording ended with errors.", TOVIX_MESSAGE_WARNING));
    EXPECT_FALSE(capture.contains("Finished recording"));
    const std::vector<std::string> made = folders();
    ASSERT_EQ(made.size(), 1u);
    const std::string out = readBack(folder + made[0], 1, "0-255,600-699");
    EXPECT_NE(out.find("\nOK\n"), std::string::npos) << out;
}

// Requests in each state, with the results the requesters see.
TEST_F(Recordings, RequestsFollowTheRecordingStates)
{
    EXPECT_EQ(TovixAlgCoreMeasrecRecRequestStart(), -2);
    EXPECT_EQ(TovixAlgCoreMeasrecRecRequestStop(), -2);
    EXPECT_EQ(TovixAlgCoreMeasrecRecSelectSignal(core, "Tovix.Algcore.Sig.pfRamp", 1), -1);
    init();
    ScopedPool pool(1);
    EXPECT_EQ(TovixAlgCoreMeasrecRecRequestStop(), -1);  // idle
    EXPECT_FALSE(TovixAlgCoreMeasrecRecStartPending(rec));
    EXPECT_EQ(TovixAlgCoreMeasrecRecRequestStart(), 0);
    EXPECT_EQ(TovixAlgCoreMeasrecRecRequestStart(), -1);  // start requested
    EXPECT_TRUE(TovixAlgCoreMeasrecRecBusy(rec));
    EXPECT_TRUE(TovixAlgCoreMeasrecRecStartPending(rec));
    frame(0);
    pool.drain();
    EXPECT_TRUE(recording());
    EXPECT_FALSE(TovixAlgCoreMeasrecRecBusy(rec));
    EXPECT_FALSE(TovixAlgCoreMeasrecRecStartPending(rec));
    EXPECT_EQ(TovixAlgCoreMeasrecRecRequestStart(), -1);  // recording
    EXPECT_EQ(TovixAlgCoreMeasrecRecSelectSignal(core, "Tovix.Algcore.Sig.pfRamp", 1), -1);
    EXPECT_EQ(TovixAlgCoreMeasrecRecRequestStop(), 0);
    EXPECT_EQ(TovixAlgCoreMeasrecRecRequestStop(), -1);  // stop requested
    // A start waits behind the stop being served; one request waits at most.
    EXPECT_EQ(TovixAlgCoreMeasrecRecRequestStart(), 0);
    EXPECT_EQ(TovixAlgCoreMeasrecRecRequestStart(), -1);
    EXPECT_EQ(TovixAlgCoreMeasrecRecRequestStop(), -1);
    EXPECT_TRUE(TovixAlgCoreMeasrecRecStartPending(rec));
    frame(1);  // serves the stop
    pool.drain();
    EXPECT_FALSE(recording());
    EXPECT_TRUE(TovixAlgCoreMeasrecRecBusy(rec));
    frame(2);  // finds the stop served: takes the start up
    frame(3);  // serves the start
    pool.drain();
    EXPECT_TRUE(recording());
    EXPECT_FALSE(TovixAlgCoreMeasrecRecBusy(rec));
    // A stop waits behind a start being served; a start behind that is
    // refused (one request waits at most).
    EXPECT_EQ(TovixAlgCoreMeasrecRecRequestStop(), 0);
    frame(4);
    pool.drain();
    EXPECT_FALSE(recording());
    EXPECT_EQ(TovixAlgCoreMeasrecRecRequestStart(), 0);
    EXPECT_EQ(TovixAlgCoreMeasrecRecRequestStop(), 0);
    EXPECT_EQ(TovixAlgCoreMeasrecRecRequestStop(), -1);
    EXPECT_EQ(TovixAlgCoreMeasrecRecRequestStart(), -1);
    for (long k = 5; k < 9; k++)  // start, its first frame, stop
    {
        frame(k);
        pool.drain();
    }
    EXPECT_FALSE(recording());
    EXPECT_FALSE(TovixAlgCoreMeasrecRecBusy(rec));
    EXPECT_EQ(TovixAlgCoreMeasrecRecRequestStop(), -1);
    EXPECT_EQ(folders().size(), 3u);
    // Selection through dotted paths: unknown paths, and WAV only for the
    // time domain.
    EXPECT_EQ(TovixAlgCoreMeasrecRecSelectSignal(core, "Tovix.Algcore.Sig.pfNothing", 1), -1);
    EXPECT_EQ(TovixAlgCoreMeasrecRecSelectSignal(core, "Tovix.Algcore.Sig.piCount", 1), 0);
    EXPECT_EQ(TovixAlgCoreMeasrecRecSelectSignalWav(core, "Tovix.Algcore.Sig.piCount", 1), -1);
    EXPECT_EQ(TovixAlgCoreMeasrecRecSelectSignalWav(core, "Tovix.Algcore.Sig.ppfSig", 1), 0);
    EXPECT_TRUE(TovixAlgCoreSalIsSelectedForRecording(entry(sig, "piCount")));
    EXPECT_TRUE(TovixAlgCoreSalIsSelectedForWav(entry(sig, "ppfSig")));
}

// A single frame: one record per file and one frame of samples per WAV
// file; a start asked for while its finish is served waits for the finish
// and records into a folder of its own.
TEST_F(Recordings, SingleFrameRecordsExactlyOneFrame)
{
    init();
    selectAll(true);
    rec->iWavFormat = 1;
    ASSERT_EQ(TovixAlgCoreMeasrecRecSetFolderName("single", 6), 0);
    ASSERT_EQ(TovixAlgCoreMeasrecRecStartSingleFrame(rec), 0);
    frame(-1);  // start served (jobs at once)
    ASSERT_TRUE(recording());
    frame(0);   // copied; the stop is requested by the module itself
    EXPECT_TRUE(TovixAlgCoreMeasrecRecBusy(rec));
    EXPECT_EQ(TovixAlgCoreMeasrecRecStartSingleFrame(rec), -1);
    EXPECT_EQ(TovixAlgCoreMeasrecRecStart(rec), 0);  // waits behind the finish
    frame(1);   // finish served
    EXPECT_FALSE(recording());
    EXPECT_TRUE(TovixAlgCoreMeasrecRecBusy(rec));
    frame(2);   // takes the start up
    frame(3);   // start served
    ASSERT_TRUE(recording());
    frame(4);
    ASSERT_EQ(TovixAlgCoreMeasrecRecStop(rec), 0);
    frame(5);
    EXPECT_FALSE(TovixAlgCoreMeasrecRecBusy(rec));
    ASSERT_EQ(folders(), (std::vector<std::string>{"single", "single_2"}));
    std::string out = readBack(folder + "single", 1, "0-0");
    EXPECT_NE(out.find("\nOK\n"), std::string::npos) << out;
    EXPECT_NE(out.find("pfRamp 2 4 (1, 64)"), std::string::npos) << out;
    out = readBack(folder + "single_2", 1, "4-4");
    EXPECT_NE(out.find("\nOK\n"), std::string::npos) << out;
}

// A requester on another thread asks for a start and at once for a stop,
// while every worker is held, so the stop comes before the start job ran:
// the stop waits for the start, and one recording opens, records the frame
// that finds it started and closes complete, its files holding exactly the
// frames copied (checked by the independent reader, RIFF and data sizes
// included).  Then the other order: a start asked for while the finish of
// the last recording waits behind held workers gives a second, complete
// recording.
TEST_F(Recordings, ARequestWaitsBehindTheJobServingTheLastOne)
{
    init();
    selectAll(true);
    rec->iWavFormat = 0;
    ScopedPool pool(2);
    MessageCapture capture;
    long k = 0;
    {
        WorkerGate gate;
        gate.hold(2);
        int started = 1, stopped = 1;
        std::thread requester([&] {
            started = TovixAlgCoreMeasrecRecRequestStart();
            stopped = TovixAlgCoreMeasrecRecRequestStop();
        });
        requester.join();
        EXPECT_EQ(started, 0);
        EXPECT_EQ(stopped, 0);
        for (; k < 5; k++)
            frame(k);  // the start job waits behind the held workers
        EXPECT_FALSE(recording());
        EXPECT_TRUE(TovixAlgCoreMeasrecRecStartPending(rec));
        gate.open();
        k = framesWhileBusy(k);
    }
    EXPECT_EQ(capture.count("Recording started. Using 4 internal signals."), 1);
    EXPECT_EQ(capture.count("Finished recording of 4 internal signals."), 1) << capture.dump();
    std::vector<std::string> made = folders();
    ASSERT_EQ(made.size(), 1u);
    // The frames after the start job set the recording going, up to the one
    // that found the job done (at least that one).
    const long copied = long(rec->iFramesIn);
    const long first = firstRecordedFrame(made[0]);
    EXPECT_GE(copied, 1);
    EXPECT_GE(first, 5);
    std::string out = readBack(folder + made[0], 0, std::to_string(first) + "-" + std::to_string(first + copied - 1));
    EXPECT_NE(out.find("\nOK\n"), std::string::npos) << out;
    EXPECT_NE(out.find("pfRamp 2 4 (" + std::to_string(copied) + ", 64)"), std::string::npos) << out;

    // Recording again; then a stop, and a start while the finish is held.
    ASSERT_EQ(TovixAlgCoreMeasrecRecSetFolderName("again", 5), 0);
    ASSERT_EQ(TovixAlgCoreMeasrecRecRequestStart(), 0);
    k = framesWhileBusy(k);
    ASSERT_TRUE(recording());
    const long from = k;
    long stopFrame = 0;
    for (; k < from + 300; k++)
    {
        frame(k);
        if (k % 64 == 0)
            pool.drain();  // as a paced device: the write jobs keep up
    }
    {
        WorkerGate gate;
        gate.hold(2);
        ASSERT_EQ(TovixAlgCoreMeasrecRecRequestStop(), 0);
        stopFrame = k;
        frame(k++);  // serves the stop: the finish waits behind the held workers
        ASSERT_EQ(TovixAlgCoreMeasrecRecRequestStart(), 0);
        EXPECT_EQ(TovixAlgCoreMeasrecRecRequestStop(), -1);  // one request waits at most
        for (int n = 0; n < 5; n++)
            frame(k++);
        EXPECT_FALSE(recording());
        EXPECT_TRUE(TovixAlgCoreMeasrecRecStartPending(rec));
        gate.open();
        k = framesWhileBusy(k);
    }
    ASSERT_TRUE(recording());
    frame(k++);
    ASSERT_EQ(TovixAlgCoreMeasrecRecRequestStop(), 0);
    k = framesWhileBusy(k);
    EXPECT_FALSE(capture.contains("Recording ended with errors."));
    made = folders();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0], "again");
    EXPECT_EQ(made[1], "again_2");
    // Every frame from the first that found the recording on up to the one
    // that served the stop.
    const long firstOfAgain = firstRecordedFrame("again");
    EXPECT_LE(firstOfAgain, from);
    out = readBack(folder + "again", 0, std::to_string(firstOfAgain) + "-" + std::to_string(stopFrame - 1));
    EXPECT_NE(out.find("\nOK\n"), std::string::npos) << out;
    EXPECT_NE(out.find("pfRamp 2 4 (" + std::to_string(stopFrame - firstOfAgain) + ", 64)"), std::string::npos)
        << out;
    const long copiedAgain = long(rec->iFramesIn);
    const long firstAgain = firstRecordedFrame("again_2");
    EXPECT_GE(copiedAgain, 1);
    out = readBack(folder + "again_2", 0,
                   std::to_string(firstAgain) + "-" + std::to_string(firstAgain + copiedAgain - 1));
    EXPECT_NE(out.find("\nOK\n"), std::string::npos) << out;
}

// Folders: a named folder twice gives two folders; no entry selected gives
// an empty folder; equal names in different modules give distinct files.
TEST_F(Recordings, FoldersAndNamesNeverOverwriteEachOther)
{
    init();
    ASSERT_EQ(TovixAlgCoreMeasrecRecSetFolderName("take", 4), 0);
    MessageCapture capture;
    for (int i = 0; i < 2; i++)
    {
        ASSERT_EQ(TovixAlgCoreMeasrecRecStart(rec), 0);
        frame(0);
        frame(1);
        ASSERT_EQ(TovixAlgCoreMeasrecRecStop(rec), 0);
        frame(2);
    }
    EXPECT_EQ(folders(), (std::vector<std::string>{"take", "take_2"}));
    EXPECT_TRUE(QDir(QString::fromStdString(folder + "take")).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(capture.count("Recording started. Using 0 internal signals."), 2);
    EXPECT_EQ(capture.count("Finished recording of 0 internal signals."), 2);

    ASSERT_EQ(TovixAlgCoreSalSelectForRecording(entry(sig, "pfRamp"), 1), 0);
    ASSERT_EQ(TovixAlgCoreSalSelectForRecording(entry(other, "pfRamp"), 1), 0);
    ASSERT_EQ(TovixAlgCoreSalSelectForWav(entry(sig, "pfRamp"), 1), 0);
    ASSERT_EQ(TovixAlgCoreSalSelectForWav(entry(other, "pfRamp"), 1), 0);
    ASSERT_EQ(TovixAlgCoreMeasrecRecStart(rec), 0);
    frame(0);
    frame(1);
    ASSERT_EQ(TovixAlgCoreMeasrecRecStop(rec), 0);
    frame(2);
    const QStringList files = QDir(QString::fromStdString(folder + "take_3")).entryList(QDir::Files, QDir::Name);
    // The entry met second in the context order carries its module's path.
    const QString second = files.contains("internal_pfRamp_Tovix_Algcore_Sig.tvb") ? "Sig" : "Other";
    EXPECT_EQ(files, (QStringList{"internal_pfRamp.tvb", "internal_pfRamp.wav",
                                  "internal_pfRamp_Tovix_Algcore_" + second + ".tvb",
                                  "internal_pfRamp_Tovix_Algcore_" + second + ".wav"}))
        << files.join(" ").toStdString();
    // A folder name that leaves the recordings folder is refused.
    ASSERT_EQ(TovixAlgCoreMeasrecRecSetFolderName("../escape", 9), 0);
    ASSERT_EQ(TovixAlgCoreMeasrecRecStart(rec), 0);
    frame(3);
    EXPECT_FALSE(recording());
    EXPECT_TRUE(capture.contains("Invalid recording directory name", TOVIX_MESSAGE_WARNING));
}

// A start that fails (the recordings folder lies below a regular file)
// switches the module off; the next start that succeeds records again.
TEST_F(Recordings, AFailedStartDoesNotLeaveLaterRecordingsEmpty)
{
    init();
    selectAll(false);
    writeFileBytes(folder + "plain", "x");
    std::snprintf(globals->rec, sizeof globals->rec, "%splain/", folder.c_str());
    MessageCapture capture;
    ASSERT_EQ(TovixAlgCoreMeasrecRecStart(rec), 0);
    frame(-1);
    EXPECT_FALSE(recording());
    EXPECT_FALSE(TovixAlgCoreFlagLoad(&rec->bActive));
    EXPECT_TRUE(capture.contains("Could not create recording directory.", TOVIX_MESSAGE_WARNING));
    // ... naming the folder and the reason.
    EXPECT_TRUE(capture.contains("Could not create recording directory. " + folder + "plain/: Not a directory",
                                 TOVIX_MESSAGE_WARNING))
        << capture.dump();
    EXPECT_TRUE(capture.contains("Failed to start recording.", TOVIX_MESSAGE_ERROR));
    std::snprintf(globals->rec, sizeof globals->rec, "%s", folder.c_str());
    ASSERT_EQ(TovixAlgCoreMeasrecRecStart(rec), 0);
    frame(-1);
    ASSERT_TRUE(recording());
    for (long k = 0; k < 300; k++)
        frame(k);
    ASSERT_EQ(TovixAlgCoreMeasrecRecStop(rec), 0);
    frame(300);
    std::string made;
    for (const std::string& f : folders())
        if (f.rfind("rec_", 0) == 0)
            made = f;
    const std::string out = readBack(folder + made, 0, "0-299");
    EXPECT_NE(out.find("pfRamp 2 4 (300, 64)"), std::string::npos) << out;
}

// Files that cannot be written completely (a file-size limit makes the
// writes fail) are named and the recording ends with errors.
TEST_F(Recordings, WriteFailuresAreReportedWithTheFileName)
{
    init();
    selectAll(true);
    rec->iWavFormat = 1;
    MessageCapture capture;
    ASSERT_EQ(TovixAlgCoreMeasrecRecStart(rec), 0);
    frame(-1);
    ASSERT_TRUE(recording());
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 20000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    for (long k = 0; k < 400; k++)
        frame(k);
    ASSERT_EQ(TovixAlgCoreMeasrecRecStop(rec), 0);
    frame(400);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(capture.contains("internal_pfRamp.tvb is incomplete.", TOVIX_MESSAGE_ERROR)) << capture.dump();
    EXPECT_TRUE(capture.contains("internal_ppfSig.tvb is incomplete.", TOVIX_MESSAGE_ERROR));
    EXPECT_TRUE(capture.contains("Recording ended with errors.", TOVIX_MESSAGE_WARNING));
    EXPECT_FALSE(capture.contains("Finished recording"));
}

// measrec.ini selects by dotted path up to the first missing number; WAV
// only for time-domain entries; a bad format is reset with the warning.
TEST_F(Recordings, MeasrecIniSelectsEntriesAndChecksItsValues)
{
    writeFileBytes(folder + "measrec.ini",
                   "Recording StartAutomatically = true\r\n"
                   "Recording Foldername = \"session\"\r\n"
                   "Recording WavFormat = 2\r\n"
                   "CamRecorder Enabled = true\r\n"
                   "Recording bRecordInternalSignal  0 = \"Tovix.Algcore.Sig.ppfSig\"\r\n"
                   "Recording bRecordInternalSignal  0 To Wav Format = true\r\n"
                   "Recording bRecordInternalSignal1 = \"Tovix.Algcore.Sig.pfMissing\"\r\n"
                   "Recording bRecordInternalSignal2 = \"Tovix.Algcore.Sig.piCount\"\r\n"
                   "Recording bRecordInternalSignal2ToWavFormat = false\r\n"
                   "Recording bRecordInternalSignal4 = \"Tovix.Algcore.Sig.pfRamp\"\r\n");
    MessageCapture capture;
    init();
    EXPECT_EQ(rec->bStartAutomatically, 1);
    EXPECT_EQ(rec->bCamRecorderEnabled, 1);
    EXPECT_STREQ(rec->pcFolderName, "session");
    EXPECT_EQ(rec->iWavFormat, 0);
    EXPECT_TRUE(capture.contains("Wav-format 2 not available. Reset to 0 (16 bit)", TOVIX_MESSAGE_WARNING));
    EXPECT_TRUE(capture.contains("Could not find internal signal for recording (Tovix.Algcore.Sig.pfMissing)! See "
                                 "measrec.ini, bRecordInternalSignal1.",
                                 TOVIX_MESSAGE_WARNING));
    EXPECT_TRUE(capture.contains(
        "Only time domain signals can be recorded to wav format! See measrec.ini, bRecordInternalSignal2ToWavFormat.",
        TOVIX_MESSAGE_WARNING));
    EXPECT_TRUE(TovixAlgCoreSalIsSelectedForRecording(entry(sig, "ppfSig")));
    EXPECT_TRUE(TovixAlgCoreSalIsSelectedForWav(entry(sig, "ppfSig")));
    EXPECT_TRUE(TovixAlgCoreSalIsSelectedForRecording(entry(sig, "piCount")));
    EXPECT_FALSE(TovixAlgCoreSalIsSelectedForRecording(entry(sig, "pfRamp")));  // after the gap at 3
}

// The top: recordings and measurements on by default; "RecordingEnabled =
// false" gives a top without recordings, "MeasurementEnabled = false" one
// without measurements.
TEST_F(Recordings, TopCreatesTheRecordingsAsMeasrecIniSays)
{
    struct Case
    {
        const char* ini;
        bool recordings;
        bool measurements;
    };
    const Case cases[] = {{nullptr, true, true},
                          {"RecordingEnabled = false\r\nMeasurementEnabled = false\r\n", false, false},
                          {"Recording Enabled = true\r\nMeasurement Enabled = true\r\n", true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini ? c.ini : "no file");
        QFile::remove(QString::fromStdString(folder + "measrec.ini"));
        if (c.ini)
            writeFileBytes(folder + "measrec.ini", c.ini);
        MessageCapture capture;
        const tTovixAlgCoreMeasrecChannels channels = {1, 0, 1, 0, nullptr};
        tTovixAlgCoreMeasrec* top =
            TovixAlgCoreMeasrecCreate(core, rootProfiler, nullptr, F, 16000.0f, core, &channels);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->bRecordingEnabled, c.recordings ? 1 : 0);
        EXPECT_EQ(top->psRec != nullptr, c.recordings);
        EXPECT_EQ(top->bMeasurementEnabled, c.measurements ? 1 : 0);
        EXPECT_EQ(top->psMeas != nullptr, c.measurements);
        EXPECT_FALSE(capture.contains("", TOVIX_MESSAGE_WARNING)) << capture.dump();
        EXPECT_EQ(TovixAlgCoreMeasrecRecGetCurrent(), top->psRec);
        TovixAlgCoreMeasrecProcess(top);
        EXPECT_EQ(TovixAlgCoreMeasrecFree(top), 0);
        EXPECT_EQ(TovixAlgCoreMeasrecRecGetCurrent(), nullptr);
    }
}

}  // namespace

}  // namespace core_measrec_measrec_rec_test
