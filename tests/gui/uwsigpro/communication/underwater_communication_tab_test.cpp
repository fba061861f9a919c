// The communication node's page: which pages and blocks the branches the
// core created give, the "On" boxes on the branches' switch bytes, the
// processing hooks reaching the data modem tab, and the block diagram in the
// layout check.
#include <gtest/gtest.h>

#include <QTimer>

#include <memory>
#include <string>

#include "app/widgets/overview_page.h"
#include "core/uwsigpro/communication/underwater_communication.h"
#include "core/uwsigpro/uwsigpro.h"
#include "core_root_fixture.h"
#include "gui/uwsigpro/communication/underwater_communication_tab.h"
#include "gui/uwsigpro/communication/uwd_tab.h"
#include "overview_layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"
#include "../../../core/uwsigpro/communication/uwd_fixture.h"

namespace
{

class UnderwaterCommunicationTabTest : public CoreRootTest
{
protected:
    // Frees the node when an assertion ended the test inside the loop. After a complete pass the
    // pointer is null, so nothing is freed twice.
    void TearDown() override
    {
        if (m_top && m_top->psUnderwaterCommunication != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreUnderwaterCommunicationFree(m_top->psUnderwaterCommunication), 0);
        }
        CoreRootTest::TearDown();
    }
    // Owns only the outer structure. The communication node in it needs its own free call before
    // this pointer is reset.
    std::unique_ptr<tTovixAlgCoreUwsigpro> m_top;
};

TEST_F(UnderwaterCommunicationTabTest, PagesBlocksAndBoxesFollowTheBranchesTheCoreCreated)
{
    struct Case
    {
        const char* pcFile;
        bool bSpeech, bData;
    };
    // The third case switches off two of the speech branch's parts and still expects the branch
    // itself, so its block and page must not depend on those parts.
    const Case cases[] = {
        {"bUnderwaterDataCommEnabled = false\n", false, false},
        {"bUnderwaterDataCommEnabled = true\n", false, true},
        {"bUnderwaterSpeechCommEnabled = true\nbAnalogCommEnabled = false\nbMadCommEnabled = false\n"
         "bUnderwaterDataCommEnabled = true\n",
         true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcFile);
        writeConfigFile("sonar_processing_underwatercommunication.ini", c.pcFile);
        // Both files must be in place before the init call; the modem's file is written in every
        // case, also where the data branch is off.
        writeConfigFile("sonar_processing_underwater_data_comm.ini", UwdModemFile().text());
        // The parentheses value-initialise the structure, so its pointers are null until the node
        // is assigned.
        m_top.reset(new tTovixAlgCoreUwsigpro());
        m_top->psUnderwaterCommunication =
            TovixAlgCoreUnderwaterCommunicationInit(psRoot, psRootProfiler, 256, 48000.0f, 2, 1, 1, 2, 1024);
        ASSERT_NE(m_top->psUnderwaterCommunication, nullptr);
        {
            TabAlgStructTovixUnderwaterCommunication tab(m_top.get(), nullptr, nullptr);
            // "Main" is always there and each branch adds one page: 1, 2 and 3 pages for the three
            // cases.
            EXPECT_EQ(tab.pages()->count(), 1 + int(c.bSpeech) + int(c.bData));
            EXPECT_EQ(tab.pages()->tabText(0), QStringLiteral("Main"));
            EXPECT_EQ(tab.pages()->currentIndex(), 0);
            TabAlgoStructureCommonOverviewGui* o = tab.overview();
            // Both blocks stay in the diagram without their branches and are only disabled. The
            // sizes are asserted because the lines below index the lists.
            ASSERT_EQ(o->pushButtons().size(), 2u);
            ASSERT_EQ(o->checkBoxes().size(), 2u);
            EXPECT_EQ(o->pushButtons()[0]->isEnabled(), c.bSpeech);
            EXPECT_EQ(o->pushButtons()[1]->isEnabled(), c.bData);
            EXPECT_EQ(o->checkBoxes()[0]->isEnabled(), c.bSpeech);
            EXPECT_EQ(o->checkBoxes()[1]->isEnabled(), c.bData);
            // The labels do not depend on the case; the diagram shows all 12 even with both
            // branches off.
            EXPECT_EQ(o->labels().size(), 12u);
            EXPECT_EQ(o->connectors().size() >= 13u, true);
            if (c.bData)
            {
                tTovixAlgCoreUwd* psModem = m_top->psUnderwaterCommunication->psDataComm;
                // Unticking the data branch's box writes the modem's switch.
                o->checkBoxes()[1]->click();
                // The box starts ticked, so the first click writes 0 and the second 1.
                EXPECT_EQ(psModem->bActive, 0);
                o->checkBoxes()[1]->click();
                EXPECT_EQ(psModem->bActive, 1);
                // The hooks reach the data modem tab (its display timer).
                tab.startProcessing();
                // An active timer shows that the start went through the node's page to the data
                // page; the stop must end it again.
                EXPECT_TRUE(tab.dataPage()->displayTimer()->isActive());
                tab.stopProcessing();
                EXPECT_FALSE(tab.dataPage()->displayTimer()->isActive());
            }
            if (c.bSpeech)
            {
                o->checkBoxes()[0]->click();
                // The speech branch's switch is a field with a name of its own, not bActive as in
                // the modem.
                EXPECT_EQ(m_top->psUnderwaterCommunication->psSpeechComm->bUnderwaterSpeechCommActive, 0);
            }
            // Only the third case has both branches, so the full diagram is laid out and saved
            // once.
            if (c.bData && c.bSpeech)
            {
                for (int w : {1100, 1600})
                {
                    const QStringList faults = overviewFaultsAt(&tab, w, 700);
                    EXPECT_TRUE(faults.isEmpty()) << w << ": " << faults.join(QStringLiteral("\n")).toStdString();
                }
                EXPECT_TRUE(tab.grab().save(reviewPicture(QStringLiteral("uwcomm_overview.png"))));
            }
        }
        // The tab's block has ended by now, so no widget points into the node any longer.
        EXPECT_EQ(TovixAlgCoreUnderwaterCommunicationFree(m_top->psUnderwaterCommunication), 0);
        // Keeps TearDown from freeing the node a second time.
        m_top->psUnderwaterCommunication = nullptr;
    }
}

}  // namespace
