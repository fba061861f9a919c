// Chorus tab and section: the writer's layout and its round trip through the
// chorus's init, the presets with their limits, and the type combo's labels.

#include "gui/common/chorus.h"

#include <QComboBox>
#include <QLabel>
#include <QStringList>
#include <QtTest/QTest>

#include <string>

#include "app/widgets/bound_controls.h"
#include "core/common/biquad.h"
#include "core/common/chorus.h"
#include "modulation_gui_fixture.h"

namespace gui_common_chorus_test {

namespace
{

// Checks one chorus as core object, as ini text and as edited on its tab, expecting the three to
// agree. The tests build the core object from ini text or from defaults, then either write it out
// through a parameter object or change it through the tab and read the struct's fields directly.
// Delays are milliseconds in the text and the boxes but samples in the struct, so expected values
// depend on the sampling rate: 10 ms at 48 kHz is 480. The caller of create() owns the chorus and
// has to free it.
class ChorusGui : public ModulationGuiTest
{
protected:
    tTovixAlgCoreCommonChorus* create(const QString& text, const char* pcPrefix, float fs = 48000.0f)
    {
        // Empty text means no config at all, so the init falls back to its defaults. The tests
        // that pass an empty string rely on this for their starting values.
        tTovixAlgCoreConfig* psConfig = text.isEmpty() ? nullptr : load(text);
        tTovixAlgCoreCommonChorus* ps = TovixAlgCoreCommonChorusInit(psRoot, nullptr, psConfig, pcPrefix, 64, fs, 2);
        // The config is needed only during the init and is released here even when the init
        // returned null; the null check on the chorus is left to the caller.
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

}  // namespace

TEST_F(ChorusGui, SectionLayout)
{
    tTovixAlgCoreCommonChorus* ps = create(QString(), "");
    ASSERT_NE(ps, nullptr);
    TovixAlgstructCommonChorus params(ps);
    const QString text = writeChorusIniSection(&params, QString(), QStringLiteral("Postproc AudioEffects Row0 Col1 "),
                                               QStringLiteral("  "));
    // Indent and key prefix together. The prefix brings its own trailing blank because the writer
    // puts it straight before the key name; comment lines get the indent but not the prefix.
    const QString P = QStringLiteral("  Postproc AudioEffects Row0 Col1 ");
    // The whole text is compared, so the padding before the equals signs, the number widths, the
    // CRLF line ends and the blank line after each group are all fixed here. The values are the
    // defaults of a chorus built without a config.
    EXPECT_EQ(text, P + "Active = true\r\n\r\n"
                        "  % --- Gain parameters (range from -1 to 1)\r\n" +
                        P + "GainBlend       =  0.7071\r\n" + P + "GainFeedforward =  1.0000\r\n" + P +
                        "GainFeedback    =  0.7071\r\n\r\n"
                        "  % --- Delay modulation type (0: no modulation, 1: sinusoid, 2: lowpass filtered noise)\r\n" +
                        P + "DelaymodType = 2\r\n\r\n"
                            "  % --- General delay line parameters (in ms)\r\n" +
                        P + "DelayLineLength = 30\r\n" + P + "DelaymodDelay   = 10\r\n" + P +
                        "DelaymodDepth   = 10\r\n\r\n"
                        "  % --- Modulation frequency for sinusoidal modulation signal (in Hz)\r\n" +
                        P + "DelaymodFrequency =   0.50\r\n\r\n"
                            "  % --- Parameters for lowpass filtered random modulation signal (cut-off in Hz)\r\n" +
                        P + "DelaymodLowpassNumBiquads =   1\r\n" + P + "DelaymodLowpassCutoffFreq = 100.00\r\n\r\n");
    // The other activation modes.
    EXPECT_TRUE(writeChorusIniSection(&params, QStringLiteral("noactive"), QString(), QString())
                    .startsWith(QStringLiteral("% --- Gain parameters")));
    // Text other than "noactive" replaces the complete key of the switch line, while an empty
    // string gives prefix plus "Active", as in the layout above.
    EXPECT_TRUE(writeChorusIniSection(&params, QStringLiteral("Active Fx"), QString(), QString())
                    .startsWith(QStringLiteral("Active Fx = true\r\n\r\n")));
    // 480 samples at 48 kHz are 10 ms.
    ps->iDelaymodDelay = 480;
    // The leading line break in the searched text makes sure the key starts its line when both
    // prefix and indent are empty.
    EXPECT_TRUE(writeChorusIniSection(&params, QString(), QString(), QString())
                    .contains(QStringLiteral("\r\nDelaymodDelay   = 10\r\n")));
    TovixAlgCoreCommonChorusFree(ps);
}

// Written under a prefix with blanks, read back under the prefix without
// them: every value the section carries comes back.
TEST_F(ChorusGui, SectionRoundTripsThroughInit)
{
    // The settings are read under "X" to set up the writer; its section then goes out under the
    // written prefix and is read under the other one.
    struct Case
    {
        float fs;
        const char* written;
        const char* read;
        QString settings;
    };
    // The values fit the decimals the section prints, four for gains and two for frequencies, so
    // exact comparison works; 0.12345 would come back rounded. The second case leaves most keys
    // out, which sends defaults through the trip, and uses a rate where a millisecond is not a
    // whole number of samples: 60 ms are 60 * 44.1 = 2646.
    const Case cases[] = {
        {48000.0f, "Postproc AudioEffects Row0 Col1 ", "PostprocAudioEffectsRow0Col1",
         QStringLiteral("X Active = false\nX GainBlend = -0.25\nX GainFeedforward = 0.125\nX GainFeedback = 0.5\n"
                        "X DelaymodType = 1\nX DelayLineLength = 45\nX DelaymodDelay = 20\nX DelaymodDepth = 7\n"
                        "X DelaymodFrequency = 3.75\nX DelaymodLowpassNumBiquads = 3\n"
                        "X DelaymodLowpassCutoffFreq = 250.5\n")},
        {44100.0f, "Fx ", "Fx", QStringLiteral("X DelaymodType = 0\nX DelayLineLength = 100\nX DelaymodDelay = 60\n")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.read);
        tTovixAlgCoreCommonChorus* psWriter = create(c.settings, "X", c.fs);
        ASSERT_NE(psWriter, nullptr);
        TovixAlgstructCommonChorus params(psWriter);
        const QString text = writeChorusIniSection(&params, QString(), QString::fromLatin1(c.written), QString());
        tTovixAlgCoreConfig* psConfig = load(text);
        // A null config would make the init build a default chorus, so a failed load has to stop
        // here instead of showing up as differing values below.
        ASSERT_NE(psConfig, nullptr);
        // The reader needs the writer's sampling rate, because the text holds milliseconds and the
        // fields compared below hold samples.
        tTovixAlgCoreCommonChorus* psReader =
            TovixAlgCoreCommonChorusInit(psRoot, nullptr, psConfig, c.read, 64, c.fs, 2);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psReader, nullptr);
        EXPECT_EQ(psReader->bActive, psWriter->bActive);
        EXPECT_EQ(psReader->fGainBlend, psWriter->fGainBlend);
        EXPECT_EQ(psReader->fGainFeedforward, psWriter->fGainFeedforward);
        EXPECT_EQ(psReader->fGainFeedback, psWriter->fGainFeedback);
        EXPECT_EQ(psReader->eDelaymodType, psWriter->eDelaymodType);
        EXPECT_EQ(psReader->iDelayLineLength, psWriter->iDelayLineLength);
        EXPECT_EQ(psReader->iDelaymodDelay, psWriter->iDelaymodDelay);
        EXPECT_EQ(psReader->iDelaymodDepth, psWriter->iDelaymodDepth);
        EXPECT_EQ(psReader->fDelaymodFrequency, psWriter->fDelaymodFrequency);
        // The number of biquads is compared on the low-pass itself, which shows that the key
        // reached the filter.
        EXPECT_EQ(psReader->psLowpass->iNumBiquads, psWriter->psLowpass->iNumBiquads);
        EXPECT_EQ(psReader->fDelaymodLowpassCutoffFreq, psWriter->fDelaymodLowpassCutoffFreq);
        TovixAlgCoreCommonChorusFree(psReader);
        TovixAlgCoreCommonChorusFree(psWriter);
    }
}

// Presets from the default 30 ms line with delay and depth of 10 ms: the
// limits are 20 ms for the delay and 10 ms for the depth, and each change of
// a millisecond box moves the limits of the next.
TEST_F(ChorusGui, PresetsSetTheirValuesWithinTheLimits)
{
    struct Case
    {
        int iPreset;
        float fBlend, fFeedforward, fFeedback;
        int iType;
        // Whole milliseconds, not used for presets 1 and 2: their 1.5 ms does not fit an int, so
        // the test checks 72 samples for them directly.
        int iDelayMs, iDepthMs;
        float fFrequency, fCutoff;
    };
    // The gain boxes show three decimals; the gains are stored as the
    // presets give them.
    const Case cases[] = {
        {0, 0.7071f, 1.0f, 0.7071f, 2, 10, 10, 0.5f, 100.0f},  // Custom: nothing changes
        {1, 0.0f, 1.0f, 0.0f, 1, 1, 1, 2.5f, 100.0f},          // Vibrato (1.5 ms of 48 samples: 72)
        {2, 0.7071f, 0.7071f, -0.7071f, 1, 1, 1, 0.7f, 100.0f},   // Flanger
        {3, 1.0f, 0.7071f, 0.0f, 2, 20, 10, 0.5f, 2.0f},        // Standard chorus
        {4, 0.7071f, 1.0f, 0.7071f, 2, 20, 10, 0.5f, 2.0f},      // White chorus
        {5, 0.7071f, 0.7071f, 0.0f, 2, 20, 10, 0.5f, 2.0f},      // Doubling
        {6, 1.0f, 0.0f, 0.7071f, 0, 20, 10, 0.5f, 100.0f},      // Echo
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.iPreset);
        // A new chorus for each row keeps one preset's values out of the next. The 0.5 Hz and 100
        // Hz found in several rows are the defaults.
        tTovixAlgCoreCommonChorus* ps = create(QString(), "");
        ASSERT_NE(ps, nullptr);
        {
            // The inner block destroys the tab before the chorus it works on is freed.
            TabAlgoStructureTovixCommonAudioEffectsChorus tab(ps, nullptr, nullptr);
            // 20 ms is the 30 ms line less the 10 ms depth. Presets 3 to 6 end at 20 and 10 ms,
            // which together fill the line exactly.
            EXPECT_DOUBLE_EQ(tab.spinBox(3)->maximum(), 20.0);
            EXPECT_DOUBLE_EQ(tab.spinBox(4)->maximum(), 10.0);
            tab.readComboBoxPreset(c.iPreset);
            // The float comparison allows only a few units in the last place, so a gain taken back
            // from its three-decimal box, 0.707 instead of 0.7071, would fail.
            EXPECT_FLOAT_EQ(ps->fGainBlend, c.fBlend);
            EXPECT_FLOAT_EQ(ps->fGainFeedforward, c.fFeedforward);
            EXPECT_FLOAT_EQ(ps->fGainFeedback, c.fFeedback);
            EXPECT_EQ(ps->eDelaymodType, c.iType);
            EXPECT_EQ(tab.typeBox()->currentIndex(), c.iType);
            if (c.iPreset == 1 || c.iPreset == 2)
            {
                EXPECT_EQ(ps->iDelaymodDelay, 72);
                EXPECT_EQ(ps->iDelaymodDepth, 72);
            }
            else
            {
                // At 48 samples per millisecond, 20 ms gives 960 and 10 ms gives 480.
                EXPECT_EQ(ps->iDelaymodDelay, c.iDelayMs * 48);
                EXPECT_EQ(ps->iDelaymodDepth, c.iDepthMs * 48);
            }
            EXPECT_FLOAT_EQ(ps->fDelaymodFrequency, c.fFrequency);
            EXPECT_FLOAT_EQ(ps->fDelaymodLowpassCutoffFreq, c.fCutoff);
            // The low-pass follows the cutoff box.
            EXPECT_FLOAT_EQ(ps->psLowpass->fCutoff, c.fCutoff);
        }
        TovixAlgCoreCommonChorusFree(ps);
    }
}

TEST_F(ChorusGui, TypeComboWritesTheTypeAndGreysLabels)
{
    tTovixAlgCoreCommonChorus* ps = create(QString(), "");
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCommonAudioEffectsChorus tab(ps, nullptr, nullptr);
    EXPECT_EQ(tab.typeBox()->currentIndex(), 2);
    struct Case
    {
        int iIdx, iType;
        bool bCutoff, bFrequency, bDepth;
    };
    // The cases share one tab, so labels greyed by one case must be enabled again by a later one.
    // Index 7 lies outside the types 0 to 2: it stores type 0 but, unlike index 0, leaves the
    // three labels enabled.
    for (const Case& c : {Case{0, 0, false, false, false}, Case{1, 1, false, true, true},
                          Case{2, 2, true, false, true}, Case{7, 0, true, true, true}})
    {
        SCOPED_TRACE(c.iIdx);
        // Calling the handler directly allows an index that the combo itself does not offer.
        tab.readComboBoxDelaymodType(c.iIdx);
        EXPECT_EQ(ps->eDelaymodType, c.iType);
        EXPECT_EQ(tab.label(6)->isEnabled(), c.bCutoff);
        EXPECT_EQ(tab.label(5)->isEnabled(), c.bFrequency);
        EXPECT_EQ(tab.label(4)->isEnabled(), c.bDepth);
        // Only the label is greyed: the frequency box stays usable even for types that do not use
        // a sinusoid.
        EXPECT_TRUE(tab.spinBox(5)->isEnabled());
    }
    // Through the combo itself.
    tab.typeBox()->setCurrentIndex(1);
    // The last case left type 0, so the 1 shows that the combo's own signal reached the handler.
    EXPECT_EQ(ps->eDelaymodType, 1);
    // A typed delay is stored in samples at once.
    tab.spinBox(3)->setValue(5.0);
    // 5 ms * 48 samples = 240, with no separate step to apply the edit.
    EXPECT_EQ(ps->iDelaymodDelay, 240);
    TovixAlgCoreCommonChorusFree(ps);
}

}  // namespace gui_common_chorus_test
