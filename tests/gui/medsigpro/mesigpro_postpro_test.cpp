// The ME post-processing's parameter object and tab over modules made by
// the real init from a temporary "medsigpro_mesigpro.ini": the text with
// every stage off and on, a round trip of every written key through the
// init, the gain-and-delay keys under K + "GainAndDelay", the registered
// buffers and the scenario, the pages and the block diagram by stage, and
// the pages without layout faults at 1100 and 1600 px (pictures for review).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QRegularExpression>

#include <memory>
#include <string>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/common/delay.h"
#include "core/common/gain.h"
#include "core/medsigpro/mesigpro_postpro.h"
#include "core/runtime/sal.h"
#include "core_root_fixture.h"
#include "gui/common/biquad.h"
#include "gui/common/gain_delay.h"
#include "gui/common/offset_removal.h"
#include "gui/medsigpro/mesigpro_postpro_algstruct.h"
#include "gui/medsigpro/mesigpro_postpro_tab.h"
#include "layout_checks.h"
#include "overview_test_helpers.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support_gui.h"

namespace gui_medsigpro_mesigpro_postpro_test {

// Shared by the removal and the write in make(), so both act on the one file that the init is
// expected to read from the fixture's folder.
const char kIniName[] = "medsigpro_mesigpro.ini";

// Postpro bActive stays true, so only the stages are off, not the module. The four stage switches
// are spelled out, which keeps the result independent of the init's defaults.
const char kAllOff[] =
    "Postpro bActive = true\n"
    "Postpro bDetrendingEnabled = false\n"
    "Postpro bGainAndDelayEnabled = false\n"
    "Postpro bHighpassBiquadsEnabled = false\n"
    "Postpro bLowpassBiquadsEnabled = false\n";

// Every stage on, every key the text carries off its default.
const char kAllOn[] =
    "Postpro bActive = true\n"
    "Postpro bDetrendingEnabled = true\n"
    "Postpro bGainAndDelayEnabled = true\n"
    "Postpro bHighpassBiquadsEnabled = true\n"
    "Postpro bLowpassBiquadsEnabled = true\n"
    "PostproHp NumBiquads = 3\n"
    "PostproHp Cutoff = 5.5\n"
    "PostproLp NumBiquads = 2\n"
    "PostproLp Cutoff = 40\n"
    "PostproGainAndDelay Active = false\n"
    "PostproGainAndDelay Inversion Enabled = true\n"
    "PostproGainAndDelay InversionActive1 = true\n"
    "PostproGainAndDelay MaxDelayInMs = 80\n"
    "PostproGainAndDelay Gain0 = 6\n"
    "PostproGainAndDelay Delay1 = 12.5\n";

// Owns the modules that the tests create. A test may hold several at once, as the round trip does,
// and need not free them itself.
class MesigproPostproTest : public CoreRootTest
{
protected:
    // Frees the modules before the base class tears down, because they were initialised with its
    // psRoot and psRootProfiler.
    void TearDown() override
    {
        for (tTovixAlgCoreMedsigproMesigproPostpro* ps : m_modules)
            EXPECT_EQ(TovixAlgCoreMedsigproMesigproPostproFree(ps), 0);
        m_modules.clear();
        CoreRootTest::TearDown();
    }

    // Replaces the ini, runs the real init and keeps the module for TearDown(). Modules from
    // earlier calls stay alive with the values they have already read. The result is null when the
    // init fails, so callers assert on it before use.
    tTovixAlgCoreMedsigproMesigproPostpro* make(const QString& ini)
    {
        // The text of an earlier call goes first, so the init sees just the keys of this call.
        QFile::remove(QString::fromStdString(m_folder + kIniName));
        writeConfigFile(kIniName, ini.toStdString());
        tTovixAlgCoreMedsigproMesigproPostpro* ps =
            TovixAlgCoreMedsigproMesigproPostproInit(psRoot, psRootProfiler, kF, kFs, kChannels);
        // A null result is not stored, so TearDown() never hands null to the free function, and
        // the test reports the failure through its own assertion.
        if (ps != nullptr)
            m_modules.push_back(ps);
        return ps;
    }

    // Builds a temporary parameter object under a throwaway root category. Its constructor also
    // attempts the buffer registrations, so a call is more than a read: a test that checks for
    // unregistered buffers has to do so before calling this.
    static QString text(tTovixAlgCoreMedsigproMesigproPostpro* ps)
    {
        TovixPlotterCategory root(QStringLiteral("Root"), nullptr, false, nullptr);
        return TovixAlgstructMedsigproMesigproPostpro(ps, &root).generateIniText();
    }

    // The expected values depend on these: kAllOnText lists delays, gains and inversions for
    // exactly channels 0 and 1, and the buffer test expects 2 channels by 64 samples at 1000 Hz.
    static constexpr int kF = 64;
    static constexpr float kFs = 1000.0f;
    static constexpr int kChannels = 2;

private:
    // Holds non-null modules only, in the order they were made.
    std::vector<tTovixAlgCoreMedsigproMesigproPostpro*> m_modules;
};

// The banner line of the expected text: four blanks, a percent sign, 105 dashes and CRLF, the line
// end used throughout the generated text.
const QString kRule = QStringLiteral("    %") + QString(105, QLatin1Char('-')) + QStringLiteral("\r\n");

// Expected opening of the text up to the empty line after the biquad switches. It has no parameter
// for detrending or for the gain-and-delay switch, because the text has no line for either.
QString switches(bool bActive, bool bHp, bool bLp)
{
    const auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("    Postpro bActive                  = ") + b(bActive) + QStringLiteral("\r\n\r\n") + kRule +
           QStringLiteral("    % Biquads (High- and lowpass)\r\n") + kRule +
           QStringLiteral("    Postpro bHighpassBiquadsEnabled  = ") + b(bHp) + QStringLiteral("\r\n") +
           QStringLiteral("    Postpro bLowpassBiquadsEnabled   = ") + b(bLp) + QStringLiteral("\r\n\r\n");
}

// The text of kAllOn.
const char kAllOnText[] =
    "    Postpro bActive                  = true\r\n"
    "\r\n"
    "    %---------------------------------------------------------------------------------------------------------\r\n"
    "    % Biquads (High- and lowpass)\r\n"
    "    %---------------------------------------------------------------------------------------------------------\r\n"
    "    Postpro bHighpassBiquadsEnabled  = true\r\n"
    "    Postpro bLowpassBiquadsEnabled   = true\r\n"
    "\r\n"
    "    PostproLpNumBiquads =  2\r\n"
    "\r\n"
    "    % --- Filter type: 0=set filter parameters directly, 1=butterworth lowpass\r\n"
    "    %                  2=butterworth highpass, 3=butterworth bandpass\r\n"
    "    PostproLpFilterType = 1\r\n"
    "\r\n"
    "    % --- Butterworth lowpass 3dB-cutoff frequency in Hz\r\n"
    "    PostproLpCutoff     =    40.00\r\n"
    "\r\n"
    "\r\n"
    "    PostproHpNumBiquads =  3\r\n"
    "\r\n"
    "    % --- Filter type: 0=set filter parameters directly, 1=butterworth lowpass\r\n"
    "    %                  2=butterworth highpass, 3=butterworth bandpass\r\n"
    "    PostproHpFilterType = 2\r\n"
    "\r\n"
    "    % --- Butterworth highpass 3dB-cutoff frequency in Hz\r\n"
    "    PostproHpCutoff     =     5.50\r\n"
    "\r\n"
    "\r\n"
    "    %---------------------------------------------------------------------------------------------------------\r\n"
    "    % Gain and delay\r\n"
    "    %---------------------------------------------------------------------------------------------------------\r\n"
    "    % --- Module activation \r\n"
    "    PostproGainAndDelay Active = false\r\n"
    "\r\n"
    "    % --- Gain enabled\r\n"
    "    PostproGainAndDelay Gain Enabled      = true\r\n"
    "\r\n"
    "    % --- Delay enabled\r\n"
    "    PostproGainAndDelay Delay Enabled     = true\r\n"
    "\r\n"
    "    % --- Inversion enabled\r\n"
    "    PostproGainAndDelay Inversion Enabled = true\r\n"
    "\r\n"
    "    % --- Maximum delay in ms\r\n"
    "    PostproGainAndDelay MaxDelayInMs  =  80.00\r\n"
    "\r\n"
    "    % --- Delays per channel in ms\r\n"
    "    PostproGainAndDelay Delay  0      =   0.00\r\n"
    "    PostproGainAndDelay Delay  1      =  12.50\r\n"
    "\r\n"
    "    % --- Gains per channel in dB\r\n"
    "    PostproGainAndDelay Gain   0      =   6.00\r\n"
    "    PostproGainAndDelay Gain   1      =   0.00\r\n"
    "\r\n"
    "    PostproGainAndDelay InversionActive   0      = false\r\n"
    "    PostproGainAndDelay InversionActive   1      = true\r\n"
    "\r\n"
    "\r\n";

// All stages off: lines 1 to 6 and two empty lines, nothing else.
TEST_F(MesigproPostproTest, TextWithAllStagesOffIsTheSwitchesAndTwoEmptyLines)
{
    tTovixAlgCoreMedsigproMesigproPostpro* ps = make(kAllOff);
    ASSERT_NE(ps, nullptr);
    // Both sides become std::string so that a mismatch is printed readably. With the stages off,
    // the filter and gain-and-delay sections vanish completely, headings included.
    EXPECT_EQ(text(ps).toStdString(), (switches(true, false, false) + QStringLiteral("\r\n\r\n")).toStdString());
}

// All stages on: the switches, the low-pass section (before the high-pass
// one), the high-pass section, the gain and delay under its banner.
TEST_F(MesigproPostproTest, TextWithAllStagesOnHasLowpassHighpassAndGainDelay)
{
    tTovixAlgCoreMedsigproMesigproPostpro* ps = make(kAllOn);
    ASSERT_NE(ps, nullptr);
    const QString t = text(ps);
    // Compares the whole text, so order, padding and decimals count as well: the ini's "Cutoff =
    // 40" has to come out as "40.00" and "Delay1 = 12.5" as "12.50".
    EXPECT_EQ(t.toStdString(), std::string(kAllOnText));
    // Every gain-and-delay key under the module's gain-and-delay key, never
    // bare.
    const int iGd = t.indexOf(QStringLiteral("% Gain and delay"));
    // Has to stop the test on failure: indexOf() gives -1 when the heading is absent, and mid(-1)
    // would return the whole text, so the loop would complain about the switch lines instead.
    ASSERT_GT(iGd, 0);
    for (const QString& line : t.mid(iGd).split(QStringLiteral("\r\n")))
    {
        const QString trimmed = line.trimmed();
        // Headings, rules and blank lines carry no key.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('%')))
            continue;
        // The blank at the end of the prefix is part of the check: the stage's key has to stand as
        // a word of its own before names such as "Gain   0".
        EXPECT_TRUE(trimmed.startsWith(QStringLiteral("PostproGainAndDelay "))) << line.toStdString();
    }
}

// Every written key off its default, written, read by the init: the same
// fields and, written again, the same text.  The keys without lines
// (detrending and the gain-and-delay switch, the module's own counts and
// cutoffs) come back at their defaults, which switch these stages on.
TEST_F(MesigproPostproTest, TextReadsBackThroughTheInit)
{
    // The input spells keys as "PostproHp NumBiquads" and "PostproGainAndDelay Gain0", while the
    // writer gives "PostproHpNumBiquads" and "PostproGainAndDelay Gain   0". The test therefore
    // also relies on the init taking both spellings as the same key.
    tTovixAlgCoreMedsigproMesigproPostpro* a = make(kAllOn);
    ASSERT_NE(a, nullptr);
    // The file was read: every value below is off its default.
    ASSERT_NE(a->psHighpass, nullptr);
    ASSERT_NE(a->psLowpass, nullptr);
    ASSERT_NE(a->psGainAndDelay, nullptr);
    ASSERT_NE(a->psOffsetRemoval, nullptr);
    EXPECT_EQ(a->psHighpass->iNumBiquads, 3);
    EXPECT_FLOAT_EQ(a->psHighpass->fCutoff, 5.5f);
    EXPECT_EQ(a->psLowpass->iNumBiquads, 2);
    EXPECT_FLOAT_EQ(a->psLowpass->fCutoff, 40.0f);
    EXPECT_EQ(a->psGainAndDelay->bActive, 0);
    EXPECT_EQ(a->psGainAndDelay->bInversionEnabled, 1);
    EXPECT_FLOAT_EQ(a->psGainAndDelay->fMaxDelayInMs, 80.0f);
    ASSERT_NE(a->psGainAndDelay->psDelay, nullptr);
    EXPECT_FLOAT_EQ(a->psGainAndDelay->psDelay->pfChannelSpecDelayInMs[1], 12.5f);
    // The text gives gains in dB, whereas pfGains holds a factor whose default is 1.0, matching
    // the 0.00 dB written for an unset channel. Here 6 dB has to move it away from 1.0.
    const float fGain0 = a->psGainAndDelay->psGain->pfGains[0];
    EXPECT_NE(fGain0, 1.0f);

    const QString first = text(a);
    // Replaces the ini with the generated text. Module a is still alive and unchanged, so the two
    // can be compared field by field.
    tTovixAlgCoreMedsigproMesigproPostpro* b = make(first);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->bActive, a->bActive);
    EXPECT_EQ(b->bHighpassBiquadsEnabled, a->bHighpassBiquadsEnabled);
    EXPECT_EQ(b->bLowpassBiquadsEnabled, a->bLowpassBiquadsEnabled);
    // The text has no line for this switch, so the value comes from the init's default and is
    // checked as a constant, not against a.
    EXPECT_EQ(b->bGainAndDelayEnabled, 1);
    EXPECT_EQ(b->bDetrendingEnabled, 0);
    // In each pair, first is the module read from kAllOn and second the one read from the
    // generated text. The pointers of a were asserted above, so only those of b need a check.
    for (const auto& pair : {std::make_pair(a->psHighpass, b->psHighpass), std::make_pair(a->psLowpass, b->psLowpass)})
    {
        ASSERT_NE(pair.second, nullptr);
        EXPECT_EQ(pair.second->iFilterType, pair.first->iFilterType);
        EXPECT_EQ(pair.second->iNumBiquads, pair.first->iNumBiquads);
        EXPECT_FLOAT_EQ(pair.second->fCutoff, pair.first->fCutoff);
        // Neither kAllOn nor the text for a low-pass or high-pass has an upper cutoff, so this
        // compares two values the init filled in by itself.
        EXPECT_FLOAT_EQ(pair.second->fCutoffHigh, pair.first->fCutoffHigh);
        // The text has no coefficients for these filter types, only type, section count and
        // cutoff. Matching coefficients show that the init arrives at the same design from the
        // written parameters.
        for (int k = 0; k < pair.first->iNumBiquads; ++k)
        {
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(pair.second->ppfBiquadNumerator[k][j], pair.first->ppfBiquadNumerator[k][j], 1e-6) << k;
            for (int j = 0; j < 2; ++j)
                EXPECT_NEAR(pair.second->ppfBiquadDenominator[k][j], pair.first->ppfBiquadDenominator[k][j], 1e-6)
                    << k;
        }
    }
    const tTovixAlgCoreCommonGainDelay* ga = a->psGainAndDelay;
    const tTovixAlgCoreCommonGainDelay* gb = b->psGainAndDelay;
    ASSERT_NE(gb, nullptr);
    EXPECT_EQ(gb->bActive, ga->bActive);
    EXPECT_EQ(gb->bGainEnabled, ga->bGainEnabled);
    EXPECT_EQ(gb->bDelayEnabled, ga->bDelayEnabled);
    EXPECT_EQ(gb->bInversionEnabled, ga->bInversionEnabled);
    EXPECT_FLOAT_EQ(gb->fMaxDelayInMs, ga->fMaxDelayInMs);
    for (int c = 0; c < kChannels; ++c)
    {
        EXPECT_EQ(gb->pbInversionActive[c], ga->pbInversionActive[c]) << c;
        // The tolerance is relative to the gain because the value passes through dB text with two
        // decimals and back. The delays are written in their own unit, and 12.50 reads back as
        // exactly 12.5, so they get the stricter comparison.
        EXPECT_NEAR(gb->psGain->pfGains[c], ga->psGain->pfGains[c], 1e-5f * ga->psGain->pfGains[c]) << c;
        EXPECT_FLOAT_EQ(gb->psDelay->pfChannelSpecDelayInMs[c], ga->psDelay->pfChannelSpecDelayInMs[c]) << c;
    }
    // Writing the restored module again has to reproduce the text character for character.
    EXPECT_EQ(text(b).toStdString(), first.toStdString());
}

// Four buffers registered in order with two dimensions, and the scenario
// "Signals" under the category "Postprocessing".
TEST_F(MesigproPostproTest, BuffersAreRegisteredAndTheScenarioBuilt)
{
    tTovixAlgCoreMedsigproMesigproPostpro* ps = make(kAllOff);
    ASSERT_NE(ps, nullptr);
    // Declared before the object, so it is destroyed after it; the object's category hangs below
    // this root.
    TovixPlotterCategory root(QStringLiteral("Root"), nullptr, false, nullptr);
    TovixAlgstructMedsigproMesigproPostpro object(ps, &root);
    EXPECT_TRUE(object.signalsRegistered());
    ASSERT_NE(object.category(), nullptr);
    EXPECT_TRUE(object.category()->getFullName().endsWith(QStringLiteral("Postprocessing")));
    ASSERT_NE(object.scenario(), nullptr);
    // With the stages off there is no writer for them, yet the four buffers are still registered.
    EXPECT_EQ(object.lowpassWriter(), nullptr);
    EXPECT_EQ(object.highpassWriter(), nullptr);
    EXPECT_EQ(object.gainDelayWriter(), nullptr);
    const char* const apcNames[] = {"ppfIn", "ppfDetrended", "ppfLpHpFiltered", "ppfGainedAndDelayed"};
    // Runs parallel to apcNames: index i has to mean the same buffer in both arrays.
    T_FLOAT** const apBuffers[] = {ps->ppfIn, ps->ppfDetrended, ps->ppfLpHpFiltered, ps->ppfGainedAndDelayed};
    for (int i = 0; i < 4; ++i)
    {
        const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalFindInContext(ps->psMemManagement, apcNames[i]);
        ASSERT_NE(e, nullptr) << apcNames[i];
        // The entry has to point at the module's own buffer, not at a copy.
        EXPECT_EQ(e->pvData, static_cast<void*>(apBuffers[i])) << apcNames[i];
        ASSERT_EQ(e->iNumDims, 2);
        EXPECT_EQ(e->piAxes[0], TOVIX_SAL_AXIS_CHANNEL);
        EXPECT_EQ(e->piDims[0], kChannels);
        EXPECT_EQ(e->piAxes[1], TOVIX_SAL_AXIS_SAMPLE);
        EXPECT_EQ(e->piDims[1], kF);
        EXPECT_EQ(e->iDomain, TOVIX_SAL_DOMAIN_TIME);
        EXPECT_FLOAT_EQ(e->fSampleRate, kFs);
    }
    EXPECT_EQ(object.scenario()->getNumSignals(), 4);
    // Index 3 is the last of the four signals, which also checks their order.
    EXPECT_EQ(object.scenario()->getSignalDescription(3), QStringLiteral("Gained and delays"));
}

// A registration that fails (a buffer without data) ends the
// registrations: the later buffers stay unregistered and no scenario is
// made; the category, the writers and the text are there all the same.
TEST_F(MesigproPostproTest, AFailedRegistrationEndsTheRegistrations)
{
    tTovixAlgCoreMedsigproMesigproPostpro* ps = make(kAllOn);
    ASSERT_NE(ps, nullptr);
    TovixPlotterCategory root(QStringLiteral("Root"), nullptr, false, nullptr);
    T_FLOAT** ppfSaved = ps->ppfLpHpFiltered;
    // The pointer is null only while the constructor runs. It has to be restored straight
    // afterwards, since both text(ps) and the free in TearDown() use the module again.
    ps->ppfLpHpFiltered = nullptr;
    TovixAlgstructMedsigproMesigproPostpro object(ps, &root);
    ps->ppfLpHpFiltered = ppfSaved;
    EXPECT_FALSE(object.signalsRegistered());
    EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppfDetrended"), nullptr);
    EXPECT_EQ(TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppfGainedAndDelayed"), nullptr);
    EXPECT_EQ(object.scenario(), nullptr);
    EXPECT_NE(object.category(), nullptr);
    EXPECT_NE(object.lowpassWriter(), nullptr);
    EXPECT_NE(object.highpassWriter(), nullptr);
    EXPECT_NE(object.gainDelayWriter(), nullptr);
    // Stays last: text(ps) builds a second object with the pointer restored, whose registrations
    // could add the very buffer that was checked as missing above.
    EXPECT_EQ(object.generateIniText(), text(ps));
}

// Pages by stage, high-pass before low-pass; the blocks enabled and their
// boxes bound to the stage's bActive exactly when the stage exists.
TEST_F(MesigproPostproTest, TabShowsOnePagePerEnabledStage)
{
    struct Case
    {
        const char* pcIni;
        QStringList titles;
    };
    const Case cases[] = {
        {kAllOff, {"Main"}},
        {kAllOn, {"Main", "Detrending", "Highpass filter biquad", "Lowpass filter biquad", "Equalization"}},
    };
    for (const Case& c : cases)
    {
        tTovixAlgCoreMedsigproMesigproPostpro* ps = make(c.pcIni);
        ASSERT_NE(ps, nullptr);
        // Lives for one pass of the loop and so is gone before TearDown() frees the module whose
        // flags its check boxes point to.
        TabAlgoStructureTovixMedsigproMesigproPostpro tab(ps, nullptr, nullptr);
        EXPECT_EQ(overviewTitles(tab.tabs()), c.titles);
        EXPECT_EQ(tab.tabs()->currentIndex(), 0);
        TabAlgoStructureCommonOverviewGui* o = tab.overview();
        EXPECT_EQ(o->narrowWidthThreshold(), 1325);
        struct Stage
        {
            const char* pcWide;
            QWidget* pPage;
            T_BOOL* pbActive;
            int iColumn;
        };
        // The page and the flag come from separate sources, tab and module. A stage that is off
        // has a null sub-module, so the conditionals avoid taking a member's address through null.
        const Stage stages[] = {
            {"Detrending", tab.detrendingPage(), ps->psOffsetRemoval ? &ps->psOffsetRemoval->bActive : nullptr, 0},
            {"Highpass\nfilter", tab.highpassPage(), ps->psHighpass ? &ps->psHighpass->bActive : nullptr, 2},
            {"Lowpass\nfilter", tab.lowpassPage(), ps->psLowpass ? &ps->psLowpass->bActive : nullptr, 4},
            {"Equalization", tab.equalizationPage(), ps->psGainAndDelay ? &ps->psGainAndDelay->bActive : nullptr, 6},
        };
        for (const Stage& s : stages)
        {
            SCOPED_TRACE(s.pcWide);
            // Blocks are looked up by their wide caption, including its line break.
            TovixGuiCommonOverviewPushButton* b = overviewBlock(o, QString::fromUtf8(s.pcWide));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->x1, s.iColumn);
            EXPECT_EQ(b->isEnabled(), s.pPage != nullptr);
            TovixGuiCommonOverviewCheckBox* box = overviewBoxRightOf(o, b);
            ASSERT_NE(box, nullptr);
            // For a missing stage the box must be bound to nothing as well as disabled.
            EXPECT_EQ(box->flag(), s.pPage != nullptr ? s.pbActive : nullptr);
            EXPECT_EQ(box->isEnabled(), s.pPage != nullptr);
            if (s.pPage != nullptr)
            {
                // The block opens its page; the box switches the stage.
                b->click();
                EXPECT_EQ(tab.tabs()->currentWidget(), s.pPage);
                // Compares with the value found, not a fixed one, as stages may start on or off:
                // kAllOn has "PostproGainAndDelay Active = false", so that flag goes 0, 1, 0. The
                // second click restores it. click() also works while the overview is hidden behind
                // the page just opened.
                const T_BOOL bBefore = *s.pbActive;
                box->click();
                EXPECT_NE(*s.pbActive, bBefore);
                box->click();
                EXPECT_EQ(*s.pbActive, bBefore);
            }
        }
        // Input and output labels on both sides, five arrows.
        EXPECT_EQ(o->connectors().size(), 5);
        // Checked in both cases, so the diagram keeps its labels and arrows even when every stage
        // is off.
        EXPECT_EQ(o->labels().size(), 4);
    }
}

// Both layouts without clipped, overlapping or squeezed controls; pictures
// for review.
TEST_F(MesigproPostproTest, PagesShowNoLayoutFaultAtEitherWidth)
{
    // Declared before the tab, so it is in place when the tab is built and outlives it.
    OverviewFontScope font;
    tTovixAlgCoreMedsigproMesigproPostpro* ps = make(kAllOn);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigproMesigproPostpro tab(ps, nullptr, nullptr);
    // The widths lie on either side of the overview's threshold of 1325, so 1100 shows the narrow
    // layout and 1600 the wide one.
    for (int iWidth : {1100, 1600})
    {
        SCOPED_TRACE(iWidth);
        const QStringList faults = layoutFaultsAt(&tab, iWidth, 800);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        // An empty name means no picture is saved; the layout check has already run by then.
        const QString file = reviewPicture(QStringLiteral("medsigpro_mesigpro_postpro_%1.png").arg(iWidth));
        if (!file.isEmpty())
            tab.grab().save(file);
    }
}

}  // namespace gui_medsigpro_mesigpro_postpro_test
