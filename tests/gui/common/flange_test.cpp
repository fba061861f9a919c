// Flange tab, section and plot registration: the writer's layout and round
// trip, the halved maximum delay, the type combo, the values the tab stores
// while it is built, and the plot channels of the registered scenario.

#include "gui/common/flange.h"

#include <QComboBox>
#include <QLabel>
#include <QtTest/QTest>

#include "app/widgets/bound_controls.h"
#include "core/common/flange.h"
#include "core/runtime/sal.h"
#include "modulation_gui_fixture.h"
#include "plotter/plot_channel.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace gui_common_flange_test {

namespace
{

class FlangeGui : public ModulationGuiTest
{
protected:
    // An empty text passes a null configuration, which leaves the parameters at the defaults of
    // Init. The configuration is freed before the structure is returned; the caller frees the
    // structure.
    tTovixAlgCoreCommonFlange* create(const QString& text, const char* pcPrefix = "X", int iChannels = 2)
    {
        tTovixAlgCoreConfig* psConfig = text.isEmpty() ? nullptr : load(text);
        tTovixAlgCoreCommonFlange* ps =
            TovixAlgCoreCommonFlangeInit(psRoot, nullptr, psConfig, pcPrefix, 64, 44100.0f, iChannels);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

}  // namespace

// Pins the section character by character for the defaults: the indent comes before the prefix on
// each line of text, the equals signs of the four numbers line up, and lines end in CR LF.
// MaxDelaySamples is twice the stored half delay, so 32.0000 stands for a field value of 16.
TEST_F(FlangeGui, SectionLayout)
{
    tTovixAlgCoreCommonFlange* ps = create(QString());
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(writeFlangeIniSection(ps, QString(), QStringLiteral("Fx Row1 Col0 "), QStringLiteral("   ")),
              QStringLiteral("   Fx Row1 Col0 Active = true\r\n"
                             "\r\n"
                             "   % --- Sinusoidal Parameter \r\n"
                             "   Fx Row1 Col0 Depth           =  1.0000\r\n"
                             "   Fx Row1 Col0 MaxDelaySamples = 32.0000\r\n"
                             "   Fx Row1 Col0 FlangeFrequency = 10.0000\r\n"
                             "   Fx Row1 Col0 Sweep           =  1.0000\r\n"
                             "\r\n"
                             "   % --- Flange type (0: sinusoidal)\r\n"
                             "   Fx Row1 Col0 FlangeType = 0\r\n"
                             "\r\n"));
    // The second argument controls the first line: empty gives the prefix with "Active",
    // "noactive" leaves the line and its blank line out, and another text is used as the key
    // itself.
    EXPECT_TRUE(writeFlangeIniSection(ps, QStringLiteral("noactive"), QString(), QString())
                    .startsWith(QStringLiteral("% --- Sinusoidal Parameter \r\n")));
    EXPECT_TRUE(writeFlangeIniSection(ps, QStringLiteral("Enabled Flange"), QString(), QString())
                    .startsWith(QStringLiteral("Enabled Flange = true\r\n\r\n")));
    TovixAlgCoreCommonFlangeFree(ps);
}

// What the writer puts out must give the same fields when Init reads it. The comparison is exact,
// so the settings use values that survive being written with four decimals, such as 0.125.
TEST_F(FlangeGui, SectionRoundTripsThroughInit)
{
    // The defaults, then a set that changes each of the six parameters, then an odd delay together
    // with a large frequency.
    const QString settings[] = {
        QString(),
        QStringLiteral("X Active = false\nX Depth = 0.35\nX MaxDelaySamples = 1280\nX FlangeFrequency = 0.125\n"
                       "X Sweep = 0.6\nX FlangeType = 1\n"),
        QStringLiteral("X MaxDelaySamples = 33\nX FlangeFrequency = 2500\n"),
    };
    for (const QString& s : settings)
    {
        SCOPED_TRACE(s.toStdString());
        tTovixAlgCoreCommonFlange* psWriter = create(s);
        ASSERT_NE(psWriter, nullptr);
        tTovixAlgCoreConfig* psConfig =
            load(writeFlangeIniSection(psWriter, QString(), QStringLiteral("Postproc Row1 Col2 "), QString()));
        // The section was written with the spaced prefix "Postproc Row1 Col2 ", but Init is given
        // it without spaces. The round trip therefore also covers the matching of the two
        // spellings.
        tTovixAlgCoreCommonFlange* psReader =
            TovixAlgCoreCommonFlangeInit(psRoot, nullptr, psConfig, "PostprocRow1Col2", 64, 44100.0f, 2);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psReader, nullptr);
        EXPECT_EQ(psReader->bActive, psWriter->bActive);
        EXPECT_EQ(psReader->fDepth, psWriter->fDepth);
        EXPECT_EQ(psReader->fMaxDelayHalf, psWriter->fMaxDelayHalf);
        EXPECT_EQ(psReader->fFlangeFrequency, psWriter->fFlangeFrequency);
        EXPECT_EQ(psReader->fSweep, psWriter->fSweep);
        EXPECT_EQ(psReader->iFlangeType, psWriter->iFlangeType);
        TovixAlgCoreCommonFlangeFree(psReader);
        TovixAlgCoreCommonFlangeFree(psWriter);
    }
}

// Typing 33 stores a half delay of 16, written as 32.0000.
TEST_F(FlangeGui, MaximumDelayIsStoredHalved)
{
    // The setting is the full delay, the field holds half of it: 20 is stored as 10 and shown as
    // 20 again.
    tTovixAlgCoreCommonFlange* ps = create(QStringLiteral("X MaxDelaySamples = 20\n"));
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCommonAudioEffectsFlange tab(ps, nullptr, nullptr);
    EXPECT_EQ(ps->fMaxDelayHalf, 10.0f);  // building the tab changes nothing
    EXPECT_DOUBLE_EQ(tab.spinBox(1)->value(), 20.0);
    EXPECT_DOUBLE_EQ(tab.spinBox(1)->maximum(), 1280.0);
    // With the old text selected, the first key replaces "20" instead of adding to it.
    tab.spinBox(1)->selectAll();
    QTest::keyClicks(tab.spinBox(1), QStringLiteral("33"));
    EXPECT_EQ(ps->fMaxDelayHalf, 16.0f);
    EXPECT_TRUE(writeFlangeIniSection(ps, QStringLiteral("noactive"), QString(), QString())
                    .contains(QStringLiteral("MaxDelaySamples = 32.0000\r\n")));
    // Every value the field held on the way stayed within the ring: 3, then
    // 33 shown give halves 1 and 16, never the full value.
    tab.spinBox(1)->setValue(1280.0);
    EXPECT_EQ(ps->fMaxDelayHalf, 640.0f);
    TovixAlgCoreCommonFlangeFree(ps);
}

// The controls limit and round what they are given, and building the tab writes the result back. A
// depth of 3 becomes 1, a frequency of 25000 becomes 10000, and 250.125 is rounded to two decimals
// as 250.13. Type 1 is reset to 0, the entry the combo box starts on. Values within range, like
// 0.5 and 55.5, stay.
TEST_F(FlangeGui, BuildingTheTabStoresWhatItsRangesMove)
{
    struct Case
    {
        QString settings;
        float fDepth, fFrequency;
        int iType;
    };
    const Case cases[] = {
        {QString(), 1.0f, 10.0f, 0},
        {QStringLiteral("X Depth = 3\nX FlangeFrequency = 250.125\nX FlangeType = 1\n"), 1.0f, 250.13f, 0},
        {QStringLiteral("X FlangeFrequency = 25000\n"), 1.0f, 10000.0f, 0},
        {QStringLiteral("X Depth = 0.5\nX FlangeFrequency = 55.5\n"), 0.5f, 55.5f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.settings.toStdString());
        tTovixAlgCoreCommonFlange* ps = create(c.settings);
        ASSERT_NE(ps, nullptr);
        {
            // The inner block destroys the tab before the structure it writes to is freed.
            TabAlgoStructureTovixCommonAudioEffectsFlange tab(ps, nullptr, nullptr);
            EXPECT_FLOAT_EQ(ps->fDepth, c.fDepth);
            EXPECT_FLOAT_EQ(ps->fFlangeFrequency, c.fFrequency);
            EXPECT_EQ(ps->iFlangeType, c.iType);
            EXPECT_EQ(tab.typeBox()->currentIndex(), 0);
        }
        TovixAlgCoreCommonFlangeFree(ps);
    }
}

// Calls the combo box's handler directly, which also allows an index the box does not offer. Type
// 1 hides the four sinusoidal controls, type 0 brings them back, and index 5 changes nothing.
TEST_F(FlangeGui, TypeComboSwitchesTypeAndControls)
{
    tTovixAlgCoreCommonFlange* ps = create(QString());
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCommonAudioEffectsFlange tab(ps, nullptr, nullptr);
    // Without this the boxes would count as invisible from the start, and the checks after type 1
    // would prove nothing.
    tab.show();
    tab.readComboBoxFlangeType(1);
    EXPECT_EQ(ps->iFlangeType, 1);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FALSE(tab.spinBox(i)->isVisible());
        EXPECT_FALSE(tab.label(i)->isVisible());
    }
    tab.readComboBoxFlangeType(5);  // nothing happens
    EXPECT_EQ(ps->iFlangeType, 1);
    tab.readComboBoxFlangeType(0);
    EXPECT_EQ(ps->iFlangeType, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(tab.spinBox(i)->isVisible());
    // The bound boxes write their fields.
    tab.spinBox(2)->setValue(0.25);
    // Box 2 is the sweep, although the written section lists the sweep fourth, after the
    // frequency.
    EXPECT_FLOAT_EQ(ps->fSweep, 0.25f);
    TovixAlgCoreCommonFlangeFree(ps);
}

// Three channels and the scenario's default plot channels: plot channel i
// shows channel i of the output signal.
TEST_F(FlangeGui, PlotRegistrationShowsEachOutputChannel)
{
    tTovixAlgCoreCommonFlange* ps = create(QString(), "X", 3);
    ASSERT_NE(ps, nullptr);
    auto* pParent = new TovixPlotterCategory(QStringLiteral("Effects"), nullptr, false, nullptr);
    TovixAlgstructCommonFlange object;
    // Adds a category "Flange" below the given parent and the scenario below that, which gives the
    // full name "Effects.Flange.Flange Signals".
    TovixPlotterScenario* pScenario = registerFlangePlotSignals(&object, ps, pParent);
    ASSERT_NE(pScenario, nullptr);
    EXPECT_EQ(object.flange(), ps);
    EXPECT_EQ(pScenario->getName(), QStringLiteral("Flange Signals"));
    EXPECT_EQ(pScenario->getFullName(), QStringLiteral("Effects.Flange.Flange Signals"));
    ASSERT_EQ(pScenario->getNumSignals(), 2);
    EXPECT_EQ(pScenario->getSignalDescription(0), QStringLiteral("Output of Flanger"));
    EXPECT_EQ(pScenario->getSignalDescription(1), QStringLiteral("Input of Flanger"));
    EXPECT_EQ(pScenario->getYAxisLinMin(), -0.5f);
    EXPECT_EQ(pScenario->getYAxisLinMax(), 0.5f);
    // The buffer is looked up in the flanger's own memory context. Its first dimension is the
    // channel (3) and its second the sample within the frame (64).
    const tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppf2DBuffer");
    ASSERT_NE(psEntry, nullptr);
    EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psEntry, 0), 3);
    EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psEntry, 1), 64);
    // The scenario may hold more plot channels than the signal has; only the first three are
    // checked.
    ASSERT_GE(pScenario->getNumChannels(), 3);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        TovixPlotterChannel* pChannel = pScenario->getChannel(i);
        ASSERT_NE(pChannel, nullptr);
        EXPECT_EQ(pChannel->getSignalIndex(), 0);
        EXPECT_TRUE(pChannel->isActive());
        // Dimension 0 selects the signal's channel, so plot channel 2 must point at row 2 of the
        // output.
        EXPECT_EQ(*pChannel->getDimSelection(0), i);
    }
    // The plot tree goes before the flanger whose buffer it displays.
    delete pParent;
    TovixAlgCoreCommonFlangeFree(ps);
}

}  // namespace gui_common_flange_test
