// "Adaptation", "Convolution" and "Residual echo overest." pages of the echo
// cancellation tab, driven through their controls against a real canceller.
// Linear values are closed forms in double, held to 1e-6 relative.

#include "gui/speechenh/icc/feedbackest/echocanc_filters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QTest>

#include <cmath>

#include "echocanc_gui_fixture.h"

class EchocancFilters : public EchocancGuiTest
{
};

// The check box shows and writes exactly the selected pair's flag, for
// both pages; building writes nothing.
TEST_F(EchocancFilters, FlagOfTheSelectedPairOnly)
{
    make("", 2, 3);
    for (int page = 0; page < 2; ++page)
    {
        SCOPED_TRACE(page);
        T_BOOL** flags = page == 0 ? ps->ppbActiveAdaptation : ps->ppbActiveConvolution;
        for (int m = 0; m < 2; ++m)
            for (int r = 0; r < 3; ++r)
                flags[m][r] = T_BOOL((m + r) % 2);
        std::unique_ptr<TovixEchocancFilterSwitchPage> tab;
        if (page == 0)
            tab.reset(new TabAlgoStructureTovixSpeechEnhIccEchocancAdaptation(ps, nullptr, nullptr));
        else
            tab.reset(new TabAlgoStructureTovixSpeechEnhIccEchocancConvolution(ps, nullptr, nullptr));
        EXPECT_EQ(tab->refBox()->count(), 3);
        EXPECT_EQ(tab->micBox()->count(), 2);
        EXPECT_EQ(tab->refBox()->itemText(2), page == 0 ? QStringLiteral("Lsp 2") : QStringLiteral("Ref 2"));
        EXPECT_FALSE(tab->onBox()->isChecked());  // pair (0, 0) holds 0
        tab->micBox()->setCurrentIndex(1);
        EXPECT_TRUE(tab->onBox()->isChecked());  // (1, 0)
        tab->refBox()->setCurrentIndex(2);
        EXPECT_TRUE(tab->onBox()->isChecked());  // (1, 2)
        tab->onBox()->click();
        for (int m = 0; m < 2; ++m)
            for (int r = 0; r < 3; ++r)
                EXPECT_EQ(flags[m][r], (m == 1 && r == 2) ? 0 : (m + r) % 2) << m << r;
    }
}

TEST_F(EchocancFilters, ConvolutionShowsTheFilterLength)
{
    make("");
    TabAlgoStructureTovixSpeechEnhIccEchocancConvolution tab(ps, nullptr, nullptr);
    const QString text = QStringLiteral("Impulse response of the chosen filter is 30ms");
    EXPECT_EQ(tab.textLabel()->text(), text);
    tab.micBox()->setCurrentIndex(1);
    tab.refBox()->setCurrentIndex(1);
    EXPECT_EQ(tab.textLabel()->text(), text);
}

// Values before minimum and connection: building writes nothing and shows
// a negative value as 0; each box writes its field with the linear value.
TEST_F(EchocancFilters, OverestimationBoxesWriteDbAndLinear)
{
    make("ECSmoothConstWtIndB = -3\nECEchoOverEstFullIndB = 35\nECEchoOverEstNoSpeechThreshold = 0.01\n");
    TabAlgoStructureTovixSpeechEnhIccEchocancResidualOverest tab(ps, nullptr, nullptr);
    EXPECT_FLOAT_EQ(ps->fSmoothConstWtIndB, -3.0f);
    EXPECT_DOUBLE_EQ(tab.box(2)->value(), 0.0);
    EXPECT_DOUBLE_EQ(tab.box(9)->value(), 35.0);
    tab.box(4)->stepBy(1);
    EXPECT_FLOAT_EQ(ps->fEchoOverEstNoSpeechThreshold, 0.11f);
    struct Case
    {
        int box;
        double value;
        float* pfDb;
        float* pfLin;  // null: no linear value
        double expected;
    } cases[] = {
        {0, 4.0, &ps->fNoiseEstConstantIndB, &ps->fNoiseEstConstant, std::pow(10.0, 0.2)},
        {1, 3.0, &ps->fSmoothConstDeltaIndB, &ps->fSmoothConstDelta, std::pow(10.0, -0.3)},
        {2, 1.0, &ps->fSmoothConstWtIndB, &ps->fSmoothConstWt, std::pow(10.0, -0.1)},
        {3, 12.0, &ps->fMaxDistanceIndB, &ps->fMaxDistance, std::pow(10.0, 0.6)},
        {5, 2.5, &ps->fEchoOverEstPartialThreshold, nullptr, 0.0},
        {6, 7.5, &ps->fEchoOverEstFullThreshold, nullptr, 0.0},
        {7, 10.0, &ps->fEchoOverEstNoSpeechIndB, &ps->fEchoOverEstNoSpeech, std::pow(10.0, 0.5)},
        {8, 6.0, &ps->fEchoOverEstPartialIndB, &ps->fEchoOverEstPartial, std::pow(10.0, 0.3)},
        {9, 20.0, &ps->fEchoOverEstFullIndB, &ps->fEchoOverEstFull, 10.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.box);
        tab.box(c.box)->setValue(c.value);
        EXPECT_FLOAT_EQ(*c.pfDb, float(c.value));
        if (c.pfLin != nullptr)
        {
            EXPECT_NEAR(*c.pfLin, c.expected, c.expected * 1e-6);
        }
    }
}
