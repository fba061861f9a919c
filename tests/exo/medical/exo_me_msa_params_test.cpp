// The parameters of the multi-sensor analysis: ".tvb" beats written by an
// independent Python struct writer, the replay index, live copies from a
// cardio averaging record of our own, grids of handlers and exo.ini.

#include "exo/medical/exo_me_msa_maths.h"
#include "exo/medical/exo_me_msa_params.h"

#include "core/medsigpro/cardio_averaging.h"
#include "core/runtime/config.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Writes the data files named on its command line: name, dims (a x b),
// element format, element size; the values are the element index (or 100 +
// index for a second row), as float32 or int32.
const char* const kTvbWriter = R"PY(
import struct, sys
args = sys.argv[1:]
for k in range(0, len(args), 5):
    name, n0, n1, fmt, size = args[k], int(args[k+1]), int(args[k+2]), int(args[k+3]), int(args[k+4])
    dims = [n0, n1]
    head = b"ToVIXdat" + struct.pack("<I", 16 + 4 * len(dims)) + struct.pack("<BBB", fmt, size, len(dims))
    head += struct.pack("<%di" % len(dims), *dims) + b"\0" + b"data"
    vals = [100 * r + i for r in range(n0) for i in range(n1)]
    body = struct.pack("<%d%s" % (len(vals), "f" if fmt == 2 else "i"), *vals)
    open(name, "wb").write(head + body)
print("ok")
)PY";

// A cardio averaging record with ME channels and one ECG row, beats filled
// with recognisable values (ME channel c: 1000 c + i, ECG: -i).
struct MsaFakeAveraging
{
    explicit MsaFakeAveraging(int iNumMe, int iLength) : me(iNumMe, iLength), ecg(1, iLength)
    {
        s.iNumMeChannels = iNumMe;
        s.iNumEcgChannels = 1;
        s.iAveragedBufferLength = iLength;
        s.fSampleRate = 1000.0f;
        for (int c = 0; c < iNumMe; ++c)
            for (int i = 0; i < iLength; ++i)
                me.data[c][i] = 1000.0f * c + i;
        for (int i = 0; i < iLength; ++i)
            ecg.data[0][i] = -float(i);
        s.ppfAverageBufferMe = me.ptr();
        s.ppfAverageBufferEcg = ecg.ptr();
    }
    tTovixAlgCoreCardioAveraging s{};
    TestRows<float> me, ecg;
};

class ExoMeMsaParamsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        config = std::make_unique<ScopedConfigPath>(dir.path().toStdString() + "/");
    }
    std::string path(const char* pcName) const { return dir.filePath(pcName).toStdString(); }
    void writeFiles(const std::string& args)
    {
        ASSERT_EQ(runPythonScript(kTvbWriter, path("tvb.py"), args), "ok\n");
    }
    void writeExoIni(const QString& text) { writeFileBytes(path("exo.ini"), text.toStdString()); }

    QTemporaryDir dir;
    std::unique_ptr<ScopedConfigPath> config;
};

// Accepted: 1 x 2080 floats.  Refused (red, flat zero beat, a message naming
// the file): 2 x 2080, 1 x 2079, integers, a missing file.  Shortening the
// data length to 2079 reloads every handler and accepts the 2079 file.
TEST_F(ExoMeMsaParamsTest, BeatFilesAcceptedOnlyInTheirShapeAndFormat)
{
    writeFiles(path("ok.tvb") + " 1 2080 2 4 " + path("two.tvb") + " 2 2080 2 4 " + path("short.tvb") +
               " 1 2079 2 4 " + path("int.tvb") + " 1 2080 1 4");
    MsaFakeAveraging avg(4, 100);
    TovixExoMeMsaParams params(&avg.s, nullptr);
    TovixExoMeMsaParamsDataHandler* ecg = params.mpEcgDataHandler;
    struct Case
    {
        const char* pcFile;
        bool bAccepted;
        const char* pcReason;
    };
    const Case cases[] = {{"ok.tvb", true, ""},
                          {"two.tvb", false, "shape"},
                          {"short.tvb", false, "shape"},
                          {"int.tvb", false, "float"},
                          {"missing.tvb", false, "no such file"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcFile);
        MessageCapture messages;
        QSignalSpy spy(ecg, &TovixExoMeMsaParamsDataHandler::newData);
        ecg->fileBox()->setEditText(QString::fromStdString(path(c.pcFile)));
        EXPECT_EQ(ecg->accepted(), c.bAccepted);
        EXPECT_EQ(spy.count(), c.bAccepted ? 1 : 0);
        EXPECT_EQ(ecg->fileBox()->styleSheet(),
                  c.bAccepted ? "background-color: #AADDAA;" : "background-color: #DDAAAA;");
        ASSERT_EQ(ecg->getDataLength(), 2080);
        const double* pdY = ecg->getYData();
        const double* pdX = ecg->getXData();
        ASSERT_NE(pdY, nullptr);
        EXPECT_EQ(pdX[0], -1040.0);
        EXPECT_EQ(pdX[2079], 1039.0);
        EXPECT_EQ(pdY[7], c.bAccepted ? 7.0 : 0.0);
        EXPECT_EQ(pdY[2079], c.bAccepted ? 2079.0 : 0.0);
        if (!c.bAccepted)
        {
            EXPECT_TRUE(messages.contains(c.pcReason, 2)) << messages.dump();
            EXPECT_TRUE(messages.contains(c.pcFile, 2)) << messages.dump();
        }
    }
    ecg->fileBox()->setEditText(QString::fromStdString(path("short.tvb")));
    EXPECT_FALSE(ecg->accepted());
    params.mpLengthBox->setValue(2079);
    EXPECT_TRUE(ecg->accepted());
    EXPECT_EQ(ecg->getDataLength(), 2079);
    EXPECT_EQ(ecg->getYData()[2078], 2078.0);
    EXPECT_EQ(params.miFileDataLength, 2079);
}

// getValueAt takes round-half-away(N f) in single precision, clamped into
// the record; the parameters answer 0 for unknown grids and sensors.
TEST_F(ExoMeMsaParamsTest, ReplayIndexRoundsHalfAwayAndStaysInTheRecord)
{
    struct Case
    {
        int n;
        float f;
        int index;
    };
    const Case cases[] = {{2080, 0.5f, 1040}, {2080, 0.0f, 0},    {2080, 1.0f, 2079}, {2080, 1.7f, 2079},
                          {2080, -0.2f, 0},   {4, 0.125f, 1},     {4, 0.375f, 2},     {4, 0.624f, 2},
                          {4, 0.626f, 3},     {5, 0.1f, 1},       {1, 0.9f, 0},       {0, 0.5f, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(exoMeMsaValueIndex(c.n, c.f), c.index) << c.n << " " << c.f;

    writeFiles(path("ok.tvb") + " 1 2080 2 4");
    writeExoIni(QStringLiteral("FilenameMCGZ-directionCh0 = \"%1\"\r\n").arg(QString::fromStdString(path("ok.tvb"))));
    MsaFakeAveraging avg(4, 100);
    TovixExoMeMsaParams params(&avg.s, nullptr);
    params.performNewGrid(100, 100, 1, 1, 2);
    ASSERT_EQ(params.handlers(2).size(), 1u);
    EXPECT_TRUE(params.handlers(2)[0]->accepted());
    EXPECT_EQ(params.getSensorValue(0, 0.5f, 2), 1040.0);
    EXPECT_EQ(params.getSensorValue(0, 2.0f, 2), 2079.0);
    EXPECT_EQ(params.getSensorValue(1, 0.5f, 2), 0.0);
    EXPECT_EQ(params.getSensorValue(-1, 0.5f, 2), 0.0);
    EXPECT_EQ(params.getSensorValue(0, 0.5f, 3), 0.0);
    EXPECT_EQ(params.getSensorValue(0, 0.5f, 0), 0.0);
    EXPECT_EQ(params.getYData(2, 1), nullptr);
}

// A 3 x 4 grid makes twelve handlers routed to channels 1..12 (held to
// iNumMe - 1); removing the grid deletes them and leaves the others.
TEST_F(ExoMeMsaParamsTest, GridsOfHandlersAndTheirRouting)
{
    MsaFakeAveraging avg(6, 100);
    TovixExoMeMsaParams params(&avg.s, nullptr);
    QSignalSpy routing(&params, &TovixExoMeMsaParams::newChannelRouting);
    params.performNewGrid(100, 100, 3, 4, 0);
    params.performNewGrid(100, 100, 2, 1, 2);
    ASSERT_EQ(params.handlers(0).size(), 12u);
    for (int n = 0; n < 12; ++n)
        EXPECT_EQ(params.handlers(0)[static_cast<size_t>(n)]->channel(), n + 1 < 5 ? n + 1 : 5) << n;
    EXPECT_EQ(params.getSensorOfChannel(0, 5), 4);
    EXPECT_EQ(params.getSensorOfChannel(0, 0), -1);
    EXPECT_EQ(params.getSensorOfChannel(2, 2), 1);
    EXPECT_EQ(params.getSensorOfChannel(3, 1), -1);
    EXPECT_EQ(routing.count(), 0);
    params.handlers(0)[3]->channelBox()->setValue(0);
    ASSERT_EQ(routing.count(), 1);
    EXPECT_EQ(routing.takeFirst().at(0).toInt(), 0);
    EXPECT_EQ(params.getSensorOfChannel(0, 0), 3);
    params.handlers(2)[1]->channelBox()->setValue(-1);
    ASSERT_EQ(routing.count(), 1);
    EXPECT_EQ(routing.takeFirst().at(0).toInt(), 2);
    EXPECT_EQ(params.handlers(2)[1]->channelBox()->styleSheet(), "background-color: #DDAAAA;");
    params.performNewGrid(-1, -1, 0, 0, 0);
    EXPECT_TRUE(params.handlers(0).empty());
    EXPECT_EQ(params.handlers(2).size(), 2u);
    // Counts the grid dialog refuses make no handlers.
    params.performNewGrid(1, 1, 1000, 1000, 1);
    EXPECT_TRUE(params.handlers(1).empty());
}

// Live mode: every handler takes the averaging's length; a sensor shows its
// ME channel, the ECG reference the averaged ECG; a handler on channel -1
// keeps its file data; a copy while the averaging writes (odd serial) is
// refused and leaves the previous beat; switching back restores the file
// length.  The timer exists exactly in live mode.
TEST_F(ExoMeMsaParamsTest, LiveModeCopiesWholeBeatsAndTheEcgReadsTheAveragedEcg)
{
    writeFiles(path("ok.tvb") + " 1 2080 2 4");
    writeExoIni(QStringLiteral("FilenameECG = \"%1\"\r\nFilenameMCGY-directionCh1 = \"%1\"\r\n")
                    .arg(QString::fromStdString(path("ok.tvb"))));
    MsaFakeAveraging avg(4, 100);
    TovixExoMeMsaParams params(&avg.s, nullptr);
    params.performNewGrid(100, 100, 2, 1, 1);
    auto* s0 = params.handlers(1)[0];
    auto* s1 = params.handlers(1)[1];
    s1->channelBox()->setValue(-1);
    params.mpLiveBox->setChecked(true);
    ASSERT_NE(params.mpLiveTimer, nullptr);
    EXPECT_EQ(params.mpLiveTimer->interval(), 1000);
    EXPECT_EQ(params.getSampleRate(), 1000.0f);
    EXPECT_EQ(params.mpEcgDataHandler->getDataLength(), 100);
    EXPECT_EQ(params.mpEcgDataHandler->getYData()[10], -10.0);
    EXPECT_EQ(params.mpEcgDataHandler->getXData()[0], -50.0);
    EXPECT_EQ(s0->getYData()[10], 1010.0);  // sensor 0 routed to channel 1
    EXPECT_EQ(s1->getDataLength(), 100);
    EXPECT_EQ(s1->getYData()[10], 10.0);  // its file
    avg.me.data[1][10] = 77.0f;
    avg.s.iBeatSerial = 5;  // the process is writing a beat
    params.performLiveDataUpdate();
    EXPECT_EQ(s0->getYData()[10], 1010.0);
    EXPECT_GE(s0->refusedCopies(), 1);
    avg.s.iBeatSerial = 6;
    QSignalSpy views(&params, &TovixExoMeMsaParams::newData);
    params.performLiveDataUpdate();
    EXPECT_EQ(s0->getYData()[10], 77.0);
    EXPECT_EQ(views.count(), 1);  // the views are told of the new beat
    params.mpLiveBox->setChecked(false);
    EXPECT_EQ(params.mpLiveTimer, nullptr);
    EXPECT_EQ(params.mpEcgDataHandler->getDataLength(), 2080);
    EXPECT_EQ(params.getSampleRate(), 689.0625f);
}

// The copy of the averaging module itself: whole beats, refused while odd
// or when the serial moved.
TEST_F(ExoMeMsaParamsTest, AveragingBeatCopyChecksTheSerial)
{
    MsaFakeAveraging avg(2, 8);
    std::vector<float> out(8);
    EXPECT_EQ(TovixAlgCoreCardioAveragingCopyBeat(&avg.s, 0, 1, out.data(), 8), 1);
    EXPECT_EQ(out[3], 1003.0f);
    EXPECT_EQ(TovixAlgCoreCardioAveragingCopyBeat(&avg.s, 1, 0, out.data(), 8), 1);
    EXPECT_EQ(out[3], -3.0f);
    avg.s.iBeatSerial = 1;
    EXPECT_EQ(TovixAlgCoreCardioAveragingCopyBeat(&avg.s, 0, 1, out.data(), 8), 0);
    avg.s.iBeatSerial = 2;
    EXPECT_EQ(TovixAlgCoreCardioAveragingCopyBeat(&avg.s, 0, 2, out.data(), 8), 0);  // no row 2
    EXPECT_EQ(TovixAlgCoreCardioAveragingCopyBeat(&avg.s, 1, 1, out.data(), 8), 0);  // one ECG row
    EXPECT_EQ(TovixAlgCoreCardioAveragingCopyBeat(&avg.s, 0, 0, out.data(), 9), 0);  // longer than the beat
}

// Defaults below the configuration folder; the written text read back by
// the INI reader restores picture, rate, length, the ECG and every sensor's
// file name, and is written again identically.
TEST_F(ExoMeMsaParamsTest, ExoIniRoundTrip)
{
    MsaFakeAveraging avg(4, 100);
    QString first;
    {
        TovixExoMeMsaParams params(&avg.s, nullptr);
        const QString config = dir.path() + "/";
        EXPECT_EQ(params.mpEcgDataHandler->getFileName(),
                  config + "me_sensors/ecg_mcg/meas_ecg_mcg_fluxgatearray_12_file_demo/signals/averaged_ecg/tovix_ecg.tvb");
        EXPECT_EQ(params.mpImageLoad->currentText(), config + "me_sensors/ecg_mcg/test_exo/images/thorax.png");
        EXPECT_EQ(params.miFileDataLength, 2080);
        EXPECT_EQ(params.mfFileSampleRate, 689.0625f);
        params.performNewGrid(100, 100, 2, 1, 0);
        params.performNewGrid(100, 100, 1, 1, 2);
        params.mpImageLoad->setEditText(QStringLiteral("/tmp/picture one.png"));
        params.mpRateBox->setValue(512.25);
        params.mpLengthBox->setValue(1234);
        params.handlers(2)[0]->fileBox()->setEditText(QStringLiteral("z/zero.tvb"));
        EXPECT_FALSE(params.mpLiveBox->isChecked());  // off unless exo.ini says so
        params.mpLiveBox->setChecked(true);
        first = params.generateIniText();
    }
    EXPECT_TRUE(first.startsWith("Filename Image = \"/tmp/picture one.png\"\r\n\r\n")) << first.toStdString();
    EXPECT_TRUE(first.contains("File fSampleRate = 512.25\r\nFile iDataLength = 1234\r\nLive Update = true\r\n\r\n"))
        << first.toStdString();
    EXPECT_TRUE(first.contains("Filename MCG X-direction Ch 1 = \"")) << first.toStdString();
    EXPECT_TRUE(first.contains("\r\n\r\n\r\nFilename MCG Z-direction Ch 0 = \"z/zero.tvb\"\r\n\r\n"))
        << first.toStdString();
    writeExoIni(first);
    TovixExoMeMsaParams again(&avg.s, nullptr);
    again.performNewGrid(100, 100, 2, 1, 0);
    again.performNewGrid(100, 100, 1, 1, 2);
    EXPECT_EQ(again.mpImageLoad->currentText(), QStringLiteral("/tmp/picture one.png"));
    EXPECT_EQ(again.mfFileSampleRate, 512.25f);
    EXPECT_EQ(again.miFileDataLength, 1234);
    EXPECT_EQ(again.handlers(2)[0]->getFileName(), QStringLiteral("z/zero.tvb"));
    // The window opens in live mode: the box ticked, the views on the averaging.
    EXPECT_TRUE(again.mpLiveBox->isChecked());
    EXPECT_NE(again.mpLiveTimer, nullptr);
    EXPECT_TRUE(again.mbLiveUpdate);
    EXPECT_EQ(again.generateIniText().toStdString(), first.toStdString());
}

}  // namespace
