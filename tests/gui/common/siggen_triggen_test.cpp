#include "gui/common/siggen_triggen.h"

#include "app/widgets/bound_controls.h"
#include "app/widgets/info_tab.h"
#include "core/common/siggen_triggen.h"
#include "estimators_gui_fixture.h"

namespace gui_common_siggen_triggen_test {

namespace
{

class TriggenGui : public EstimatorsGui
{
protected:
    tTovixAlgCoreCommonSiggenTriggen* make(const tTovixAlgCoreConfig* psConfig)
    {
        return TovixAlgCoreCommonSiggenTriggenInit(psRoot, nullptr, psConfig, "SiggenTriggen", "", 64, 44100.0f, 1);
    }
};

}  // namespace

// The three boxes write the running module; a pulse length of 0.001 s is
// written as 0.001000 with the comment " % s ", the rate with " % Hz "; the
// section comes back through init (the comments are left out by the
// reader).
TEST_F(TriggenGui, TabWritesTheModuleAndTheSectionRoundTrips)
{
    tTovixAlgCoreCommonSiggenTriggen* psWriter = make(nullptr);
    ASSERT_NE(psWriter, nullptr);
    {
        TabAlgoStructureTovixCommonSiggenTriggen tab(psWriter, nullptr, nullptr);
        // The tab names its information page, and the page is compiled in.
        ASSERT_NE(tab.infoTab(), nullptr);
        EXPECT_EQ(tab.infoTab()->url(), QStringLiteral("qrc:/res/gui_pc_nerve_analysis_trigger_overview.html"));
        EXPECT_TRUE(tab.infoTab()->isAvailable());
        EXPECT_DOUBLE_EQ(tab.rateBox()->value(), 3.0);
        EXPECT_EQ(tab.lengthBox()->decimals(), 6);
        tab.rateBox()->setValue(7.5);
        tab.amplitudeBox()->setValue(2.25);
        EXPECT_EQ(psWriter->fPulseRate, 7.5f);
        EXPECT_EQ(psWriter->fAmplitude, 2.25f);
    }
    const QString text = TovixAlgstructCommonSiggenTriggen(psWriter).generateIniText();
    EXPECT_TRUE(text.contains(QStringLiteral("    % Triggenerator: SiggenTriggen\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("    SiggenTriggen fPulseLength        = 0.001000 % s \r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("    SiggenTriggen fPulseRate          = 7.5 % Hz \r\n")));
    psWriter->bActive = 0;
    psWriter->fPulseLength = 0.0125f;
    tTovixAlgCoreConfig* psConfig = load(TovixAlgstructCommonSiggenTriggen(psWriter).generateIniText());
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonSiggenTriggen* psReader = make(psConfig);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psReader, nullptr);
    EXPECT_EQ(psReader->bActive, 0);
    EXPECT_EQ(psReader->fPulseRate, 7.5f);
    EXPECT_EQ(psReader->fAmplitude, 2.25f);
    EXPECT_EQ(psReader->fPulseLength, 0.0125f);
    EXPECT_EQ(TovixAlgCoreCommonSiggenTriggenFree(psReader), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenTriggenFree(psWriter), 0);
}

}  // namespace gui_common_siggen_triggen_test
