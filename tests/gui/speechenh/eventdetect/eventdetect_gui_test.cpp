// Event detection's and the siren detection's parameter objects and tabs
// over real modules: "eventdetect.ini" (with the selections around the
// siren detection), "siren.ini" and "speechenh.ini" with ICC and event
// detection read back into fresh modules and are written again the same;
// the tabs' pages and the overview boxes bound to the stages' run bytes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>

#include <string>

#include "../speechenh_gui_fixture.h"
#include "app/widgets/overview_page.h"
#include "core/common/sampleratecon.h"
#include "core/common/sampleratecon_v2.h"
#include "core/common/sigsel.h"
#include "core/speechenh/eventdetect/eventdetect.h"
#include "core/speechenh/siren/siren.h"
#include "gui/speechenh/eventdetect/eventdetect_gui.h"
#include "gui/speechenh/siren/siren_gui.h"
#include "gui/speechenh/speechenh_algstruct.h"
#include "gui/speechenh/speechenh_tab.h"

namespace gui_speechenh_eventdetect_eventdetect_gui_test {

namespace
{

// Checks that the settings around the siren detection survive being written as INI text and read
// into a fresh module, and that the boxes on two nested tabs write the run flags of the stages.
// The three tests share this text, which switches on a selection and a rate converter on either
// side of the siren detection. Config files have to be written before a module is built, since its
// creation reads them. The text tests then generate the text, write it over the file, build a
// second module and compare both fields and text. The tab test clicks through the flags and
// finally runs audio with the detection off.
const char kEventdetect[] =
    "bSirenEnabled = true\r\nfSampleRateSiren = 8000\r\niFrameshiftSiren = 64\r\n"
    "bSamplerateconSirenInEnabled = true\r\nbSamplerateconSirenOutEnabled = true\r\n"
    "bSignalselSirenInputEnabled = true\r\nbSignalselSirenOutputEnabled = true\r\n"
    "iNumInputToSiren = 2\r\niNumSirenToOutput = 1\r\n"
    "SirenInSelectChannel0_0 = 2\r\nSirenInSelectChannel0_1 = 0\r\nSirenOutActive = false\r\n";

// Gives the page titles in tab order, so one comparison with a QStringList covers number, order
// and wording of the pages.
QStringList titles(QTabWidget* p)
{
    QStringList t;
    for (int i = 0; i < p->count(); ++i)
        t << p->tabText(i);
    return t;
}

}  // namespace

TEST_F(SpeechenhGuiTest, SpeechenhTextWithIccAndEventDetectionRoundTrips)
{
    writeConfigFile("speechenh_icc.ini", iccPostprocIni());
    writeConfigFile("eventdetect.ini", kEventdetect);
    // The two digits of a key are the indices of the mapping: MicToEvtDetSelectChannel0_0 = 1 must
    // turn up as ppiChannelMapping[0][0] == 1. None of the three entries maps a channel onto its
    // own number.
    writeConfigFile("speechenh.ini", "bIccEnabled = true\r\nbEventdetectEnabled = true\r\n"
                                     "MicToEvtDetSelectChannel0_0 = 1\r\nEventToOutSelectChannel0_3 = 0\r\n"
                                     "MicToIccSelectChannel0_1 = 2\r\n");
    tTovixAlgCoreSpeechenh* ps = make();
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psEventdetect, nullptr);
    ASSERT_NE(ps->psSigselMicToEvtDet, nullptr);
    QString first;
    {
        TovixAlgstructSpeechenh object(ps);
        ASSERT_NE(object.eventdetect(), nullptr);
        first = object.generateIniText();
    }
    // Only the top's own file is replaced; the ICC and event detection files stay as written
    // above, so the second module finds the same stages below it.
    writeConfigFile("speechenh.ini", first.toStdString());
    tTovixAlgCoreSpeechenh* psFresh = make();
    ASSERT_NE(psFresh, nullptr);
    EXPECT_EQ(psFresh->bIccEnabled, 1);
    EXPECT_EQ(psFresh->bEventdetectEnabled, 1);
    EXPECT_EQ(psFresh->psSigselMicToEvtDet->ppiChannelMapping[0][0], 1);
    EXPECT_EQ(psFresh->psSigselEventToOut->ppiChannelMapping[0][3], 0);
    EXPECT_EQ(psFresh->psSigselMicToIcc->ppiChannelMapping[0][1], 2);
    TovixAlgstructSpeechenh again(psFresh);
    // The two texts are generated at different moments, hence the time is taken out on both sides
    // before comparing.
    EXPECT_EQ(withoutGenerationTime(again.generateIniText()).toStdString(),
              withoutGenerationTime(first).toStdString());
}

TEST_F(SpeechenhGuiTest, EventdetectAndSirenTextsRoundTrip)
{
    writeConfigFile("eventdetect.ini", kEventdetect);
    // Three channels here against iNumInputToSiren = 2 in the other file, so the two counts cannot
    // be mistaken for each other in the checks below.
    writeConfigFile("siren.ini", "fSampleRate = 8000\r\niNumChannels = 3\r\n");
    // Built directly on the fixture's memory root and not through make(), so this test frees both
    // modules itself at the end.
    tTovixAlgCoreSpeechenhEventdetect* ps = TovixAlgCoreSpeechenhEventdetectInit(psRoot, psRootProfiler, 64, 16000.0f, 3, 2);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSigselSirenIn, nullptr);
    ASSERT_NE(ps->psSiren, nullptr);
    QString first, firstSiren;
    {
        TovixAlgstructSpeechenhEventdetect object(ps, nullptr);
        ASSERT_NE(object.siren(), nullptr);
        first = object.generateIniText();
        firstSiren = object.siren()->generateIniText();
    }
    // The leading line break ties the key to the start of a line, so a longer key that merely ends
    // in the same name does not match. The spacing around the equals sign is part of the expected
    // text.
    EXPECT_TRUE(firstSiren.contains(QStringLiteral("\r\niNumChannels   =  3\r\n")));
    EXPECT_TRUE(first.contains(QStringLiteral("\r\niNumInputToSiren   =  2\r\n")));
    EXPECT_TRUE(first.contains(QStringLiteral("\r\nbSamplerateconSirenOutEnabled= true\r\n")));
    writeConfigFile("eventdetect.ini", first.toStdString());
    writeConfigFile("siren.ini", firstSiren.toStdString());
    // Same arguments as for the first module: what the caller passes is held equal, and the texts
    // are the only other input.
    tTovixAlgCoreSpeechenhEventdetect* psFresh =
        TovixAlgCoreSpeechenhEventdetectInit(psRoot, psRootProfiler, 64, 16000.0f, 3, 2);
    ASSERT_NE(psFresh, nullptr);
    EXPECT_EQ(psFresh->bSirenEnabled, 1);
    EXPECT_EQ(psFresh->fSampleRateSiren, 8000.0f);
    // Compared with the first module instead of the 64 in the file, so the check also holds if
    // creation adjusts the value.
    EXPECT_EQ(psFresh->iFrameshiftSiren, ps->iFrameshiftSiren);
    EXPECT_EQ(psFresh->iNumInputToSiren, 2);
    EXPECT_EQ(psFresh->iNumSirenToOutput, 1);
    EXPECT_EQ(psFresh->bSignalselSirenOutputEnabled, 1);
    ASSERT_NE(psFresh->psSigselSirenIn, nullptr);
    EXPECT_EQ(psFresh->psSigselSirenIn->ppiChannelMapping[0][0], 2);
    EXPECT_EQ(psFresh->psSigselSirenIn->ppiChannelMapping[0][1], 0);
    // Enabled and active are separate: the output selection exists (enabled is 1 above) yet does
    // not run, as SirenOutActive = false asked for.
    EXPECT_EQ(psFresh->psSigselSirenOut->bActive, 0);
    EXPECT_EQ(psFresh->psSiren->iNumChannels, 3);
    EXPECT_EQ(psFresh->psSiren->fSampleRate, 8000.0f);
    {
        // The scope ends the parameter object before the module it refers to is freed.
        TovixAlgstructSpeechenhEventdetect again(psFresh, nullptr);
        EXPECT_EQ(withoutGenerationTime(again.generateIniText()).toStdString(),
                  withoutGenerationTime(first).toStdString());
        EXPECT_EQ(withoutGenerationTime(again.siren()->generateIniText()).toStdString(),
                  withoutGenerationTime(firstSiren).toStdString());
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhEventdetectFree(psFresh), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhEventdetectFree(ps), 0);
}

// Inside the top: the event-detection tab's pages, its overview boxes on the
// stages' run bytes, and the top's event-detection row on its selections'
// and converters' run bytes (never on the family enable).
TEST_F(SpeechenhGuiTest, EventDetectionTabsBindTheStagesRunBytes)
{
    writeConfigFile("eventdetect.ini", kEventdetect);
    writeConfigFile("speechenh.ini", "bEventdetectEnabled = true\r\n");
    tTovixAlgCoreSpeechenh* ps = make();
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSpeechenhEventdetect* e = ps->psEventdetect;
    ASSERT_NE(e, nullptr);
    TabAlgoStructureTovixSpeechEnh tab(ps, nullptr, nullptr);
    tab.show();
    EXPECT_EQ(titles(tab.tabs()), (QStringList{"Main", "Event detection", "Signal selection", "Sample rate conversion"}));
    auto* pEd = qobject_cast<TabAlgoStructureTovixSpeechEnhEventdetect*>(
        tab.familyTab(TabAlgoStructureTovixSpeechEnh::Family::Eventdetect));
    // qobject_cast gives null for a page of another type, so this checks the type as well as the
    // presence.
    ASSERT_NE(pEd, nullptr);
    EXPECT_EQ(titles(pEd->tabs()), (QStringList{"Main", "Siren detection", "Signal selection", "Sample rate conversion"}));
    EXPECT_EQ(titles(pEd->sigselPage()->tabs()), (QStringList{"Signal selection for Siren detection input",
                                                              "Signal selection for Siren detection output"}));
    EXPECT_EQ(titles(pEd->srcPage()->tabs()), (QStringList{"Sample rate conversion siren detection input",
                                                           "Sample rate conversion siren detection output"}));
    auto click = [](QCheckBox* p) { QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(4, p->height() / 2)); };
    // The stages in signal order, held as pointers to their flags so that the loop reads the live
    // value after each click.
    T_BOOL* apbStage[5] = {&e->psSigselSirenIn->bActive, &e->psSamplerateconSirenIn->bActive, &e->psSiren->bActive,
                           &e->psSamplerateconSirenOut->bActive, &e->psSigselSirenOut->bActive};
    const auto& edBoxes = pEd->overview()->checkBoxes();
    ASSERT_EQ(edBoxes.size(), 5u);
    for (int b = 0; b < 5; ++b)
    {
        // The start value is read, not assumed: the output selection starts at 0 because of
        // SirenOutActive = false, so its box goes 0, 1, 0.
        const T_BOOL before = *apbStage[b];
        click(edBoxes[size_t(b)]);
        EXPECT_EQ(*apbStage[b], before ? 0 : 1) << b;
        click(edBoxes[size_t(b)]);
        EXPECT_EQ(*apbStage[b], before) << b;
    }
    // The top's event-detection row (boxes 20..24).
    const auto& boxes = tab.overview()->checkBoxes();
    ASSERT_EQ(boxes.size(), 25u);
    // A converter has a flag for each direction: the input side is watched on bActiveDown, the
    // output side on bActiveUp.
    T_BOOL* apbRow[5] = {&ps->psSigselMicToEvtDet->bActive, &ps->psSrcEventdetectIn->bActiveDown, &e->bActive,
                         &ps->psSrcEventdetectOut->bActiveUp, &ps->psSigselEventToOut->bActive};
    for (int b = 0; b < 5; ++b)
    {
        // Box 20 + b belongs to entry b, so b = 2 is box 22, the event detection's own flag.
        QCheckBox* p = boxes[size_t(20 + b)];
        // A disabled widget ignores the mouse, so the click below would change nothing.
        ASSERT_TRUE(p->isEnabled()) << b;
        const T_BOOL before = *apbRow[b];
        click(p);
        EXPECT_EQ(*apbRow[b], before ? 0 : 1) << b;
        EXPECT_EQ(ps->bEventdetectEnabled, 1);
        // The second click restores the flag; the frame run at the end starts from the state the
        // module was built with.
        click(p);
    }
    // Frames run, the family switched off on its box: input copied out.
    click(boxes[22]);
    // The click toggles, so 0 here also confirms that the loop left the flag at 1.
    ASSERT_EQ(e->bActive, 0);
    // A ramp from 0 to 0.63 gives every sample its own value, so a delay, a swap or a gain would
    // show in the output.
    for (int n = 0; n < 64; ++n)
        mic.data[0][size_t(n)] = 0.01f * float(n);
    process();
    // Compared without tolerance, since a plain copy must not alter a sample.
    EXPECT_EQ(lsp.data[0], mic.data[0]);
}

}  // namespace gui_speechenh_eventdetect_eventdetect_gui_test
