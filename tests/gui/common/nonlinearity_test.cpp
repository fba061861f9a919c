// Nonlinearity tab, section and plot registration: the writer's layout and
// round trip through init, the channel rows and their slots, the plot
// controls and the drawn curves, and the registered scenarios.

#include "gui/common/nonlinearity.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QtTest/QTest>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "core/common/nonlinearity.h"
#include "core/runtime/sal.h"
#include "modulation_gui_fixture.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "plotter/static_plot_vector.h"

namespace gui_common_nonlinearity_test {

namespace
{

// Adds one factory to the shared fixture, which supplies psRoot and load(). The tests free the
// returned module themselves, as the fixture class here has no teardown for it.
class NonlinearityGui : public ModulationGuiTest
{
protected:
    // Builds a module with a block size of 64 at 44100 Hz. Empty text means a null configuration,
    // so the module comes up with its defaults; otherwise the keys in the text must start with
    // pcPrefix to be found. The caller owns the result and checks it for null.
    tTovixAlgCoreCommonNonlinearity* create(const QString& text, const char* pcPrefix = "X", int iChannels = 2)
    {
        tTovixAlgCoreConfig* psConfig = text.isEmpty() ? nullptr : load(text);
        tTovixAlgCoreCommonNonlinearity* ps =
            TovixAlgCoreCommonNonlinearityInit(psRoot, nullptr, psConfig, pcPrefix, 64, 44100.0f, iChannels);
        // The configuration is needed only during init and is freed before the module is used, so
        // nothing the tests read later may depend on it.
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

}  // namespace

// Start and end of the section are compared exactly, blanks and CRLF included, while lines in
// between are only searched for. A change in their order would therefore pass, a change in their
// spacing would not.
TEST_F(NonlinearityGui, SectionLayout)
{
    tTovixAlgCoreCommonNonlinearity* ps = create(QString(), "X", 1);
    ASSERT_NE(ps, nullptr);
    // The prefix brings its own trailing blank, since the writer joins it directly to the key: "Fx
    // Row0 Col1 " and "Type Channel0" give "Fx Row0 Col1 Type Channel0". The active line is the
    // exception and carries the prefix in its middle.
    const QString text = writeNonlinearityIniSection(ps, QString(), QStringLiteral("Fx Row0 Col1 "), QString());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Active Fx Row0 Col1 Nonlinearity = true\r\n\r\n"
                                               "% --- Activated type of non-linearity for each channel\r\n"
                                               "%     0: non-linearity deactivated \r\n"
                                               "%     1: polynomial non-linearity\r\n"
                                               "%     2: sigmoidal (parametric) non-linearity\r\n"
                                               "%     3: add weighted absolute value\r\n"
                                               "Fx Row0 Col1 Type Channel0 = 3\r\n\r\n")))
        << text.toStdString();
    // Rates pass through single-precision coefficients.
    EXPECT_TRUE(text.contains(QStringLiteral("   Fx Row0 Col1 TimeConstant PowerEstimation =  99.99\r\n")))
        << text.toStdString();
    // Both rates have two decimals and are right-aligned: three blanks before 0.09 and two before
    // 99.99 each fill seven characters after the equals sign.
    EXPECT_TRUE(text.contains(QStringLiteral("   Fx Row0 Col1 TimeConstant MeanEstimation =   0.09\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("   Fx Row0 Col1 Polynomial Channel0 Coefficient1 =  1.00000000\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("   Fx Row0 Col1 Sigmoidal Channel0 PositiveCoefficient =  1.00\r\n")));
    // The negative coefficient comes before the positive one, in the order of their indices 0 and
    // 1, and the section closes with a blank line.
    EXPECT_TRUE(text.endsWith(QStringLiteral("NegativeCoefficient =  1.00\r\n"
                                             "   Fx Row0 Col1 Sigmoidal Channel0 PositiveCoefficient =  1.00\r\n\r\n")));
    // The word "noactive" as second argument suppresses the active line, so the text starts at the
    // type comment.
    EXPECT_TRUE(writeNonlinearityIniSection(ps, QStringLiteral("noactive"), QString(), QString())
                    .startsWith(QStringLiteral("% --- Activated type")));
    // Other non-empty text replaces the whole key of the active line and takes the indent in
    // front: "  " and "On Nl" give "  On Nl = true".
    EXPECT_TRUE(writeNonlinearityIniSection(ps, QStringLiteral("On Nl"), QString(), QStringLiteral("  "))
                    .startsWith(QStringLiteral("  On Nl = true\r\n\r\n")));
    TovixAlgCoreCommonNonlinearityFree(ps);
}

// Written under "Postproc Row1 Col2 ", read back under "PostprocRow1Col2";
// a second writing gives the same text (the rates settle after one pass
// through the coefficient).
TEST_F(NonlinearityGui, SectionRoundTripsThroughInit)
{
    // The empty entry covers the defaults, the other moves both channels away from them. Values
    // such as -0.125 and 0.0625 are exact in binary and fit into eight decimals, which lets the
    // coefficients be compared for equality below.
    const QString settings[] = {
        QString(),
        QStringLiteral("ActiveXNonlinearity = false\nX TimeConstantPowerEstimation = 250\n"
                       "X TimeConstantMeanEstimation = 3.5\nX PolynomialMaxOrder = 5\nX TypeChannel0 = 1\n"
                       "X TypeChannel1 = 2\nX PowerAdjustmentChannel1Active = false\nX MeanRemovalChannel0Active = 0\n"
                       "X PolynomialChannel0Order = 4\nX PolynomialChannel0Coefficient3 = -0.125\n"
                       "X PolynomialChannel1Coefficient0 = 0.0625\nX SigmoidalChannel1NegativeCoefficient = 2.25\n"
                       "X SigmoidalChannel0PositiveCoefficient = -7.5\n"),
    };
    for (const QString& s : settings)
    {
        SCOPED_TRACE(s.toStdString());
        tTovixAlgCoreCommonNonlinearity* psWriter = create(s);
        ASSERT_NE(psWriter, nullptr);
        const QString text = writeNonlinearityIniSection(psWriter, QString(), QStringLiteral("Postproc Row1 Col2 "),
                                                         QStringLiteral("   "));
        // The reader gets the same block size, rate and channel count as the writer, so
        // differences can only come from the text.
        tTovixAlgCoreConfig* psConfig = load(text);
        tTovixAlgCoreCommonNonlinearity* psReader = TovixAlgCoreCommonNonlinearityInit(
            psRoot, nullptr, psConfig, "PostprocRow1Col2", 64, 44100.0f, 2);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psReader, nullptr);
        EXPECT_EQ(psReader->bActive, psWriter->bActive);
        // The rates are stored as coefficients and printed rounded, so they get relative bounds
        // instead of equality: about 0.01 at 99.99 for the power, about 0.0009 at 0.09 for the
        // mean.
        EXPECT_NEAR(psReader->fTimeConstantPowerEstimation, psWriter->fTimeConstantPowerEstimation,
                    1e-4 * psWriter->fTimeConstantPowerEstimation);
        EXPECT_NEAR(psReader->fTimeConstantMeanEstimation, psWriter->fTimeConstantMeanEstimation,
                    1e-2 * psWriter->fTimeConstantMeanEstimation);
        EXPECT_EQ(psReader->iPolynomialMaxOrder, psWriter->iPolynomialMaxOrder);
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ(psReader->peNonlinType[c], psWriter->peNonlinType[c]);
            EXPECT_EQ(psReader->pbPowerAdjustment[c], psWriter->pbPowerAdjustment[c]);
            EXPECT_EQ(psReader->pbActiveMeanRemoval[c], psWriter->pbActiveMeanRemoval[c]);
            EXPECT_EQ(psReader->piPolyOrder[c], psWriter->piPolyOrder[c]);
            // Only coefficients below the channel's order are compared; with order 4 these are
            // indices 0 to 3, which takes in the Coefficient3 set above.
            for (int k = 0; k < psWriter->piPolyOrder[c]; ++k)
                EXPECT_EQ(psReader->ppfPolyCoeffs[c][k], psWriter->ppfPolyCoeffs[c][k]);
            EXPECT_EQ(psReader->ppfSigmoidCoeffs[c][0], psWriter->ppfSigmoidCoeffs[c][0]);
            EXPECT_EQ(psReader->ppfSigmoidCoeffs[c][1], psWriter->ppfSigmoidCoeffs[c][1]);
        }
        EXPECT_EQ(writeNonlinearityIniSection(psReader, QString(), QStringLiteral("Postproc Row1 Col2 "),
                                              QStringLiteral("   ")),
                  text);
        TovixAlgCoreCommonNonlinearityFree(psReader);
        TovixAlgCoreCommonNonlinearityFree(psWriter);
    }
}

TEST_F(NonlinearityGui, ThreeChannelsShowThreeCurvesAndBuildingWritesNothing)
{
    tTovixAlgCoreCommonNonlinearity* ps = create(QStringLiteral("X TypeChannel1 = 2\nX TypeChannel2 = 1\n"), "X", 3);
    ASSERT_NE(ps, nullptr);
    // Taken before the tab exists and compared exactly afterwards. The fields show rounded rates,
    // so a field that wrote its value back while being filled would shift the module's numbers.
    const T_FLOAT fPower = ps->fTimeConstantPowerEstimation;
    const T_FLOAT fMean = ps->fTimeConstantMeanEstimation;
    TabAlgoStructureTovixCommonNonlinearity tab(ps, nullptr, nullptr);
    EXPECT_EQ(ps->fTimeConstantPowerEstimation, fPower);
    EXPECT_EQ(ps->fTimeConstantMeanEstimation, fMean);
    EXPECT_NEAR(tab.powerRateField()->value(), 99.99, 0.01);
    for (int j = 0; j < 3; ++j)
    {
        EXPECT_TRUE(tab.plotControl(j)->curveBox()->isChecked());
        EXPECT_EQ(tab.plotControl(j)->channelBox()->currentIndex(), j);
        EXPECT_TRUE(tab.plot()->curveIsVisible(j));
    }
    // The fourth plot control has no channel of its own here: its curve starts switched off and
    // its channel box falls back to channel 0.
    EXPECT_FALSE(tab.plotControl(3)->curveBox()->isChecked());
    EXPECT_EQ(tab.plotControl(3)->channelBox()->currentIndex(), 0);
    EXPECT_EQ(tab.channel(1)->typeBox()->currentIndex(), 2);
    // The lock starts checked, and while it is, the negative slope follows the positive one and
    // its field cannot be edited.
    EXPECT_TRUE(tab.channel(1)->lockBox()->isChecked());
    EXPECT_FALSE(tab.channel(1)->negativeField()->isEnabled());
    // Curve 1 is the sigmoid of channel 1 with slopes 1 (x from -1 to 1).
    for (int i = 0; i < 128; i += 9)
    {
        // A slope s is drawn as tanh(s * x / 2), hence the factor 0.5 for slope 1. Steps of 9
        // probe 15 points from 0 to 126.
        const double x = tab.plot()->getXDataOfCurve(1, i);
        EXPECT_NEAR(tab.plot()->getYDataOfCurve(1, i), std::tanh(0.5 * x), 1e-6);
    }
    TovixAlgCoreCommonNonlinearityFree(ps);
}

TEST_F(NonlinearityGui, TypeComboShowsItsControlsAndRedrawsTheCurve)
{
    tTovixAlgCoreCommonNonlinearity* ps = create(QString());
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCommonNonlinearity tab(ps, nullptr, nullptr);
    WidgetNonlinChannel* pCh = tab.channel(0);
    // With the default type 3 only the weight belongs on screen. isHidden() is asked because the
    // tab is never shown: isVisible() would be false for its children whatever the type.
    EXPECT_FALSE(pCh->weightField()->isHidden());
    EXPECT_TRUE(pCh->positiveField()->isHidden());
    // The combo index is the type number itself, so choosing entry 2 must store 2 in the module
    // before the call returns; no event loop runs in between.
    pCh->typeBox()->setCurrentIndex(2);
    EXPECT_EQ(ps->peNonlinType[0], 2);
    EXPECT_FALSE(pCh->positiveField()->isHidden());
    EXPECT_FALSE(pCh->negativeField()->isHidden());
    EXPECT_FALSE(pCh->lockBox()->isHidden());
    EXPECT_TRUE(pCh->weightField()->isHidden());
    EXPECT_TRUE(pCh->orderField()->isHidden());
    EXPECT_TRUE(pCh->coefficientField()->isHidden());
    // Locked: the positive slope also sets the negative one.
    pCh->positiveField()->setValue(2.5);
    // Index 1 holds the positive slope and index 0 the negative one.
    EXPECT_EQ(ps->ppfSigmoidCoeffs[0][1], 2.5f);
    EXPECT_EQ(ps->ppfSigmoidCoeffs[0][0], 2.5f);
    // Both slopes are 2.5 now, so tanh(0.5 * 2.5 * x) = tanh(1.25 * x) holds on either side of
    // zero.
    const double x0 = tab.plot()->getXDataOfCurve(0, 0);
    EXPECT_NEAR(tab.plot()->getYDataOfCurve(0, 0), std::tanh(1.25 * x0), 1e-6);
    pCh->lockBox()->setChecked(false);
    EXPECT_TRUE(pCh->negativeField()->isEnabled());
    // The negative slope is set first on purpose: if the lock still acted, the following 4.0 would
    // overwrite the 0.5 and the check of index 0 would fail.
    pCh->negativeField()->setValue(0.5);
    pCh->positiveField()->setValue(4.0);
    EXPECT_EQ(ps->ppfSigmoidCoeffs[0][0], 0.5f);
    EXPECT_EQ(ps->ppfSigmoidCoeffs[0][1], 4.0f);
    // Polynomial: the selected coefficient is written and drawn.
    pCh->typeBox()->setCurrentIndex(1);
    EXPECT_FALSE(pCh->orderField()->isHidden());
    // One field serves all coefficients, and this box picks the one it edits; entry 2 is the
    // factor of x squared.
    pCh->coefficientBox()->setCurrentIndex(2);
    pCh->coefficientField()->setValue(0.5);
    EXPECT_EQ(ps->ppfPolyCoeffs[0][2], 0.5f);
    // Going back to entry 1 must reload the field with that coefficient's own 1.0 instead of
    // carrying the 0.5 over.
    pCh->coefficientBox()->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(pCh->coefficientField()->value(), 1.0);
    // Coefficients 0, 1 and 0.5 for the powers 0, 1 and 2 give x + 0.5 * x * x.
    const double x = tab.plot()->getXDataOfCurve(0, 5);
    EXPECT_NEAR(tab.plot()->getYDataOfCurve(0, 5), x + 0.5 * x * x, 1e-6);
    // A hidden curve stays hidden when its box is cleared.
    tab.plotControl(0)->curveBox()->click();
    EXPECT_FALSE(tab.plot()->curveIsVisible(0));
    TovixAlgCoreCommonNonlinearityFree(ps);
}

TEST_F(NonlinearityGui, PlotRegistrationOffersTheTrackedQuantities)
{
    tTovixAlgCoreCommonNonlinearity* ps = create(QString(), "X", 2);
    ASSERT_NE(ps, nullptr);
    auto* pParent = new TovixPlotterCategory(QStringLiteral("Channel strip"), nullptr, false, nullptr);
    TovixAlgstructCommonNonlinearity* pObject = registerNonlinearityPlotSignals(ps, pParent);
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(pObject->nonlinearity(), ps);
    // The names are looked up in the module's own memory context, and the first dimension must
    // equal the 2 channels passed to create().
    for (const char* pcName : {"pfInputMag", "pfOutputMag", "pfOutputMean"})
    {
        const tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindInContext(ps->psMemManagement, pcName);
        ASSERT_NE(psEntry, nullptr) << pcName;
        EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psEntry, 0), 2);
    }
    // Taken down in reverse order of creation: the object was handed both the category and the
    // module, so it goes while they still exist.
    delete pObject;
    delete pParent;
    TovixAlgCoreCommonNonlinearityFree(ps);
}

}  // namespace gui_common_nonlinearity_test
