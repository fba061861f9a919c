// The speech communication's page and parameter object with its two
// telephony variants, and the MAD telephony's page and parameter object:
// pages, blocks and boxes by what exists and is active at start-up, the
// parameter objects (files in the registry, plot signals) made only for an
// active variant, the MAD file's round trip, and the hooks.
#include <gtest/gtest.h>

#include <QDateTime>

#include <memory>
#include <string>

#include "app/widgets/overview_page.h"
#include "core/uwsigpro/communication/underwater_communication.h"
#include "core/uwsigpro/communication/underwater_telephony.h"
#include "core/uwsigpro/communication/uwc_mad_comm.h"
#include "core/uwsigpro/uwsigpro.h"
#include "core_root_fixture.h"
#include "gui/uwsigpro/communication/underwater_communication_algstruct.h"
#include "gui/uwsigpro/communication/underwater_communication_tab.h"
#include "gui/uwsigpro/communication/underwater_telephony_algstruct.h"
#include "gui/uwsigpro/communication/uwc_mad_comm_algstruct.h"
#include "gui/uwsigpro/communication/uwc_mad_comm_tab.h"
#include "gui/uwsigpro/communication/uwc_speech_comm_algstruct.h"
#include "gui/uwsigpro/communication/uwc_speech_comm_tab.h"
#include "ini/ini_registry.h"
#include "overview_layout_checks.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support_gui.h"

namespace
{

// Walks the linked registry and counts matches instead of stopping at the first, so a file
// registered twice shows up as 2.
int speechCommRegistered(const QString& fileName)
{
    int n = 0;
    for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        n += e->iniFileName == fileName ? 1 : 0;
    return n;
}

class UwcSpeechCommTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        // A test that frees the node itself sets the pointer to null, and this guard then prevents
        // a second free.
        if (m_top && m_top->psUnderwaterCommunication != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreUnderwaterCommunicationFree(m_top->psUnderwaterCommunication), 0);
        }
        CoreRootTest::TearDown();
    }
    // Two microphones, one hydrophone, one projector, one loudspeaker; the
    // speech branch on, with the given speech switches and variant files.
    tTovixAlgCoreUwcSpeechComm* start(const std::string& speech, const std::string& telephony,
                                      const std::string& mad)
    {
        writeConfigFile("sonar_processing_underwatercommunication.ini",
                        "bUnderwaterSpeechCommEnabled = true\n" + speech);
        // Both variant files are written on each start, also for a variant that is switched off,
        // so a case does not depend on the files of the case before.
        writeConfigFile("sonar_processing_underwatertelephony.ini", telephony);
        writeConfigFile("sonar_processing_mad_telephony.ini", mad);
        // Replacing the holder does not free the communication node hung on the old one, so a test
        // that calls start() again has to free that node first.
        m_top.reset(new tTovixAlgCoreUwsigpro());
        m_top->psUnderwaterCommunication =
            TovixAlgCoreUnderwaterCommunicationInit(psRoot, psRootProfiler, 256, 96000.0f, 2, 1, 1, 1, 1024);
        return m_top->psUnderwaterCommunication == nullptr ? nullptr
                                                          : m_top->psUnderwaterCommunication->psSpeechComm;
    }
    std::unique_ptr<tTovixAlgCoreUwsigpro> m_top;
};

// Two switches act per variant. The one in the communication file decides whether it exists and
// has a page; the one in its own file decides whether its block is enabled and a parameter object
// is made.
TEST_F(UwcSpeechCommTest, PagesBlocksAndParameterObjectsFollowTheVariantsAtStartUp)
{
    struct Case
    {
        const char* pcName;
        std::string speech, telephony, mad;
        bool bAnalog, bAnalogActive, bMad, bMadActive;
    };
    // In the second row the analog telephony exists, so its page is there, but its file says
    // bActive = false, so its block is grey, its parameter object is null and its file is missing
    // from the registry.
    const Case cases[] = {
        {"both on", "", "bActive = true\n", "bMadCommActive = true\n", true, true, true, true},
        {"analog off in its file", "bMadCommEnabled = false\n", "bActive = false\n", "", true, false, false, false},
        {"only MAD", "bAnalogCommEnabled = false\n", "", "bMadCommActive = true\n", false, false, true, true},
        {"MAD off in its file", "bAnalogCommEnabled = false\n", "", "bMadCommActive = false\n", false, false, true,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tTovixAlgCoreUwcSpeechComm* ps = start(c.speech, c.telephony, c.mad);
        ASSERT_NE(ps, nullptr);
        {
            TabAlgStructTovixUwcSpeechComm tab(ps, m_top.get(), nullptr, nullptr);
            QStringList titles;
            for (int i = 0; i < tab.pages()->count(); i++)
                titles << tab.pages()->tabText(i);
            QStringList expected = {"Main"};
            if (c.bAnalog)
                expected << "Analog Telephony";
            if (c.bMad)
                expected << "MAD Telephony";
            EXPECT_EQ(titles, expected);
            TabAlgoStructureCommonOverviewGui* o = tab.overview();
            // Blocks are counted for built variants, active or not, so the first row has 2 and the
            // others 1.
            const size_t n = size_t(c.bAnalog) + size_t(c.bMad);
            ASSERT_EQ(o->pushButtons().size(), n);
            ASSERT_EQ(o->checkBoxes().size(), n);
            EXPECT_EQ(o->labels().size(), 8u);
            // Blocks are packed without gaps: the MAD block has index 1 behind the analog one and
            // index 0 when that is absent.
            size_t i = 0;
            if (c.bAnalog)
            {
                EXPECT_EQ(o->pushButtons()[i]->isEnabled(), c.bAnalogActive);
                EXPECT_EQ(o->checkBoxes()[i]->isEnabled(), c.bAnalogActive);
                // A disabled box ignores a click, so the switching is tried for an active variant
                // only.
                if (c.bAnalogActive)
                {
                    // Unticking stops the telephony from the next frame; ticking resumes it.
                    o->checkBoxes()[i]->click();
                    EXPECT_EQ(ps->psAnalogTelephony->bActive, 0);
                    o->checkBoxes()[i]->click();
                    EXPECT_EQ(ps->psAnalogTelephony->bActive, 1);
                }
                ++i;
            }
            if (c.bMad)
            {
                EXPECT_EQ(o->pushButtons()[i]->isEnabled(), c.bMadActive);
                EXPECT_EQ(o->checkBoxes()[i]->isEnabled(), c.bMadActive);
                TabAlgoStructureTovixUwcMadComm* pMad = tab.madPage();
                ASSERT_NE(pMad, nullptr);
                EXPECT_EQ(pMad->pages()->count(), 1);
                TabAlgoStructureCommonOverviewGui* m = pMad->overview();
                ASSERT_EQ(m->pushButtons().size(), 15u);
                ASSERT_EQ(m->checkBoxes().size(), 15u);
                for (size_t b = 0; b < 15; b++)
                {
                    EXPECT_EQ(m->pushButtons()[b]->isEnabled(), c.bMadActive) << b;
                    EXPECT_EQ(m->pushButtons()[b]->pTargetPage, nullptr) << b;
                    EXPECT_EQ(m->checkBoxes()[b]->isEnabled(), c.bMadActive) << b;
                }
                EXPECT_EQ(m->labels().size(), 8u);
                if (c.bMadActive)
                {
                    // Any one box switches the whole MAD telephony.
                    m->checkBoxes()[9]->click();
                    EXPECT_EQ(ps->psMadComm->bMadCommActive, 0);
                    // A different box switches back on what box 9 switched off, so both act on the
                    // one field.
                    m->checkBoxes()[0]->click();
                    EXPECT_EQ(ps->psMadComm->bMadCommActive, 1);
                }
            }
            // Hooks reach the analog page only when it exists; they do nothing harmful.
            tab.startProcessing();
            tab.stopProcessing();
            // The first row alone has both variants, so the layout is checked and the pictures are
            // made once, with the diagram at its fullest.
            if (c.bAnalog && c.bMad)
            {
                for (int w : {1100, 1600})
                {
                    const QStringList faults = overviewFaultsAt(&tab, w, 700);
                    EXPECT_TRUE(faults.isEmpty()) << w << ": " << faults.join(QStringLiteral("\n")).toStdString();
                }
                EXPECT_TRUE(tab.grab().save(reviewPicture(QStringLiteral("uwc_speech_comm.png"))));
                // A tab page that is not current stays hidden, so the MAD page is brought to the
                // front before it is measured and grabbed.
                tab.pages()->setCurrentWidget(tab.madPage());
                const QStringList faults = overviewFaultsAt(tab.madPage(), 1400, 700);
                EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
                EXPECT_TRUE(tab.madPage()->grab().save(reviewPicture(QStringLiteral("uwc_mad_telephony.png"))));
            }
        }
        {
            TovixAlgstructUwcSpeechComm object(ps);
            EXPECT_EQ(object.analogTelephony() != nullptr, c.bAnalog && c.bAnalogActive);
            EXPECT_EQ(object.madTelephony() != nullptr, c.bMad && c.bMadActive);
            // The counts also show that the object takes its entries out when it is destroyed: the
            // analog file is counted once in the first row and must be back to 0 in the second.
            EXPECT_EQ(speechCommRegistered(QStringLiteral("sonar_processing_underwatertelephony.ini")),
                      int(c.bAnalog && c.bAnalogActive));
            EXPECT_EQ(speechCommRegistered(QStringLiteral("sonar_processing_mad_telephony.ini")),
                      int(c.bMad && c.bMadActive));
            // The plot chain: the later tree goes first.
            if (object.madTelephony())
                delete object.madTelephony()->category();
            if (object.analogTelephony())
                delete object.analogTelephony()->category();
        }
        EXPECT_EQ(TovixAlgCoreUnderwaterCommunicationFree(m_top->psUnderwaterCommunication), 0);
        // Null tells TearDown that nothing is left to free; the next start() hangs a new node on a
        // new holder.
        m_top->psUnderwaterCommunication = nullptr;
    }
}

TEST_F(UwcSpeechCommTest, MadFileRoundTripsAndItsTwoSignalsAreRegistered)
{
    tTovixAlgCoreUwcSpeechComm* ps = start("bAnalogCommEnabled = false\n", "", "bMadCommActive = true\n");
    ASSERT_NE(ps, nullptr);
    // The same fixed moment is passed to iniText each time, so the clock cannot make two texts
    // differ.
    const QDateTime when(QDate(2024, 3, 5), QTime(9, 7));
    QString first;
    // The plot objects are torn down in reverse: the object's category, the object, then this
    // root, which was made first.
    auto* pRoot = new TovixPlotterCategory(QStringLiteral("MAD test"), nullptr, true, nullptr);
    {
        TovixAlgstructUwcSpeechMadComm object(ps->psMadComm);
        EXPECT_TRUE(object.signalsRegistered());
        auto* pScenario = new TovixPlotterScenario(QStringLiteral("Both"), pRoot, true, nullptr);
        EXPECT_GE(pScenario->addSignal(ps->psMadComm->psMemManagement, ps->psMadComm->ppfEnergyRedTX), 0);
        EXPECT_GE(pScenario->addSignal(ps->psMadComm->psMemManagement, ps->psMadComm->ppfEnergyRedRX), 0);
        first = object.iniText(when);
        delete object.category();
    }
    delete pRoot;
    EXPECT_TRUE(first.contains(QStringLiteral("% ToVIX configuration file --- Settings of the MAD module\r\n")));
    // endsWith pins the module section as the last of the file: a percent sign and 113 dashes, the
    // switch, then a blank line, with CR LF line ends.
    EXPECT_TRUE(first.endsWith(QStringLiteral("% Module activation\r\n") + QStringLiteral("%") +
                               QString(113, QLatin1Char('-')) + QStringLiteral("\r\nbMadCommActive = true\r\n\r\n")))
        << first.toStdString();
    // Switched off and written: a fresh node reads it off, and writes the same text.
    ps->psMadComm->bMadCommActive = 0;
    {
        TovixAlgstructUwcSpeechMadComm object(ps->psMadComm);
        first = object.iniText(when);
        delete object.category();
    }
    EXPECT_EQ(TovixAlgCoreUnderwaterCommunicationFree(m_top->psUnderwaterCommunication), 0);
    m_top->psUnderwaterCommunication = nullptr;
    // The written text, with its percent comments and CR LF line ends, is fed back as the MAD
    // file, so the reader has to cope with what the writer makes.
    ps = start("bAnalogCommEnabled = false\n", "", first.toStdString());
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->psMadComm->bMadCommActive, 0);
    {
        // The node exists though it is inactive, so the object is made on it directly; the speech
        // object makes none for an inactive variant.
        TovixAlgstructUwcSpeechMadComm object(ps->psMadComm);
        EXPECT_EQ(object.iniText(when), first);
        delete object.category();
    }
}

// Covers the links from the top: the speech page and the parameter objects are reached through the
// communication tab and object, not built directly as in the tests before.
TEST_F(UwcSpeechCommTest, CommunicationTabAndObjectReachTheSpeechBranch)
{
    tTovixAlgCoreUwcSpeechComm* ps = start("", "bActive = true\n", "bMadCommActive = true\n");
    ASSERT_NE(ps, nullptr);
    TabAlgStructTovixUnderwaterCommunication tab(m_top.get(), nullptr, nullptr);
    ASSERT_NE(tab.speechPage(), nullptr);
    EXPECT_EQ(tab.pages()->widget(1), tab.speechPage());
    tab.startProcessing();
    tab.stopProcessing();
    // Object and page are locals, so both are destroyed before TearDown frees the node they refer
    // to.
    TovixAlgstructUnderwaterCommunication object(m_top->psUnderwaterCommunication);
    ASSERT_NE(object.speechComm(), nullptr);
    // ASSERT is used because both pointers are followed below; the MAD category is deleted before
    // the analog one, in the same order as in the first test.
    ASSERT_NE(object.speechComm()->analogTelephony(), nullptr);
    ASSERT_NE(object.speechComm()->madTelephony(), nullptr);
    delete object.speechComm()->madTelephony()->category();
    delete object.speechComm()->analogTelephony()->category();
}

}  // namespace
