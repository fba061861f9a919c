// Offset removal tab offscreen: the detrending length shown at once with
// three decimals, its range 0 to 100 s in steps of 1 ms, and what typing
// writes into the module (the running module keeps the length it was
// initialised with).

#include "gui/common/offset_removal.h"

#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "app/widgets/bound_controls.h"
#include "core/common/offset_removal.h"
#include "estimators_gui_fixture.h"
#include "noiseest_gui_fixture.h"

namespace gui_common_offset_removal_test {

namespace
{

class OffsetRemovalTab : public EstimatorsGui
{
};

}  // namespace

TEST_F(OffsetRemovalTab, ShowsAndWritesTheDetrendingLength)
{
    tTovixAlgCoreConfig* psConfig = load(QStringLiteral("Detrendinglength = 2.5\r\n"));
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonOffsetRemoval* ps =
        TovixAlgCoreCommonOffsetRemovalInit(psRoot, psRootProfiler, psConfig, 64, 16000.0f, 2);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    const int iFrames = ps->iNumFrames;
    EXPECT_EQ(iFrames, static_cast<int>(2.5f * 16000.0f / 64));
    {
        TabAlgoStructureTovixCommonOffsetremoval tab(ps, nullptr, nullptr);
        EXPECT_EQ(tab.parametersGroup()->title(), "Parameters");
        TovixGuiSpinBox* pBox = tab.lengthBox();
        EXPECT_DOUBLE_EQ(pBox->value(), 2.5);
        EXPECT_EQ(pBox->decimals(), 3);
        EXPECT_DOUBLE_EQ(pBox->minimum(), 0.0);
        EXPECT_DOUBLE_EQ(pBox->maximum(), 100.0);
        EXPECT_NEAR(pBox->singleStep(), 0.001, 1e-9);
        EXPECT_EQ(ps->fDetrendinglength, 2.5f);  // building wrote nothing
        bool bLabel = false;
        for (const QLabel* p : tab.findChildren<QLabel*>())
            bLabel = bLabel || p->text() == "Detrending length (sec.): ";
        EXPECT_TRUE(bLabel);
        struct Case
        {
            const char* text;
            float stored;
        };
        const Case cases[] = {{"0", 0.0f}, {"12.345", 12.345f}, {"100", 100.0f}, {"0.001", 0.001f}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.text);
            typeValue(pBox, QString::fromLatin1(c.text));
            EXPECT_NEAR(ps->fDetrendinglength, c.stored, 1e-6f);
        }
        pBox->stepBy(1);
        EXPECT_NEAR(ps->fDetrendinglength, 0.002f, 1e-6f);
        EXPECT_EQ(ps->iNumFrames, iFrames);  // taken at the next initialisation
    }
    EXPECT_EQ(TovixAlgCoreCommonOffsetRemovalFree(ps), 0);
}

}  // namespace gui_common_offset_removal_test
