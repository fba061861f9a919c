#include "gui/common/siggen_dcgen.h"

#include <QLabel>
#include <QTest>

#include "app/widgets/bound_controls.h"
#include "app/widgets/info_tab.h"
#include "core/common/siggen_dcgen.h"
#include "estimators_gui_fixture.h"

namespace gui_common_siggen_dcgen_test {

namespace
{

class DcgenGui : public EstimatorsGui
{
protected:
    tTovixAlgCoreCommonSiggenDcgen* make(const tTovixAlgCoreConfig* psConfig)
    {
        return TovixAlgCoreCommonSiggenDcgenInit(psRoot, nullptr, psConfig, "SiggenDcgen", "", 64, 44100.0f, 3);
    }
};

}  // namespace

// Three channels give the rows "Channel 0" to "Channel 2"; a value typed as
// 1.5 is in pfValue at once and the section then writes 1.5 for that
// channel; a click switches the channel; the section comes back through
// init.
TEST_F(DcgenGui, TabWritesTheModuleAndTheSectionRoundTrips)
{
    tTovixAlgCoreCommonSiggenDcgen* psWriter = make(nullptr);
    ASSERT_NE(psWriter, nullptr);
    {
        TabAlgoStructureTovixCommonSiggenDcgen tab(psWriter, nullptr, nullptr);
        // The tab names its information page, and the page is compiled in.
        ASSERT_NE(tab.infoTab(), nullptr);
        EXPECT_EQ(tab.infoTab()->url(), QStringLiteral("qrc:/res/gui_pc_common_siggen_dcgen.html"));
        EXPECT_TRUE(tab.infoTab()->isAvailable());
        ASSERT_EQ(tab.channelLabels().size(), 3);
        EXPECT_EQ(tab.channelLabels()[2]->text(), QStringLiteral("Channel 2"));
        TovixGuiSpinBox* pBox = tab.valueBoxes()[1];
        pBox->selectAll();
        QTest::keyClicks(pBox, QStringLiteral("1.5"));
        QTest::keyClick(pBox, Qt::Key_Enter);
        EXPECT_EQ(psWriter->pfValue[1], 1.5f);
        tab.channelBoxes()[1]->click();
        EXPECT_EQ(psWriter->pbActive[1], 1);
    }
    psWriter->bActive = 1;
    psWriter->pfValue[2] = -0.123456f;
    const QString text = TovixAlgstructCommonSiggenDcgen(psWriter).generateIniText();
    EXPECT_TRUE(text.contains(QStringLiteral("    % Dcgenerator: SiggenDcgen\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("    SiggenDcgen pfValue 1           = 1.5\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("    SiggenDcgen pbActive 1          = true\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n\r\n\r\n")));
    tTovixAlgCoreConfig* psConfig = load(text);
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonSiggenDcgen* psReader = make(psConfig);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psReader, nullptr);
    EXPECT_EQ(psReader->bActive, 1);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(psReader->pfValue[i], psWriter->pfValue[i]);
        EXPECT_EQ(psReader->pbActive[i], psWriter->pbActive[i]);
    }
    EXPECT_EQ(TovixAlgCoreCommonSiggenDcgenFree(psReader), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenDcgenFree(psWriter), 0);
}

}  // namespace gui_common_siggen_dcgen_test
