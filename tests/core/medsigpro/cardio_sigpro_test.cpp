// Cardiology container: its children from "medsigpro_cardio.ini", run in the
// order pre-processing, feature extraction, report; the container's result
// equals the same children run by hand; switches that are off leave the
// shared buffer alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/medsigpro/cardio_sigpro.h"
#include "medsigpro_fixture.h"

namespace
{

typedef tTovixAlgCoreCardioSigpro tSigproModule;

const int kSigproRows = 13;
const char kAllChildren[] =
    "CardSigProbPreprocessingEnabled = 1\nCardSigProbFeatureextractionEnabled = 1\nCardSigProbReportEnabled = 1\n";

}  // namespace

// 30 s of the synthetic ECG on every row: the pre-processed buffer and the
// R-wave markers of the container equal those of a pre-processing and a
// feature extraction run by hand on the same frames, and the report reads
// the feature extraction's RR histogram.
TEST_F(CardioTest, SigproEqualsItsChildrenRunByHand)
{
    writeCardioIni(kAllChildren);
    tSigproModule* ps = TovixAlgCoreCardioSigproInit(psRoot, psRootProfiler, kF, kFs, kSigproRows, kSigproRows);
    ASSERT_NE(ps, nullptr);
    EXPECT_FALSE(ps->bActive);
    ASSERT_TRUE(ps->bPreprocessingEnabled && ps->bFeatureextractionEnabled && ps->bReportEnabled);
    EXPECT_TRUE(ps->psPrepro->bActive && ps->psFeatureextraction->bActive && ps->psReport->bActive);
    ASSERT_NE(ps->psFeatureextraction->psRwaveanalysis, nullptr);
    EXPECT_EQ(ps->psReport->psRrHistogram, ps->psFeatureextraction->psRwaveanalysis->psRrHistogram);
    EXPECT_NE(ps->psReport->psRrHistogram, nullptr);

    tTovixAlgCoreCardioPrepro* psPrepro = TovixAlgCoreCardioPreproInit(psRoot, psRootProfiler, kF, kFs, kSigproRows);
    tTovixAlgCoreCardioFeatureextraction* psFe =
        TovixAlgCoreCardioFeatureextractionInit(psRoot, psRootProfiler, "CardSigProFeatExt", kF, kFs, kSigproRows, kSigproRows);
    ASSERT_NE(psPrepro, nullptr);
    ASSERT_NE(psFe, nullptr);

    SyntheticEcgSpec spec;
    spec.dSeconds = 30.0;
    const SyntheticEcg ecg = makeSyntheticEcg(spec);
    Rows in(kSigproRows, kF), pre(kSigproRows, kF);
    int iMarkers = 0, iDifferentMarkers = 0, iDifferentSamples = 0;
    for (size_t s = 0; s + kF <= ecg.samples.size(); s += kF)
    {
        for (int r = 0; r < kSigproRows; ++r)
            std::copy(ecg.samples.begin() + long(s), ecg.samples.begin() + long(s) + kF, in.data[r].begin());
        TovixAlgCoreCardioSigproProcess(ps, in.rows());
        TovixAlgCoreCardioPreproProcess(psPrepro, in.rows(), pre.rows());
        TovixAlgCoreCardioFeatureextractionProcess(psFe, pre.rows(), pre.rows());
        for (int r = 0; r < kSigproRows; ++r)
            for (int j = 0; j < kF; ++j)
                iDifferentSamples += ps->ppfPreproMedical[r][j] != pre.data[r][j] ? 1 : 0;
        for (int j = 0; j < kF; ++j)
        {
            iMarkers += ps->psFeatureextraction->ppfEcgrwavdetRWaveOut[0][j] == 1.0f ? 1 : 0;
            iDifferentMarkers +=
                ps->psFeatureextraction->ppfEcgrwavdetRWaveOut[0][j] != psFe->ppfEcgrwavdetRWaveOut[0][j] ? 1 : 0;
        }
    }
    EXPECT_EQ(iDifferentSamples, 0);
    EXPECT_EQ(iDifferentMarkers, 0);
    EXPECT_GT(iMarkers, 30);
    EXPECT_GT(ps->psReport->psRrHistogram->piNumValues[0], 30);
    EXPECT_EQ(TovixAlgCoreCardioSigproReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreCardioFeatureextractionFree(psFe), 0);
    EXPECT_EQ(TovixAlgCoreCardioPreproFree(psPrepro), 0);
    EXPECT_EQ(TovixAlgCoreCardioSigproFree(ps), 0);
}

// Switches: without keys no child exists and the buffer stays zero; with
// only the feature extraction it runs on zeros and finds no R wave; a report
// without feature extraction runs without RR histogram.
TEST_F(CardioTest, SigproSwitches)
{
    struct Case
    {
        const char* pcIni;
        bool bPrepro, bFe, bReport;
    };
    const Case cases[] = {
        {"", false, false, false},
        {"CardSigProbFeatureextractionEnabled = 1\n", false, true, false},
        {"CardSigProbReportEnabled = 1\n", false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcIni);
        writeCardioIni(c.pcIni);
        tSigproModule* ps = TovixAlgCoreCardioSigproInit(psRoot, psRootProfiler, kF, kFs, kSigproRows, kSigproRows);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(bool(ps->bPreprocessingEnabled), c.bPrepro);
        EXPECT_EQ(bool(ps->bFeatureextractionEnabled), c.bFe);
        EXPECT_EQ(bool(ps->bReportEnabled), c.bReport);
        EXPECT_EQ(ps->psPrepro != nullptr, c.bPrepro);
        EXPECT_EQ(ps->psFeatureextraction != nullptr, c.bFe);
        EXPECT_EQ(ps->psReport != nullptr, c.bReport);
        if (ps->psReport != nullptr)
        {
            EXPECT_EQ(ps->psReport->psRrHistogram, nullptr);
        }
        Rows in(kSigproRows, kF);
        int iMarkers = 0;
        float fLargest = 0.0f;
        for (int f = 0; f < 200; ++f)
        {
            for (int r = 0; r < kSigproRows; ++r)
                for (int j = 0; j < kF; ++j)
                    in.data[r][j] = (j % 16 == 0) ? 5.0f : 0.1f;
            TovixAlgCoreCardioSigproProcess(ps, in.rows());
            for (int r = 0; r < kSigproRows; ++r)
                for (int j = 0; j < kF; ++j)
                    fLargest = std::max(fLargest, std::abs(ps->ppfPreproMedical[r][j]));
            if (ps->psFeatureextraction != nullptr)
                for (int j = 0; j < kF; ++j)
                    iMarkers += ps->psFeatureextraction->ppfEcgrwavdetRWaveOut[0][j] == 1.0f ? 1 : 0;
        }
        EXPECT_EQ(fLargest, 0.0f) << "without pre-processing the input is not copied";
        EXPECT_EQ(iMarkers, 0);
        EXPECT_EQ(TovixAlgCoreCardioSigproFree(ps), 0);
    }
}
