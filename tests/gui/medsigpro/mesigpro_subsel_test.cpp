// The ME signal processing's subband selections: the parameter object and
// the page over modules made by the real init from a temporary
// "medsigpro_mesigpro.ini" for the three instance keys: the text by default,
// without channels and with every key off its default, a round trip
// through the init, building the page writes nothing, bins with their
// frequencies, the lower sideband moving a small offset up to the band
// width, and the page without layout faults (picture for review).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>

#include <cstring>
#include <string>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "core/medsigpro/mesigpro_subsel.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/mesigpro_subsel_algstruct.h"
#include "gui/medsigpro/mesigpro_subsel_tab.h"
#include "layout_checks.h"
#include "overview_test_helpers.h"
#include "plotter/plotter_category.h"
#include "test_support_gui.h"

namespace gui_medsigpro_mesigpro_subsel_test {

using tSubsel = tTovixAlgCoreMedsigproMesigproSigproSubsel;

const char kIniName[] = "medsigpro_mesigpro.ini";

class MesigproSubselTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        for (tSubsel* ps : m_modules)
            EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproSubselFree(ps), 0);
        m_modules.clear();
        CoreRootTest::TearDown();
    }

    // 1000 Hz, FFT length 1024 (513 bins), a band of 100 subbands.
    tSubsel* make(const std::string& ini, const char* pcKey, int iChannels)
    {
        QFile::remove(QString::fromStdString(m_folder + kIniName));
        writeConfigFile(kIniName, ini);
        tSubsel* ps = TovixAlgCoreMedsigproMesigproSigproSubselInit(psRoot, psRootProfiler, kF, kFs, iChannels, kBins,
                                                                    kOut, kN, "Subband selection", pcKey, 2);
        if (ps != nullptr)
            m_modules.push_back(ps);
        return ps;
    }

    static std::string text(tSubsel* ps)
    {
        TovixPlotterCategory root(QStringLiteral("Root"), nullptr, false, nullptr);
        return TovixAlgstructMedsigproMesigproSigproSubsel(ps, &root).generateIniText().toStdString();
    }

    static constexpr int kF = 64;
    static constexpr float kFs = 1000.0f;
    static constexpr int kN = 1024;
    static constexpr int kBins = 513;
    static constexpr int kOut = 100;

private:
    std::vector<tSubsel*> m_modules;
};

// The switch, then each channel's offset and sideband right-justified; no
// channel gives the switch alone.  Read back by the init, the same fields
// and the same text; a hand-written sideband other than 0 reads as 1.
TEST_F(MesigproSubselTest, TextHoldsEveryChannelsOffsetAndSideband)
{
    struct Case
    {
        const char* pcKey;
        int iChannels;
        const char* pcIni;
        const char* pcText;
    };
    const Case cases[] = {
        {"SigproSubselRef", 0, "", "        SigproSubselRef bActive            = true\r\n"},
        {"SigproSubselMe", 2, "",
         "        SigproSubselMe bActive            = true\r\n"
         "        SigproSubselMe piSubbandOffset    0  =     0\r\n"
         "        SigproSubselMe peSubbandDirection 0  =     1 % 0: LOWER_SUB, 1: UPPER_SUB\r\n"
         "        SigproSubselMe piSubbandOffset    1  =     0\r\n"
         "        SigproSubselMe peSubbandDirection 1  =     1 % 0: LOWER_SUB, 1: UPPER_SUB\r\n"},
        {"SigproSubselSignalRef", 2,
         "SigproSubselSignalRef bActive = false\n"
         "SigproSubselSignalRef piSubbandOffset0 = 412\n"
         "SigproSubselSignalRef peSubbandDirection0 = 0\n"
         "SigproSubselSignalRef piSubbandOffset1 = 7\n"
         "SigproSubselSignalRef peSubbandDirection1 = 5\n",
         "        SigproSubselSignalRef bActive            = false\r\n"
         "        SigproSubselSignalRef piSubbandOffset    0  =   412\r\n"
         "        SigproSubselSignalRef peSubbandDirection 0  =     0 % 0: LOWER_SUB, 1: UPPER_SUB\r\n"
         "        SigproSubselSignalRef piSubbandOffset    1  =     7\r\n"
         "        SigproSubselSignalRef peSubbandDirection 1  =     1 % 0: LOWER_SUB, 1: UPPER_SUB\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcKey);
        tSubsel* a = make(c.pcIni, c.pcKey, c.iChannels);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(text(a), c.pcText);
        tSubsel* b = make(text(a), c.pcKey, c.iChannels);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->bActive, a->bActive);
        for (int i = 0; i < c.iChannels; ++i)
        {
            EXPECT_EQ(b->piSubbandOffsetMeg[i], a->piSubbandOffsetMeg[i]) << i;
            EXPECT_EQ(b->peSubbandDirection[i], a->peSubbandDirection[i]) << i;
        }
        EXPECT_EQ(text(b), c.pcText);
    }
}

// Building the page writes nothing; each row shows its bin, the FFT length
// and the bin's frequency (bin 100 is 100 x fs / N = 97.6563 Hz), offers
// offsets up to bins - band width, and a bin set on the box reaches the
// struct and the label.
TEST_F(MesigproSubselTest, RowsShowAndWriteTheBins)
{
    tSubsel* ps = make("SigproSubselMe piSubbandOffset1 = 100\n"
                       "SigproSubselMe peSubbandDirection1 = 0\n",
                       "SigproSubselMe", 3);
    ASSERT_NE(ps, nullptr);
    std::vector<unsigned char> before(sizeof(tSubsel));
    std::memcpy(before.data(), ps, sizeof(tSubsel));
    const std::vector<int> offsets(ps->piSubbandOffsetMeg, ps->piSubbandOffsetMeg + 3);
    const std::vector<int> directions(ps->peSubbandDirection, ps->peSubbandDirection + 3);
    TabAlgoStructureTovixMedsigproMesigproSigproSubsel page(ps, nullptr, nullptr);
    EXPECT_EQ(std::memcmp(before.data(), ps, sizeof(tSubsel)), 0);
    EXPECT_EQ(std::vector<int>(ps->piSubbandOffsetMeg, ps->piSubbandOffsetMeg + 3), offsets);
    EXPECT_EQ(std::vector<int>(ps->peSubbandDirection, ps->peSubbandDirection + 3), directions);
    EXPECT_EQ(page.group()->title(), QStringLiteral("Subband selection parameters"));
    ASSERT_EQ(page.channels().size(), 3);

    const TabAlgoStructureTovixMedsigproMesigproSigproSubselChannel* r1 = page.channels()[1];
    QStringList labels;
    for (const QLabel* l : r1->findChildren<QLabel*>())
        labels << l->text();
    EXPECT_EQ(labels, QStringList({"Channel 1", "/1024", "97.6563 Hz"}));
    EXPECT_EQ(r1->binBox()->text(), QStringLiteral("Bin 100"));
    EXPECT_EQ(r1->sidebandBox()->currentIndex(), 0);
    EXPECT_EQ(r1->sidebandBox()->itemText(0), QStringLiteral("Lower sideband"));
    EXPECT_EQ(r1->sidebandBox()->itemText(1), QStringLiteral("Upper sideband"));
    EXPECT_EQ(page.channels()[0]->sidebandBox()->currentIndex(), 1);

    TovixGuiSpinBox* pBin = page.channels()[2]->binBox();
    EXPECT_EQ(pBin->minimum(), 0.0);
    EXPECT_EQ(pBin->maximum(), double(kBins - kOut));
    pBin->setValue(kBins);
    EXPECT_EQ(ps->piSubbandOffsetMeg[2], kBins - kOut);
    pBin->setValue(256);
    EXPECT_EQ(ps->piSubbandOffsetMeg[2], 256);
    EXPECT_EQ(page.channels()[2]->frequencyLabel()->text(), QStringLiteral("250 Hz"));
}

// The sideband box stores the direction; the lower sideband moves an offset
// below the band width up to it (10 becomes 100, the label follows) and
// keeps a larger one; the upper sideband never changes the offset.
TEST_F(MesigproSubselTest, LowerSidebandForcesTheOffsetUpToTheBandWidth)
{
    tSubsel* ps = make("SigproSubselRef piSubbandOffset0 = 10\n"
                       "SigproSubselRef piSubbandOffset1 = 300\n",
                       "SigproSubselRef", 2);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigproMesigproSigproSubsel page(ps, nullptr, nullptr);
    struct Step
    {
        int iChannel;
        int iSideband;
        int iOffset;
        const char* pcLabel;
    };
    const Step steps[] = {
        {0, 0, 100, "97.6563 Hz"},  // moved up
        {0, 1, 100, "97.6563 Hz"},  // kept
        {1, 0, 300, "292.969 Hz"},  // already wide enough
        {1, 1, 300, "292.969 Hz"},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.iChannel * 10 + s.iSideband);
        page.channels()[s.iChannel]->sidebandBox()->setCurrentIndex(s.iSideband);
        EXPECT_EQ(ps->peSubbandDirection[s.iChannel], s.iSideband);
        EXPECT_EQ(ps->piSubbandOffsetMeg[s.iChannel], s.iOffset);
        EXPECT_EQ(page.channels()[s.iChannel]->frequencyLabel()->text(), QString::fromLatin1(s.pcLabel));
        EXPECT_EQ(page.channels()[s.iChannel]->binBox()->value(), double(s.iOffset));
    }
    // The text carries what the page set.
    EXPECT_NE(text(ps).find("SigproSubselRef piSubbandOffset    0  =   100\r\n"), std::string::npos);
}

// Without channels the group is empty; with four the page shows no layout
// fault at either width (pictures for review).
TEST_F(MesigproSubselTest, PageShowsNoLayoutFault)
{
    OverviewFontScope font;
    tSubsel* none = make("", "SigproSubselMe", 0);
    ASSERT_NE(none, nullptr);
    TabAlgoStructureTovixMedsigproMesigproSigproSubsel empty(none, nullptr, nullptr);
    EXPECT_TRUE(empty.channels().isEmpty());
    EXPECT_TRUE(empty.group()->findChildren<QWidget*>().isEmpty());

    tSubsel* ps = make("", "SigproSubselMe", 4);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigproMesigproSigproSubsel page(ps, nullptr, nullptr);
    for (int iWidth : {900, 1600})
    {
        SCOPED_TRACE(iWidth);
        const QStringList faults = layoutFaultsAt(&page, iWidth, 600);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        const QString file = reviewPicture(QStringLiteral("medsigpro_mesigpro_subsel_%1.png").arg(iWidth));
        if (!file.isEmpty())
            page.grab().save(file);
    }
}

}  // namespace gui_medsigpro_mesigpro_subsel_test
