/*
 * Runs the SNR estimation's GUI code on modules built by TovixAlgCoreCommonSnrestInit under the
 * fixture's psRoot. The module struct is the shared state: a test changes its fields, its
 * configuration or a control and then looks at the other side. The settings text goes in a circle,
 * from fields to text by writeSnrestIniSection, from text to a configuration by load, and from
 * there into a second module by init. A configuration is freed right after the init that reads it,
 * a module only after the tab or page that shows it is gone.
 */
#include "gui/common/snrest.h"

#include <QPushButton>
#include <QStringList>
#include <cmath>

#include "core/common/smoothing.h"
#include "core/common/snrest.h"
#include "core/runtime/sal.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "core/runtime/message.h"
#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "estimators_gui_fixture.h"
#include "noiseest_gui_fixture.h"
#include "ini/ini_text.h"
#include "param_roundtrip_fixture.h"
#include "test_support.h"

namespace gui_common_snrest_test {

namespace
{

class SnrestGui : public EstimatorsGui
{
};

// Init and the parameter helpers get the same pair, because rates per second convert with kFs / kR
// = 16000 / 64 = 250 steps per second.
const float kFs = 16000.0f;
const int kR = 64;

}  // namespace

// The section read back by init gives the same switches, type, FFT order,
// threshold and smoothing settings, with and without an indent and a prefix.
TEST_F(SnrestGui, SectionRoundTripsThroughInit)
{
    struct Case
    {
        const char* indent;
        const char* prefix;
        const char* readPrefix;
    };
    // The second case puts three blanks and a prefix before the keys; the reader must be given the
    // prefix the writer used, or it would look for other keys.
    const Case cases[] = {{"", "", ""}, {"   ", "Acs", "Acs"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.prefix);
        // 256 differs from the default order of 1024, so finding it in the reader proves that the
        // line was written and read, not that init fell back to its default.
        tTovixAlgCoreConfig* psFirst = load(QStringLiteral("%1Snrest iFftOrder = 256\r\n").arg(c.readPrefix));
        tTovixAlgCoreCommonSnrest* psWriter =
            TovixAlgCoreCommonSnrestInit(psRoot, nullptr, psFirst, kR, 2, kFs, c.readPrefix);
        TovixAlgCoreConfigFree(psFirst);
        ASSERT_NE(psWriter, nullptr);
        psWriter->bActive = 0;
        psWriter->eSnrEstimationType = TOVIX_SNREST_INPUT_SPECTRA;
        psWriter->bNoiseEstEnabled = 0;
        // Only the linear field is changed, so the -37 in the text has to be derived from it:
        // 10^(-37/20) is about 0.0141. A whole number of dB is used because the section rounds to
        // whole dB and would not bring a fraction back.
        psWriter->psSnrCalc->fSpeechActivityThreshold = std::pow(10.0f, -37.0f / 20.0f);
        tTovixAlgCoreCommonSmoothing* psSm = psWriter->psSnrCalc->psSmoothing;
        const tTovixAlgCoreModuleType* psSmType = TovixAlgCoreCommonSmoothingGetType();
        // The smoothing has two parameter tables with different units. The first converts with kFs
        // and kR, the second with the rate per frequency bin and a step of 1; the comparison below
        // has to use the same pairs as the filling here.
        const float fBinRate = TovixAlgCoreCommonSmoothingFrequencyRate(psSm);
        setParamTestValues(psSmType->ppsTables[0], psSm, kFs, kR);
        setParamTestValues(psSmType->ppsTables[1], psSm, fBinRate, 1);

        const TovixAlgstructCommonSnrest object(psWriter);
        const QString text =
            writeSnrestIniSection(&object, QString::fromLatin1(c.indent), QString::fromLatin1(c.prefix));
        tTovixAlgCoreConfig* psConfig = load(text);
        ASSERT_NE(psConfig, nullptr);
        // Starts after the writer's init and the load, so the warnings counted are those raised
        // while the reader takes in the section.
        MessageCapture capture;
        tTovixAlgCoreCommonSnrest* psReader =
            TovixAlgCoreCommonSnrestInit(psRoot, nullptr, psConfig, kR, 2, kFs, c.readPrefix);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psReader, nullptr);
        EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING), 0) << capture.dump();
        EXPECT_EQ(psReader->bActive, 0);
        EXPECT_EQ(psReader->psSnrCalc->bActive, 0);  // both read "Active"
        EXPECT_EQ(psReader->eSnrEstimationType, TOVIX_SNREST_INPUT_SPECTRA);
        EXPECT_EQ(psReader->bNoiseEstEnabled, 0);
        EXPECT_EQ(psReader->iFftOrder, 256);
        EXPECT_FLOAT_EQ(psReader->psSnrCalc->fSpeechActivityThresholddB, -37.0f);
        // An empty list means that no parameter differs. psSm points into psWriter, so the writer
        // has to live until both comparisons are done.
        const QStringList d0 =
            paramDifferences(psSmType->ppsTables[0], psSm, psReader->psSnrCalc->psSmoothing, kFs, kR);
        const QStringList d1 =
            paramDifferences(psSmType->ppsTables[1], psSm, psReader->psSnrCalc->psSmoothing, fBinRate, 1);
        EXPECT_TRUE(d0.isEmpty() && d1.isEmpty()) << (d0 + d1).join('\n').toStdString() << "\n" << text.toStdString();
        EXPECT_EQ(TovixAlgCoreCommonSnrestFree(psReader), 0);
        EXPECT_EQ(TovixAlgCoreCommonSnrestFree(psWriter), 0);
    }
}

// The literal lines: the default threshold as -100, a threshold of -37.5 dB
// rounded to whole dB, the blanks inside the keys.
TEST_F(SnrestGui, SectionLiterals)
{
    tTovixAlgCoreCommonSnrest* ps = TovixAlgCoreCommonSnrestInit(psRoot, nullptr, nullptr, kR, 1, kFs, "");
    ASSERT_NE(ps, nullptr);
    TovixAlgstructCommonSnrest object(ps);
    QString text = writeSnrestIniSection(&object, QString(), QString());
    EXPECT_TRUE(text.contains(QStringLiteral("Snrest Active   = true\r\n\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Snrest eSnr Estimation Type           = InputTimeSignals\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Snrest fSpeech Activity ThresholddB   = -100\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Snrest iFft Order                     = 1024\r\n\r\n")));
    ps->psSnrCalc->fSpeechActivityThreshold = std::pow(10.0f, -37.5f / 20.0f);
    // The same object is asked again and must pick up the new threshold from the module, not
    // repeat its first text.
    text = writeSnrestIniSection(&object, QString(), QString());
    // -37.5 lies halfway between two whole numbers, and the float power and logarithm may land on
    // either side of it, so both roundings are accepted.
    EXPECT_TRUE(text.contains(QStringLiteral("ThresholddB   = -38\r\n")) ||
                text.contains(QStringLiteral("ThresholddB   = -37\r\n")))
        << text.toStdString();
    EXPECT_EQ(TovixAlgCoreCommonSnrestFree(ps), 0);
}

// Offscreen tab: the pages per type and switches, "Main" first and current;
// the calculation's threshold shown in dB and stored linear.
TEST_F(SnrestGui, TabPagesAndThreshold)
{
    struct Case
    {
        const char* text;
        QStringList pages;
        int enabledButtons;
    };
    // Input spectra need no analysis filterbank page, and a disabled calculation has no page of
    // its own. The enabled buttons match the pages other than "Main": 2, 1 and 1.
    const Case cases[] = {
        {"", {"Main", "Analysis filterbank", "SNR calculation"}, 2},
        {"Snrest eSnrEstimationType = InputSpectra\r\n", {"Main", "SNR calculation"}, 1},
        {"Snrest bSnrCalcEnabled = false\r\n", {"Main", "Analysis filterbank"}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        tTovixAlgCoreConfig* psConfig = load(QString::fromLatin1(c.text) + QStringLiteral("Snrest iFftOrder = 256\r\n"));
        tTovixAlgCoreCommonSnrest* ps = TovixAlgCoreCommonSnrestInit(psRoot, nullptr, psConfig, kR, 1, kFs, "");
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
        {
            // The inner block destroys the tab before the module it shows is freed.
            TabAlgoStructureTovixCommonSnrest tab(ps, nullptr, nullptr);
            QStringList pages;
            for (int i = 0; i < tab.tabs()->count(); i++)
                pages << tab.tabs()->tabText(i);
            EXPECT_EQ(pages, c.pages);
            EXPECT_EQ(tab.tabs()->currentIndex(), 0);
            int iEnabled = 0;
            // Counts the enabled overview buttons wherever they sit in the tab, so a button for a
            // part that is switched off must be disabled or absent.
            for (const TovixGuiCommonOverviewPushButton* pButton : tab.findChildren<TovixGuiCommonOverviewPushButton*>())
                iEnabled += pButton->isEnabled() ? 1 : 0;
            EXPECT_EQ(iEnabled, c.enabledButtons);
        }
        EXPECT_EQ(TovixAlgCoreCommonSnrestFree(ps), 0);
    }

    tTovixAlgCoreCommonSnrest* ps = TovixAlgCoreCommonSnrestInit(psRoot, nullptr, nullptr, kR, 1, kFs, "");
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonSnrestCalc page(ps->psSnrCalc, nullptr, nullptr);
        EXPECT_NEAR(page.thresholdBox()->value(), -100.0, 1e-3);
        EXPECT_DOUBLE_EQ(page.thresholdBox()->minimum(), -150.0);
        EXPECT_DOUBLE_EQ(page.thresholdBox()->maximum(), 20.0);
        typeValue(page.thresholdBox(), QStringLiteral("-37.5"));
        // The control stores the fraction that the ini section would round away: -37.5 dB becomes
        // 10^(-1.875), about 0.01334.
        EXPECT_NEAR(ps->psSnrCalc->fSpeechActivityThreshold, std::pow(10.0, -37.5 / 20.0), 1e-7);
    }
    EXPECT_EQ(TovixAlgCoreCommonSnrestFree(ps), 0);
}

// The parameter object registers the calculation's four buffers in its
// context and offers them in "SNR estimation"; the dB display starts 20 dB
// below the activity threshold (-120 dB by default).  Without a calculation
// nothing is registered.
TEST_F(SnrestGui, PlotSignalsAndScenario)
{
    tTovixAlgCoreCommonSnrest* ps = TovixAlgCoreCommonSnrestInit(psRoot, nullptr, nullptr, kR, 2, kFs, "");
    ASSERT_NE(ps, nullptr);
    // Passed to the object as parent, so it is deleted after the object's block has ended and
    // before the module is freed.
    auto* pParent = new TovixPlotterCategory(QStringLiteral("Acoustics"), nullptr, false, nullptr);
    {
        TovixAlgstructCommonSnrest object(ps, pParent);
        ASSERT_NE(object.scenario(), nullptr);
        ASSERT_EQ(object.scenario()->getNumSignals(), 4);
        const char* descriptions[] = {"SNR estimation", "Mean SNR", "Noise smoothed mag.", "Speech smoothed mag."};
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(object.scenario()->getSignalDescription(i), QString::fromLatin1(descriptions[i]));
        EXPECT_NEAR(object.scenario()->getYAxisLogMin(), -120.0f, 1e-3f);
        const tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindInContext(ps->psSnrCalc->psMemManagement, "ppfSnrEst");
        ASSERT_NE(psEntry, nullptr);
        EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psEntry, 0), 2);
        // The default FFT order of 1024 gives 1024 / 2 + 1 = 513 bins, for each of the two
        // channels passed to init.
        EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psEntry, 1), 513);
    }
    delete pParent;
    EXPECT_EQ(TovixAlgCoreCommonSnrestFree(ps), 0);

    tTovixAlgCoreConfig* psConfig = load(QStringLiteral("Snrest bSnrCalcEnabled = false\r\n"));
    ps = TovixAlgCoreCommonSnrestInit(psRoot, nullptr, psConfig, kR, 1, kFs, "");
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    // The temporary object ends with this statement, so nothing refers to the module when it is
    // freed on the next line.
    EXPECT_EQ(TovixAlgstructCommonSnrest(ps, nullptr).scenario(), nullptr);
    EXPECT_EQ(TovixAlgCoreCommonSnrestFree(ps), 0);
}

}  // namespace gui_common_snrest_test
