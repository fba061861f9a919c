// The biquad cascade's INI section (layout, and the round trip through the
// real reader and the cascade's init) and its tab (controls, designs,
// section counts), also while a processing thread filters.

#include "gui/common/biquad.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

#include "app/widgets/bound_controls.h"
#include "app/widgets/matrix_controls.h"
#include "core/common/biquad.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "ini/ini_text.h"
#include "param_roundtrip_fixture.h"
#include "plotter/static_plot_vector.h"
#include "test_support.h"

namespace gui_common_biquad_test {

namespace
{

// Turns Qt text into a type that gtest compares with the expected std::string values and prints
// readably.
std::string s(const QString& q)
{
    return q.toStdString();
}

// Gives each test its own memory root. A cascade made through make() must be freed by the test
// itself, and before TearDown, which expects the root to close with 0.
class Biquad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
    }
    void TearDown() override { EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0); }

    // The frame length is always 64 samples; buffers passed to the process call and the frame
    // length passed to the table helpers have to match it. With psConfig, keys found under
    // pcPrefix replace the values given here.
    tTovixAlgCoreCommonBiquad* make(float fs, int iChannels, int iSections, int iType, float fLow, float fHigh,
                                    const tTovixAlgCoreConfig* psConfig = nullptr, const char* pcPrefix = "Test")
    {
        return TovixAlgCoreCommonBiquadInit(psRoot, nullptr, psConfig, pcPrefix, 64, fs, iChannels, iSections, iType,
                                            fLow, fHigh);
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
};

// Coefficients of section k as b0 b1 b2 a1 a2.
std::vector<float> sectionOf(const tTovixAlgCoreCommonBiquad* ps, int k)
{
    // The order matches the arguments of TovixAlgCoreCommonBiquadSetCoefficients and the index of
    // coefficientEdit(). The denominator holds just a1 and a2, at positions 0 and 1. The values
    // are copied, so a result kept by a test stays as it was when the cascade changes.
    return {ps->ppfBiquadNumerator[k][0], ps->ppfBiquadNumerator[k][1], ps->ppfBiquadNumerator[k][2],
            ps->ppfBiquadDenominator[k][0], ps->ppfBiquadDenominator[k][1]};
}

}  // namespace

// ------------------------------------------------------------------ INI section

TEST_F(Biquad, SectionTextOfOneCustomSectionIsByteExact)
{
    // A custom cascade starts with identity sections (b0 = 1, the rest 0), which makes the
    // expected coefficients known without any design.
    tTovixAlgCoreCommonBiquad* ps = make(48000, 1, 1, TOVIX_BIQUAD_CUSTOM, 1000, 0);
    ASSERT_NE(ps, nullptr);
    TovixAlgstructCommonBiquad section(ps);
    // Blanks count here. A coefficient has 15 decimals and is padded to 18 characters, so a
    // positive value below 10 gets a second blank after the equals sign, where a minus would
    // stand.
    const std::string expected = "Active     = true\r\n"
                                 "\r\n"
                                 "NumBiquads =  1\r\n"
                                 "\r\n"
                                 "% --- Filter type: 0=set filter parameters directly, 1=butterworth lowpass\r\n"
                                 "%                  2=butterworth highpass, 3=butterworth bandpass\r\n"
                                 "FilterType = 0\r\n"
                                 "\r\n"
                                 "% --- Biquad filter coefficients\r\n"
                                 "Biquad0 b0 =  1.000000000000000\r\n"
                                 "Biquad0 b1 =  0.000000000000000\r\n"
                                 "Biquad0 b2 =  0.000000000000000\r\n"
                                 "Biquad0 a1 =  0.000000000000000\r\n"
                                 "Biquad0 a2 =  0.000000000000000\r\n"
                                 "\r\n"
                                 "\r\n";
    EXPECT_EQ(s(section.writeBiquadIniSection("", "", "", true, false)), expected);
    TovixAlgCoreCommonBiquadFree(ps);
}

TEST_F(Biquad, SectionLayoutFollowsModeTypeAndSwitches)
{
    // One row per layout variant. The prefix "HighpassMic " and the indent of three blanks are the
    // same for every row and are passed in the loop, which is why the expected lines begin with
    // them.
    struct Case
    {
        const char* name;
        int iType, iSections;
        float fLow, fHigh;
        const char* pcMode;
        bool bNum, bChannels;
        // Runs between the init and the writing; nullptr leaves the cascade as the init made it.
        std::function<void(tTovixAlgCoreCommonBiquad*)> edit;
        // Compared with whole lines, so wrong padding or a missing indent fails.
        std::vector<std::string> present;  // lines (without CR LF) the text holds
        // Searched in the whole text, so a short fragment such as "Biquad0" rules out all five
        // coefficient lines of that section.
        std::vector<std::string> absent;   // fragments it must not hold
        // nullptr skips the check of the first line.
        const char* pcFirstLine;
    };
    const Case cases[] = {
        {"noactive starts with the count", TOVIX_BIQUAD_LOWPASS, 2, 1000, 0, "noactive", true, false, nullptr,
         {"   HighpassMic NumBiquads =  2"}, {"Active"}, "   HighpassMic NumBiquads =  2"},
        {"owner's own activation key", TOVIX_BIQUAD_LOWPASS, 2, 1000, 0, "Active Preproc MicHighpass", false, false,
         nullptr, {"   Active Preproc MicHighpass = true"}, {"NumBiquads"}, "   Active Preproc MicHighpass = true"},
        {"type 4: coefficients without type lines", TOVIX_BIQUAD_OWNER, 1, 0, 0, "", true, false, nullptr,
         {"   HighpassMic Biquad0 b0 =  1.000000000000000"}, {"FilterType", "% --- Filter type", "% --- Biquad"},
         "   Active HighpassMic     = true"},
        {"highpass: the cutoff alone", TOVIX_BIQUAD_HIGHPASS, 2, 100, 0, "", true, false, nullptr,
         {"   % --- Butterworth highpass 3dB-cutoff frequency in Hz", "   HighpassMic Cutoff     =   100.00",
          "   HighpassMic FilterType = 2"},
         {"Biquad0", "CutoffHigh"}, nullptr},
        {"lowpass", TOVIX_BIQUAD_LOWPASS, 1, 2500.25f, 0, "", true, false, nullptr,
         {"   % --- Butterworth lowpass 3dB-cutoff frequency in Hz", "   HighpassMic Cutoff     =  2500.25"},
         {"Biquad0"}, nullptr},
        {"bandpass: both cutoffs", TOVIX_BIQUAD_BANDPASS, 2, 300, 3400, "", true, false, nullptr,
         {"   % --- Butterworth bandpass 3dB-cutoff frequencies in Hz", "   HighpassMic Cutoff     =   300.00",
          "   HighpassMic CutoffHigh =  3400.00"},
         {"Biquad0"}, nullptr},
        {"no sections: the heading alone", TOVIX_BIQUAD_CUSTOM, 0, 1000, 0, "", true, false, nullptr,
         {"   % --- Biquad filter coefficients", "   HighpassMic NumBiquads =  0"}, {"Biquad0"}, nullptr},
        {"signs and widths of coefficients", TOVIX_BIQUAD_CUSTOM, 1, 1000, 0, "", false, false,
         [](tTovixAlgCoreCommonBiquad* ps) {
             // The expected digits are those of the stored float, not of the literal: -1.2038676f
             // prints as -1.203867554664612 and 1e-6f as 0.000000999999997. 12.5 fills the 18
             // characters without a padding blank.
             TovixAlgCoreCommonBiquadSetCoefficients(ps, 0, 12.5f, -1.2038676f, 0.28680095f, -0.5f, 1e-6f);
         },
         {"   HighpassMic Biquad0 b0 = 12.500000000000000", "   HighpassMic Biquad0 b1 = -1.203867554664612",
          "   HighpassMic Biquad0 b2 =  0.286800950765610", "   HighpassMic Biquad0 a2 =  0.000000999999997"},
         {"NumBiquads"}, nullptr},
        {"channel switches", TOVIX_BIQUAD_LOWPASS, 1, 1000, 0, "", false, true,
         [](tTovixAlgCoreCommonBiquad* ps) { ps->pbChannelActive[1] = 0; },
         {"   % --- Activation of each channel", "   HighpassMic Channel0 Active = true",
          "   HighpassMic Channel1 Active = false", "   HighpassMic Channel2 Active = true"},
         {"Channel3"}, nullptr},
        {"emphasis: coefficients without heading", TOVIX_BIQUAD_PREEMPHASIS, 1, 1000, 0, "", false, false, nullptr,
         {"   HighpassMic FilterType = 5", "   HighpassMic Biquad0 b1 = -1.203867554664612"},
         {"% --- Biquad filter coefficients"}, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Three channels let the switch case expect Channel0 to Channel2 and no Channel3. The rate
        // of 22050 Hz belongs to the pre-emphasis coefficient -1.203867554664612 in the last case.
        tTovixAlgCoreCommonBiquad* ps = make(22050, 3, c.iSections, c.iType, c.fLow, c.fHigh);
        ASSERT_NE(ps, nullptr);
        if (c.edit)
            c.edit(ps);
        TovixAlgstructCommonBiquad section(ps);
        const QString text = section.writeBiquadIniSection(c.pcMode, "HighpassMic ", "   ", c.bNum, c.bChannels);
        const QStringList lines = text.split("\r\n");
        // A section closes with a blank line, so that the next one written behind it stands apart.
        EXPECT_TRUE(text.endsWith("\r\n\r\n"));
        EXPECT_FALSE(text.contains(QRegularExpression("[^\r]\n"))) << "every line ends with CR LF";
        for (const std::string& line : c.present)
            EXPECT_TRUE(lines.contains(QString::fromStdString(line))) << line << "\n" << s(text);
        for (const std::string& fragment : c.absent)
            EXPECT_FALSE(text.contains(QString::fromStdString(fragment))) << fragment << "\n" << s(text);
        if (c.pcFirstLine != nullptr)
        {
            EXPECT_EQ(s(lines.first()), c.pcFirstLine);
        }
        TovixAlgCoreCommonBiquadFree(ps);
    }
}

TEST_F(Biquad, SectionWrittenReadAndInitialisedGivesTheSameCascade)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each case makes a writer, sends its text through a file and the real config reader, and
    // initialises a second cascade from it.
    struct Case
    {
        const char* name;
        // Set per case because the pre-emphasis case runs at 22050 Hz while the others use 44100
        // Hz.
        float fs;
        int iSections, iType;
        float fLow, fHigh;
        const char* pcPrefix;  // as the owner writes it
        const char* pcIndent;
        std::function<void(tTovixAlgCoreCommonBiquad*)> edit;
    };
    const float fs = 44100.0f;
    const Case cases[] = {
        {"custom sections, every value changed", fs, 3, TOVIX_BIQUAD_CUSTOM, 1000, 0, "HighpassMic ", "   ",
         [fs](tTovixAlgCoreCommonBiquad* ps) {
             const tTovixAlgCoreModuleType* psType = TovixAlgCoreCommonBiquadGetType();
             // The values go straight into the fields without a setter, so the commit below has to
             // follow before the cascade is used.
             setParamTestValues(psType->ppsTables[1], ps, fs, 64);
             setParamTestValues(psType->ppsTables[2], ps, fs, 64);
             TovixAlgCoreCommonBiquadCommit(ps);
             // The cascade starts active, so a 0 in the reader shows that the switch came from the
             // text.
             ps->bActive = 0;
         }},
        {"lowpass", fs, 2, TOVIX_BIQUAD_LOWPASS, 1234.5f, 0, "PreEmphase ", "", nullptr},
        {"highpass", fs, 3, TOVIX_BIQUAD_HIGHPASS, 100.25f, 0, "Preproc Highpass Lsp ", "      ", nullptr},
        {"bandpass", fs, 4, TOVIX_BIQUAD_BANDPASS, 300.75f, 3400.5f, "TransqualBiquad ", "", nullptr},
        {"set by the owner", fs, 2, TOVIX_BIQUAD_OWNER, 0, 0, "Cpl ", "",
         [](tTovixAlgCoreCommonBiquad* ps) {
             // Section 0 stays as the init made it and only section 1 changes, so mixed-up section
             // numbers would show. The values are binary fractions, for instance 0.5625 = 9/16.
             TovixAlgCoreCommonBiquadSetCoefficients(ps, 1, 0.125f, -0.75f, 0.3125f, -1.5f, 0.5625f);
         }},
        {"pre-emphasis edited in the tab", 22050, 1, TOVIX_BIQUAD_PREEMPHASIS, 1000, 0, "Deemphase ", "",
         [](tTovixAlgCoreCommonBiquad* ps) {
             // -0.97 and 0.0123456789 have no exact float. The 15 decimals of the text are still
             // enough to get the same float back, which the exact comparison further down relies
             // on.
             TovixAlgCoreCommonBiquadSetCoefficients(ps, 0, 1.0f, -0.97f, 0.0123456789f, 0.0f, 0.0f);
         }},
        {"de-emphasis at 44.1 kHz", fs, 2, TOVIX_BIQUAD_DEEMPHASIS_44K, 1000, 0, "", "", nullptr},
        {"no sections", fs, 0, TOVIX_BIQUAD_CUSTOM, 1000, 0, "HighpassRef ", "", nullptr},
    };
    int iFile = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QString qPrefix = QString::fromLatin1(c.pcPrefix);
        // remove() changes qPrefix in place, so "Preproc Highpass Lsp " becomes the key
        // "PreprocHighpassLsp". The text below is still written with the blanks of c.pcPrefix, as
        // an owner would do it.
        const QByteArray key = qPrefix.remove(' ').toLatin1();  // the reader drops blanks
        tTovixAlgCoreCommonBiquad* psWriter = make(c.fs, 3, c.iSections, c.iType, c.fLow, c.fHigh, nullptr,
                                                   key.constData());
        ASSERT_NE(psWriter, nullptr);
        if (c.edit)
            c.edit(psWriter);
        TovixAlgstructCommonBiquad section(psWriter);
        const QString text = section.writeBiquadIniSection("", c.pcPrefix, c.pcIndent, true, true);
        const QString qFile = dir.filePath(QString("biquad%1.ini").arg(iFile++));
        ASSERT_TRUE(writeIniFile(qFile, text));
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(qFile.toUtf8().constData());
        ASSERT_NE(psConfig, nullptr);

        // The reader starts from other values wherever the text has a key:
        // another count, and another type and cutoffs where they are written.
        const bool bTypeWritten = c.iType != TOVIX_BIQUAD_OWNER;
        // Cutoffs are part of the text only for the three Butterworth types. For the others the
        // reader must start with the writer's own cutoffs, or the comparison of fCutoff would fail
        // for a value the text never carried.
        const bool bCutoffWritten = c.iType >= TOVIX_BIQUAD_LOWPASS && c.iType <= TOVIX_BIQUAD_BANDPASS;
        // A lowpass or highpass writes no CutoffHigh line, so only the bandpass may start from a
        // different upper cutoff. Its reader begins with 2000 and 5000 Hz and must end with 300.75
        // and 3400.5 Hz.
        const bool bUpperCutoffWritten = c.iType == TOVIX_BIQUAD_BANDPASS;
        MessageCapture capture;
        // The count starts one too high, so the "no sections" case begins with 1 and must come
        // down to 0. A lowpass case starts as highpass (2), other written types start as lowpass
        // (1), and the owner-set type stays 4 because its text has no FilterType line.
        tTovixAlgCoreCommonBiquad* psReader =
            make(c.fs, 3, c.iSections + 1, bTypeWritten ? (c.iType == 1 ? 2 : 1) : c.iType,
                 bCutoffWritten ? 2000.0f : c.fLow, bUpperCutoffWritten ? 5000.0f : c.fHigh, psConfig,
                 key.constData());
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psReader, nullptr);
        // A key that the init refuses or corrects with a warning would fail here, even if the
        // final values happened to agree.
        EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING), 0) << capture.dump();

        EXPECT_EQ(psReader->iFilterType, psWriter->iFilterType);
        EXPECT_EQ(psReader->iNumBiquads, psWriter->iNumBiquads);
        EXPECT_EQ(psReader->fCutoff, psWriter->fCutoff);
        EXPECT_EQ(psReader->fCutoffHigh, psWriter->fCutoffHigh);
        const tTovixAlgCoreModuleType* psType = TovixAlgCoreCommonBiquadGetType();
        // Walks through all parameter tables of the module type, so the coefficients and channel
        // switches are covered along with the fields checked above.
        for (int t = 0; t < psType->iNumTables; ++t)
        {
            const QStringList differences = paramDifferences(psType->ppsTables[t], psWriter, psReader, c.fs, 64);
            EXPECT_TRUE(differences.isEmpty()) << psType->ppsTables[t]->pcName << ":\n"
                                               << s(differences.join('\n')) << "\n"
                                               << s(text);
        }
        // The processing side filters with the same coefficients: one frame
        // of noise through both gives the same samples.
        T_FLOAT pfA[3][64], pfB[3][64];
        // The process call takes one pointer per channel and filters in place, so writer and
        // reader need separate buffers with the same input. The phase offset ch makes the channels
        // differ, which would reveal swapped ones.
        T_FLOAT* ppfA[3] = {pfA[0], pfA[1], pfA[2]};
        T_FLOAT* ppfB[3] = {pfB[0], pfB[1], pfB[2]};
        for (int ch = 0; ch < 3; ++ch)
            for (int n = 0; n < 64; ++n)
                pfA[ch][n] = pfB[ch][n] = std::sin(0.37f * n + ch);
        TovixAlgCoreCommonBiquadProcess(psWriter, ppfA);
        TovixAlgCoreCommonBiquadProcess(psReader, ppfB);
        // Bit-for-bit equality is a fair demand, because both cascades run the same code on the
        // same input. A single coefficient off by one rounding step could already show here.
        EXPECT_EQ(std::memcmp(pfA, pfB, sizeof(pfA)), 0);
        TovixAlgCoreCommonBiquadFree(psReader);
        TovixAlgCoreCommonBiquadFree(psWriter);
    }
}

// ------------------------------------------------------------------ the tab

namespace
{

// The tab is really shown, since isVisible() is false for every child of a window that is not. The
// tab works on ps, so a test has to reset it before it frees the cascade.
std::unique_ptr<TabAlgoStructureTovixCommonBiquadPlot> makeTab(tTovixAlgCoreCommonBiquad* ps)
{
    auto tab = std::make_unique<TabAlgoStructureTovixCommonBiquadPlot>(ps, nullptr, nullptr,
                                                                       "qrc:/res/gui_pc_common_biquad.html");
    tab->resize(1400, 800);
    tab->show();
    return tab;
}

// Whether a group shows the cascade's section (10 decimals).
bool showsSection(const WidgetCommonBiquadCoefficients* pGroup, const tTovixAlgCoreCommonBiquad* ps)
{
    // The group itself says which section it stands for, so this also works after the groups were
    // rebuilt for another count.
    const std::vector<float> v = sectionOf(ps, pGroup->section());
    // Compares texts, not numbers: the edit must hold exactly the ten decimals made from the
    // stored float, as in -1.2038675547.
    for (int k = 0; k < 5; ++k)
        if (pGroup->coefficientEdit(k)->text() != QString::number(double(v[size_t(k)]), 'f', 10))
            return false;
    return true;
}

// Coefficients of a Butterworth design are locked, so the tests expect 0 there and the full number
// of groups for custom, owner-set and emphasis cascades.
int enabledGroups(const TabAlgoStructureTovixCommonBiquadPlot& tab)
{
    int n = 0;
    for (const WidgetCommonBiquadCoefficients* p : tab.coefficientWidgets())
        n += p->isEnabled() ? 1 : 0;
    return n;
}

// Level the response plot shows at the grid point nearest to f.
double plottedLevel(TabAlgoStructureTovixCommonBiquadPlot& tab, double f)
{
    const QwtPlotCurve* pCurve = tab.responsePlot()->curve(0);
    // A linear search over the curve, which must have at least one point. The grid need not
    // contain f itself, so callers allow a small tolerance where the response is steep.
    size_t best = 0;
    for (size_t i = 1; i < pCurve->dataSize(); ++i)
        if (std::fabs(pCurve->sample(int(i)).x() - f) < std::fabs(pCurve->sample(int(best)).x() - f))
            best = i;
    return pCurve->sample(int(best)).y();
}

}  // namespace

TEST_F(Biquad, TabShowsTheDesignOfALowpass)
{
    tTovixAlgCoreCommonBiquad* ps = make(16000, 2, 2, TOVIX_BIQUAD_LOWPASS, 1000, 0);
    ASSERT_NE(ps, nullptr);
    auto tab = makeTab(ps);
    EXPECT_EQ(tab->designGroup()->title(), "Filter design");
    // The entries of the box follow the type numbers: 0 custom, 1 lowpass, 2 highpass, 3 bandpass.
    EXPECT_EQ(tab->filterTypeBox()->currentIndex(), 1);
    EXPECT_EQ(tab->filterTypeBox()->itemText(3), "Butterworth bandpass");
    EXPECT_EQ(tab->numBiquadsBox()->value(), 2);
    EXPECT_EQ(tab->numBiquadsBox()->maximum(), 20);
    EXPECT_EQ(tab->cutoffBox()->value(), 1000.0);
    EXPECT_TRUE(tab->cutoffBox()->isVisible());
    // Only the bandpass has an upper cutoff, so the box exists but stays hidden.
    EXPECT_FALSE(tab->cutoffHighBox()->isVisible());
    EXPECT_EQ(tab->cutoffLabel()->text(), "Cutoff-frequency in Hz");
    ASSERT_EQ(tab->coefficientWidgets().size(), 2);
    // The groups are there to be read; a designed section cannot be edited.
    EXPECT_EQ(enabledGroups(*tab), 0);
    EXPECT_EQ(tab->coefficientWidgets()[1]->title(), "Biquad filter 1");
    for (const WidgetCommonBiquadCoefficients* p : tab->coefficientWidgets())
        EXPECT_TRUE(showsSection(p, ps));
    // Positions in the main grid.
    int r, c, rs, cs;
    QGridLayout* pGrid = tab->mainGrid();
    pGrid->getItemPosition(pGrid->indexOf(tab->designGroup()), &r, &c, &rs, &cs);
    EXPECT_EQ(std::vector<int>({r, c}), std::vector<int>({0, 0}));
    pGrid->getItemPosition(pGrid->indexOf(tab->coefficientWidgets()[0]), &r, &c, &rs, &cs);
    EXPECT_EQ(std::vector<int>({r, c}), std::vector<int>({1, 0}));
    pGrid->getItemPosition(pGrid->indexOf(tab->responsePlot()), &r, &c, &rs, &cs);
    // The plot starts in row 0 and spans two rows, so it stands beside both the design group and
    // the first coefficient group.
    EXPECT_EQ(std::vector<int>({r, c, rs}), std::vector<int>({0, 2, 2}));
    // The plot: level and group delay, labels.
    TovixStaticPlotVector* pPlot = tab->responsePlot();
    EXPECT_EQ(pPlot->getDataSize(), 2048);
    EXPECT_EQ(pPlot->axisTitle(QwtPlot::xBottom).text(), "Frequency in Hz");
    EXPECT_EQ(pPlot->getDataLabel(0), "Magnitude response");
    EXPECT_EQ(pPlot->getDataLabel(1), "Group delay");
    EXPECT_EQ(pPlot->maximumHeight(), 300);
    // A Butterworth lowpass passes low frequencies at 0 dB and has half the power at its cutoff:
    // 10 * log10(0.5) = -3.01 dB. The wider tolerance at the cutoff covers the distance to the
    // nearest grid point.
    EXPECT_NEAR(plottedLevel(*tab, 10.0), 0.0, 1e-4);
    EXPECT_NEAR(plottedLevel(*tab, 1000.0), -3.01, 0.15);
    EXPECT_EQ(tab->getFilterType(), 1);
    EXPECT_EQ(tab->getNumBiquads(), 2);
    EXPECT_EQ(tab->getCutoff(), 1000.0f);
    // Channel switches bound to the cascade.
    tab->channelSwitches()->checkBoxAt(1)->click();
    // The channel was on after the init, so one click has to clear the field in the cascade
    // itself.
    EXPECT_EQ(ps->pbChannelActive[1], 0);
    tab.reset();
    TovixAlgCoreCommonBiquadFree(ps);
}

TEST_F(Biquad, TabWithoutDesignForOwnerSetAndEmphasisCascades)
{
    {
        tTovixAlgCoreCommonBiquad* ps = make(16000, 1, 2, TOVIX_BIQUAD_OWNER, 0, 0);
        ASSERT_NE(ps, nullptr);
        auto tab = makeTab(ps);
        // The owner sets these coefficients, so there is no type to choose. Without the design
        // group the coefficient groups move up to row 0.
        EXPECT_EQ(tab->designGroup(), nullptr);
        ASSERT_EQ(tab->coefficientWidgets().size(), 2);
        EXPECT_EQ(enabledGroups(*tab), 2);
        int r, c, rs, cs;
        tab->mainGrid()->getItemPosition(tab->mainGrid()->indexOf(tab->coefficientWidgets()[0]), &r, &c, &rs, &cs);
        EXPECT_EQ(r, 0);
        // Opening the tab must not change the cascade.
        EXPECT_EQ(ps->iFilterType, TOVIX_BIQUAD_OWNER);
        tab.reset();
        TovixAlgCoreCommonBiquadFree(ps);
    }
    {
        tTovixAlgCoreCommonBiquad* ps = make(22050, 1, 1, TOVIX_BIQUAD_PREEMPHASIS, 1000, 0);
        ASSERT_NE(ps, nullptr);
        auto tab = makeTab(ps);
        // Type 5 has no entry in the box, so nothing is selected. The next check makes sure that
        // this empty selection is not written back as a type.
        EXPECT_EQ(tab->filterTypeBox()->currentIndex(), -1);
        EXPECT_EQ(ps->iFilterType, TOVIX_BIQUAD_PREEMPHASIS);
        ASSERT_EQ(tab->coefficientWidgets().size(), 1);
        EXPECT_EQ(enabledGroups(*tab), 1);
        // The float -1.203867554664612 rounded to ten decimals.
        EXPECT_EQ(tab->coefficientWidgets()[0]->coefficientEdit(1)->text(), "-1.2038675547");
        tab.reset();
        TovixAlgCoreCommonBiquadFree(ps);
    }
}

TEST_F(Biquad, PickingTheBandpassWithAnOddCountEvensItAndDesigns)
{
    // The cutoffs play no part in a custom cascade, but they are stored and serve as the start of
    // the bandpass chosen below. The reference gets the same bandpass straight from the init.
    tTovixAlgCoreCommonBiquad* ps = make(16000, 1, 3, TOVIX_BIQUAD_CUSTOM, 300, 3400);
    tTovixAlgCoreCommonBiquad* psReference = make(16000, 1, 4, TOVIX_BIQUAD_BANDPASS, 300, 3400);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(psReference, nullptr);
    auto tab = makeTab(ps);
    EXPECT_FALSE(tab->cutoffBox()->isVisible());
    // Changing the index from code emits currentIndexChanged, just as a choice by the user does. A
    // bandpass needs an even number of sections, so 3 becomes 4 before the design.
    tab->filterTypeBox()->setCurrentIndex(3);
    EXPECT_EQ(ps->iNumBiquads, 4);
    EXPECT_EQ(tab->numBiquadsBox()->value(), 4);
    ASSERT_EQ(tab->coefficientWidgets().size(), 4);
    EXPECT_EQ(enabledGroups(*tab), 0);
    for (int k = 0; k < 4; ++k)
    {
        // Exact equality: the tab and the init must reach the very same floats for the same type,
        // count and cutoffs.
        EXPECT_EQ(sectionOf(ps, k), sectionOf(psReference, k)) << k;
        EXPECT_TRUE(showsSection(tab->coefficientWidgets()[k], ps)) << k;
    }
    EXPECT_EQ(tab->cutoffLabel()->text(), "Lower cutoff-frequency in Hz");
    EXPECT_EQ(tab->cutoffHighLabel()->text(), "Upper cutoff-frequency in Hz");
    EXPECT_TRUE(tab->cutoffHighBox()->isVisible());

    // An odd count while the bandpass is chosen: one more.
    tab->numBiquadsBox()->setValue(5);
    EXPECT_EQ(ps->iNumBiquads, 6);
    // The box has to take over the corrected count, or it would show 5 while the cascade runs 6
    // sections.
    EXPECT_EQ(tab->numBiquadsBox()->value(), 6);
    ASSERT_EQ(tab->coefficientWidgets().size(), 6);
    EXPECT_EQ(enabledGroups(*tab), 0);
    for (const WidgetCommonBiquadCoefficients* p : tab->coefficientWidgets())
        EXPECT_TRUE(showsSection(p, ps));
    tab.reset();
    TovixAlgCoreCommonBiquadFree(psReference);
    TovixAlgCoreCommonBiquadFree(ps);
}

TEST_F(Biquad, CustomKeepsTheDesignEditableAndTextsThatAreNoNumbersWriteZero)
{
    tTovixAlgCoreCommonBiquad* ps = make(16000, 1, 2, TOVIX_BIQUAD_LOWPASS, 1000, 0);
    ASSERT_NE(ps, nullptr);
    auto tab = makeTab(ps);
    // A copy taken before the type changes, to compare with what custom leaves in place.
    const std::vector<float> designed = sectionOf(ps, 1);
    tab->filterTypeBox()->setCurrentIndex(0);
    EXPECT_EQ(ps->iFilterType, TOVIX_BIQUAD_CUSTOM);
    EXPECT_EQ(sectionOf(ps, 1), designed);
    // The same coefficients as before, but now open for editing.
    EXPECT_EQ(enabledGroups(*tab), 2);
    EXPECT_FALSE(tab->cutoffBox()->isVisible());
    EXPECT_FALSE(tab->cutoffLabel()->isVisible());

    WidgetCommonBiquadCoefficients* pGroup = tab->coefficientWidgets()[1];
    pGroup->coefficientEdit(0)->setText("0.5");
    pGroup->coefficientEdit(1)->setText("not a number");
    // QString reads "nan" and "inf" as valid doubles, so a check for a failed conversion would let
    // them through. They must end as 0, or the filter state would be ruined by them.
    pGroup->coefficientEdit(2)->setText("nan");
    // Blanks around a number are accepted: this gives -0.25.
    pGroup->coefficientEdit(3)->setText(" -0.25 ");
    pGroup->coefficientEdit(4)->setText("inf");
    // setText() alone does not finish an edit. Return in one field makes the group write all five
    // of its coefficients, which is why the other four need no key press.
    QTest::keyClick(pGroup->coefficientEdit(0), Qt::Key_Return);
    EXPECT_EQ(sectionOf(ps, 1), (std::vector<float>{0.5f, 0.0f, 0.0f, -0.25f, 0.0f}));
    EXPECT_EQ(pGroup->coefficientEdit(1)->text(), "0.0000000000");  // refreshed from the cascade
    // The response follows: a 0.5 gain with one pole at 0.25 on top of section 0.
    tab.reset();
    TovixAlgCoreCommonBiquadFree(ps);
}

TEST_F(Biquad, ACutoffChangeRedesignsWithinTheRangeTheInitAccepts)
{
    const float fs = 16000.0f;
    tTovixAlgCoreCommonBiquad* ps = make(fs, 1, 2, TOVIX_BIQUAD_LOWPASS, 1000, 0);
    tTovixAlgCoreCommonBiquad* psReference = make(fs, 1, 2, TOVIX_BIQUAD_LOWPASS, 2500, 0);
    ASSERT_NE(ps, nullptr);
    auto tab = makeTab(ps);
    // Nothing at or beyond the limits that the cascade's init refuses (0,
    // 0.48 fs for the cutoff, 0.49 fs for the upper one).
    EXPECT_GT(tab->cutoffBox()->minimum(), 0.0);
    // At 16 kHz the limit is 0.48 * 16000 = 7680 Hz. The maximum must lie below it but not by more
    // than 0.02 Hz, so the box neither offers a value the init refuses nor cuts off usable range.
    EXPECT_LT(tab->cutoffBox()->maximum(), 0.48 * fs);
    EXPECT_GT(tab->cutoffBox()->maximum(), 0.48 * fs - 0.02);
    // 0.49 * 16000 = 7840 Hz.
    EXPECT_LE(tab->cutoffHighBox()->maximum(), 0.49 * fs);

    // A change of the box alone has to redesign all sections; the reference shows the result of an
    // init with 2500 Hz.
    tab->cutoffBox()->setValue(2500.0);
    EXPECT_EQ(ps->fCutoff, 2500.0f);
    EXPECT_EQ(tab->cutoffBox()->value(), 2500.0);
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(sectionOf(ps, k), sectionOf(psReference, k));
    EXPECT_NEAR(plottedLevel(*tab, 2500.0), -3.01, 0.15);
    EXPECT_TRUE(showsSection(tab->coefficientWidgets()[0], ps));

    // 8000 Hz is beyond the range, so the spin box sets its maximum, just under 7680 Hz, and the
    // design runs with that.
    tab->cutoffBox()->setValue(0.5 * fs);  // clamped below the limit
    EXPECT_LT(ps->fCutoff, 0.48f * fs);
    tab.reset();
    TovixAlgCoreCommonBiquadFree(psReference);
    TovixAlgCoreCommonBiquadFree(ps);
}

TEST_F(Biquad, NoSectionsShowNoGroupsAndAFlatResponse)
{
    tTovixAlgCoreCommonBiquad* ps = make(16000, 1, 2, TOVIX_BIQUAD_CUSTOM, 1000, 0);
    ASSERT_NE(ps, nullptr);
    auto tab = makeTab(ps);
    // Zero is a valid count: the cascade then has no section and passes the signal through.
    tab->numBiquadsBox()->setValue(0);
    EXPECT_EQ(ps->iNumBiquads, 0);
    EXPECT_TRUE(tab->coefficientWidgets().isEmpty());
    // With no section the gain is exactly 1, hence exactly 0 dB at every point and no tolerance.
    for (size_t i = 0; i < tab->responsePlot()->curve(0)->dataSize(); ++i)
        EXPECT_EQ(tab->responsePlot()->curve(0)->sample(int(i)).y(), 0.0);
    // Back to three identity sections.
    tab->numBiquadsBox()->setValue(3);
    ASSERT_EQ(tab->coefficientWidgets().size(), 3);
    // New sections start as identity, so raising the count does not alter the sound until they are
    // edited.
    EXPECT_EQ(sectionOf(ps, 2), (std::vector<float>{1, 0, 0, 0, 0}));
    tab.reset();
    TovixAlgCoreCommonBiquadFree(ps);
}

// ------------------------------------------------------------------ while processing

namespace
{

const int kChannels = 2;
// Must equal the frame length that make() passes to the init.
const int kFrameshift = 64;
// Larger than the last change frame, 300, so that 60 more frames run with the final settings.
const int kFrames = 360;

// The samples depend only on frame, channel and position. The live run and the reference run can
// therefore produce the same input independently, without a shared buffer.
void fillFrame(T_FLOAT** ppfFrame, int iFrame)
{
    for (int c = 0; c < kChannels; ++c)
        for (int n = 0; n < kFrameshift; ++n)
        {
            // The products are unsigned and wrap around, which is well defined and gives the
            // noise-like spread.
            const unsigned u = static_cast<unsigned>((iFrame * kFrameshift + n) * 2654435761u + c * 40503u);
            // Takes 16 bits of the product, 0 to 65535, and maps them to the range from -1 to just
            // below 1: 32768 becomes 0.
            ppfFrame[c][n] = static_cast<T_FLOAT>((u >> 8) & 0xFFFF) / 32768.0f - 1.0f;
        }
}

}  // namespace

TEST_F(Biquad, TabChangesTypeAndSectionCountWhileAThreadFilters)
{
    const float fs = 16000.0f;
    // The upper cutoff of 3400 Hz has no effect on a lowpass, but the first change below turns the
    // cascade into a bandpass that uses it.
    tTovixAlgCoreCommonBiquad* psLive = make(fs, kChannels, 3, TOVIX_BIQUAD_LOWPASS, 1000, 3400);
    tTovixAlgCoreCommonBiquad* psReference = make(fs, kChannels, 3, TOVIX_BIQUAD_LOWPASS, 1000, 3400);
    ASSERT_NE(psLive, nullptr);
    ASSERT_NE(psReference, nullptr);
    auto tab = makeTab(psLive);
    TovixAlgstructCommonBiquad section(psLive);

    // Each change: what the user does in the tab, and the same change made
    // on the reference cascade through the core's functions.
    struct Change
    {
        // Frames must be different and ascending, because the processing thread walks through the
        // list with one index and never goes back.
        int iFrame;
        std::function<void()> gui;
        std::function<void(tTovixAlgCoreCommonBiquad*)> core;
    };
    auto* pTab = tab.get();
    const std::vector<Change> changes = {
        {30, [pTab] { pTab->filterTypeBox()->setCurrentIndex(3); },  // bandpass: 3 -> 4 sections
         [fs](tTovixAlgCoreCommonBiquad* ps) {
             // The count comes first, since the design fills the sections the cascade has at that
             // moment.
             TovixAlgCoreCommonBiquadSetNumBiquads(ps, 4);
             TovixAlgCoreCommonBiquadDesignBandpass(ps, 1000, 3400, fs);
         }},
        {80, [pTab] { pTab->numBiquadsBox()->setValue(5); },  // odd: 6 sections
         [fs](tTovixAlgCoreCommonBiquad* ps) {
             TovixAlgCoreCommonBiquadSetNumBiquads(ps, 6);
             TovixAlgCoreCommonBiquadDesignBandpass(ps, 1000, 3400, fs);
         }},
        {130, [pTab] { pTab->cutoffBox()->setValue(500.0); },
         [fs](tTovixAlgCoreCommonBiquad* ps) { TovixAlgCoreCommonBiquadDesignBandpass(ps, 500, 3400, fs); }},
        {180, [pTab] { pTab->filterTypeBox()->setCurrentIndex(1); },  // lowpass at 500 Hz, 6 sections
         [fs](tTovixAlgCoreCommonBiquad* ps) { TovixAlgCoreCommonBiquadDesignLowpass(ps, 500, fs); }},
        {220,
         [pTab] {
             // Custom first: while a design is chosen, the coefficient groups are disabled and the
             // key press would have no effect.
             pTab->filterTypeBox()->setCurrentIndex(0);
             WidgetCommonBiquadCoefficients* pGroup = pTab->coefficientWidgets()[0];
             pGroup->coefficientEdit(0)->setText("0.25");
             QTest::keyClick(pGroup->coefficientEdit(0), Qt::Key_Return);
         },
         [](tTovixAlgCoreCommonBiquad* ps) {
             // The tab writes the four other coefficients as it shows them.
             auto shown = [](float f) { return QString::number(double(f), 'f', 10).toFloat(); };
             ps->iFilterType = TOVIX_BIQUAD_CUSTOM;
             // Read before the setter overwrites them. The ten decimals in the edits cannot hold
             // every float exactly, so without the same rounding here the reference would drift
             // from the live cascade in the last bits.
             const std::vector<float> v = sectionOf(ps, 0);
             TovixAlgCoreCommonBiquadSetCoefficients(ps, 0, 0.25f, shown(v[1]), shown(v[2]), shown(v[3]),
                                                     shown(v[4]));
         }},
        {260, [pTab] { pTab->numBiquadsBox()->setValue(2); },  // two identity sections
         [](tTovixAlgCoreCommonBiquad* ps) { TovixAlgCoreCommonBiquadSetNumBiquads(ps, 2); }},
        {300,
         [pTab] {
             pTab->filterTypeBox()->setCurrentIndex(2);
             // Both steps fall into the same pause, so frame 300 is the first with the highpass
             // and with channel 1 off.
             pTab->channelSwitches()->checkBoxAt(1)->click();
         },
         [fs](tTovixAlgCoreCommonBiquad* ps) {
             TovixAlgCoreCommonBiquadDesignHighpass(ps, 500, fs);
             ps->pbChannelActive[1] = 0;
         }},
    };

    // 360 * 2 * 64 = 46080 samples, allocated up front so that the processing thread only writes
    // into existing memory.
    std::vector<float> live(static_cast<size_t>(kFrames) * kChannels * kFrameshift);
    std::vector<float> reference(live.size());
    auto store = [](std::vector<float>& out, int iFrame, T_FLOAT** ppf) {
        for (int c = 0; c < kChannels; ++c)
            for (int n = 0; n < kFrameshift; ++n)
                out[(static_cast<size_t>(iFrame) * kChannels + c) * kFrameshift + n] = ppf[c][n];
    };

    // The processing thread stops before each change frame until the GUI
    // thread has made it; in between both run freely, the GUI thread
    // redrawing the response and writing the section text all the time.
    std::atomic<int> iWaitingAt{-1};
    std::atomic<int> iAcknowledged{-1};
    std::atomic<bool> bDone{false};
    // Everything is captured by reference. The GUI thread leaves live alone until the join, and
    // nobody modifies changes.
    std::thread processing([&] {
        T_FLOAT pfRows[kChannels][kFrameshift];
        T_FLOAT* ppfFrame[kChannels];
        for (int c = 0; c < kChannels; ++c)
            ppfFrame[c] = pfRows[c];
        size_t k = 0;
        for (int f = 0; f < kFrames; ++f)
        {
            if (k < changes.size() && changes[k].iFrame == f)
            {
                // Announces the frame and then spins until the same number comes back. The change
                // is thus complete before frame f is filtered, at exactly the place where the
                // reference run makes it.
                iWaitingAt.store(f);
                while (iAcknowledged.load() != f)
                    std::this_thread::yield();
                ++k;
            }
            fillFrame(ppfFrame, f);
            TovixAlgCoreCommonBiquadProcess(psLive, ppfFrame);
            store(live, f, ppfFrame);
        }
        // Set last, after the final frame is stored; it ends the GUI loop below.
        bDone.store(true);
    });
    int iLastAcknowledged = -1;
    int iRedraws = 0;
    while (!bDone.load())
    {
        const int iAt = iWaitingAt.load();
        // iWaitingAt keeps its value after the thread has moved on: it still reads 30 during
        // frames 31 to 79. Without this comparison the change for frame 30 would be made again and
        // again.
        if (iAt != iLastAcknowledged && iAt >= 0)
        {
            for (const Change& change : changes)
                if (change.iFrame == iAt)
                    change.gui();
            iLastAcknowledged = iAt;
            // Must come after the change. Acknowledged earlier, the thread would filter frames
            // while the change is half made and the comparison with the reference would depend on
            // timing.
            iAcknowledged.store(iAt);
            continue;
        }
        tab->responsePlot()->computeBiquadFreqResponse(psLive, 1, 0, 0, 0);
        // An EXPECT and not an ASSERT, as leaving the function here would destroy the thread
        // object while it is still joinable.
        EXPECT_FALSE(section.writeBiquadIniSection("", "Test ", "", true, true).isEmpty());
        ++iRedraws;
    }
    processing.join();
    // Shows that the GUI thread really did read the cascade during the run; otherwise the test
    // would prove nothing about running side by side.
    EXPECT_GT(iRedraws, 0);

    {
        // The same frames once more on the reference, in a single thread, with each change made
        // through the core's functions just before its frame.
        T_FLOAT pfRows[kChannels][kFrameshift];
        T_FLOAT* ppfFrame[kChannels];
        for (int c = 0; c < kChannels; ++c)
            ppfFrame[c] = pfRows[c];
        for (int f = 0; f < kFrames; ++f)
        {
            for (const Change& change : changes)
                if (change.iFrame == f)
                    change.core(psReference);
            fillFrame(ppfFrame, f);
            TovixAlgCoreCommonBiquadProcess(psReference, ppfFrame);
            store(reference, f, ppfFrame);
        }
    }
    EXPECT_EQ(psLive->iFilterType, TOVIX_BIQUAD_HIGHPASS);
    EXPECT_EQ(psLive->iNumBiquads, 2);
    EXPECT_EQ(tab->coefficientWidgets().size(), 2);
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(sectionOf(psLive, k), sectionOf(psReference, k));
    size_t iDiffering = 0, iFirst = live.size();
    // Differences are counted instead of checked one by one, which keeps a failure to one message
    // instead of up to 46080. The bitwise comparison also tells 0 from -0.
    for (size_t i = 0; i < live.size(); ++i)
        if (std::memcmp(&live[i], &reference[i], sizeof(float)) != 0)
        {
            ++iDiffering;
            iFirst = std::min(iFirst, i);
        }
    // A frame covers 2 * 64 = 128 stored samples, so index 300 lies in frame 2.
    EXPECT_EQ(iDiffering, 0u) << "first at frame " << iFirst / (kChannels * kFrameshift);

    // The review picture: the tab after the changes (a highpass at 500 Hz of
    // order 4) and its response plot.
    tab->filterTypeBox()->setCurrentIndex(3);  // back to the bandpass for the picture
    tab->resize(1400, 700);
    // Groups made while the tab is shown appear, and removed ones go, once
    // the event loop runs.
    QCoreApplication::processEvents();
    // processEvents() does not carry out deleteLater() requests, so they are delivered explicitly.
    // Without this, findChildren() would still count groups that were already removed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The count was 2 and is even, so the bandpass keeps it. Searching the children, not the tab's
    // own list, also finds groups that were dropped from the list but not deleted.
    EXPECT_EQ(tab->findChildren<WidgetCommonBiquadCoefficients*>().size(), 2);
    for (const WidgetCommonBiquadCoefficients* p : tab->coefficientWidgets())
        EXPECT_TRUE(p->isVisible());
    tab->responsePlot()->replot();
#ifdef TOVIX_REVIEW_DIR
    // Pictures are written only in a build that defines the directory; elsewhere the test ends
    // without touching the disk.
    QDir().mkpath(TOVIX_REVIEW_DIR);
    EXPECT_TRUE(tab->responsePlot()->grab().save(QString(TOVIX_REVIEW_DIR) + "/biquad_tab_response.png"));
    EXPECT_TRUE(tab->grab().save(QString(TOVIX_REVIEW_DIR) + "/biquad_tab.png"));
#endif
    // The tab goes first, since it still refers to psLive.
    tab.reset();
    TovixAlgCoreCommonBiquadFree(psReference);
    TovixAlgCoreCommonBiquadFree(psLive);
}

}  // namespace gui_common_biquad_test
