// Frequency-domain equaliser with real ".par" files in a temporary
// configuration folder, read through the INI loader: defaults and their
// warnings, magnitudes from the file and the channel defaults, delays
// clamped to the maximum, values that are not valid, names that cannot be
// file names, the switches, and the phase equaliser delaying the spectra.

#include "core/common/fd_equalizer.h"

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace core_common_fd_equalizer_test {

namespace
{

typedef tTovixAlgCoreComplex Cx;

class FdEqualizerTest : public FilterTest
{
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("parameters"));
        m_config.reset(new ScopedConfigPath(m_dir.path().toStdString() + "/"));
    }
    void TearDown() override
    {
        m_config.reset();
        FilterTest::TearDown();
    }
    void writePar(const std::string& name, const std::string& kind, const std::string& text)
    {
        writeFileBytes(m_dir.path().toStdString() + "/parameters/" + name + "_frequency_domain_eq_" + kind + ".par",
                       text);
    }
    tTovixAlgCoreCommonFdEqualizer* make(const std::string& configText, const char* pcName, int iChannels = 2,
                                         int K = 9)
    {
        tTovixAlgCoreConfig* psConfig = configText.empty() ? nullptr : loadConfigText(configText);
        tTovixAlgCoreCommonFdEqualizer* ps =
            TovixAlgCoreCommonFdEqualizerInit(psConfig, psRoot, 16, 16000.0f, iChannels, K, 16, pcName);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedConfigPath> m_config;
};

void fill(SpectraRows& s)
{
    for (size_t c = 0; c < s.data.size(); ++c)
        for (size_t k = 0; k < s.data[c].size(); ++k)
            s.data[c][k] = Cx{1.0f + float(k), float(c) - 0.25f};
}

}  // namespace

// No configuration and no files: the two warnings, every magnitude 1, no
// phase equaliser, and Process leaves the spectra as they are.
TEST_F(FdEqualizerTest, WithoutConfigurationAndFilesNothingChanges)
{
    MessageCapture capture;
    tTovixAlgCoreCommonFdEqualizer* ps = make("", "Deesser");
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(capture.contains("Initialization of the frequency domain equalizer module...", TOVIX_MESSAGE_DEBUG));
    EXPECT_EQ(capture.count("Could not open 'parameters/Deesser_frequency_domain_eq_mag.par', using default values "
                            "for frequency domain equalizer",
                            TOVIX_MESSAGE_WARNING),
              1)
        << capture.dump();
    EXPECT_EQ(capture.count("Could not open 'parameters/Deesser_frequency_domain_eq_phase.par', using default values "
                            "for frequency domain equalizer",
                            TOVIX_MESSAGE_WARNING),
              1);
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_EQ(ps->bEnabledMagnitudeEq, 1);
    EXPECT_EQ(ps->bEnabledPhaseEq, 0);
    EXPECT_EQ(ps->psPhaseEq, nullptr);
    EXPECT_EQ(ps->pbPhaseEqActive, nullptr);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(ps->ppfFreqResponse[c][k], 1.0f);
    SpectraRows s(2, 9), before(2, 9);
    fill(s);
    fill(before);
    TovixAlgCoreCommonFdEqualizerProcess(ps, s.ptr());
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 9; ++k)
        {
            EXPECT_EQ(s.data[c][k].re, before.data[c][k].re);
            EXPECT_EQ(s.data[c][k].im, before.data[c][k].im);
        }
    EXPECT_EQ(TovixAlgCoreCommonFdEqualizerReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreCommonFdEqualizerFree(ps), 0);
}

// A magnitude-file entry of 0.5 for channel 0, subband 3 halves that
// subband; the other subbands use the channel defaults (1 and the
// configured 2); a switched-off channel and a switched-off equaliser leave
// the spectra alone.
TEST_F(FdEqualizerTest, MagnitudesComeFromTheFileAndTheChannelDefaults)
{
    writePar("Deesser", "mag", "Deesser0Subband3 = 0.5\nDeesser1Subband8 = 0.25\nOther0Subband2 = 7\n");
    tTovixAlgCoreCommonFdEqualizer* ps = make("DeesserpfMagDefaultValueCh1 = 2\n", "Deesser");
    ASSERT_NE(ps, nullptr);
    SpectraRows s(2, 9);
    fill(s);
    TovixAlgCoreCommonFdEqualizerProcess(ps, s.ptr());
    for (int k = 0; k < 9; ++k)
    {
        const float g0 = k == 3 ? 0.5f : 1.0f;
        const float g1 = k == 8 ? 0.25f : 2.0f;
        EXPECT_EQ(s.data[0][k].re, g0 * (1.0f + float(k))) << k;
        EXPECT_EQ(s.data[0][k].im, g0 * -0.25f) << k;
        EXPECT_EQ(s.data[1][k].re, g1 * (1.0f + float(k))) << k;
    }
    ps->pbMagEqActive[1] = 0;
    fill(s);
    TovixAlgCoreCommonFdEqualizerProcess(ps, s.ptr());
    EXPECT_EQ(s.data[1][4].re, 5.0f);
    EXPECT_EQ(s.data[0][3].re, 2.0f);
    ps->bActiveMagnitudeEq = 0;
    fill(s);
    TovixAlgCoreCommonFdEqualizerProcess(ps, s.ptr());
    EXPECT_EQ(s.data[0][3].re, 4.0f);
    EXPECT_EQ(TovixAlgCoreCommonFdEqualizerFree(ps), 0);

    // The channel switch from the configuration.
    ps = make("bActiveMagnitudeEqDeesser0 = 0\n", "Deesser");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->pbMagEqActive[0], 0);
    EXPECT_EQ(ps->pbMagEqActive[1], 1);
    EXPECT_EQ(TovixAlgCoreCommonFdEqualizerFree(ps), 0);
}

// Values that are not valid magnitudes or delays (negative, infinite, a
// magnitude above +120 dB that would overflow the spectra) take the channel
// default, with one warning per file naming the count.
TEST_F(FdEqualizerTest, InvalidFileValuesTakeTheChannelDefaults)
{
    writePar("Eq", "mag",
             "Eq0Subband1 = -1\nEq0Subband2 = inf\nEq1Subband0 = 0.75\nEq1Subband5 = -inf\nEq1Subband6 = 3e38\n"
             "Eq1Subband7 = 1e6\n");
    writePar("Eq", "phase", "Eq0Subband1 = -2\nEq1Subband4 = inf\nEq1Subband3 = 1.5\n");
    MessageCapture capture;
    tTovixAlgCoreCommonFdEqualizer* ps = make("bEqEnabledPhaseEq = 1\nbEqActivePhaseEq = 1\n"
                                              "EqpfDelayDefaultValueCh1 = 0.5\n",
                                              "Eq");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(capture.count("4 values are not valid magnitudes (negative, not finite or above 1e+06); the channel "
                            "defaults are used for them.",
                            TOVIX_MESSAGE_WARNING),
              1)
        << capture.dump();
    EXPECT_EQ(ps->ppfFreqResponse[1][6], 1.0f);
    EXPECT_EQ(ps->ppfFreqResponse[1][7], 1e6f);
    EXPECT_EQ(capture.count("2 values are not valid delays (negative or not finite); the channel defaults are used "
                            "for them.",
                            TOVIX_MESSAGE_WARNING),
              1);
    EXPECT_EQ(ps->ppfFreqResponse[0][1], 1.0f);
    EXPECT_EQ(ps->ppfFreqResponse[0][2], 1.0f);
    EXPECT_EQ(ps->ppfFreqResponse[1][0], 0.75f);
    EXPECT_EQ(ps->ppfFreqResponse[1][5], 1.0f);
    ASSERT_NE(ps->psPhaseEq, nullptr);
    EXPECT_EQ(ps->psPhaseEq->ppfDelayInMs[0][1], 0.0f);
    EXPECT_EQ(ps->psPhaseEq->ppfDelayInMs[1][4], 0.5f);
    EXPECT_EQ(ps->psPhaseEq->ppfDelayInMs[1][3], 1.5f);
    EXPECT_EQ(ps->psPhaseEq->ppfDelayInMs[1][0], 0.5f);
    EXPECT_EQ(TovixAlgCoreCommonFdEqualizerFree(ps), 0);
}

// A phase-file delay of 8 ms with the default maximum of 5 ms is clamped
// with the warning; the phase equaliser then delays the spectra by whole
// frames and the remainder's phase (here 5 ms = 80 samples = 5 frames).
TEST_F(FdEqualizerTest, PhaseDelaysAreClampedAndApplied)
{
    writePar("Pa", "phase", "Pa0Subband3 = 8\nPa1Subband2 = 1\n");
    MessageCapture capture;
    tTovixAlgCoreCommonFdEqualizer* ps = make("bPaEnabledPhaseEq = 1\nbPaActivePhaseEq = 1\nbPaEnabledMagnitudeEq = 0\n"
                                              "bActivePhaseEqPa1 = 0\n",
                                              "Pa");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(capture.count("Phase equalizer delay for Pa 0, subband 3 too large. Reset to maximum delay.",
                            TOVIX_MESSAGE_WARNING),
              1)
        << capture.dump();
    EXPECT_EQ(ps->ppfFreqResponse, nullptr);
    EXPECT_EQ(ps->pbMagEqActive, nullptr);
    ASSERT_NE(ps->psPhaseEq, nullptr);
    EXPECT_EQ(ps->psPhaseEq->bActive, 1);
    EXPECT_EQ(ps->psPhaseEq->ppfDelayInMs[0][3], 5.0f);
    EXPECT_EQ(ps->psPhaseEq->ppiDelayInFrames[0][3], 5);
    EXPECT_EQ(ps->pbPhaseEqActive, ps->psPhaseEq->pbChannelActive);
    EXPECT_EQ(ps->pbPhaseEqActive[0], 1);
    EXPECT_EQ(ps->pbPhaseEqActive[1], 0);
    SpectraRows s(2, 9);
    for (int t = 0; t < 7; ++t)
    {
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 9; ++k)
                s.data[c][k] = Cx{float(t + 1), 0.0f};
        TovixAlgCoreCommonFdEqualizerProcess(ps, s.ptr());
        // Subband 3 of channel 0 arrives 5 frames late (no remainder);
        // subband 0 at once; channel 1 is switched off.
        EXPECT_EQ(s.data[0][3].re, t >= 5 ? float(t - 4) : 0.0f) << t;
        EXPECT_EQ(s.data[0][0].re, float(t + 1)) << t;
        EXPECT_EQ(s.data[1][2].re, float(t + 1)) << t;
    }
    EXPECT_EQ(TovixAlgCoreCommonFdEqualizerReset(ps), 0);
    s.data[0][3] = Cx{9.0f, 0.0f};
    TovixAlgCoreCommonFdEqualizerProcess(ps, s.ptr());
    EXPECT_EQ(s.data[0][3].re, 0.0f);
    EXPECT_EQ(TovixAlgCoreCommonFdEqualizerFree(ps), 0);
}

// Names that are no plain words never reach a file name: a file placed where
// "../" would lead is not read, and the error says why.
TEST_F(FdEqualizerTest, NamesThatAreNoPlainWordsOpenNoFiles)
{
    writeFileBytes(m_dir.path().toStdString() + "/x_frequency_domain_eq_mag.par", "../x0Subband0 = 0.5\n");
    for (const char* pcName : {"../x", "a b", "", "a/b"})
    {
        SCOPED_TRACE(pcName);
        MessageCapture capture;
        tTovixAlgCoreCommonFdEqualizer* ps = make("", pcName, 1, 4);
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(capture.contains("is not a plain word", TOVIX_MESSAGE_ERROR));
        EXPECT_EQ(ps->ppfFreqResponse[0][0], 1.0f);
        EXPECT_EQ(TovixAlgCoreCommonFdEqualizerFree(ps), 0);
    }
}

// A one-channel equaliser serving several signals in turn gets one delay line
// per signal: each line delays only what was passed through it, the channel
// switch of line 0 (the one the tab shows) serves every line, and Reset
// clears them all.  Equalisers of several channels, or asked for no line,
// refuse; without a phase equaliser there is nothing to keep apart.
TEST_F(FdEqualizerTest, DelayLinesKeepTheirSignalsApart)
{
    writePar("Ln", "phase", "Ln0Subband3 = 2\n");  // 32 samples: two frames
    const std::string text = "bLnEnabledPhaseEq = 1\nbLnActivePhaseEq = 1\n";
    tTovixAlgCoreCommonFdEqualizer* psTwo = make(text, "Ln", 2, 9);
    ASSERT_NE(psTwo, nullptr);
    {
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreCommonFdEqualizerSetLines(psTwo, 2), 1);
        EXPECT_TRUE(capture.contains("cannot be given", TOVIX_MESSAGE_ERROR)) << capture.dump();
    }
    EXPECT_EQ(TovixAlgCoreCommonFdEqualizerFree(psTwo), 0);

    tTovixAlgCoreCommonFdEqualizer* psFlat = make("", "Ln", 1, 9);
    ASSERT_NE(psFlat, nullptr);
    EXPECT_EQ(TovixAlgCoreCommonFdEqualizerSetLines(psFlat, 3), 0);
    EXPECT_EQ(psFlat->iNumPhaseLines, 1);
    EXPECT_EQ(TovixAlgCoreCommonFdEqualizerFree(psFlat), 0);

    tTovixAlgCoreCommonFdEqualizer* ps = make(text, "Ln", 1, 9);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(TovixAlgCoreCommonFdEqualizerSetLines(ps, 0), 1);
    ASSERT_EQ(TovixAlgCoreCommonFdEqualizerSetLines(ps, 3), 0);
    ASSERT_EQ(ps->iNumPhaseLines, 3);
    EXPECT_EQ(ps->ppsPhaseLines[0], ps->psPhaseEq);
    std::vector<Cx> row(9);
    // Frame t feeds 10 l + t into line l; subband 3 comes out two frames late.
    for (int t = 0; t < 5; ++t)
        for (int l = 0; l < 3; ++l)
        {
            row.assign(9, Cx{float(10 * l + t), 0.0f});
            TovixAlgCoreCommonFdEqualizerProcessLine(ps, row.data(), l);
            EXPECT_EQ(row[3].re, t >= 2 ? float(10 * l + t - 2) : 0.0f) << "line " << l << " frame " << t;
            EXPECT_EQ(row[0].re, float(10 * l + t));
        }
    // The tab switches channel 0 off: every line passes undelayed.
    ps->pbPhaseEqActive[0] = 0;
    for (int l = 0; l < 3; ++l)
    {
        row.assign(9, Cx{7.0f, 0.0f});
        TovixAlgCoreCommonFdEqualizerProcessLine(ps, row.data(), l);
        EXPECT_EQ(row[3].re, 7.0f) << l;
    }
    ps->pbPhaseEqActive[0] = 1;
    EXPECT_EQ(TovixAlgCoreCommonFdEqualizerReset(ps), 0);
    for (int l = 0; l < 3; ++l)
    {
        row.assign(9, Cx{5.0f, 0.0f});
        TovixAlgCoreCommonFdEqualizerProcessLine(ps, row.data(), l);
        EXPECT_EQ(row[3].re, 0.0f) << l;
    }
    // Fewer lines again: the extra ones are freed (the fixture's memory
    // context reports anything left at its end).
    EXPECT_EQ(TovixAlgCoreCommonFdEqualizerSetLines(ps, 2), 0);
    EXPECT_EQ(ps->iNumPhaseLines, 2);
    EXPECT_EQ(TovixAlgCoreCommonFdEqualizerFree(ps), 0);
}

}  // namespace core_common_fd_equalizer_test
