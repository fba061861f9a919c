// Event detection and the siren detection placeholder: the chain's bypass
// copies, the channel-0 pass-through (bit-exact), the V2 converters around
// the siren detection (a 1 kHz tone 16 -> 8 -> 16 kHz keeps its level within
// the converter's 0.5 dB), the frame check, "siren.ini", and the top
// running the family (and failing with its message on unusable settings).
#include "speechenh_fixture.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/common/sampleratecon_v2.h"
#include "core/runtime/message.h"
#include "core/speechenh/eventdetect/eventdetect.h"
#include "core/speechenh/siren/siren.h"

namespace
{

class EventdetectTest : public SpeechenhTest
{
protected:
    void TearDown() override
    {
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhEventdetectFree(ps), 0);
        }
        SpeechenhTest::TearDown();
    }
    tTovixAlgCoreSpeechenhEventdetect* make(int F, float fs, int iIn, int iOut)
    {
        ps = TovixAlgCoreSpeechenhEventdetectInit(psRoot, psRootProfiler, F, fs, iIn, iOut);
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhEventdetectReset(ps), 0);
        }
        return ps;
    }
    tTovixAlgCoreSpeechenhEventdetect* ps = nullptr;
};

bool rowIsZero(const float* pf, int n)
{
    for (int i = 0; i < n; ++i)
        if (pf[i] != 0.0f)
            return false;
    return true;
}

}  // namespace

TEST_F(EventdetectTest, WithoutAFileEveryOutputRowIsZero)
{
    ASSERT_NE(make(64, 16000.0f, 2, 3), nullptr);
    EXPECT_EQ(ps->bSirenEnabled, 0);
    EXPECT_EQ(ps->iNumInputToSiren, 0);
    EXPECT_EQ(ps->iNumSirenToOutput, 0);
    EXPECT_EQ(ps->bSignalselSirenInputEnabled, 0);
    EXPECT_EQ(ps->bSignalselSirenOutputEnabled, 0);
    EXPECT_EQ(ps->iFrameshiftSiren, 64);
    Rows in(2, 64, 0.5f), out(3, 64, 7.0f);
    TovixAlgCoreSpeechenhEventdetectProcess(ps, in.ptr(), out.ptr());
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(rowIsZero(out.data[size_t(r)].data(), 64)) << r;
}

// Values that size buffers or divide are refused with the message, among
// them clocks below 1 kHz (a frame of 16384 samples at 1 Hz lasts hours) and
// clocks more than 64 times apart; the lowest accepted values build.
TEST_F(EventdetectTest, UnusableCountsFrameShiftsAndRatesRefuseTheInit)
{
    struct Case
    {
        const char* text;
        bool bMade;
    };
    const Case cases[] = {
        {"fEventdetectSampleRate = 1\r\niEventdetectFrameshift = 16384\r\n", false},
        {"fEventdetectSampleRate = 999\r\n", false},
        {"iEventdetectFrameshift = 0\r\n", false},
        {"iEventdetectFrameshift = 16385\r\n", false},
        {"bSirenEnabled = true\r\nfSampleRateSiren = 8\r\niFrameshiftSiren = 64\r\n", false},
        {"bSirenEnabled = true\r\nfEventdetectSampleRate = 1600000\r\nfSampleRateSiren = 1200\r\n", false},
        {"bSirenEnabled = true\r\niNumSirenInput = 65\r\n", false},
        {"fEventdetectSampleRate = 1000\r\niEventdetectFrameshift = 64\r\n", true},
        {"bSirenEnabled = true\r\nfSampleRateSiren = 8000\r\niFrameshiftSiren = 32\r\n", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        writeConfigFile("eventdetect.ini", c.text);
        MessageCapture messages;
        tTovixAlgCoreSpeechenhEventdetect* psMade =
            TovixAlgCoreSpeechenhEventdetectInit(psRoot, psRootProfiler, 64, 16000.0f, 2, 2);
        EXPECT_EQ(psMade != nullptr, c.bMade) << messages.dump();
        EXPECT_EQ(messages.contains("Event detection: a channel count, frame shift or sample rate of eventdetect.ini "
                                    "cannot be used.",
                                    TOVIX_MESSAGE_ERROR),
                  !c.bMade)
            << messages.dump();
        if (psMade != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhEventdetectFree(psMade), 0);
        }
    }
}

// Siren on, no converters, 4 outputs fed by 2 siren-side rows: output 0 is
// input 0 bit for bit, the siren leaves its row 1 alone (zeros), rows 2 and
// 3 have no source and are zeros.  Switched off on the overview, the siren
// is bridged: row 1 then carries input 1.
TEST_F(EventdetectTest, SirenPassesChannelZeroAndRowsWithoutASourceAreZero)
{
    writeConfigFile("eventdetect.ini", "bSirenEnabled = true\r\niNumSirenToOutput = 2\r\niNumSirenOutput = 4\r\n");
    ASSERT_NE(make(64, 16000.0f, 3, 4), nullptr);
    ASSERT_NE(ps->psSiren, nullptr);
    EXPECT_EQ(ps->iNumInputToSiren, 3);
    Rows in(3, 64), out(4, 64, 9.0f);
    for (int r = 0; r < 3; ++r)
        for (int n = 0; n < 64; ++n)
            in.data[size_t(r)][size_t(n)] = std::sin(0.1f * float(n * (r + 1))) * 0.3f + 1e-7f * float(r);
    for (int k = 0; k < 3; ++k)
        TovixAlgCoreSpeechenhEventdetectProcess(ps, in.ptr(), out.ptr());
    EXPECT_EQ(std::memcmp(out.data[0].data(), in.data[0].data(), 64 * sizeof(float)), 0);
    for (int r = 1; r < 4; ++r)
        EXPECT_TRUE(rowIsZero(out.data[size_t(r)].data(), 64)) << r;
    ps->psSiren->bActive = 0;
    TovixAlgCoreSpeechenhEventdetectProcess(ps, in.ptr(), out.ptr());
    EXPECT_EQ(std::memcmp(out.data[1].data(), in.data[1].data(), 64 * sizeof(float)), 0);
    EXPECT_TRUE(rowIsZero(out.data[2].data(), 64));
}

// 16 kHz / 64 -> 8 kHz -> 16 kHz through both V2 converters with the siren
// passing channel 0: a 1 kHz tone of amplitude 0.5 keeps its RMS (0.5/sqrt 2)
// within 0.5 dB once the converters have settled.
TEST_F(EventdetectTest, ConvertersAroundTheSirenKeepAToneLevel)
{
    writeConfigFile("eventdetect.ini", "bSirenEnabled = true\r\nfSampleRateSiren = 8000\r\niFrameshiftSiren = 64\r\n"
                                       "bSamplerateconSirenInEnabled = true\r\nbSamplerateconSirenOutEnabled = true\r\n");
    ASSERT_NE(make(64, 16000.0f, 1, 1), nullptr);
    ASSERT_NE(ps->psSamplerateconSirenIn, nullptr);
    ASSERT_NE(ps->psSamplerateconSirenOut, nullptr);
    EXPECT_EQ(ps->iFrameshiftSiren, ps->psSamplerateconSirenIn->iFrameshiftOut);
    Rows in(1, 64), out(1, 64);
    double dSum = 0.0;
    int iCount = 0;
    for (int k = 0; k < 400; ++k)
    {
        for (int n = 0; n < 64; ++n)
            in.data[0][size_t(n)] = 0.5f * float(std::sin(2.0 * M_PI * 1000.0 * double(k * 64 + n) / 16000.0));
        TovixAlgCoreSpeechenhEventdetectProcess(ps, in.ptr(), out.ptr());
        if (k >= 200)
            for (int n = 0; n < 64; ++n, ++iCount)
                dSum += double(out.data[0][size_t(n)]) * out.data[0][size_t(n)];
    }
    const double dLevelDb = 20.0 * std::log10(std::sqrt(dSum / iCount) / (0.5 / std::sqrt(2.0)));
    EXPECT_NEAR(dLevelDb, 0.0, 0.5);
}

// A siren frame must last a whole number (0 included) of event-detection
// frames: at 16 / 8 kHz and 64 samples, 64 siren samples are two frames, 48
// are one and a half.
TEST_F(EventdetectTest, FrameCheckAcceptsWholeFramesOnly)
{
    struct Case
    {
        int iSirenF;
        float fSiren;
        int iResult;
    };
    const Case aCases[] = {{64, 8000.0f, 0}, {48, 8000.0f, -1}, {32, 8000.0f, 0}, {0, 8000.0f, 0},
                           {0, 11025.0f, 0}, {96, 8000.0f, 0}, {80, 8000.0f, -1}, {128, 16000.0f, 0}};
    for (const Case& c : aCases)
        EXPECT_EQ(TovixAlgCoreSpeechenhEventdetectFrameCheck(64, 16000.0f, c.iSirenF, c.fSiren), c.iResult)
            << c.iSirenF << " " << c.fSiren;
    writeConfigFile("eventdetect.ini", "bSirenEnabled = true\r\nfSampleRateSiren = 8000\r\niFrameshiftSiren = 48\r\n"
                                       "bSamplerateconSirenInEnabled = true\r\n");
    MessageCapture messages;
    EXPECT_EQ(make(64, 16000.0f, 1, 1), nullptr);
    EXPECT_TRUE(messages.contains("Parameters for subsampled call of event detection (Siren detection) cannot be set "
                                  "with the current configuration!",
                                  3));
}

TEST_F(EventdetectTest, SirenIniSetsChannelsAndRateOfTheDetectionAndItsStages)
{
    writeConfigFile("siren.ini", "fSampleRate = 8000\r\niNumChannels = 3\r\n");
    tTovixAlgCoreSpeechenhEventdetectSiren* s =
        TovixAlgCoreSpeechenhEventdetectSirenInit(psRoot, psRootProfiler, 64, 16000.0f, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->iNumChannels, 3);
    EXPECT_EQ(s->fSampleRate, 8000.0f);
    EXPECT_EQ(s->iFrameshift, 64);
    for (const tTovixAlgCoreSpeechenhEventdetectSirenStage* st : {s->psPreproc, s->psNnet, s->psPostproc})
    {
        ASSERT_NE(st, nullptr);
        EXPECT_EQ(st->iNumChannels, 3);
        EXPECT_EQ(st->fSampleRate, 8000.0f);
        EXPECT_EQ(st->bActive, 1);
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhEventdetectSirenReset(s), 0);
    Rows in(2, 64, 0.25f), out(2, 64, -1.0f);
    in.data[0][5] = 0.75f;
    TovixAlgCoreSpeechenhEventdetectSirenProcess(s, in.ptr(), out.ptr());
    EXPECT_EQ(out.data[0], in.data[0]);
    EXPECT_EQ(out.data[1], std::vector<float>(64, -1.0f));
    EXPECT_EQ(TovixAlgCoreSpeechenhEventdetectSirenFree(s), 0);
}

// The top with event detection: microphone 0 reaches loudspeaker 0 bit for
// bit through the siren detection; unusable settings fail the family with
// its message.
TEST_F(SpeechenhTest, TopRunsEventDetectionAndReportsItsFailure)
{
    writeConfigFile("speechenh.ini", "bEventdetectEnabled = true\r\n");
    writeConfigFile("eventdetect.ini", "bSirenEnabled = true\r\niNumSirenToOutput = 2\r\n");
    {
        TopDriver d(psRoot, psRootProfiler, 64, 16000.0f, 3, 1, 1, 0, 4, 1, 1);
        ASSERT_NE(d.ps, nullptr);
        ASSERT_NE(d.ps->psEventdetect, nullptr);
        for (int n = 0; n < 64; ++n)
            for (int r = 0; r < 3; ++r)
                d.mic.data[size_t(r)][size_t(n)] = 0.001f * float(n * (r + 2)) - 0.03f;
        for (int k = 0; k < 3; ++k)
            d.process();
        EXPECT_EQ(d.lsp.data[0], d.mic.data[0]);
        for (int r = 1; r < 4; ++r)
            EXPECT_EQ(d.lsp.data[size_t(r)], std::vector<float>(64, 0.0f)) << r;
        EXPECT_EQ(TovixAlgCoreSpeechenhReset(d.ps), 0);
    }
    writeConfigFile("eventdetect.ini", "iEventdetectFrameshift = 0\r\n");
    MessageCapture messages;
    TopDriver d(psRoot, psRootProfiler, 64, 16000.0f, 3, 1, 1, 0, 4, 1, 1);
    EXPECT_EQ(d.ps, nullptr);
    EXPECT_TRUE(messages.contains("Event Detection init failed!", 3));
}

// Event detection at half the main rate (16 kHz / 64 main, 8 kHz / 64 event
// detection: one event-detection frame spans two main frames), once with
// its own converters to 4 kHz around the siren detection and once without:
// a 500 Hz tone comes back as a pure tone (over 99 % of the power at
// 500 Hz), and the inner converter pair changes its level by no more than
// the pair's 0.5 dB (the top's converters are the same in both runs).  The
// output converter has the main rate on its high side; the other way round
// it refused this set-up and the family could not run below the main rate.
TEST_F(SpeechenhTest, EventDetectionRunsAtHalfTheMainRate)
{
    writeConfigFile("speechenh.ini", "bEventdetectEnabled = true\r\n");
    double adLevelDb[2] = {0.0, 0.0};
    for (int iRun = 0; iRun < 2; ++iRun)
    {
        SCOPED_TRACE(iRun);
        const std::string converters = iRun == 1 ? "true" : "false";
        writeConfigFile("eventdetect.ini", "fEventdetectSampleRate = 8000\r\niEventdetectFrameshift = 64\r\n"
                                           "bSirenEnabled = true\r\nfSampleRateSiren = 4000\r\n"
                                           "iFrameshiftSiren = 32\r\niNumInputToSiren = 1\r\n"
                                           "iNumSirenToOutput = 1\r\nbSamplerateconSirenInEnabled = " +
                                               converters + "\r\nbSamplerateconSirenOutEnabled = " + converters +
                                               "\r\n");
        TopDriver d(psRoot, psRootProfiler, 64, 16000.0f, 1, 0, 0, 0, 1, 0, 0);
        ASSERT_NE(d.ps, nullptr);
        ASSERT_EQ(d.ps->iEventdetectCallRatio, 2);
        double dOut = 0.0, dSin = 0.0, dCos = 0.0;
        int iCount = 0;
        for (int k = 0; k < 600; ++k)
        {
            for (int n = 0; n < 64; ++n)
                d.mic.data[0][size_t(n)] = 0.5f * float(std::sin(2.0 * M_PI * 500.0 * double(k * 64 + n) / 16000.0));
            d.process();
            if (k >= 300)
                for (int n = 0; n < 64; ++n, ++iCount)
                {
                    const double t = 2.0 * M_PI * 500.0 * double(k * 64 + n) / 16000.0;
                    const double y = d.lsp.data[0][size_t(n)];
                    dOut += y * y;
                    dSin += y * std::sin(t);
                    dCos += y * std::cos(t);
                }
        }
        adLevelDb[iRun] = 10.0 * std::log10(dOut / iCount / (0.125));
        EXPECT_GT(2.0 * (dSin * dSin + dCos * dCos) / (double(iCount) * dOut), 0.99);
    }
    EXPECT_NEAR(adLevelDb[1], adLevelDb[0], 0.5);
}
