// The localisation page over real tops (16 kHz, frame shift 64): each
// control stores its value and its derived form (checked against double
// references), the direction controls move the accepted sector, building
// writes nothing, and the pair map is shown read-only as an upper triangle.

#include "gui/speechenh/icc/sigenh/loc_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/loc.h"
#include "sigenh_gui_fixture.h"

namespace gui_speechenh_icc_sigenh_loc_tab_test {

namespace
{
using Tab = TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfLoc;
const double kPi = 3.14159265358979323846;

// Seat (0,0) with four microphones, the direction check on and the pair
// (1,3) left out of the map.
const char* const kIni = "SigenhCombpfRow0Pos0MicPerTalker = 4\n"
                         "CombpfRow0Pos0LocUseDirectionCheck = true\n"
                         "CombpfRow0Pos0LocMic1Mic3Map = 0\n"
                         "CombpfRow0Pos0LocDesiredBeamDirection = 20\n"
                         "CombpfRow0Pos0LocMaxOpeningAngle = 40\n";

class LocTabTest : public SigenhGuiTest
{
protected:
    tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* loc(const char* pcIni)
    {
        m_ps = makeTop(pcIni);
        EXPECT_NE(m_ps, nullptr);
        if (m_ps == nullptr)
            return nullptr;
        m_ps->iRowSelected = 0;
        m_ps->iPosSelected = 0;
        return m_ps->pppsCombpf[0][0]->psLoc;
    }
    tTovixAlgCoreSpeechenhIccSigenh* m_ps = nullptr;
};

struct SpinCase
{
    const char* name;
    std::function<QDoubleSpinBox*(Tab&)> box;
    double value;
    std::function<void(const tTovixAlgCoreSpeechenhIccSigenhCombpfLoc*)> check;
};

TEST_F(LocTabTest, EachControlStoresItsValueAndDerivedForm)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* L = loc(kIni);
    ASSERT_NE(L, nullptr);
    ASSERT_EQ(L->iArrayDimension, 1);
    Tab tab(m_ps, nullptr, nullptr);
    // Smoothing weight 1 - 10^(-x/20 R/fs): float against double, 1e-7 absolute
    // (the weights are below 0.1); angles in float radians: 1e-6.
    const SpinCase cases[] = {
        {"cpsd smoothing 30 dB/s", [](Tab& t) { return t.cpsdSmoothBox(); }, 30.0,
         [](const tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* l) {
             EXPECT_EQ(l->fCpsdSmoothdBSec, 30.0f);
             EXPECT_NEAR(l->fCpsdSmooth, 1.0 - std::pow(10.0, -30.0 / 20.0 * 64.0 / 16000.0), 1e-7);
         }},
        {"cpsd smoothing 0 dB/s freezes", [](Tab& t) { return t.cpsdSmoothBox(); }, 0.0,
         [](const tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* l) {
             EXPECT_EQ(l->fCpsdSmoothdBSec, 0.0f);
             EXPECT_EQ(l->fCpsdSmooth, 0.0f);
         }},
        {"maximum delay 2.5 ms", [](Tab& t) { return t.maxDelayBox(); }, 2.5,
         [](const tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* l) {
             EXPECT_EQ(l->fMaxDelayMs, 2.5f);
             EXPECT_NEAR(l->fMaxDelay, 40.0, 1e-4);
         }},
        {"direction 45 degrees", [](Tab& t) { return t.directionBox(); }, 45.0,
         [](const tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* l) {
             EXPECT_EQ(l->fDesiredBeamDirection, 45.0f);
             EXPECT_NEAR(l->fDesiredBeamDirectionRad, kPi / 4.0, 1e-6);
             // Opening angle 40 from the file: the sector is 45 +- 20 degrees.
             EXPECT_NEAR(l->fDirectionMax, 65.0 * kPi / 180.0, 1e-6);
             EXPECT_NEAR(l->fDirectionMin, 25.0 * kPi / 180.0, 1e-6);
         }},
        {"opening angle 100 degrees", [](Tab& t) { return t.openingAngleBox(); }, 100.0,
         [](const tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* l) {
             EXPECT_EQ(l->fMaxOpeningAngle, 100.0f);
             EXPECT_NEAR(l->fHalfOpeningAngleRad, 50.0 * kPi / 180.0, 1e-6);
             // Around 45 degrees: from 355 (wrapped) to 95 degrees.
             EXPECT_NEAR(l->fDirectionMax, 95.0 * kPi / 180.0, 1e-6);
             EXPECT_NEAR(l->fDirectionMin, 355.0 * kPi / 180.0, 1e-5);
         }},
    };
    for (const SpinCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        QDoubleSpinBox* box = c.box(tab);
        ASSERT_NE(box, nullptr);
        box->setValue(c.value);
        c.check(L);
    }
    tab.weightBox()->setCurrentIndex(1);
    EXPECT_EQ(L->iWeightType, 1);
    EXPECT_EQ(tab.weightBox()->itemText(1), "PHAT");
    tab.weightBox()->setCurrentIndex(0);
    EXPECT_EQ(L->iWeightType, 0);
}

TEST_F(LocTabTest, RangesAndStartValuesFollowTheStruct)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* L = loc(kIni);
    ASSERT_NE(L, nullptr);
    Tab tab(m_ps, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(tab.cpsdSmoothBox()->value(), L->fCpsdSmoothdBSec);
    EXPECT_DOUBLE_EQ(tab.maxDelayBox()->minimum(), 0.01);
    EXPECT_DOUBLE_EQ(tab.maxDelayBox()->maximum(), 10.0);
    EXPECT_DOUBLE_EQ(tab.maxDelayBox()->singleStep(), 0.01);
    EXPECT_DOUBLE_EQ(tab.directionBox()->value(), 20.0);
    EXPECT_DOUBLE_EQ(tab.openingAngleBox()->value(), 40.0);
    EXPECT_DOUBLE_EQ(tab.openingAngleBox()->maximum(), 360.0);
    // A delay far beyond the GCC (10 ms = 160 samples against N/2 = 128)
    // is stored as set; the search stays inside the GCC.
    tab.maxDelayBox()->setValue(10.0);
    EXPECT_NEAR(L->fMaxDelay, 160.0, 1e-3);
    // Frames of independent noise on the seat's microphones: every delay
    // estimate stays within the 127 lags of the 256-point GCC and finite.
    SigenhLayout layout;
    TestRows<tTovixAlgCoreComplex> mics(layout.mics, layout.K);
    TestRows<float> zeros(layout.mics, layout.K, 0.0f);
    TestRows<tTovixAlgCoreComplex> external(layout.external, layout.K);
    TestRows<tTovixAlgCoreComplex> out0(2, layout.K), out1(2, layout.K);
    tTovixAlgCoreComplex** seats[2] = {out0.ptr(), out1.ptr()};
    std::vector<T_BOOL> f0(2, 1), f1(2, 1);
    T_BOOL* flags[2] = {f0.data(), f1.data()};
    std::mt19937 gen(5);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    L->bUseVad = 0;
    L->bUseDirectionCheck = 0;
    tTovixAlgCoreSpeechenhIccSigenhCombpf* S = m_ps->pppsCombpf[0][0];
    TovixAlgCoreSpeechenhIccSigenhCombpfRequestType(S, 1);
    for (int frame = 0; frame < 50; ++frame)
    {
        for (auto& row : mics.data)
            for (auto& c : row)
                c = {noise(gen), noise(gen)};
        TovixAlgCoreSpeechenhIccSigenhProcess(m_ps, mics.ptr(), zeros.ptr(), zeros.ptr(), external.ptr(), seats, flags);
    }
    for (int i = 0; i + 1 < S->iMicPerTalker; ++i)
        for (int j = 0; j < S->iMicPerTalker - 1 - i; ++j)
        {
            EXPECT_TRUE(std::isfinite(S->ppfIccDelayEst[i][j])) << i << " " << j;
            EXPECT_LE(std::fabs(S->ppfIccDelayEst[i][j]), 127.0f) << i << " " << j;
        }
}

TEST_F(LocTabTest, BuildingThePageWritesNothing)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* L = loc(kIni);
    ASSERT_NE(L, nullptr);
    std::vector<char> before(sizeof(*L));
    std::memcpy(before.data(), L, sizeof(*L));
    Tab tab(m_ps, nullptr, nullptr);
    EXPECT_EQ(std::memcmp(before.data(), L, sizeof(*L)), 0);
}

TEST_F(LocTabTest, PairMapIsAReadOnlyUpperTriangle)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* L = loc(kIni);
    ASSERT_NE(L, nullptr);
    Tab tab(m_ps, nullptr, nullptr);
    // Four microphones: pairs (0,1) (0,2) (0,3) (1,2) (1,3) (2,3).
    ASSERT_EQ(tab.mapping().size(), 6);
    struct Cell
    {
        int i, j;
        bool rowLabel, columnLabel, checked;
    } const cells[] = {{0, 0, true, true, true},   {0, 1, false, true, true},  {0, 2, false, true, true},
                       {1, 0, true, false, true},  {1, 1, false, false, false}, {2, 0, true, false, true}};
    for (int n = 0; n < 6; ++n)
    {
        const WidgetMicrophoneMapping* w = tab.mapping()[n];
        const Cell& c = cells[n];
        SCOPED_TRACE(n);
        EXPECT_EQ(w->row(), c.i);
        EXPECT_EQ(w->column(), c.j);
        EXPECT_EQ(w->rowLabel() != nullptr, c.rowLabel);
        if (w->rowLabel() != nullptr)
        {
            EXPECT_EQ(w->rowLabel()->text(), QStringLiteral("Mic %1").arg(c.i));
        }
        EXPECT_EQ(w->columnLabel() != nullptr, c.columnLabel);
        if (w->columnLabel() != nullptr)
        {
            EXPECT_EQ(w->columnLabel()->text(), QStringLiteral("Mic %1").arg(c.j + 1));
        }
        EXPECT_EQ(w->checkBox()->isChecked(), c.checked);
        EXPECT_FALSE(w->checkBox()->isEnabled());
    }
    EXPECT_EQ(L->ppbLocMicMap[1][1], 0);
}

TEST_F(LocTabTest, OneMicrophoneAndNoDirectionCheckLeaveTheirControlsOut)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* L = loc("SigenhCombpfRow0Pos0MicPerTalker = 1\n");
    ASSERT_NE(L, nullptr);
    ASSERT_EQ(L->bUseDirectionCheck, 0);
    Tab tab(m_ps, nullptr, nullptr);
    EXPECT_TRUE(tab.mapping().isEmpty());
    EXPECT_EQ(tab.directionBox(), nullptr);
    EXPECT_EQ(tab.openingAngleBox(), nullptr);
    EXPECT_NE(tab.maxDelayBox(), nullptr);
}

TEST_F(LocTabTest, PicturesAreArchivedForReview)
{
    ASSERT_NE(loc(kIni), nullptr);
    Tab tab(m_ps, nullptr, nullptr);
    EXPECT_TRUE(archiveReviewPictures(&tab, nullptr, "sigenh_loc"));
}

}  // namespace

}  // namespace gui_speechenh_icc_sigenh_loc_tab_test
