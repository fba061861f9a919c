// Parameter objects of the splitter and equaliser and of its adaptive
// splitter on real modules, the real signal registry and the real plot tree:
// the sub-objects that exist, the registered names and dimensions, the
// "NDGC gain" and "Loss control" scenarios with their channels, and the text
// the object hands to the ICC configuration file.

#include "gui/speechenh/icc/splittereq/splittereq_algstruct.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/runtime/sal.h"
#include "core/speechenh/icc/splittereq/splittereq.h"
#include "gui/common/noiseest.h"
#include "gui/speechenh/icc/splittereq/splitter_algstruct.h"
#include "gui/speechenh/icc/splittereq/splittereq_ini_text.h"
#include "plotter/plot_channel.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "splittereq_fixture.h"

namespace gui_speechenh_icc_splittereq_splittereq_algstruct_test {

namespace
{
// Builds parameter objects on real modules and compares what their construction leaves behind:
// entries in the module's signal registry, plot scenarios with signals and channels, and
// sub-objects for the sub-modules that exist. The helpers turn registry lists and scenarios into
// short strings, so that one comparison covers names, order and dimensions. The plot category tree
// hangs on a global root, which makes the order of setting up and tearing down part of each test.
// The last two tests check the INI text that the object puts together from its module and
// sub-objects.
typedef tTovixAlgCoreSpeechenhIccSplitterEq tSe;

// Entries of a context as "name[axis:size,...]", oldest first.
std::string salEntries(const tTovixAlgCoreMemManagement* psMem)
{
    std::vector<std::string> names;
    for (const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(psMem); e != nullptr; e = e->psNext)
    {
        std::string s = std::string(e->pcName) + "[";
        for (int d = 0; d < e->iNumDims; ++d)
            s += (d ? "," : "") + std::to_string(e->piAxes[d]) + ":" + std::to_string(e->piDims[d]);
        // Each name goes in front of the earlier ones, which reverses the registry's list. The
        // entry the list returns last, such as ppcSplitterEqLspInternal, therefore stands first in
        // the text.
        names.insert(names.begin(), s + "]");
    }
    std::string text;
    for (const std::string& s : names)
        text += (text.empty() ? "" : " ") + s;
    return text;
}

// Active channels as "signal:element of the first dimension".
std::string channelsOf(TovixPlotterScenario* p)
{
    std::string text;
    for (int c = 0; c < p->getNumChannels(); ++c)
    {
        TovixPlotterChannel* ch = p->getChannel(c);
        // Only channels that really show a signal count. For these the first selected element of
        // the first dimension is printed, or -1 without a selection: "0:0 0:1" means two channels
        // on signal 0, one for element 0 and one for element 1.
        if (ch == nullptr || !ch->isActive() || ch->getSignalIndex() < 0)
            continue;
        const int* piSel = ch->getDimSelection(0);
        text += (text.empty() ? "" : " ") + std::to_string(ch->getSignalIndex()) + ":" +
                std::to_string(piSel != nullptr ? *piSel : -1);
    }
    return text;
}

// The descriptions contain blanks and commas themselves, so "|" separates them.
std::string signalsOf(const TovixPlotterScenario* p)
{
    std::string text;
    for (int s = 0; s < p->getNumSignals(); ++s)
        text += (text.empty() ? "" : "|") + p->getSignalDescription(s).toStdString();
    return text;
}

// A rule line at six blanks with its line end.
QString rule6()
{
    // 6 blanks, the "%" and 107 dashes make 114 characters.
    return QString(6, QLatin1Char(' ')) + QStringLiteral("%") + QString(107, QLatin1Char('-')) + QStringLiteral("\r\n");
}

class SplittereqAlgstruct : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The root is global. One left over from an earlier test would mix two trees, so the test
        // body does not run in that case.
        ASSERT_EQ(getPlotterCategoryRoot(), nullptr);
        m_pIcc = new TovixPlotterCategory(QStringLiteral("In-car communication"), nullptr, true, nullptr);
        m_modules.reset(new SplittereqModules());
    }
    void TearDown() override
    {
        // The objects were built on both the modules and the category and go first, then the
        // modules, and the tree last. Deleting the root also deletes m_pIcc, which is why that is
        // a plain pointer.
        m_objects.clear();
        m_modules.reset();
        delete getPlotterCategoryRoot();
    }
    TovixAlgstructSpeechenhIccSplittereq* object(tSe* ps)
    {
        // The fixture owns the object; the returned pointer stays good until m_objects is cleared,
        // also when the vector grows.
        m_objects.emplace_back(new TovixAlgstructSpeechenhIccSplittereq(ps, m_pIcc));
        return m_objects.back().get();
    }
    tSe* make(const tSplittereqSizes& s, const std::string& text)
    {
        return m_modules->make(s, text);
    }

    TovixPlotterCategory* m_pIcc = nullptr;
    std::unique_ptr<SplittereqModules> m_modules;
    std::vector<std::unique_ptr<TovixAlgstructSpeechenhIccSplittereq>> m_objects;
};

TEST_F(SplittereqAlgstruct, TheDefaultLayoutRegistersTheLoudspeakerSpectraAndOneGainArrayPerSeat)
{
    tSe* ps = make(splittereqSmallSizes(), std::string());
    ASSERT_NE(ps, nullptr);
    TovixAlgstructSpeechenhIccSplittereq* o = object(ps);
    EXPECT_FALSE(o->registrationFailed());
    ASSERT_NE(o->category(), nullptr);
    EXPECT_EQ(o->category()->getName().toStdString(), "Splitter and equalizer");
    EXPECT_EQ(o->category()->getParent(), m_pIcc);
    // Axes: 8 loudspeaker, 2 subband.
    EXPECT_EQ(salEntries(ps->psMemManagement),
              "ppcSplitterEqLspInternal[8:2,2:65] ppppfNDGCgain_row0_seat0[8:1,2:65] ppppfNDGCgain_row0_seat1[8:1,2:65]");
    for (const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(ps->psMemManagement); e != nullptr;
         e = e->psNext)
    {
        const bool bInternal = std::string(e->pcName) == "ppcSplitterEqLspInternal";
        EXPECT_EQ(e->iKind, bInternal ? TOVIX_SAL_KIND_SIGNAL : TOVIX_SAL_KIND_PARAMETER) << e->pcName;
        EXPECT_EQ(e->iDataType, bInternal ? TOVIX_SAL_TYPE_COMPLEX : TOVIX_SAL_TYPE_FLOAT) << e->pcName;
        EXPECT_EQ(e->iDomain, TOVIX_SAL_DOMAIN_FREQUENCY) << e->pcName;
        // "ppppfNDGCgain_row0_seat" has 23 characters, so the rest of the name is the seat number
        // that the description has to end with.
        EXPECT_EQ(std::string(e->pcDescription), bInternal ? "Loudspeaker signal after frequency domain EQ"
                                                           : "NDGC gain vectors row 0, seat " +
                                                                 std::string(e->pcName).substr(23));
    }
    // Sub-objects exactly for the created sub-modules.
    EXPECT_NE(o->fseqcomb(), nullptr);
    EXPECT_NE(o->ndgc(), nullptr);
    EXPECT_NE(o->ndgcNoiseest(), nullptr);
    EXPECT_NE(o->splitter(), nullptr);
    EXPECT_EQ(o->decorr(), nullptr);
    EXPECT_EQ(o->deEsser(), nullptr);

    TovixPlotterScenario* g = o->ndgcGainScenario();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getName().toStdString(), "NDGC gain");
    EXPECT_EQ(g->getYAxisLogMin(), 0.0f);
    EXPECT_EQ(g->getYAxisLogMax(), 40.0f);
    EXPECT_EQ(signalsOf(g), "NDGC gain vectors row 0, seat 0|NDGC gain vectors row 0, seat 1");
    EXPECT_EQ(channelsOf(g), "0:0 1:0");

    // The loss control's factors, one row of two talkers, in the splitter's context.
    EXPECT_EQ(salEntries(ps->psSplitter->psMemManagement), "ppfLossControlAtt_row0[11:2]");
    TovixPlotterScenario* l = o->lossControlScenario();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(signalsOf(l), "Loss control attenuation factor row 0");
    EXPECT_EQ(l->getSignal(0)->displayMode, 2);
    EXPECT_EQ(channelsOf(l), "0:0 0:1");
}

TEST_F(SplittereqAlgstruct, SeatsWithoutLoudspeakersAreSkippedAndChannelsRunOutAtThree)
{
    struct Case
    {
        // Signals are numbered over what is registered, not over the seats. In the first case seat
        // (0, 0) has no array, so signal 0 is seat (0, 1) and signal 1 is seat (1, 0), whose two
        // loudspeakers take two channels: "0:0 1:0 1:1". In the second case all four seats are
        // registered, but the fourth gets no channel. Row 0 has no talkers there, so the loss
        // control's signal 0 belongs to row 1.
        const char* pcName;
        std::vector<T_INT> talkers;
        std::vector<T_INT> listeners;
        std::string text;
        const char* pcGains;     // registered gain arrays (row, seat)
        const char* pcChannels;  // "NDGC gain" channels
        const char* pcLoss;      // loss-control entries
        const char* pcLossChannels;
    };
    const Case cases[] = {
        {"seat (0,0) without loudspeakers", {1, 2}, {2, 1},
         splittereqConfigText({{"ListenerRow0Pos0NumLoudspeakers", "0"}, {"ListenerRow1Pos0NumLoudspeakers", "2"}}),
         "ppppfNDGCgain_row0_seat1 ppppfNDGCgain_row1_seat0", "0:0 1:0 1:1",
         "ppfLossControlAtt_row0[11:1] ppfLossControlAtt_row1[11:2]", "0:0 1:0 1:1"},
        {"four seats, three channels", {0, 2}, {4, 0}, std::string(),
         "ppppfNDGCgain_row0_seat0 ppppfNDGCgain_row0_seat1 ppppfNDGCgain_row0_seat2 ppppfNDGCgain_row0_seat3",
         "0:0 1:0 2:0", "ppfLossControlAtt_row1[11:2]", "0:0 0:1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tSplittereqSizes s = splittereqSmallSizes();
        s.talkers = c.talkers;
        s.listeners = c.listeners;
        s.iLsp = 3;
        tSe* ps = make(s, c.text);
        ASSERT_NE(ps, nullptr);
        TovixAlgstructSpeechenhIccSplittereq* o = object(ps);
        // Keeps only names that begin with the gain prefix (rfind from place 0 looks nowhere else)
        // and puts them in front of each other, oldest first.
        std::string gains;
        for (const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(ps->psMemManagement); e != nullptr;
             e = e->psNext)
            if (std::string(e->pcName).rfind("ppppfNDGCgain", 0) == 0)
                gains.insert(0, std::string(e->pcName) + (gains.empty() ? "" : " "));
        EXPECT_EQ(gains, c.pcGains);
        ASSERT_NE(o->ndgcGainScenario(), nullptr);
        EXPECT_EQ(channelsOf(o->ndgcGainScenario()), c.pcChannels);
        EXPECT_EQ(salEntries(ps->psSplitter->psMemManagement), c.pcLoss);
        ASSERT_NE(o->lossControlScenario(), nullptr);
        EXPECT_EQ(channelsOf(o->lossControlScenario()), c.pcLossChannels);
        // Each case needs a tree of its own. The object must go before the tree it was built on,
        // and the new root serves the next case or, after the last one, TearDown. The modules stay
        // until then.
        m_objects.clear();
        delete getPlotterCategoryRoot();
        m_pIcc = new TovixPlotterCategory(QStringLiteral("In-car communication"), nullptr, true, nullptr);
    }
}

TEST_F(SplittereqAlgstruct, WithoutNdgcTheGainsAreStillOfferedAndWithoutLossControlThereIsNoScenario)
{
    tSe* ps = make(splittereqSmallSizes(),
                   splittereqConfigText({{"EnabledNoiseDepGainControl", "false"}, {"EnabledLossControl", "false"},
                                         {"EnabledDeEsserFd", "true"}, {"EnabledDecorrelation", "true"}}));
    ASSERT_NE(ps, nullptr);
    TovixAlgstructSpeechenhIccSplittereq* o = object(ps);
    EXPECT_EQ(o->ndgc(), nullptr);
    EXPECT_EQ(o->ndgcNoiseest(), nullptr);
    EXPECT_NE(o->deEsser(), nullptr);
    EXPECT_NE(o->decorr(), nullptr);
    ASSERT_NE(o->ndgcGainScenario(), nullptr);
    EXPECT_EQ(channelsOf(o->ndgcGainScenario()), "0:0 1:0");
    EXPECT_EQ(o->lossControlScenario(), nullptr);
    ASSERT_NE(o->splitter(), nullptr);
    // The splitter's object exists here without a loss-control object, so code that goes through
    // splitter() has to allow for null.
    EXPECT_EQ(o->splitter()->lossControl(), nullptr);
    // The rows' factors are registered whether or not the loss control exists.
    EXPECT_EQ(salEntries(ps->psSplitter->psMemManagement), "ppfLossControlAtt_row0[11:2]");

    // The object's text is the module's section with the de-esser's block
    // and without the NDGC's.
    const QString text = o->generateIniText();
    EXPECT_EQ(text, tovixSplittereqIniText(ps, nullptr, o->deEsser()));
    EXPECT_TRUE(text.contains(QStringLiteral("   DeEsserFd Active = ")));
    EXPECT_FALSE(text.contains(QStringLiteral("Noise dependent gain control (NDGC)")));
    EXPECT_TRUE(text.contains(QStringLiteral("   % Decorrelation\r\n")));
}

TEST_F(SplittereqAlgstruct, ItsTextCarriesTheNdgcNoiseEstimationSection)
{
    tSe* ps = make(splittereqSmallSizes(), std::string());
    ASSERT_NE(ps, nullptr);
    TovixAlgstructSpeechenhIccSplittereq* o = object(ps);
    ASSERT_NE(o->ndgcNoiseest(), nullptr);
    // The section comes from the same noise estimation object that generateIniText() uses, with
    // the prefix and the indent expected in the file. The check is therefore about its place,
    // directly under the lower rule of the heading, and not about its content.
    const QString section =
        o->ndgcNoiseest()->writeNoiseestIniSection(QString(), QStringLiteral("NDGC "), QString(6, QLatin1Char(' ')));
    const QString text = o->generateIniText();
    EXPECT_TRUE(text.contains(QStringLiteral("      % Noise estimation for NDGC\r\n") + rule6() + section))
        << text.toStdString();
}
}  // namespace

}  // namespace gui_speechenh_icc_splittereq_splittereq_algstruct_test
