/*
 * Turns a set of switches into a complete configuration text and builds a feedback estimation from
 * such a text for a test. Keys with fixed values are collected by hand, and the modules' parameter
 * tables then supply the remaining scalar keys with picked values. The order matters: the table
 * step leaves a key alone that is already there, while a later explicit add replaces its value.
 * The text is written as a file into a temporary folder, loaded through the normal configuration
 * reader and passed to the module's init. The test fixture owns the modules built this way and
 * frees them before the profiler and the memory root they were built on.
 */
#ifndef TOVIX_TESTS_GUI_SPEECHENH_ICC_FEEDBACKEST_FEEDBACKEST_INI_FIXTURE_H
#define TOVIX_TESTS_GUI_SPEECHENH_ICC_FEEDBACKEST_FEEDBACKEST_INI_FIXTURE_H

// A real feedback estimation (M 2, R 2, L 3, FFT 128, K 65, 16 kHz, frame
// shift 64) built from a "speechenh_icc.ini" in a temporary configuration
// folder, and the configuration that sets every key its children read to a
// value other than its default.

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/common/sigsel.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/speechenh/icc/feedbackest/feedbackest.h"
#include "test_support_gui.h"

namespace feedbackest_test
{

const int kFft = 128;
// Number of bins of a real FFT of kFft points: 128 / 2 + 1 = 65. The two constants have to change
// together.
const int kK = 65;
// Also the rate at which pick evaluates the limits of a parameter, so picked values fit the module
// that load builds.
const float kFs = 16000.0f;
const int kN = 64;
const int kR = 2;
const int kM = 2;
const int kL = 3;

// Children of the feedback estimation and the switches that decide which
// sub-blocks exist.
struct tSwitches
{
    // By default everything exists except the combined canceller and the test variant of the
    // coupling factors.
    bool bSigSel = true;
    bool bEcho = true;
    bool bFeedback = true;
    // Uses the same FC keys as bFeedback, so either of the two brings that group into the
    // configuration.
    bool bCombined = false;
    bool bResEcho = true;
    bool bResFeedback = true;
    bool bFcConvolution = true;
    bool bFcTestCoupling = false;  // instead of the standard estimation
    bool bResFeedbEstimation = true;
};

// A vector and not a map, so the lines of the file keep the order of insertion. The type does not
// prevent duplicates; add and addTable search for the key first.
typedef std::vector<std::pair<std::string, std::string>> tKeys;

// Every key the inits read, with a non-default value each (the bEnabled*
// switches as the switches say).  Values are exact in the written forms
// (two decimals, one for the residual feedback's lines; whole frames for
// times held in frames).
tKeys configurationKeys(const tSwitches& s);
// "key = value" lines with CR LF.
std::string configurationText(const tKeys& keys);

namespace detail
{

// Six significant digits without trailing zeros: 2.5 becomes "2.5" and 12.0 becomes "12". A number
// with more digits would be rounded and would not read back exactly.
inline std::string number(double d)
{
    char pc[64];
    std::snprintf(pc, sizeof(pc), "%.6g", d);
    return pc;
}

// A value other than the entry's default, within its range.  Floats come
// from a list of values with at most two decimals (one for most), dB values
// from a list of their own.
inline std::string pick(const tTovixAlgCoreParam* p, int n)
{
    // A switch has one other value, so the opposite of its default is the choice and n plays no
    // part.
    if (p->iStorage == TOVIX_PARAM_STORE_TBOOL || p->iStorage == TOVIX_PARAM_STORE_BOOL)
        return p->dDefault != 0.0 ? "false" : "true";
    const bool bMin = (p->iFlags & TOVIX_PARAM_HAS_MIN) != 0;
    const bool bMax = (p->iFlags & TOVIX_PARAM_HAS_MAX) != 0;
    // A missing limit is replaced by a huge number, so the comparisons below need no case of their
    // own.
    const double dMin = bMin ? TovixAlgCoreParamMin(p, kFs) : -1e30;
    const double dMax = bMax ? TovixAlgCoreParamMax(p, kFs) : 1e30;
    if (p->iStorage == TOVIX_PARAM_STORE_INT)
    {
        // Spreads neighbouring integers over one to three steps above the default. With default 4
        // and n = 5 the value is 4 + 1 + 2 = 7; if the maximum is 6, it falls back to 3.
        double d = p->dDefault + 1 + n % 3;
        if (d > dMax)
            d = p->dDefault - 1;
        return number(d);
    }
    static const double kPlain[] = {2.5, -3.5, 12.5, 40.5, -20.5, 7.5, 1.5, 0.5, 0.25, 0.75};
    static const double kDb[] = {-6.5, 3.5, -12.5, 12.0};
    const double* pd = p->iKind == TOVIX_PARAM_DB ? kDb : kPlain;
    const int iCount = p->iKind == TOVIX_PARAM_DB ? 4 : 10;
    for (int k = 0; k < iCount; ++k)
    {
        // Starts at a position given by n and wraps around, so each candidate is tried once. With
        // n = 12 and a range of 0 to 10 it skips 12.5, 40.5 and -20.5 and takes 7.5.
        const double d = pd[(n + k) % iCount];
        if (d >= dMin && d <= dMax && d != p->dDefault)
            return number(d);
    }
    // The test fails with the name of the key but goes on with the default, so the text still
    // holds a line for it.
    ADD_FAILURE() << "no test value for " << p->pcKey;
    return number(p->dDefault);
}

// An existing key keeps its place and gets the new value, so the last add decides.
inline void add(tKeys& keys, const std::string& key, const std::string& value)
{
    for (auto& kv : keys)
        if (kv.first == key)
        {
            kv.second = value;
            return;
        }
    keys.emplace_back(key, value);
}

// Returns right after the removal, because the iterator is no longer valid then. A key that is not
// there is no error.
inline void erase(tKeys& keys, const std::string& key)
{
    for (auto it = keys.begin(); it != keys.end(); ++it)
        if (it->first == key)
        {
            keys.erase(it);
            return;
        }
}

// Scalar entries of the table that are not shape entries.
inline void addTable(tKeys& keys, const tTovixAlgCoreModuleType* psType, const std::string& prefix)
{
    // Counts the values handed out, not the entries seen, so that successive picked keys start at
    // different candidates. It starts again at 0 with each call.
    int n = 0;
    for (int t = 0; t < psType->iNumTables; ++t)
    {
        const tTovixAlgCoreParamTable* psTable = psType->ppsTables[t];
        for (int i = 0; i < psTable->iNumParams; ++i)
        {
            const tTovixAlgCoreParam* p = &psTable->psParams[i];
            // Array entries and entries that decide sizes get no picked value. A configuration
            // that needs one has to add it by hand.
            if (p->iShape != TOVIX_PARAM_SCALAR || (p->iFlags & TOVIX_PARAM_SHAPE) != 0)
                continue;
            const std::string key = prefix + p->pcKey;
            // The full key with its prefix is looked up. An existing value wins, which protects
            // the hand-set keys and lets several tables share a key without writing it twice.
            bool bKnown = false;
            for (const auto& kv : keys)
                bKnown = bKnown || kv.first == key;
            if (!bKnown)
                keys.emplace_back(key, pick(p, n++));
        }
    }
}

inline std::string boolText(bool b)
{
    return b ? "true" : "false";
}

}  // namespace detail

inline tKeys configurationKeys(const tSwitches& s)
{
    using detail::add;
    using detail::boolText;
    tKeys keys;
    // The ICC's own switch and the top module.
    add(keys, "ActiveEchoFeedbackEst", "false");
    add(keys, "EnabledFeedbackEstSigSel", boolText(s.bSigSel));
    add(keys, "EnabledEchoCancellation", boolText(s.bEcho));
    add(keys, "EnabledFeedbackCancellation", boolText(s.bFeedback));
    add(keys, "EnabledCombinedCancellation", boolText(s.bCombined));
    add(keys, "EnabledFeedbackResidualEstimation", boolText(s.bResFeedback));
    add(keys, "EnabledEchoResidualEstimation", boolText(s.bResEcho));
    // Runs after the switches above, which would otherwise be set to the opposite of their
    // defaults.
    detail::addTable(keys, TovixAlgCoreSpeechenhIccFeedbackestGetType(), "");
    // The top's table also spells the run switches of its children: a file
    // holds those of the children it builds.
    const std::pair<const char*, bool> children[] = {
        {"ActiveFeedbackestEchoCancellation", s.bEcho},       {"ActiveFeedbackestFeedbackCancellation", s.bFeedback},
        {"ActiveFeedbackestCombinedCancellation", s.bCombined}, {"ActiveResidualEstimationEcho", s.bResEcho},
        {"ActiveResidualEstimationFeedback", s.bResFeedback},
    };
    // Removes the run switches of children that are not built. Those that stay are set to "false"
    // by add in the child's own section, whatever value was picked.
    for (const auto& child : children)
        if (!child.second)
            detail::erase(keys, child.first);
    if (s.bSigSel)
    {
        detail::addTable(keys, TovixAlgCoreCommonSigselGetType(), "FeedbackestSigSel");
        // The indexed keys follow the table here; add works in either order. The channel is (k + 1
        // + g) % 2, so group 0 gets 1, 0, 1 and group 1 gets 0, 1, 0, and no index reaches kR.
        for (int g = 0; g < 3; ++g)
            for (int k = 0; k < kL; ++k)
            {
                add(keys, "FeedbackestSigSelSelectSignal" + std::to_string(g) + "_" + std::to_string(k), "0");
                add(keys, "FeedbackestSigSelSelectChannel" + std::to_string(g) + "_" + std::to_string(k),
                    std::to_string((k + 1 + g) % kR));
            }
    }
    if (s.bEcho)
    {
        add(keys, "ActiveFeedbackestEchoCancellation", "false");
        for (const char* pc : {"EnabledECDelayEstimation", "EnabledECConvolution", "EnabledECAdaptation",
                               "EnabledECStepsizeComp", "EnabledECNoiseest", "EnabledECRad",
                               "EnabledECProjectionFilter", "EnabledECShadowFilters", "EnabledECCouplingFactors",
                               "EnabledECStepsizeControl", "EnabledECEnclosureDislocationDetection",
                               "EnabledECLocalSpeechDetection"})
            add(keys, pc, "true");
        // 48 subbands, 5 partitions, 4 shadow subbands, 8 mel bands.
        add(keys, "ECOperationBandwidth", "6000");
        // Bins lie 16000 / 128 = 125 Hz apart, so 6000 Hz covers 48 subbands. A frame shift lasts
        // 64 / 16000 s = 4 ms, so 20 ms makes 5 partitions.
        add(keys, "ECImpRespLengthInMs", "20");
        add(keys, "ECNumSubbandsShadowFilters", "4");
        // Gives the subbands 3, 8, 13 and 18: all different, rising and below the 48 in use. The
        // loop count has to match ECNumSubbandsShadowFilters.
        for (int k = 0; k < 4; ++k)
            add(keys, "ECSubbandShadowFilter" + std::to_string(k), std::to_string(3 + 5 * k));
        add(keys, "ECNumMelbands", "8");
        detail::addTable(keys, TovixAlgCoreSpeechenhIccEchocancGetType(), "");
    }
    if (s.bFeedback || s.bCombined)
    {
        if (s.bFeedback)
            add(keys, "ActiveFeedbackestFeedbackCancellation", "false");
        if (s.bCombined)
            add(keys, "ActiveFeedbackestCombinedCancellation", "false");
        add(keys, "EnabledFCConvolution", boolText(s.bFcConvolution));
        for (const char* pc : {"EnabledFCAdaptation", "EnabledFCStepsizeControl", "EnabledFCDelayEstimation",
                               "EnabledFCStepsizeComp", "EnabledFCNoiseest", "EnabledFCProjectionFilter",
                               "EnabledFCEnclosureDislocationDetection"})
            add(keys, pc, "true");
        // Exactly one of the two estimations is switched on.
        add(keys, "EnabledFCCouplingFactors", boolText(!s.bFcTestCoupling));
        add(keys, "EnabledFCCouplingFactorsTest", boolText(s.bFcTestCoupling));
        // Written here for the feedback canceller alone. When it is missing, the residual feedback
        // section below supplies the key.
        if (s.bFeedback)
            add(keys, "FCImpRespSubsamplingFactor", s.bFcConvolution ? "1" : "2");
        for (int l = 0; l < kL; ++l)
            for (int m = 0; m < kM; ++m)
            {
                const std::string path = "Lsp" + std::to_string(l) + "ToMic" + std::to_string(m);
                // Each path gets its own length, from 40 ms for Lsp0ToMic0 to 40 + 8 * 5 = 80 ms
                // for Lsp2ToMic1, so swapped indices show up. Steps of 8 ms are two frame shifts
                // and stay whole at a subsampling of 2.
                add(keys, "FCImpRespLengthInMilliSeconds" + path, std::to_string(40 + 8 * (l * kM + m)));
                // Convolution and adaptation are complementary: Lsp0ToMic0 adapts without
                // convolving, Lsp1ToMic0 does the reverse. Mixing up the two flags or two
                // neighbouring paths changes the result.
                add(keys, "FCConvolutionActive" + path, boolText((l + m) % 2 != 0));
                add(keys, "FCAdaptionActive" + path, boolText((l + m) % 2 == 0));
            }
        add(keys, "FCDivDetDecorrNoiseInjDur", "300");
        add(keys, "FCDivDetStepsizeBoost", "2.5");
        // With both cancellers on, the second table adds just the keys that the first did not
        // have.
        if (s.bFeedback)
            detail::addTable(keys, TovixAlgCoreSpeechenhIccFeedbcancGetType(), "");
        if (s.bCombined)
            detail::addTable(keys, TovixAlgCoreSpeechenhIccCombCancGetType(), "");
        // The combined canceller takes the standard coupling factors even when the feedback
        // canceller uses the test variant, so both groups can occur in one file.
        if (!s.bFcTestCoupling || s.bCombined)
        {
            for (int m = 0; m < kM; ++m)
                for (int l = 0; l < kL; ++l)
                {
                    static const char* const kDb[] = {"3.5", "-6.5", "12"};
                    // Here the microphone comes first in the key, unlike in the path keys above.
                    // The value rotates with the sum of the indices: Mic1Lsp2 gives (1 + 2) % 3 =
                    // 0, so "3.5".
                    add(keys, "FCCouplFacOverestimationMic" + std::to_string(m) + "Lsp" + std::to_string(l),
                        kDb[(m + l) % 3]);
                }
            detail::addTable(keys, TovixAlgCoreSpeechenhIccCouplfacGetType(), "FCCouplFac");
        }
        if (s.bFcTestCoupling && s.bFeedback)
        {
            // Two bands, so two borders with the indices 0 and 1 follow, in rising order.
            add(keys, "FCCouplFacNumAccBands", "2");
            add(keys, "FCCouplFacUpperAccBandBorder0", "2000");
            add(keys, "FCCouplFacUpperAccBandBorder1", "6000");
            // Each time is smaller than its Max key, 32 against 40 and 16 against 24, and the
            // system delay of 8 stays below 40.
            add(keys, "FCCouplFacTimePreMax", "40");
            add(keys, "FCCouplFacTimePre", "32");
            add(keys, "FCCouplFacTimePostMax", "24");
            add(keys, "FCCouplFacTimePost", "16");
            add(keys, "FCCouplFacSystemDelayMax", "40");
            add(keys, "FCCouplFacSystemDelayConverter", "8");
            for (int l = 0; l < kL; ++l)
                for (int m = 0; m < kM; ++m)
                    add(keys, "FCCouplFacDistanceLsp" + std::to_string(l) + "Mic" + std::to_string(m),
                        (l + m) % 2 != 0 ? "2720" : "1360");
            add(keys, "FCCouplFacCombinationMode", "3");
            // Shares the prefix with the standard estimation. If that table was added before, keys
            // found in both keep the value they have.
            detail::addTable(keys, TovixAlgCoreSpeechenhIccCouplfacTestGetType(), "FCCouplFac");
        }
    }
    if (s.bResEcho)
        add(keys, "ActiveResidualEstimationEcho", "false");
    if (s.bResFeedback)
    {
        add(keys, "ActiveResidualEstimationFeedback", "false");
        add(keys, "ResFeedbEnabledParameterEstimation", boolText(s.bResFeedbEstimation));
        add(keys, "ResFeedbNumLineFittingPointsMax", "8");
        // Set by hand together with the maximum, so that 5 points stay within the 8 allowed.
        add(keys, "ResFeedbNumLineFittingPoints", "5");
        // Whole frames: 3 frames at S = 1, 6 at S = 2... of 8 ms each.
        add(keys, "ResFeedbPeakSearchRange", "24");
        add(keys, "ResFeedbMaxDifferenceToFixedCouplingFactors", "3.5");
        // With the feedback canceller on, the key is already there as 1 or 2, and this section
        // must not change it.
        if (!s.bFeedback)
            add(keys, "FCImpRespSubsamplingFactor", "2");
        detail::addTable(keys, TovixAlgCoreSpeechenhIccResidualFeedbackGetType(), "");
    }
    return keys;
}

// One line per key in the order of insertion. No keys give an empty text.
inline std::string configurationText(const tKeys& keys)
{
    std::string text;
    for (const auto& kv : keys)
        text += kv.first + " = " + kv.second + "\r\n";
    return text;
}

class FeedbackestIniTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        // The profiler and every module are built on this root. After a fatal failure here the
        // test body is skipped, but TearDown still runs.
        ASSERT_NE(psRoot, nullptr);
        psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
        ASSERT_TRUE(m_dir.isValid());
        // The slash is added here because load appends the file name directly.
        m_folder = m_dir.path().toStdString() + "/";
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("parameters"));
        // Directs the configuration lookup to the temporary folder, which is why load can pass a
        // bare file name to the reader.
        m_config.reset(new ScopedConfigPath(m_folder));
    }
    void TearDown() override
    {
        // Modules go first, since they were built with both the profiler and the memory root. The
        // profiler follows, and the root goes last.
        for (tTovixAlgCoreSpeechenhIccFeedbackest* ps : m_modules)
            TovixAlgCoreSpeechenhIccFeedbackestFree(ps);
        m_modules.clear();
        m_config.reset();
        // Null when SetUp stopped before the profiler was made.
        if (psProfiler != nullptr)
            TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
    // The module from the text as "speechenh_icc.ini", with the ICC's own
    // key "ActiveEchoFeedbackEst" read into bActive as the ICC init does;
    // freed by TearDown.  Null when the init fails.
    tTovixAlgCoreSpeechenhIccFeedbackest* load(const std::string& text)
    {
        // Every call overwrites the same file. A test may still load several modules, since each
        // one is built before the next text is written.
        writeFileBytes(m_folder + "speechenh_icc.ini", text);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
        if (psConfig == nullptr)
            return nullptr;
        tTovixAlgCoreSpeechenhIccFeedbackest* ps =
            TovixAlgCoreSpeechenhIccFeedbackestInit(psRoot, psProfiler, psConfig, kFft, kK, kFs, kN, kR, kM, kL);
        // A failed init leaves nothing to register, but the configuration is freed below in both
        // cases.
        if (ps != nullptr)
        {
            TovixAlgCoreConfigGetBool("", "ActiveEchoFeedbackEst", &ps->bActive, psConfig);
            // Registered before the pointer is handed out, so the module is freed even if the test
            // stops early. The caller must not free it, or TearDown would do so a second time.
            m_modules.push_back(ps);
        }
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    // Ends in a slash, so a file name can be appended directly.
    std::string folder() const { return m_folder; }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;

private:
    // Removes the folder and its files when the fixture is destroyed, which is after TearDown has
    // given up the configuration path that points into it.
    QTemporaryDir m_dir;
    std::string m_folder;
    std::unique_ptr<ScopedConfigPath> m_config;
    std::vector<tTovixAlgCoreSpeechenhIccFeedbackest*> m_modules;
};

}  // namespace feedbackest_test

#endif
