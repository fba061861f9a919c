#include "gui/common/histogram.h"

#include "core/common/histogram.h"
#include "estimators_gui_fixture.h"
#include "test_support.h"

namespace
{

class HistogramGui : public EstimatorsGui
{
};

}  // namespace

// The INI text: four blanks, the module key, the switch and an empty line;
// read back by init under the module key.
TEST_F(HistogramGui, IniTextRoundTripsThroughInit)
{
    for (bool bActive : {false, true})
    {
        tTovixAlgCoreCommonHistogram* psWriter = TovixAlgCoreCommonHistogramInit(
            psRoot, nullptr, nullptr, "RrHist", "RR durations", 64, 1000.0f, 1, "RR in s", 8, 2000, 100, 2.0f, 0.25f,
            0.0125f);
        ASSERT_NE(psWriter, nullptr);
        psWriter->bActive = bActive ? 1 : 0;
        const QString text = TovixAlgstructCommonHistogram(psWriter).generateIniText();
        EXPECT_EQ(text, QStringLiteral("    RrHist bActive = ") + (bActive ? QStringLiteral("true") : QStringLiteral("false")) +
                            QStringLiteral("\r\n\r\n"));
        tTovixAlgCoreConfig* psConfig = load(text);
        ASSERT_NE(psConfig, nullptr);
        tTovixAlgCoreCommonHistogram* psReader = TovixAlgCoreCommonHistogramInit(
            psRoot, nullptr, psConfig, "RrHist", "", 64, 1000.0f, 1, "RR in s", 8, 2000, 100, 2.0f, 0.25f, 0.0125f);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psReader, nullptr);
        EXPECT_EQ(psReader->bActive, psWriter->bActive);
        EXPECT_EQ(TovixAlgCoreCommonHistogramFree(psReader), 0);
        EXPECT_EQ(TovixAlgCoreCommonHistogramFree(psWriter), 0);
    }
}
