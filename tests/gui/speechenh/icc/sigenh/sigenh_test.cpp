// Signal-enhancement parameter object: the section text against the texts
// it must hold, the round trip of every written key through the core's
// reader into a fresh top, the VAD band edges and threshold that must not
// move on saving, and the plot registration of the top and its seats
// against the real signal registry and plot tree.

#include "gui/speechenh/icc/sigenh/sigenh.h"

#include <QString>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/common/noiseest.h"
#include "core/common/noiseest_advanced_robust.h"
#include "core/common/noiseest_basic.h"
#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/sigenh/headori.h"
#include "core/speechenh/icc/sigenh/instatdet.h"
#include "core/speechenh/icc/sigenh/loc.h"
#include "core/speechenh/icc/sigenh/locadv.h"
#include "core/speechenh/icc/sigenh/sigenh.h"
#include "gui/speechenh/icc/sigenh/miccomb_ini.h"
#include "gui/speechenh/icc/sigenh/seat_plots.h"
#include "plotter/plotter_category.h"
#include "param_roundtrip_fixture.h"
#include "plotter/plotter_scenario.h"
#include "sigenh_gui_fixture.h"

namespace gui_speechenh_icc_sigenh_sigenh_test {

namespace
{

std::string text(const QString& q)
{
    return q.toStdString();
}

typedef tTovixAlgCoreSpeechenhIccSigenh tTop;

// Two tops compared through their modules' parameter tables: every module of
// the first, where the top holds it, against the second's module in the same
// place (a module only one of them has is a difference of its own).  The
// detection's band edges and threshold and the instationarity detection's
// comfort-noise extension are written as the whole Hz and percentage that
// read back to the same bins and threshold, so those entries are left to
// SigenhIni.DerivedValuesOfTheTextReadBack, as are entries a caller names.
struct SigenhComparison
{
    int fields = 0;
    QStringList differences;
};

class TopTables
{
public:
    TopTables(const tTop* a, const tTop* b, const QStringList& skipped)
        : m_fs(a->fSampleRate), m_R(a->iFrameshift), m_skipped(skipped)
    {
        m_skipped << QStringLiteral("VADThresholdPercent") << QStringLiteral("InstatdetComfortNoiseExtensionInHz");
        const QString top = QStringLiteral("Sigenh");
        module(top, TovixAlgCoreSpeechenhIccSigenhGetType(), a, b);
        noiseest(top + ".psNoiseest", a->psNoiseest, b->psNoiseest);
        module(top + ".psLocadv", TovixAlgCoreSpeechenhIccSigenhLocadvGetType(), a->psLocadv, b->psLocadv);
        if (present(top + ".pppsCombpf", a->pppsCombpf, b->pppsCombpf))
            for (int r = 0; r < a->iNumRows && r < b->iNumRows; ++r)
                for (int p = 0; p < a->piNumTalkersPerRow[r] && p < b->piNumTalkersPerRow[r]; ++p)
                    seat(top + QStringLiteral(".CombpfRow%1Pos%2").arg(r).arg(p), a->pppsCombpf[r][p],
                         b->pppsCombpf[r][p]);
        module(top + ".psTalkerSigSel", TovixAlgCoreCommonSigselGetType(), a->psTalkerSigSel, b->psTalkerSigSel);
        const QString vad = top + ".psVad";
        if (present(vad, a->psVad, b->psVad))
        {
            const tTovixAlgCoreModuleType* psType = TovixAlgCoreSpeechenhIccSigenhVadGetType();
            table(vad, psType->ppsTables[0], a->psVad, b->psVad);
            for (int r = 0; r < a->iNumRows && r < b->iNumRows; ++r)
                module(vad + QStringLiteral(".ppsNoiseEst[%1]").arg(r), TovixAlgCoreCommonNoiseestBasicGetType(),
                       a->psVad->ppsNoiseEst[r], b->psVad->ppsNoiseEst[r]);
        }
    }
    const SigenhComparison& result() const { return m_result; }

private:
    bool present(const QString& path, const void* pvA, const void* pvB)
    {
        if ((pvA == nullptr) != (pvB == nullptr))
            m_result.differences << path + (pvA != nullptr ? QStringLiteral(" missing") : QStringLiteral(" extra"));
        return pvA != nullptr && pvB != nullptr;
    }
    void table(const QString& path, const tTovixAlgCoreParamTable* psTable, const void* pvA, const void* pvB)
    {
        m_result.fields += paramElementCount(psTable, pvA);
        for (const QString& d : paramDifferences(psTable, pvA, pvB, m_fs, m_R))
        {
            bool bSkipped = false;
            for (const QString& k : m_skipped)
                bSkipped = bSkipped || d.startsWith(k + QStringLiteral(":"));
            if (!bSkipped)
                m_result.differences << path + QStringLiteral(".") + d;
        }
    }
    void module(const QString& path, const tTovixAlgCoreModuleType* psType, const void* pvA, const void* pvB)
    {
        if (present(path, pvA, pvB))
            for (int t = 0; t < psType->iNumTables; ++t)
                table(path, psType->ppsTables[t], pvA, pvB);
    }
    void noiseest(const QString& path, const tTovixAlgCoreCommonNoiseest* a, const tTovixAlgCoreCommonNoiseest* b)
    {
        module(path, TovixAlgCoreCommonNoiseestGetType(), a, b);
        if (a == nullptr || b == nullptr)
            return;
        module(path + ".psBasic", TovixAlgCoreCommonNoiseestBasicGetType(), a->psBasic, b->psBasic);
        module(path + ".psAdvancedRobust", TovixAlgCoreCommonNoiseestAdvancedRobustGetType(), a->psAdvancedRobust,
               b->psAdvancedRobust);
    }
    void seat(const QString& path, const tTovixAlgCoreSpeechenhIccSigenhCombpf* a,
              const tTovixAlgCoreSpeechenhIccSigenhCombpf* b)
    {
        module(path, TovixAlgCoreSpeechenhIccSigenhCombpfGetType(), a, b);
        if (a == nullptr || b == nullptr)
            return;
        module(path + ".psSigSel", TovixAlgCoreCommonSigselGetType(), a->psSigSel, b->psSigSel);
        module(path + ".psHeadOriEstSigSel", TovixAlgCoreCommonSigselGetType(), a->psHeadOriEstSigSel,
               b->psHeadOriEstSigSel);
        const QString mic = path + ".psMiccomb";
        module(mic, TovixAlgCoreSpeechenhIccSigenhCombpfMiccombGetType(), a->psMiccomb, b->psMiccomb);
        if (a->psMiccomb != nullptr && b->psMiccomb != nullptr)
        {
            const auto *x = a->psMiccomb, *y = b->psMiccomb;
            module(mic + ".psSnrcomb", TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombGetType(), x->psSnrcomb,
                   y->psSnrcomb);
            module(mic + ".psDelay", TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayGetType(), x->psDelay, y->psDelay);
            module(mic + ".psFixedbf", TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfGetType(), x->psFixedbf,
                   y->psFixedbf);
            module(mic + ".psCalib", TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibGetType(), x->psCalib, y->psCalib);
            module(mic + ".psAdaptc", TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcGetType(), x->psAdaptc,
                   y->psAdaptc);
            module(mic + ".psBlock", TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockGetType(), x->psBlock, y->psBlock);
            module(mic + ".psInterfc", TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcGetType(), x->psInterfc,
                   y->psInterfc);
            module(mic + ".psResinterfest", TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestGetType(),
                   x->psResinterfest, y->psResinterfest);
        }
        module(path + ".psPost", TovixAlgCoreSpeechenhIccSigenhCombpfPostGetType(), a->psPost, b->psPost);
        if (a->psPost != nullptr && b->psPost != nullptr)
            noiseest(path + ".psPost.psNoiseest", a->psPost->psNoiseest, b->psPost->psNoiseest);
        module(path + ".psInstatdet", TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetGetType(), a->psInstatdet,
               b->psInstatdet);
        module(path + ".psLoc", TovixAlgCoreSpeechenhIccSigenhCombpfLocGetType(), a->psLoc, b->psLoc);
        module(path + ".psHeadOriEst", TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestGetType(),
               a->psHeadOriEst, b->psHeadOriEst);
    }

    float m_fs;
    int m_R;
    QStringList m_skipped;
    SigenhComparison m_result;
};

SigenhComparison compareSigenh(const tTop* a, const tTop* b, const QStringList& skipped = {})
{
    return TopTables(a, b, skipped).result();
}

// What init derives from the values read and no table holds, named by where
// it sits: sizes, bins, per-frame constants and linear factors, the
// combination's state that follows the combiner type and the microphones
// used, and the detection's bins, band widths and threshold (written as Hz
// and percentages).
typedef std::vector<std::pair<std::string, double>> NamedValues;

#define D(expr) m_values.emplace_back(m_where + ": " #expr, static_cast<double>(expr))
class DerivedValues
{
public:
    explicit DerivedValues(const tTop* t)
    {
        m_where = "Sigenh";
        D(t->iMaxSeatsPerRow);
        D(t->sTalkerActivity.bVadActive);
        noiseest("Sigenh.psNoiseest", t->psNoiseest);
        if (const tTovixAlgCoreSpeechenhIccSigenhLocadv* x = t->psLocadv)
        {
            m_where = "Sigenh.psLocadv";
            D(x->fCpsdSmoothFactor);
            D(x->fReliabilityTest2SmoothFactor);
            D(x->fMicDistanceSquared);
            D(x->fLocPositionSmoothFactor);
        }
        for (int r = 0; t->pppsCombpf != nullptr && r < t->iNumRows; ++r)
            for (int p = 0; p < t->piNumTalkersPerRow[r]; ++p)
                seat("Sigenh.CombpfRow" + std::to_string(r) + "Pos" + std::to_string(p), t->pppsCombpf[r][p]);
        if (const tTovixAlgCoreCommonSigsel* x = t->psTalkerSigSel)
        {
            m_where = "Sigenh.psTalkerSigSel";
            D(x->iNumSignalsOut);
        }
        if (const tTovixAlgCoreSpeechenhIccSigenhVad* x = t->psVad)
        {
            m_where = "Sigenh.psVad";
            D(x->fInvNumSeats);
            D(x->fMinimumSNRLin);
            D(x->fMinimumSIRLin);
            D(x->iVadThreshold);
            D(x->fNormMinLin);
            D(x->fNormMaxLin);
            for (int b = 0; b < x->iNumAccumulationBands; ++b)
            {
                D(x->ppiFreqAccCutoffs[b][0]);
                D(x->ppiFreqAccCutoffs[b][1]);
                D(x->pfAccInvBandwidth[b]);
            }
            for (int r = 0; r < x->iNumRows; ++r)
                if (x->ppsNoiseEst[r] != nullptr)
                    basic("Sigenh.psVad.ppsNoiseEst[" + std::to_string(r) + "]", x->ppsNoiseEst[r]);
        }
    }
    const NamedValues& values() const { return m_values; }

private:
    void basic(const std::string& where, const tTovixAlgCoreCommonNoiseestBasic* x)
    {
        m_where = where;
        D(x->fSmoothingFactor);
        D(x->fIncreaseFactor);
        D(x->fDecreaseFactor);
    }
    void noiseest(const std::string& where, const tTovixAlgCoreCommonNoiseest* n)
    {
        if (n == nullptr)
            return;
        if (n->psBasic != nullptr)
            basic(where + ".psBasic", n->psBasic);
        if (const tTovixAlgCoreCommonNoiseestAdvancedRobust* x = n->psAdvancedRobust)
        {
            m_where = where + ".psAdvancedRobust";
            D(x->fSmoothMagFactor);
            D(x->fSmoothFreqTrendFactor);
            D(x->fSmoothTimeTrendFactor);
            D(x->fNoiseIncFastFactor);
            D(x->fNoiseIncSlowSpeechFactor);
            D(x->fNoiseIncSlowNoiseFactor);
            D(x->fNoiseIncTrendUpFactor);
            D(x->fNoiseDecSlowFactor);
            D(x->fNoiseDecTrendDownFactor);
            D(x->fSNRThresh);
            D(x->fEstimateToInstRatio);
        }
    }
    void seat(const std::string& where, const tTovixAlgCoreSpeechenhIccSigenhCombpf* s)
    {
        if (s == nullptr)
            return;
        m_where = where;
        D(s->iSeatIndex);
        D(s->iMaxMicPerArray);
        D(s->iMiccombType);
        D(s->piNumMicPerRefArray[0]);
        for (const tTovixAlgCoreCommonSigsel* x : {s->psSigSel, s->psHeadOriEstSigSel})
            if (x != nullptr)
                D(x->iNumSignalsOut);
        if (const tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* x = s->psMiccomb)
            miccomb(where + ".psMiccomb", x);
        if (const tTovixAlgCoreSpeechenhIccSigenhCombpfPost* x = s->psPost)
        {
            noiseest(where + ".psPost.psNoiseest", x->psNoiseest);
            m_where = where + ".psPost";
            const tTovixAlgCoreCommonNoisered5Terms* n = x->psNoisered;
            D(n->fOverestNoise1Lin);
            D(n->fOverestNoise2Lin);
            D(n->fOverest3);
            D(n->fOverest4);
            D(n->fOverest5);
            D(n->fSpectralFloor);
            for (int k = 0; k < n->iNumSubbands; ++k)
                D(n->pfSpectralFloor[k]);
        }
        if (const tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet* x = s->psInstatdet)
        {
            m_where = where + ".psInstatdet";
            D(x->iNumMics);
            D(x->fNumMelBandsInv);
            D(x->fWindEstPsdSmoothDecay);
            D(x->iWindEstDetectRangeLowBin);
            D(x->iWindEstDetectRangeHighBin);
            D(x->fWindEstDetectRangeNorm);
            D(x->fOffsetVadActThreshold);
            D(x->fOffsetCorrChange);
            D(x->fSmoothing);
            D(x->iComfortNoiseExtension);
            D(x->fScoreIncrement);
            D(x->fScoreDecrement);
        }
        if (const tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* x = s->psLoc)
        {
            m_where = where + ".psLoc";
            D(x->iNumGccBins);
            D(x->fMaxDelay);
            D(x->fFftSizeRatio);
            D(x->fCpsdSmooth);
            D(x->fDesiredBeamDirectionRad);
            D(x->fHalfOpeningAngleRad);
            D(x->fDelayToSine);
            D(x->fDirectionMax);
            D(x->fDirectionMin);
        }
        if (const tTovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationest* x = s->psHeadOriEst)
        {
            m_where = where + ".psHeadOriEst";
            D(x->fMagSmoothing);
        }
    }
    void miccomb(const std::string& where, const tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* m)
    {
        m_where = where;
        D(m->iNumMicsUsed);
        D(m->bFixedbfPossible);
        D(m->bGscPossible);
        D(m->iRefMic);
        D(m->iNumFixedBlockOut);
        for (int k = 0; k < m->iNumComb; ++k)
            D(m->piNumBlockOut[k]);
        if (const auto* x = m->psSnrcomb)
        {
            m_where = where + ".psSnrcomb";
            D(x->fActMinSnr);
            D(x->fActThresholdBands);
            D(x->fScoreSmoothing);
            D(x->fInstatPenalty);
            D(x->fHysteresisFactor);
            D(x->fInvNumMelBands);
            if (const tTovixAlgCoreCommonNoiseredFeedbackSupp* n = x->psNoisered)
            {
                D(n->bTerm1);
                D(n->bTerm2);
                D(n->fOverest1dB);
                D(n->fOverest1);
                D(n->fOverest2dB);
                D(n->fOverest2);
                D(n->fSpectralFloor);
            }
        }
        if (const auto* x = m->psCalib)
        {
            m_where = where + ".psCalib";
            D(x->fIncFactorLin);
            D(x->fDecFactorLin);
            D(x->fBeta);
        }
        if (const auto* x = m->psAdaptc)
        {
            m_where = where + ".psAdaptc";
            D(x->iNumBlockOut);
            D(x->iLowVadBin);
            D(x->iHighVadBin);
            D(x->fControlThresholdLin);
            D(x->fControlThresholdSbbLin);
            D(x->fIncFactorLin);
            D(x->fDecFactorLin);
            D(x->fInvNumBlockOut);
            D(x->fInvNumVadBins);
            D(x->fBlockAdaptFrames);
            D(x->fInterfcAdaptFrames);
        }
        if (const auto* x = m->psBlock)
        {
            m_where = where + ".psBlock";
            D(x->iNumBlockOut);
            D(x->iNumFrames);
            for (int u = 0; u < x->iNumBlockOut; ++u)
                D(x->pfStepsize[u]);
        }
        if (const auto* x = m->psInterfc)
        {
            m_where = where + ".psInterfc";
            D(x->iNumBlockOut);
            D(x->iNumBlockSignals);
            D(x->iNumFrames);
        }
        if (const auto* x = m->psResinterfest)
        {
            m_where = where + ".psResinterfest";
            D(x->iMiccombType);
            D(x->iNumBlockOut);
            D(x->iNumBlockSignals);
            D(x->fInvNumBlockSignals);
        }
    }

    std::string m_where;
    NamedValues m_values;
};
#undef D

// The derived values of two tops that differ (NaN equals NaN), or a line
// naming the first place where the two lists part.
std::vector<std::string> derivedDifferences(const tTop* a, const tTop* b)
{
    const NamedValues x = DerivedValues(a).values(), y = DerivedValues(b).values();
    std::vector<std::string> out;
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
    {
        if (x[i].first != y[i].first)
        {
            out.push_back("lists part at " + x[i].first + " / " + y[i].first);
            return out;
        }
        if (!(x[i].second == y[i].second) && !(std::isnan(x[i].second) && std::isnan(y[i].second)))
            out.push_back(x[i].first + ": got " + std::to_string(y[i].second) + ", expected " +
                          std::to_string(x[i].second));
    }
    if (x.size() != y.size())
        out.push_back("values: got " + std::to_string(y.size()) + ", expected " + std::to_string(x.size()));
    return out;
}

class SigenhIni : public SigenhGuiTest
{
protected:
    // Generates the text of the top, reads it into a fresh top, compares
    // every field, generates again; prints the summary line.
    void roundTrip(tTovixAlgCoreSpeechenhIccSigenh* psFirst, const char* pcName, const SigenhLayout& layout,
                   const QStringList& skipped = {})
    {
        ASSERT_NE(psFirst, nullptr);
        TovixAlgstructSpeechenhIccSigenh first(psFirst, plotParent());
        const QString firstText = first.generateIniText();
        MessageCapture messages;
        tTovixAlgCoreSpeechenhIccSigenh* psSecond = makeTop(text(firstText), layout);
        ASSERT_NE(psSecond, nullptr) << messages.dump();
        EXPECT_FALSE(messages.contains("", TOVIX_MESSAGE_WARNING)) << messages.dump();
        const SigenhComparison comparison = compareSigenh(psFirst, psSecond, skipped);
        TovixAlgstructSpeechenhIccSigenh second(psSecond, nullptr);
        const bool bIdentical = second.generateIniText() == firstText;
        std::printf("%s: fields compared: %d, differences: %d, second generation identical: %s\n", pcName,
                    comparison.fields, static_cast<int>(comparison.differences.size()), bIdentical ? "yes" : "no");
        EXPECT_EQ(comparison.differences.join(QStringLiteral("\n")).toStdString(), "");
        EXPECT_TRUE(bIdentical);
        EXPECT_GT(comparison.fields, 300);
    }
};

TEST_F(SigenhIni, FixtureRoundTripsEveryFieldAndRegeneratesTheSameText)
{
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop(sigenhFixtureIni());
    ASSERT_NE(ps, nullptr) << messages.dump();
    // The fixture is valid as written: nothing is replaced.
    EXPECT_FALSE(messages.contains("", TOVIX_MESSAGE_WARNING)) << messages.dump();
    // The four combiner types are in force across the seats.
    EXPECT_EQ(ps->pppsCombpf[0][0]->iMiccombType, 0);
    EXPECT_EQ(ps->pppsCombpf[0][1]->iMiccombType, 1);
    EXPECT_EQ(ps->pppsCombpf[1][0]->iMiccombType, 2);
    EXPECT_EQ(ps->pppsCombpf[1][1]->iMiccombType, 3);
    EXPECT_EQ(ps->pppsCombpf[0][0]->psMiccomb->iNumComb, 2);
    // The comparison sees the fixture's values: against a file without
    // keys most compared fields differ.
    tTovixAlgCoreSpeechenhIccSigenh* psDefaults = makeTop("EnabledSigenhLocAdv = false\n");
    ASSERT_NE(psDefaults, nullptr);
    const SigenhComparison moved = compareSigenh(psDefaults, ps);
    std::printf("fixture: fields away from their defaults: %d of %d\n", static_cast<int>(moved.differences.size()),
                moved.fields);
    EXPECT_GT(moved.differences.size(), moved.fields / 3);
    roundTrip(ps, "fixture", SigenhLayout());
}

// Every seat module and the advanced localisation enabled, with their own
// values: every writer of the chain contributes, and the whole text reads
// back to the same configuration and regenerates byte for byte.
TEST_F(SigenhIni, EveryWriterChainedRoundTrips)
{
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop(sigenhModulesFixtureIni());
    ASSERT_NE(ps, nullptr) << messages.dump();
    EXPECT_FALSE(messages.contains("", TOVIX_MESSAGE_WARNING)) << messages.dump();
    ASSERT_TRUE(ps->bEnabledLocAdv);
    for (int r = 0; r < 2; ++r)
        for (int p = 0; p < 2; ++p)
        {
            ASSERT_TRUE(ps->pppsCombpf[r][p]->bEnabledInstatdet);
            ASSERT_TRUE(ps->pppsCombpf[r][p]->bEnabledLoc);
            ASSERT_TRUE(ps->pppsCombpf[r][p]->bEnabledHeadOriEst);
        }
    // The configuration is away from the defaults in these modules too.
    tTovixAlgCoreSpeechenhIccSigenh* psDefaults = makeTop("EnabledSigenhLocAdv = true\n");
    ASSERT_NE(psDefaults, nullptr);
    int iModuleFields = 0;
    for (const QString& d : compareSigenh(psDefaults, ps).differences)
        if (d.contains(".psInstatdet.") || d.contains(".psLoc.") || d.contains(".psHeadOriEst.") ||
            d.contains(".psLocadv."))
            ++iModuleFields;
    std::printf("modules fixture: module fields away from their defaults: %d\n", iModuleFields);
    EXPECT_GT(iModuleFields, 100);
    roundTrip(ps, "every writer chained", SigenhLayout());
}

// What init derives from the text and no table holds comes back with the
// text: for the fixture, the fixture with every module enabled, and values
// set while running; each list covers the seats and their modules.
TEST_F(SigenhIni, DerivedValuesOfTheTextReadBack)
{
    struct Case
    {
        const char* name;
        std::string ini;
        bool bSetWhileRunning;
        size_t minValues;
    } cases[] = {{"fixture", sigenhFixtureIni(), false, 300},
                 {"values set while running", sigenhFixtureIni(), true, 300},
                 {"every module", sigenhModulesFixtureIni(), false, 400},
                 {"defaults", "", false, 100}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop(c.ini);
        ASSERT_NE(ps, nullptr);
        if (c.bSetWhileRunning)
        {
            ps->pppsCombpf[1][0]->psMiccomb->psInterfc->fStepsize = 0.003f;
            ps->pppsCombpf[1][0]->psMiccomb->psBlock->fMaxStepsize = 0.0005f;
        }
        MessageCapture messages;
        tTovixAlgCoreSpeechenhIccSigenh* psBack =
            makeTop(text(TovixAlgstructSpeechenhIccSigenh(ps, nullptr).generateIniText()));
        ASSERT_NE(psBack, nullptr) << messages.dump();
        EXPECT_GE(DerivedValues(ps).values().size(), c.minValues);
        std::string joined;
        for (const std::string& d : derivedDifferences(ps, psBack))
            joined += d + "\n";
        EXPECT_EQ(joined, "");
    }
}

TEST_F(SigenhIni, DefaultConfigurationRoundTrips)
{
    SigenhLayout layout;
    // The top reads no list at all: every default of every module.
    layout.external = 1;
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop("", layout);
    // Without a list the SNR combination's noise reduction keeps its own
    // overestimation and floor, which the writer writes as the values in
    // force; the keys' fields of the combination then read those back (the
    // noise reduction's values are compared in DerivedValuesOfTheTextReadBack).
    roundTrip(ps, "default configuration", layout,
              {QStringLiteral("MiccombSnrcombOverestNoiseindB"), QStringLiteral("MiccombSnrcombSpectralFloorindB")});
}

TEST_F(SigenhIni, ValuesSetWhileRunningRoundTrip)
{
    // Values a tab writes that the fixed formats would lose: a step size
    // below half a hundredth, a weight of a non-default value set later, a
    // changed combiner type and microphone-use table.
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop(sigenhFixtureIni());
    ASSERT_NE(ps, nullptr);
    ps->pppsCombpf[1][0]->psMiccomb->psInterfc->fStepsize = 0.003f;
    ps->pppsCombpf[1][0]->psMiccomb->psBlock->fMaxStepsize = 0.0005f;
    ps->pppsCombpf[0][0]->psMiccomb->psSnrcomb->pfFeatureWeights[7] = 0.25f;
    roundTrip(ps, "values set while running", SigenhLayout());
}

// The texts the section must hold, as (configuration, line) cases: each line
// appears in the generated text exactly as given (CR LF included).
TEST_F(SigenhIni, TextsOfTheSection)
{
    tTovixAlgCoreSpeechenhIccSigenh* psFixture = makeTop(sigenhFixtureIni());
    ASSERT_NE(psFixture, nullptr);
    SigenhLayout layout;
    layout.external = 0;
    tTovixAlgCoreSpeechenhIccSigenh* psDefault = makeTop("", layout);
    ASSERT_NE(psDefault, nullptr);
    SigenhLayout layout44;
    layout44.fs = 44100.0f;
    layout44.N = 512;
    layout44.K = 257;
    layout44.R = 128;
    layout44.external = 0;
    tTovixAlgCoreSpeechenhIccSigenh* psDefault44 = makeTop("", layout44);
    ASSERT_NE(psDefault44, nullptr);
    const QString fixture = TovixAlgstructSpeechenhIccSigenh(psFixture, nullptr).generateIniText();
    const QString defaults = TovixAlgstructSpeechenhIccSigenh(psDefault, nullptr).generateIniText();
    const QString defaults44 = TovixAlgstructSpeechenhIccSigenh(psDefault44, nullptr).generateIniText();
    const QString I = QStringLiteral("   "), J = I + I, K9 = J + I, dashes104 = QString(104, QLatin1Char('-'));
    const struct
    {
        const QString* pText;
        QString line;
    } kCases[] = {
        // Channel maps right-justified to two characters.
        {&fixture, J + "Combpf Row 0 Pos 0 Sigsel Ref Array 0 Out 0 In Map =  3\r\n"},
        {&fixture, J + "Combpf Row 0 Pos 0 Sigsel Ref Array 0 Out 1 In Map = 12\r\n"},
        {&fixture, J + "Combpf Row 0 Pos 1 HeadOriEstSigsel Main Out 1 In Map =  2\r\n"},
        // The default activity SNR and score smoothing at two rates and
        // frame shifts.
        {&defaults, K9 + "Combpf Row 1 Pos 1 Miccomb Snrcomb Act Min SNR = 3.00\r\n"},
        {&defaults, K9 + "Combpf Row 0 Pos 0 Miccomb Snrcomb Score Smoothing = 2.00\r\n"},
        {&defaults44, K9 + "Combpf Row 0 Pos 0 Miccomb Snrcomb Score Smoothing = 2.00\r\n"},
        {&defaults44, K9 + "Combpf Row 0 Pos 1 Miccomb Snrcomb Instat Penalty  = 3.00\r\n"},
        // Postfilter overestimations in dB with two decimals.
        {&defaults, J + "Combpf Row 0 Pos 0 Post Noisered Overest Noise 1 In dB Snrcomb  = 1.50\r\n"},
        {&defaults, J + "Combpf Row 0 Pos 0 Post Noisered Overest Noise 2 In dB Beam  = -20.00\r\n"},
        // All weights 1: the commented example line and a blank line.
        {&defaults, K9 + "%Combpf Row 0 Pos 0 Miccomb Snrcomb Weight Melband 0 = 0.5\r\n\r\n"},
        // A weight of 0.5 for band 2: its line, then a blank line after the
        // seat's weights.
        {&fixture, K9 + "Combpf Row 0 Pos 0 Miccomb Snrcomb Weight Melband2  = 0.50\r\n"},
        {&fixture, K9 + "Combpf Row 0 Pos 0 Miccomb Snrcomb Weight Melband5  = 1.25\r\n\r\n"},
        // The fixed beamformer's rule lines.
        {&defaults, K9 + "%" + dashes104 + "\r\n" + K9 + "% Fixed beamformer \r\n" + K9 + "%" + dashes104 + "\r\n\r\n"},
        // A step size of 0.004 keeps its digits; the count of the tables.
        {&fixture, K9 + "Combpf Row 1 Pos 1 Miccomb Block Basic Stepsize = 0.004\r\n"},
        {&fixture, K9 + "Combpf Row 1 Pos 0 Miccomb Block Basic Stepsize = 0.20\r\n"},
        {&fixture, J + "Combpf Miccomb Row 0 Pos 0 Num Comb = 2\r\n"},
        {&fixture, J + "Combpf Row 0 Pos 0 Miccomb Mics Used Array 1 Mic 2 = false\r\n"},
        // Calibration rates with five decimals, the delay threshold in G6.
        {&fixture, K9 + "Combpf Row 1 Pos 0 Miccomb Calib Dec Factor     = 6.75000\r\n"},
        {&fixture, K9 + "Combpf Row 1 Pos 1 Miccomb Delay Corr Threshold = 0.25\r\n"},
        // Top lines.
        {&fixture, QStringLiteral("Enabled Sigenh Talker SigSel = true\r\n")},
        {&fixture, I + "Active Sigenh Noiseest = false\r\n"},
        {&fixture, I + "ActiveSigenhCombPost = false\r\n"},
        {&fixture, I + "Enabled Sigenh Combpf Row 1 Pos 0 Post                = false\r\n"},
        {&fixture, I + "Sigenh Combpf Row 0 Pos 0 Mic Per Ref Array 0 = 2\r\n"},
        {&fixture, J + "Sigenh Talker SigSel Row 1 Pos 1 InMap Signal = -1\r\n"},
        // 372 Hz in the fixture is bin 5; the smallest Hz of bin 5 is written.
        {&fixture, I + "VAD Cutoff Frequency Low1  =   311\r\n"},
        {&fixture, I + "VAD Minimum SNR = 10.50\r\n"},
        {&fixture, I + "VAD NoiseMaxNormalization =   4.50\r\n"},
        // 40 % of 4 seats x 4 bands is threshold 6, whose smallest
        // percentage is 38.
        {&fixture, I + "VAD ThresholdPercent      =     38\r\n"},
        // Postfilter groups: the "Thresh Weight Min" lines run straight
        // into the "EstimateToInstRatioIndB" lines.
        {&fixture, J + "      Combpf Row 1 Pos 1 Post Noiseest AdvancedRobust Thresh Weight Min       = 0.35\r\n" + J +
                       "      Combpf Row 0 Pos 0 Post Noiseest AdvancedRobust EstimateToInstRatioIndB = "},
        {&fixture, J + "Active Combpf Row 1 Pos 1 Post Noisered Res Interf Supp = true\r\n"},
        // Postfilter values keep the digits they need to read back.
        {&defaults, J + "      Combpf Row 0 Pos 0 Post Noiseest AdvancedRobust Init Time In Seconds = 0.046\r\n"},
        {&defaults, J + "      Combpf Row 0 Pos 0 Post Noiseest AdvancedRobust Thresh Weight Min       = 0.10\r\n"},
    };
    for (const auto& c : kCases)
        EXPECT_TRUE(c.pText->contains(c.line)) << text(c.line);
    // Seat (1,0) has no postfilter: none of its postfilter lines.
    EXPECT_FALSE(fixture.contains(QStringLiteral("Active Combpf Row 1 Pos 0 Post")));
    EXPECT_FALSE(fixture.contains(QStringLiteral("Combpf Row 1 Pos 0 Post Noise")));
    // Seat (0,1) has no advanced robust scheme: no line of it in those groups.
    EXPECT_FALSE(fixture.contains(QStringLiteral("Combpf Row 0 Pos 1 Post Noiseest AdvancedRobust")));
    EXPECT_TRUE(fixture.contains(QStringLiteral("Combpf Row 0 Pos 1 Post Noiseest Basic NoiseestIncrease = 2.75")));
}

TEST_F(SigenhIni, SubModuleBlocksNobodyHasLeaveOnlyTheirBlankLines)
{
    // Only SNR-based combination: no adaptation control, blocking matrix or
    // interference cancellation block, but the blank lines after each.
    std::string ini = "EnabledSigenhTalkerSigSel = false\nEnabledSigenhVAD = false\n";
    for (int r = 0; r < 2; ++r)
        for (int p = 0; p < 2; ++p)
            for (const char* pc : {"Delay", "Fixedbf", "Calib", "Adaptc", "Block", "Interfc"})
                ini +=
                    "EnabledCombpfRow" + std::to_string(r) + "Pos" + std::to_string(p) + "Miccomb" + pc + " = false\n";
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop(ini);
    ASSERT_NE(ps, nullptr);
    const QString section =
        writeCombpfMiccombIniSection(ps->pppsCombpf, ps->iNumRows, ps->piNumTalkersPerRow, QStringLiteral("   "));
    for (const char* pc : {"Adaptation control", "Blocking matrix", "Interference cancellation", "Delay compensation",
                           "Calibration", "Fixed beamformer"})
        EXPECT_FALSE(section.contains(QString::fromLatin1(pc))) << pc;
    // The section ends with the SNR-based block's last group, its blank
    // line, and the three blank lines that are always written.
    EXPECT_TRUE(section.endsWith(QStringLiteral("Spectral Floor in dB = 12.00\r\n\r\n\r\n\r\n\r\n")))
        << text(section.right(80));
}

TEST_F(SigenhIni, ValuesThatAreNotFiniteAreWrittenAsTheirDefaultWithAWarning)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop(sigenhFixtureIni());
    ASSERT_NE(ps, nullptr);
    ps->pppsCombpf[1][1]->psMiccomb->psBlock->fBasicStepsize = NAN;
    ps->pppsCombpf[0][0]->psMiccomb->psSnrcomb->pfFeatureWeights[2] = NAN;
    ps->psVad->fMinimumSIR = INFINITY;
    MessageCapture messages;
    const QString t = TovixAlgstructSpeechenhIccSigenh(ps, nullptr).generateIniText();
    EXPECT_FALSE(t.contains(QStringLiteral("nan"), Qt::CaseInsensitive));
    EXPECT_FALSE(t.contains(QStringLiteral("inf\r")));
    EXPECT_TRUE(t.contains(QStringLiteral("Combpf Row 1 Pos 1 Miccomb Block Basic Stepsize = 0.10\r\n")));
    EXPECT_FALSE(t.contains(QStringLiteral("Combpf Row 0 Pos 0 Miccomb Snrcomb Weight Melband2 ")));
    EXPECT_TRUE(t.contains(QStringLiteral("Combpf Row 1 Pos 1 Miccomb Snrcomb Weight Melband2  = 0.50")));
    EXPECT_TRUE(t.contains(QStringLiteral("VAD Minimum SIR =  6.00\r\n")));
    EXPECT_EQ(messages.count("is not a finite number", TOVIX_MESSAGE_WARNING), 3) << messages.dump();
    EXPECT_TRUE(messages.contains("Combpf Row 1 Pos 1 Miccomb Block Basic Stepsize")) << messages.dump();
}

TEST_F(SigenhIni, RowZeroWithoutSeatsTakesTheCommonSwitchFromTheFirstSeat)
{
    SigenhLayout layout;
    layout.seats = {0, 2};
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop("ActiveSigenhCombPost = false\n", layout);
    ASSERT_NE(ps, nullptr);
    const QString t = TovixAlgstructSpeechenhIccSigenh(ps, nullptr).generateIniText();
    EXPECT_TRUE(t.contains(QStringLiteral("   ActiveSigenhCombPost = false\r\n")));
    EXPECT_FALSE(t.contains(QStringLiteral("Settings for talker row 0")));
    EXPECT_TRUE(t.contains(QStringLiteral("Settings for talker row 1, pos 0")));
}

// Every bin a band edge can take reads back to that bin: 16 kHz/K 129 and
// 44.1 kHz/K 257, low edges 0 .. K - 1 and end bins 1 .. K, written by the
// section writer and read by the detection's own reader.
TEST_F(SigenhIni, VadCutoffsReadBackToTheSameBin)
{
    struct Rate
    {
        float fs;
        int N, K;
    };
    for (const Rate& rate : {Rate{16000.0f, 256, 129}, Rate{44100.0f, 512, 257}})
    {
        SigenhLayout layout;
        layout.fs = rate.fs;
        layout.N = rate.N;
        layout.K = rate.K;
        layout.seats = {1};
        const int B = rate.K / 2;
        const std::string base = "EnabledSigenhCombPost = false\nEnabledSigenhNoiseest = false\n"
                                 "EnabledSigenhTalkerSigSel = false\nVADNumAccumulationBands = " +
                                 std::to_string(B) + "\n";
        int iChecked = 0;
        for (int start = 0; start < rate.K; start += B)
        {
            tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop(base, layout);
            ASSERT_NE(ps, nullptr);
            for (int b = 0; b < B; ++b)
            {
                const int iLow = start + b < rate.K ? start + b : rate.K - 1;
                ps->psVad->ppiFreqAccCutoffs[b][0] = iLow;
                ps->psVad->ppiFreqAccCutoffs[b][1] = iLow + 1;
            }
            const QString t = TovixAlgstructSpeechenhIccSigenh(ps, nullptr).generateIniText();
            MessageCapture messages;
            tTovixAlgCoreSpeechenhIccSigenh* psBack = makeTop(text(t), layout);
            ASSERT_NE(psBack, nullptr);
            EXPECT_FALSE(messages.contains("", TOVIX_MESSAGE_WARNING)) << messages.dump();
            for (int b = 0; b < B; ++b)
            {
                EXPECT_EQ(psBack->psVad->ppiFreqAccCutoffs[b][0], ps->psVad->ppiFreqAccCutoffs[b][0])
                    << rate.fs << " band " << b;
                EXPECT_EQ(psBack->psVad->ppiFreqAccCutoffs[b][1], ps->psVad->ppiFreqAccCutoffs[b][1])
                    << rate.fs << " band " << b;
                ++iChecked;
            }
        }
        EXPECT_GE(iChecked, rate.K);
    }
    // The nominal edge of bin 6 at 16 kHz/K 129 is 372.09 Hz; 372 would
    // read back as bin 5, so 373 is written.
    EXPECT_EQ(sigenhVadCutoffHz(6, 16000.0f, 129, 256), 373);
    EXPECT_EQ(sigenhVadCutoffHz(0, 16000.0f, 129, 256), 0);
    EXPECT_EQ(sigenhVadCutoffHz(129, 16000.0f, 129, 256), 8000);
}

// Every threshold of S = 1..8 seats and B = 1..5 bands reads back unchanged.
TEST_F(SigenhIni, VadThresholdReadsBackUnchanged)
{
    int iChecked = 0;
    for (int S = 1; S <= 8; ++S)
        for (int B = 1; B <= 5; ++B)
        {
            SigenhLayout layout;
            layout.seats = {S};
            const std::string base = "EnabledSigenhCombPost = false\nEnabledSigenhNoiseest = false\n"
                                     "EnabledSigenhTalkerSigSel = false\nVADNumAccumulationBands = " +
                                     std::to_string(B) + "\n";
            tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop(base, layout);
            ASSERT_NE(ps, nullptr);
            for (int T = 0; T <= S * B; ++T)
            {
                ps->psVad->iVadThreshold = T;
                const QString t = TovixAlgstructSpeechenhIccSigenh(ps, nullptr).generateIniText();
                tTovixAlgCoreSpeechenhIccSigenh* psBack = makeTop(text(t), layout);
                ASSERT_NE(psBack, nullptr);
                EXPECT_EQ(psBack->psVad->iVadThreshold, T) << "S " << S << " B " << B;
                ++iChecked;
            }
        }
    EXPECT_EQ(iChecked, 40 + 36 * 15);
    // 3 seats, 3 bands, threshold 4: 44 % would read back as 3.
    EXPECT_EQ(sigenhVadThresholdPercent(4, 1.0f / 3.0f, 3), 45);
    EXPECT_EQ(sigenhVadThresholdPercent(6, 0.25f, 3), 50);
}

}  // namespace

}  // namespace gui_speechenh_icc_sigenh_sigenh_test
