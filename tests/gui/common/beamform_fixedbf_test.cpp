// The fixed beamformer's tab: editors placed per array, microphone and beam,
// and position edits that recompute exactly the affected steering factors
// (checked against the closed form in double precision), also while a
// thread runs the beamformer.

#include "gui/common/beamform_fixedbf.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <thread>
#include <vector>

#include "core/common/fixedbf.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "test_support.h"

namespace gui_common_beamform_fixedbf_test {

namespace
{

const int K = 17;
const int N = 32;
const float fs = 16000.0f;
const float c = 343.0f;

class FixedbfTab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        const int sensors[2] = {2, 4};
        const int beams[2] = {1, 2};
        psBf = TovixAlgCoreCommonFixedbfInit(psRoot, nullptr, nullptr, "Icc", 16, fs, c, K, N, 6, 2, sensors, 2,
                                             beams);
        ASSERT_NE(psBf, nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(TovixAlgCoreCommonFixedbfFree(psBf), 0);
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        EXPECT_FALSE(capture.contains("has not been de-initialized")) << capture.dump();
    }

    // Steering table of every array, beam, microphone and bin.
    std::vector<std::complex<float>> snapshot() const
    {
        std::vector<std::complex<float>> v;
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < psBf->iMaxNumBeams; ++b)
                for (int m = 0; m < psBf->iMaxNumSensors; ++m)
                    for (int k = 0; k < K; ++k)
                    {
                        const tTovixAlgCoreComplex& z = psBf->ppppcDelay[a][b][m][k];
                        v.emplace_back(z.re, z.im);
                    }
        return v;
    }
    size_t at(int a, int b, int m, int k) const
    {
        return ((size_t(a) * psBf->iMaxNumBeams + b) * psBf->iMaxNumSensors + m) * K + k;
    }

    // exp(-j 2 pi k fs/N (d0 - d_m) / c), d0 to the array centre.
    void expectClosedForm(int a, int b) const
    {
        const int M = psBf->piNumSensors[a];
        const float* s = psBf->ppfSignalSourcePos[a] + 3 * b;
        double centre[3] = {0, 0, 0};
        for (int m = 0; m < M; ++m)
            for (int q = 0; q < 3; ++q)
                centre[q] += psBf->ppfSenPos[a][3 * m + q] / double(M);
        auto dist = [s](const double* p) {
            return std::sqrt((p[0] - s[0]) * (p[0] - s[0]) + (p[1] - s[1]) * (p[1] - s[1]) +
                             (p[2] - s[2]) * (p[2] - s[2]));
        };
        const double d0 = dist(centre);
        for (int m = 0; m < M; ++m)
        {
            const double p[3] = {psBf->ppfSenPos[a][3 * m], psBf->ppfSenPos[a][3 * m + 1],
                                 psBf->ppfSenPos[a][3 * m + 2]};
            const double dm = dist(p);
            for (int k = 0; k < K; ++k)
            {
                const double phi = -2.0 * M_PI * k * (fs / N) * (d0 - dm) / c;
                const tTovixAlgCoreComplex& z = psBf->ppppcDelay[a][b][m][k];
                // Factors of unit modulus rounded to float: 1e-6.
                EXPECT_NEAR(z.re, std::cos(phi), 1e-6) << a << b << m << k;
                EXPECT_NEAR(z.im, std::sin(phi), 1e-6) << a << b << m << k;
            }
        }
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreCommonFixedbf* psBf = nullptr;
};

QString labelAt(QGridLayout* pGrid, int r, int col)
{
    QLayoutItem* pItem = pGrid->itemAtPosition(r, col);
    auto* pLabel = pItem != nullptr ? qobject_cast<QLabel*>(pItem->widget()) : nullptr;
    return pLabel != nullptr ? pLabel->text() : QString();
}

}  // namespace

TEST_F(FixedbfTab, EditorsArePlacedPerArray)
{
    TabAlgoStructureTovixCommonBeamformFixedbf tab(psBf, nullptr, nullptr);
    auto* pMics = qobject_cast<QGridLayout*>(tab.micGroup()->layout());
    auto* pSources = qobject_cast<QGridLayout*>(tab.sourceGroup()->layout());
    ASSERT_NE(pMics, nullptr);
    ASSERT_NE(pSources, nullptr);
    EXPECT_EQ(tab.micEditors().size(), 6);
    EXPECT_EQ(tab.sourceEditors().size(), 3);
    EXPECT_EQ(labelAt(pMics, 1, 0), QString("Array 0"));
    EXPECT_EQ(labelAt(pMics, 4, 0), QString("Array 1"));
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ(labelAt(pMics, 0, 2 * m + 1), QString("Microphone %1").arg(m));
    EXPECT_EQ(labelAt(pSources, 0, 3), QString("Beam 1"));
    EXPECT_EQ(labelAt(pMics, 5, 3), QString("y"));  // array 1, microphone 1
    // 200 pixels at the least; more where the title needs it.
    EXPECT_GE(tab.sourceGroup()->minimumWidth(), 200);

    QDoubleSpinBox* pBox = tab.micEditors()[3]->coordinateBox(2);  // array 1, microphone 1, z
    EXPECT_EQ(pBox->decimals(), 3);
    EXPECT_EQ(pBox->minimum(), -1000.0);
    EXPECT_EQ(pBox->maximum(), 1000.0);
    EXPECT_DOUBLE_EQ(pBox->singleStep(), 0.001);
    EXPECT_DOUBLE_EQ(tab.sourceEditors()[0]->coordinateBox(0)->singleStep(), 0.01);
    EXPECT_FLOAT_EQ(float(pBox->value()), psBf->ppfSenPos[1][3 * 1 + 2]);
    pBox->setValue(5000.0);
    EXPECT_EQ(pBox->value(), 1000.0);
}

TEST_F(FixedbfTab, EditsRecomputeOnlyTheAffectedSteeringFactors)
{
    TabAlgoStructureTovixCommonBeamformFixedbf tab(psBf, nullptr, nullptr);
    const float fOldY = psBf->ppfSenPos[1][3 * 2 + 1];
    const std::vector<std::complex<float>> before = snapshot();

    // Microphone 2 of array 1 moves in y: only that coordinate changes,
    // both beams of array 1 change, array 0 stays.
    tab.micEditors()[2 + 2]->coordinateBox(1)->setValue(double(fOldY) + 0.125);
    EXPECT_FLOAT_EQ(psBf->ppfSenPos[1][3 * 2 + 1], fOldY + 0.125f);
    const std::vector<std::complex<float>> afterMic = snapshot();
    for (int b = 0; b < 2; ++b)
        expectClosedForm(1, b);
    bool bArray1Changed = false;
    for (int b = 0; b < 2; ++b)
        for (int m = 0; m < 4; ++m)
            for (int k = 1; k < K; ++k)
                bArray1Changed |= afterMic[at(1, b, m, k)] != before[at(1, b, m, k)];
    EXPECT_TRUE(bArray1Changed);
    for (int m = 0; m < 2; ++m)
        for (int k = 0; k < K; ++k)
            EXPECT_EQ(afterMic[at(0, 0, m, k)], before[at(0, 0, m, k)]);

    // Beam 0 of array 1 moves in x: only that beam changes.
    tab.sourceEditors()[1]->coordinateBox(0)->setValue(0.3);
    EXPECT_FLOAT_EQ(psBf->ppfSignalSourcePos[1][0], 0.3f);
    const std::vector<std::complex<float>> afterBeam = snapshot();
    expectClosedForm(1, 0);
    for (int m = 0; m < 4; ++m)
        for (int k = 0; k < K; ++k)
            EXPECT_EQ(afterBeam[at(1, 1, m, k)], afterMic[at(1, 1, m, k)]);
    for (int m = 0; m < 2; ++m)
        for (int k = 0; k < K; ++k)
            EXPECT_EQ(afterBeam[at(0, 0, m, k)], afterMic[at(0, 0, m, k)]);
}

// Positions edited from the tab while a thread runs the beamformer (run
// under ThreadSanitizer: the factors reach the thread through the frame
// exchange).
TEST_F(FixedbfTab, EditsWhileAThreadBeamforms)
{
    TabAlgoStructureTovixCommonBeamformFixedbf tab(psBf, nullptr, nullptr);
    std::atomic<bool> bStop{false};
    std::atomic<int> iFrames{0};
    std::thread worker([&] {
        std::vector<tTovixAlgCoreComplex> in(6 * K, tTovixAlgCoreComplex{0.5f, -0.25f}), out(3 * K);
        std::vector<tTovixAlgCoreComplex*> inRows(6), outRows(3);
        for (int r = 0; r < 6; ++r)
            inRows[size_t(r)] = &in[size_t(r) * K];
        for (int r = 0; r < 3; ++r)
            outRows[size_t(r)] = &out[size_t(r) * K];
        tTovixAlgCoreComplex** pppIn[2] = {&inRows[0], &inRows[2]};
        tTovixAlgCoreComplex** pppOut[2] = {&outRows[0], &outRows[1]};
        while (!bStop.load())
        {
            TovixAlgCoreCommonFixedbfProcess(psBf, pppIn, pppOut);
            iFrames.fetch_add(1);
        }
    });
    for (int k = 0; k < 20; ++k)
    {
        const int iTarget = iFrames.load() + 2;
        tab.micEditors()[k % 6]->coordinateBox(k % 3)->setValue(0.01 * k);
        tab.sourceEditors()[k % 3]->coordinateBox((k + 1) % 3)->setValue(0.5 + 0.02 * k);
        EXPECT_TRUE(QTest::qWaitFor([&] { return iFrames.load() >= iTarget; }, 5000));
    }
    bStop = true;
    worker.join();
}

}  // namespace gui_common_beamform_fixedbf_test
