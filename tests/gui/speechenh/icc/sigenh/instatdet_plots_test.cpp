// Plot registration of a seat's instationarity detection over a real top
// (seat (1,0): three microphones, ten mel bands, K 129): the registered
// entries of both memory contexts and the seven scenarios with their
// channels as golden tables, and a failed registration that ends it before
// any scenario.

#include "gui/speechenh/icc/sigenh/instatdet_plots.h"

#include <QStringList>

#include <string>

#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/instatdet.h"
#include "plotter/plot_channel.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "sigenh_gui_fixture.h"

namespace gui_speechenh_icc_sigenh_instatdet_plots_test {

namespace
{

// "name kind/type/scale/domain axis:size ..." of every entry, in
// registration order.
QStringList entries(const tTovixAlgCoreMemManagement* psMem)
{
    QStringList list;
    // Follows the context's linked list until psNext is null; an empty context gives an empty
    // list.
    for (const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(psMem); e != nullptr; e = e->psNext)
    {
        QString line = QStringLiteral("%1 %2/%3/%4/%5")
                           .arg(e->pcName)
                           .arg(e->iKind)
                           .arg(e->iDataType)
                           .arg(e->iScale)
                           .arg(e->iDomain);
        // Pairs each axis kind with the size at the same index. An entry without dimensions adds
        // nothing, as with bActiveWindNoiseEst, whose line ends after "1/7/0/0".
        for (int d = 0; d < e->iNumDims; ++d)
            line += QStringLiteral(" %1:%2").arg(e->piAxes[d]).arg(e->piDims[d]);
        // The walk meets the newest entry first, so prepending restores the order of registration.
        list.prepend(line);
    }
    return list;
}

// Element of the microphone axis the channel shows (0 without one).
int microphone(TovixPlotterChannel* ch)
{
    // Takes the first microphone axis that has a selection; an axis whose selection pointer is
    // null is passed over.
    for (int d = 0; d < ch->getNumDims(); ++d)
        if (ch->getAxisKind(d) == TOVIX_SAL_AXIS_MICROPHONE && ch->getDimSelection(d) != nullptr)
            return *ch->getDimSelection(d);
    // Zero is also a real microphone index, so "@0" in an expected string does not prove that the
    // signal has a microphone axis. The reference spectrum, which has none, reads "@0" too.
    return 0;
}

// "name: signals, lin min..max, log min..max, channels c=s@m+offset ..." of
// the category's scenarios, in the order they were made.
QStringList scenarios(const TovixPlotterCategory* pCategory)
{
    QStringList list;
    // The list is global and may hold nodes of other parents, hence the filter on the parent. As
    // with the entries, prepending turns the walk's order round.
    for (TovixPlotterCategory* n = getPlotterCategoryRoot(); n != nullptr; n = n->getNext())
        if (n->isScenario() && n->getParent() == pCategory)
        {
            // The cast is unchecked and relies on isScenario() having been tested just before.
            auto* s = static_cast<TovixPlotterScenario*>(n);
            QStringList names;
            // Names are collected by signal index, so the number after "=" in the channel part can
            // be looked up in this list.
            for (int i = 0; i < s->getNumSignals(); ++i)
                names << s->getSignalDescription(i);
            QString channels;
            for (int c = 0; c < s->getNumChannels(); ++c)
            {
                TovixPlotterChannel* ch = s->getChannel(c);
                // Skipped channels do not shift the numbering, because c stays the slot number; an
                // unused slot shows up as a gap.
                if (ch == nullptr || !ch->isActive())
                    continue;
                // For example "2=0@1+0" is channel 2 showing signal 0 at microphone 1 without an
                // offset.
                channels += QStringLiteral(" %1=%2@%3+%4")
                                .arg(c)
                                .arg(ch->getSignalIndex())
                                .arg(microphone(ch))
                                .arg(ch->getOffset());
            }
            // The two-string arg() fills name and signals in one pass; the later calls fill %3 to
            // %7 in turn. The default number format keeps six significant digits, so a float limit
            // near 6.6 prints as "6.6" and can be compared as text.
            list.prepend(QStringLiteral("%1: %2, lin %3..%4, log %5..%6,%7")
                             .arg(s->getName(), names.join(QLatin1Char('/')))
                             .arg(double(s->getYAxisLinMin()))
                             .arg(double(s->getYAxisLinMax()))
                             .arg(double(s->getYAxisLogMin()))
                             .arg(double(s->getYAxisLogMax()))
                             .arg(channels));
        }
    return list;
}

// Joining to one string lets a single comparison cover a whole table, order included, and makes a
// failure print all lines.
std::string joined(const QStringList& list)
{
    return list.join(QLatin1Char('\n')).toStdString();
}

class InstatdetPlots : public SigenhGuiTest
{
};

TEST_F(InstatdetPlots, RegistersBothContextsAndBuildsTheSevenScenarios)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop("");
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSpeechenhIccSigenhCombpf* S = ps->pppsCombpf[1][0];
    tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet* I = S->psInstatdet;
    // The sizes "7:3" and "2:10" in the table below depend on these two counts, so a changed
    // fixture stops here rather than in the table.
    ASSERT_EQ(I->iNumMics, 3);
    ASSERT_EQ(I->iNumMelBands, 10);
    TovixPlotterCategory* pCategory = plotParent();
    tInstatdetPlotObject object;
    // One call fills two contexts, the detection's own and the seat's, and hands back the object
    // it was given.
    EXPECT_EQ(registerInstatdetPlotSignals(&object, S, I, pCategory, 1, 0), &object);
    EXPECT_EQ(object.psSeat, S);
    EXPECT_EQ(object.psInstatdet, I);
    EXPECT_TRUE(object.bScenarios);
    // kind 0 signal, 1 parameter; type 2 float, 7 bool; scale 0 linear, 2 dB;
    // domain 0 time, 1 frequency; axes 7 microphone, 2 subband, 15 none.
    EXPECT_EQ(joined(entries(I->psMemManagement)),
              "ppfMicMelMagSmoothed_row1_pos0 0/2/0/1 7:3 2:10\n"
              "ppfMicMelMag_row1_pos0 0/2/2/1 7:3 2:10\n"
              "pfReferenceMelMag_row1_pos0 0/2/2/1 2:10\n"
              "pbVADperMic_row1_pos0 1/7/0/0 7:3\n"
              "ppfOffsetCorr_row1_pos0 1/2/2/1 7:3 2:10\n"
              "fScoreThreshold_row1_pos0 1/2/0/0 15:1\n"
              "pfScore_row1_pos0 1/2/0/0 7:3");
    // Only membership is checked for the seat's context, so its order and further entries do not
    // matter here, whereas the detection's own context is compared as a whole.
    const QStringList seatEntries = entries(S->psMemManagement);
    EXPECT_TRUE(seatEntries.contains("ppfInstatDetSpec_row1_pos0 0/2/0/1 7:3 2:129")) << joined(seatEntries);
    EXPECT_TRUE(seatEntries.contains("pbInstatNoiseLongTerm_row1_pos0 0/7/0/0 7:3")) << joined(seatEntries);
    EXPECT_TRUE(seatEntries.contains("ppbInstatNoiseShortTerm_row1_pos0 0/7/0/1 7:3 2:129")) << joined(seatEntries);
    EXPECT_TRUE(seatEntries.contains("bActiveWindNoiseEst_row1_pos0 1/7/0/0")) << joined(seatEntries);
    const QStringList list = scenarios(pCategory);
    // Has to be an ASSERT, since the checks below index the list from 0 to 6.
    ASSERT_EQ(list.size(), 7) << joined(list);
    // These are prefixes. Where one stops at "lin " the linear limits are left open; the score's
    // "0..100," fixes them fully. Log limits and channels are checked separately at the end of
    // each line.
    const char* const golden[] = {
        "Mel-spectrum comparison: Smoothed microphone mel magnitude (linear scale)/Reference mel magnitude, lin ",
        "Estimated spectrum: Instationary noise estimate, lin ",
        "Offset compensation: Offset correction factor, lin ",
        "VAD for offset compensation: Offset correction VAD, lin 0..",
        "Detection score: Instationary detection score threshold/Instationary detection score, lin 0..100,",
        "Long-term detection: Instationary noise detection (long-term), lin 0..",
        "Short-term detection: Instationary noise detection (short-term), lin 0..",
    };
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(list[i].startsWith(QString::fromLatin1(golden[i]))) << list[i].toStdString();
    // Three plot channels: the reference, then microphones 0 and 1.
    EXPECT_TRUE(list[0].endsWith(", log -90..10, 0=1@0+0 1=0@0+0 2=0@1+0")) << list[0].toStdString();
    // A single signal with a microphone axis gets one channel per microphone, all on signal 0.
    EXPECT_TRUE(list[1].endsWith(", log -90..10, 0=0@0+0 1=0@1+0 2=0@2+0")) << list[1].toStdString();
    // Offsets of up to 6 dB: the axis is 1.1 times that both ways.
    EXPECT_TRUE(list[2].contains(", log -6.6..6.6, 0=0@0+0 1=0@1+0 2=0@2+0")) << list[2].toStdString();
    // Microphone m is raised by m times 0.01, which keeps on/off curves of equal value from
    // covering each other.
    EXPECT_TRUE(list[3].endsWith(" 0=0@0+0 1=0@1+0.01 2=0@2+0.02")) << list[3].toStdString();
    // The threshold takes channel 0, which leaves two of the three channels for the scores of
    // microphones 0 and 1; microphone 2 is not shown.
    EXPECT_TRUE(list[4].endsWith(" 0=0@0+0 1=1@0+0 2=1@1+0")) << list[4].toStdString();
    EXPECT_TRUE(list[5].endsWith(" 0=0@0+0 1=0@1+0.01 2=0@2+0.02")) << list[5].toStdString();
    EXPECT_TRUE(list[6].endsWith(" 0=0@0+0 1=0@1+0.01 2=0@2+0.02")) << list[6].toStdString();
}

TEST_F(InstatdetPlots, AFailedRegistrationEndsItWithoutScenarios)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop("");
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSpeechenhIccSigenhCombpf* S = ps->pppsCombpf[0][0];
    TovixPlotterCategory* pCategory = plotParent();
    MessageCapture messages;
    tInstatdetPlotObject object;
    // Without the reference buffer its registration fails.
    T_FLOAT* pfReference = S->psInstatdet->pfReferenceMelMag;
    // The pointer is saved first because this overwrites the top's only shown link to the buffer;
    // the fields registered before it stay valid.
    S->psInstatdet->pfReferenceMelMag = nullptr;
    registerInstatdetPlotSignals(&object, S, S->psInstatdet, pCategory, 0, 0);
    // Put back right after the call, so that the top is complete again for whatever uses it later,
    // its release included.
    S->psInstatdet->pfReferenceMelMag = pfReference;
    // The failure is read from this flag, as the call's return value is not looked at.
    EXPECT_FALSE(object.bScenarios);
    EXPECT_TRUE(scenarios(pCategory).isEmpty());
    // The two before it stay; nothing after it was registered.
    const QStringList list = entries(S->psInstatdet->psMemManagement);
    // By the order in the table of the test above, these are ppfMicMelMagSmoothed and
    // ppfMicMelMag.
    EXPECT_EQ(list.size(), 2) << joined(list);
    // Searches the seat's context by buffer instead of by name, to show that the failure also kept
    // registration from reaching the second context.
    EXPECT_TRUE(TovixAlgCoreSalFindSignalByData(S->psMemManagement, S->ppfInstatNoiseSpec) == nullptr);
}

}  // namespace

}  // namespace gui_speechenh_icc_sigenh_instatdet_plots_test
