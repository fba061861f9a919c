// A whole call with the real recordings module: the record keys of the
// caller start and stop one recording of the evaluation's input, whose WAV
// file holds exactly the frames between the two, sample for sample.

#include "core/syseval/comsys.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/measrec/measrec_rec.h"
#include "core/runtime/globals.h"
#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"
#include "comsys_call_support.h"
#include "core_root_fixture.h"
#include "scoped_globals.h"
#include "test_support.h"

namespace
{

// Finds the WAV file's float samples in the input stream: prints the
// sample count and the offset where they match exactly (-1: nowhere).
const char* const kComsysRecReader = R"(import sys, struct
import numpy as np
def read_float_wav(path):
    b = open(path, 'rb').read()
    assert b[0:4] == b'RIFF' and b[8:12] == b'WAVE'
    i, fmt, data = 12, None, None
    while i + 8 <= len(b):
        cid, n = b[i:i + 4], struct.unpack('<I', b[i + 4:i + 8])[0]
        if cid == b'fmt ':
            fmt = struct.unpack('<HHIIHH', b[i + 8:i + 24])
        elif cid == b'data':
            data = b[i + 8:i + 8 + n]
        i += 8 + n + (n & 1)
    assert fmt[0] == 3 and fmt[1] == 1 and fmt[5] == 32, fmt
    return np.frombuffer(data, dtype='<f4')
w = read_float_wav(sys.argv[1])
x = np.fromfile(sys.argv[2], dtype='<f4')
off = -1
for k in range(0, len(x) - len(w) + 1, int(sys.argv[3])):
    if np.array_equal(x[k:k + len(w)], w):
        off = k
        break
print('samples=%d offset=%d' % (len(w), off))
)";

class ComsysRecordingTest : public CoreRootTest
{
protected:
    static constexpr int F = 64;
    static constexpr float kFs = 8192.0f;

    void SetUp() override
    {
        CoreRootTest::SetUp();
        // Configuration and recordings in the test's folder.
        m_recordings = m_folder;
        m_globals.reset(new ScopedGlobals(m_recordings));
    }
    void TearDown() override
    {
        EXPECT_EQ(TovixAlgCoreSysevalComsysFree(ps), 0);
        ps = nullptr;
        EXPECT_EQ(TovixAlgCoreMeasrecRecFree(psRec), 0);
        psRec = nullptr;
        m_globals.reset();
        CoreRootTest::TearDown();
    }

    // One frame of key `code` (-1: a quiet line, never all zeros) through
    // the evaluation, then the recordings module's step, as the core orders
    // them.
    void frame(int code)
    {
        float in[F], out[F];
        const long t0 = m_t;
        comsysKeyFrame(in, F, code, &m_t, kFs);
        if (code < 0)
            for (int n = 0; n < F; n++)
                in[n] = float(1e-3 * std::sin(0.01 * double(t0 + n)));
        float* ppfIn[1] = {in};
        float* ppfOut[1] = {out};
        TovixAlgCoreSysevalComsysProcess(ps, ppfIn, ppfOut);
        // What the evaluation took in this frame (its own input row).
        m_stream.insert(m_stream.end(), ps->ppfIn[0], ps->ppfIn[0] + F);
        // The module copies the frame when it records and no stop waits.
        const bool bCopies = TovixAlgCoreFlagLoad(&psRec->bRecording) && !TovixAlgCoreFlagLoad(&psRec->bStopRequest) &&
                             TovixAlgCoreFlagLoad(&psRec->bActive);
        TovixAlgCoreMeasrecRecProcess(psRec);
        m_iRecordedFrames += bCopies;
    }
    bool press(int code)
    {
        return comsysPress(ps, code, [this](int c) { frame(c); });
    }
    void machineActs(int state) { comsysMachineActs(ps, state); }

    tTovixAlgCoreSysevalComsys* ps = nullptr;
    tTovixAlgCoreMeasrecRec* psRec = nullptr;
    std::vector<float> m_stream;
    long m_t = 0;
    int m_iRecordedFrames = 0;
    std::string m_recordings;
    std::unique_ptr<ScopedGlobals> m_globals;
};

TEST_F(ComsysRecordingTest, RecordKeysMakeOneRecordingOfTheCall)
{
    writeConfigFile("comsys.ini", "iFftSize = 256\r\niHangup = 12\r\nbPlayEnabled = false\r\n");
    ps = TovixAlgCoreSysevalComsysInit(psRoot, psRootProfiler, F, kFs, 1);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psRec, nullptr);
    psRec = TovixAlgCoreMeasrecRecInit(psRoot, psRootProfiler, nullptr, F, kFs, psRoot);
    ASSERT_NE(psRec, nullptr);
    psRec->iWavFormat = 1;  // float samples: the file compares bit for bit
    // The evaluation's input row, as its parameter object registers it.
    ASSERT_EQ(TovixAlgCoreSalAddSignal(ps->ppfIn, ps->psMemManagement, "ppfIn", "Input signals", kFs, F,
                                       TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                       TOVIX_SAL_DOMAIN_TIME, {{TOVIX_SAL_AXIS_CHANNEL, 1}, {TOVIX_SAL_AXIS_SAMPLE, F}}),
              0);
    tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppfIn");
    ASSERT_NE(psEntry, nullptr);
    ASSERT_EQ(TovixAlgCoreSalSelectForRecording(psEntry, 1), 0);
    ASSERT_EQ(TovixAlgCoreSalSelectForWav(psEntry, 1), 0);

    // Activate, ring, pick up: the call runs.
    frame(-1);
    machineActs(TOVIX_COMSYS_CALL_WAITING);
    TovixAlgCoreFieldStore(&ps->bRinging, 1);
    frame(-1);
    machineActs(TOVIX_COMSYS_CALL_PICKED_UP);
    frame(-1);
    ASSERT_EQ(TovixAlgCoreFlagLoad(&ps->iCallState), int(TOVIX_COMSYS_CALL_RUNNING));
    ASSERT_EQ(m_iRecordedFrames, 0);

    // Record key held (its repeats ask again while recording: refused),
    // 20 frames of line, the stop key, more line, the hang-up key.
    ASSERT_TRUE(press(8));
    for (int j = 0; j < 6; j++)
        frame(8);
    for (int j = 0; j < 20; j++)
        frame(-1);
    EXPECT_TRUE(TovixAlgCoreFlagLoad(&psRec->bRecording));
    ASSERT_TRUE(press(9));
    for (int j = 0; j < 10; j++)
        frame(-1);
    EXPECT_FALSE(TovixAlgCoreFlagLoad(&psRec->bRecording));
    EXPECT_FALSE(TovixAlgCoreMeasrecRecBusy(psRec));
    ASSERT_TRUE(press(12));
    frame(12);
    machineActs(TOVIX_COMSYS_CALL_HUNG_UP);
    for (int j = 0; j < 10; j++)
        frame(-1);
    EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iCallState), int(TOVIX_COMSYS_CALL_WAITING));
    EXPECT_FALSE(TovixAlgCoreFlagLoad(&psRec->bRecording));

    // One recording, holding the input of every frame it ran for.
    const QStringList folders = QDir(QString::fromStdString(m_recordings)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 1) << folders.join(",").toStdString();
    const QDir rec(QString::fromStdString(m_recordings) + folders[0]);
    const QStringList wavs = rec.entryList({QStringLiteral("*.wav")}, QDir::Files);
    ASSERT_EQ(wavs.size(), 1) << rec.entryList().join(",").toStdString();
    EXPECT_EQ(rec.entryList({QStringLiteral("*.tvb")}, QDir::Files).size(), 1);
    const std::string streamPath = m_folder + "stream.f32";
    {
        std::ofstream f(streamPath, std::ios::binary);
        f.write(reinterpret_cast<const char*>(m_stream.data()), std::streamsize(m_stream.size() * sizeof(float)));
    }
    const std::string out = runPythonScript(kComsysRecReader, m_folder + "read_rec.py",
                                            "'" + rec.filePath(wavs[0]).toStdString() + "' '" + streamPath + "' " +
                                                std::to_string(F));
    int iSamples = -1, iOffset = -2;
    ASSERT_EQ(std::sscanf(out.c_str(), "samples=%d offset=%d", &iSamples, &iOffset), 2) << out;
    EXPECT_EQ(iSamples, m_iRecordedFrames * F) << out;
    EXPECT_GE(m_iRecordedFrames, 20 + 6);
    EXPECT_GE(iOffset, 0) << "the recorded samples are not a stretch of the input";
}

}  // namespace
