// The detection page and its CFAR page over a real sonar: the enabling of
// the controls by type and while processing runs, the request flags each
// control raises, the forgetting factor's two displays, the bounds the maps
// set, the edits reaching the CFAR module, the sonar's copies and a saved
// "sonar.ini", and one real CFAR ping serving the requests.
#include "sonar_tab_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/uwsigpro/sonar/detection.h"
#include "gui/uwsigpro/sonar_algstruct.h"
#include "gui/uwsigpro/sonar_contgen_tab.h"
#include "gui/uwsigpro/sonar_detection_tab.h"
#include "layout_checks.h"
#include "test_support_gui.h"

namespace gui_uwsigpro_sonar_cfar_tab_test {

namespace
{

typedef TabAlgStructTovixSonarCfar Tab;

// 48 kHz, 64 samples, one-sample range cells over 74.5 m (the detection
// window rounds to whole frames): 4800 range cells.
const char kSonar48k[] =
    "EnableDetection = true\nEnableCfar = true\nEnableCca = true\nDetDetectionRange = 74.5\n"
    "DetTrackRangeCellLength = 0.03125\nSoundVelocity = 1500\nRxBfFanWidth = 120\nRxBfAngularResolution = 4\n"
    "DetNumTrainingsCells = 32\nDetNumGuardCellsRange = 4\nDetNumGuardCellsAzimuth = 1\nDetCfarOsOrder = 20\n"
    "DetCfarType = 0\nDetCfarfalsealarmrate = 0.001\nDetCfarForgettingFactor = -10\n";

// A small map for the bounds: 40 range cells of 48 samples, 31 beams.
const char kSonarSmall[] =
    "EnableDetection = true\nEnableCfar = true\nEnableCca = true\nDetDetectionRange = 29.5\n"
    "DetTrackRangeCellLength = 1.5\nSoundVelocity = 1500\nRxBfFanWidth = 120\nRxBfAngularResolution = 4\n"
    "DetNumTrainingsCells = 20\nDetNumGuardCellsRange = 2\nDetNumGuardCellsAzimuth = 1\nDetCfarOsOrder = 15\n"
    "DetCfarType = 5\n";

// The enabling of the twelve controls per type, as the page is to show it
// (x enabled), in the order of the page's control list: false alarm rate,
// its set, fusion weight, training cells, guard cells range and azimuth,
// VI threshold, MR threshold, OS order, dB/s display, forgetting factor,
// its set.
const char* const kTable[6] = {
    "x--xx-xx----",  // 0 spatial VI
    "x--------xx-",  // 1 mono temporal
    "-x-------x-x",  // 2 bi temporal
    "x-xxxxxx-xx-",  // 3 VI + mono
    "-xxxxxxx-x-x",  // 4 VI + bi
    "x--xx---x---",  // 5 ordered statistic
};

struct CfarMaps
{
    CfarMaps(int R, int B) : in(size_t(R) * B), out(size_t(R) * B), disp(size_t(R) * B), det(size_t(R) * B)
    {
        for (int j = 0; j < R; ++j)
        {
            pIn.push_back(&in[size_t(j) * B]);
            pOut.push_back(&out[size_t(j) * B]);
            pDisp.push_back(&disp[size_t(j) * B]);
        }
        for (int b = 0; b < B; ++b)
            pDet.push_back(&det[size_t(b) * R]);
    }
    std::vector<float> in, out, disp;
    std::vector<T_BOOL> det;
    std::vector<const float*> pIn;
    std::vector<float*> pOut, pDisp;
    std::vector<T_BOOL*> pDet;
};

void runCfarPing(tTovixAlgCoreSonarCfar* C, int iSeed)
{
    const int R = int(C->iNumRangeCells), B = int(C->iNumBeams);
    CfarMaps m(R, B);
    const std::vector<float> map = cfarTestMap(R, B, iSeed);
    std::copy(map.begin(), map.end(), m.in.begin());  // the row pointers stay valid
    TovixAlgCoreSonarCfarProcess(C, m.pIn.data(), m.pOut.data(), m.pDet.data(), m.pDisp.data());
}

struct Requests
{
    bool bCa, bOs, bTemp, bLearning;
    bool operator==(const Requests& o) const
    {
        return bCa == o.bCa && bOs == o.bOs && bTemp == o.bTemp && bLearning == o.bLearning;
    }
};

Requests requestsOf(const tTovixAlgCoreSonarCfar* C)
{
    return {C->bRecalcCaMultipliers != 0, C->bRecalcOsMultiplier != 0, C->bRecalcTempMultiplier != 0,
            C->bRecalcLearning != 0};
}

void clearRequests(tTovixAlgCoreSonarCfar* C)
{
    C->bRecalcCaMultipliers = C->bRecalcOsMultiplier = C->bRecalcTempMultiplier = C->bRecalcLearning = 0;
}

std::string describe(const Requests& r)
{
    return std::string(r.bCa ? "CA " : "") + (r.bOs ? "OS " : "") + (r.bTemp ? "temporal " : "") +
           (r.bLearning ? "learning" : "");
}

class SonarCfarTabTest : public SonarTabTest
{
};

}  // namespace

TEST_F(SonarCfarTabTest, EnablingFollowsTheTypeAndProcessingLocksEverything)
{
    tTovixAlgCoreSonar* ps = make(kSonar48k);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psDetection, nullptr);
    tTovixAlgCoreSonarCfar* C = ps->psDetection->psCfar;
    ASSERT_NE(C, nullptr);
    C->bActive = 1;
    TabAlgStructTovixSonarDetection det(&m_uw, nullptr, nullptr);
    Tab* tab = det.cfarTab();
    ASSERT_NE(tab, nullptr);
    auto expectColumn = [&](int iType, const char* pcWhen) {
        for (int i = 0; i < Tab::kNumControls; ++i)
        {
            const bool bWanted = kTable[iType][i] == 'x';
            EXPECT_EQ(tab->control(i)->isEnabled(), bWanted) << pcWhen << " type " << iType << " control " << i;
            EXPECT_EQ(tab->label(i)->isEnabled(), bWanted) << pcWhen << " type " << iType << " label " << i;
            EXPECT_EQ(Tab::controlEnabled(iType, i), bWanted) << iType << " " << i;
        }
        EXPECT_TRUE(tab->typeBox()->isEnabled());
        EXPECT_TRUE(tab->typeLabel()->isEnabled());
    };
    // Built with type 0: its column.
    expectColumn(0, "built");
    // Every type chosen from every other one (the order 0..5 and back).
    for (int iType : {1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 5, 2})
    {
        tab->typeBox()->setCurrentIndex(iType);
        EXPECT_EQ(C->iCfarType, iType);
        EXPECT_EQ(ps->iCfarType, iType);
        expectColumn(iType, "chosen");
        // Processing start through the detection page: all 13 locked.
        det.startProcessing();
        for (int i = 0; i < Tab::kNumControls; ++i)
        {
            EXPECT_FALSE(tab->control(i)->isEnabled()) << iType << " " << i;
            EXPECT_FALSE(tab->label(i)->isEnabled()) << iType << " " << i;
        }
        EXPECT_FALSE(tab->typeBox()->isEnabled());
        EXPECT_FALSE(tab->typeLabel()->isEnabled());
        // Stopping restarts the temporal estimates of a temporal type
        // (nothing else is written).
        C->iPingCount = 7;
        det.stopProcessing();
        expectColumn(iType, "after stop");
        EXPECT_EQ(C->iPingCount, (iType >= 1 && iType <= 4) ? 0u : 7u) << iType;
        EXPECT_EQ(C->iCfarType, iType);
    }
    // A module that does not run is left alone by the hooks.
    C->bActive = 0;
    det.startProcessing();
    EXPECT_TRUE(tab->typeBox()->isEnabled());
    // A stored type outside 0..5 shows like 5.
    for (int i = 0; i < Tab::kNumControls; ++i)
    {
        EXPECT_EQ(Tab::controlEnabled(7, i), Tab::controlEnabled(5, i));
        EXPECT_EQ(Tab::controlEnabled(-1, i), Tab::controlEnabled(5, i));
    }
}

TEST_F(SonarCfarTabTest, EachControlRaisesItsRequestsAfterWritingItsFields)
{
    tTovixAlgCoreSonar* ps = make(kSonar48k);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSonarCfar* C = ps->psDetection->psCfar;
    Tab tab(&m_uw, nullptr, nullptr);
    struct Case
    {
        const char* pcName;
        std::function<void()> edit;
        Requests wanted;
        std::function<bool()> written;
    };
    const Case cases[] = {
        {"false alarm rate", [&] { tab.falseAlarmRateBox()->setValue(2e-4); }, {true, true, true, false},
         [&] { return C->fCfarFalseAlarmRate == 2e-4f && ps->fCfarFalseAlarmRate == 2e-4f; }},
        {"training cells", [&] { tab.trainingCellsBox()->setValue(12); }, {true, true, false, false},
         [&] { return C->iNumTrainingsCellsPerWindow == 12u && ps->iNumTrainingsCells == 24; }},
        {"OS order", [&] { tab.osOrderBox()->setValue(9); }, {false, true, false, false},
         [&] { return C->iCfarOsOrder == 9 && ps->iCfarOsOrder == 9; }},
        {"forgetting factor", [&] { tab.forgettingFactorBox()->setValue(-30.0); }, {false, false, true, true},
         [&] { return C->fCfarForgettingFactor == -30.0f && ps->fCfarForgettingFactor == -30.0f; }},
        {"forgetting factor set", [&] { tab.forgettingFactorSetBox()->setCurrentIndex(3); },
         {false, false, false, true}, [&] { return C->iBiForgettingIdx == 3u; }},
        {"false alarm rate set", [&] { tab.falseAlarmRateSetBox()->setCurrentIndex(2); },
         {false, false, false, false}, [&] { return C->iBiFalseAlarmIdx == 2u; }},
        {"fusion weight", [&] { tab.fusionWeightBox()->setValue(0.75); }, {false, false, false, false},
         [&] { return C->fFusionWeight == 0.75f; }},
        {"guard cells range", [&] { tab.guardCellsRangeBox()->setValue(7); }, {false, false, false, false},
         [&] { return C->iNumGuardCellsRange == 7u && ps->iNumGuardCellsRange == 7; }},
        {"guard cells azimuth", [&] { tab.guardCellsAzimuthBox()->setValue(2); }, {false, false, false, false},
         [&] { return C->iNumGuardCellsAzimuth == 2u && ps->iNumGuardCellsAzimuth == 2; }},
        {"VI threshold", [&] { tab.variabilityThresholdBox()->setValue(3.25); }, {false, false, false, false},
         [&] { return C->afViParams[2] == 3.25f && ps->fVariabilityThreshold == 3.25f; }},
        {"MR threshold", [&] { tab.meanRatioThresholdBox()->setValue(1.5); }, {false, false, false, false},
         [&] { return C->afViParams[3] == 1.5f && ps->fMeanRatioThreshold == 1.5f; }},
        {"type 0", [&] { tab.typeBox()->setCurrentIndex(5); tab.typeBox()->setCurrentIndex(0); },
         {false, false, false, false}, [&] { return C->iCfarType == 0 && ps->iCfarType == 0; }},
        {"type 5", [&] { tab.typeBox()->setCurrentIndex(5); }, {false, false, false, false},
         [&] { return C->iCfarType == 5; }},
        {"type 1", [&] { tab.typeBox()->setCurrentIndex(1); }, {false, false, false, true},
         [&] { return C->iCfarType == 1; }},
        {"type 2", [&] { tab.typeBox()->setCurrentIndex(2); }, {false, false, false, true},
         [&] { return C->iCfarType == 2; }},
        {"type 3", [&] { tab.typeBox()->setCurrentIndex(3); }, {false, false, false, true},
         [&] { return C->iCfarType == 3; }},
        {"type 4", [&] { tab.typeBox()->setCurrentIndex(4); }, {false, false, false, true},
         [&] { return C->iCfarType == 4; }},
        {"dB/s display", [&] { tab.dbsDisplayBox()->setChecked(!tab.dbsDisplayBox()->isChecked()); },
         {false, false, false, false}, [] { return true; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        clearRequests(C);
        c.edit();
        const Requests r = requestsOf(C);
        EXPECT_TRUE(r == c.wanted) << "raised: " << describe(r) << ", wanted: " << describe(c.wanted);
        EXPECT_TRUE(c.written());
    }
}

// -20 dB/s at 48 kHz over 4800 range cells is 10^(-0.1) per ping; the
// linear display shows that factor and changes neither field; back in dB/s
// the box shows -20 again.
TEST_F(SonarCfarTabTest, ForgettingFactorDisplaysNeverChangeTheStoredFields)
{
    tTovixAlgCoreSonar* ps = make(kSonar48k);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSonarCfar* C = ps->psDetection->psCfar;
    ASSERT_EQ(C->iNumRangeCells, 4800u);
    ASSERT_EQ(C->fSampleRate, 48000.0f);
    Tab tab(&m_uw, nullptr, nullptr);
    // The set in dB/s: 20 log10(f) fs / N_r, 'g' with 6 digits.
    const double afSet[4] = {0.0625, 0.125, 0.25, 0.5};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tab.forgettingFactorSetBox()->itemText(i),
                  QString::number(20.0 * std::log10(afSet[i]) * 48000.0 / 4800.0, 'g', 6));
    EXPECT_EQ(tab.forgettingFactorSetBox()->itemText(0), QStringLiteral("-240.824"));

    tab.forgettingFactorBox()->setValue(-20.0);
    EXPECT_EQ(C->fCfarForgettingFactor, -20.0f);
    EXPECT_NEAR(C->fForgettingFactor, 0.7943282, 1e-6);
    EXPECT_NEAR(C->fForgettingFactor, std::pow(10.0, -0.1), 1e-6);
    EXPECT_EQ(ps->fCfarForgettingFactor, -20.0f);

    clearRequests(C);
    float fDb, fLin;
    std::memcpy(&fDb, &C->fCfarForgettingFactor, sizeof(float));
    std::memcpy(&fLin, &C->fForgettingFactor, sizeof(float));
    for (int round = 0; round < 3; ++round)
    {
        tab.dbsDisplayBox()->setChecked(false);
        EXPECT_EQ(tab.label(Tab::kForgettingFactor)->text(), QStringLiteral("Forgetting factor (linear):"));
        EXPECT_EQ(tab.label(Tab::kForgettingFactorSet)->text(),
                  QStringLiteral("Set of forgetting factors (linear):"));
        EXPECT_NEAR(tab.forgettingFactorBox()->value(), 0.7943282, 1e-7);
        EXPECT_EQ(tab.forgettingFactorSetBox()->itemText(1), QStringLiteral("0.125"));
        tab.dbsDisplayBox()->setChecked(true);
        EXPECT_EQ(tab.label(Tab::kForgettingFactor)->text(), QStringLiteral("Forgetting factor (dB/s):"));
        EXPECT_EQ(tab.forgettingFactorBox()->value(), -20.0);
        EXPECT_EQ(std::memcmp(&fDb, &C->fCfarForgettingFactor, sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(&fLin, &C->fForgettingFactor, sizeof(float)), 0);
        EXPECT_TRUE(requestsOf(C) == (Requests{false, false, false, false}));
    }
    // The set box keeps its choice across the displays.
    tab.forgettingFactorSetBox()->setCurrentIndex(2);
    tab.dbsDisplayBox()->setChecked(false);
    EXPECT_EQ(tab.forgettingFactorSetBox()->currentIndex(), 2);
    // An entry in the linear display stores the factor and its dB/s value.
    tab.forgettingFactorBox()->setValue(0.5);
    EXPECT_EQ(C->fForgettingFactor, 0.5f);
    EXPECT_NEAR(C->fCfarForgettingFactor, 20.0 * std::log10(0.5) * 10.0, 1e-4);
    tab.dbsDisplayBox()->setChecked(true);
    EXPECT_NEAR(tab.forgettingFactorBox()->value(), -60.21, 1e-9);
}

// The settings of the round trip below that "sonar.ini" holds.
void expectSavedSettings(const tTovixAlgCoreSonarCfar* C)
{
    EXPECT_EQ(C->iCfarType, 3);
    EXPECT_EQ(C->fCfarFalseAlarmRate, 3.5e-4f);
    EXPECT_EQ(C->iNumTrainingsCellsPerWindow, 12u);
    EXPECT_EQ(C->iNumGuardCellsRange, 6u);
    EXPECT_EQ(C->iNumGuardCellsAzimuth, 2u);
    EXPECT_EQ(C->afViParams[2], 4.5f);
    EXPECT_EQ(C->afViParams[3], 2.25f);
    EXPECT_EQ(C->iCfarOsOrder, 21);
    EXPECT_EQ(C->fCfarForgettingFactor, -45.5f);
}

// Every control edited, the module's fields, the sonar's copies and the
// saved "sonar.ini" checked; one real CFAR ping then serves the requests.
TEST_F(SonarCfarTabTest, CfarTabRoundtrip)
{
    tTovixAlgCoreSonar* ps = make(kSonar48k);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSonarCfar* C = ps->psDetection->psCfar;
    {
        Tab tab(&m_uw, nullptr, nullptr);
        tab.typeBox()->setCurrentIndex(3);
        tab.falseAlarmRateBox()->setValue(3.5e-4);
        tab.falseAlarmRateSetBox()->setCurrentIndex(1);
        tab.fusionWeightBox()->setValue(0.625);
        tab.trainingCellsBox()->setValue(12);
        tab.guardCellsRangeBox()->setValue(6);
        tab.guardCellsAzimuthBox()->setValue(2);
        tab.variabilityThresholdBox()->setValue(4.5);
        tab.meanRatioThresholdBox()->setValue(2.25);
        tab.osOrderBox()->setValue(21);
        tab.forgettingFactorBox()->setValue(-45.5);
        tab.forgettingFactorSetBox()->setCurrentIndex(0);
        tab.dbsDisplayBox()->setChecked(false);
        tab.dbsDisplayBox()->setChecked(true);

        expectSavedSettings(C);
        EXPECT_EQ(C->iBiFalseAlarmIdx, 1u);
        EXPECT_EQ(C->fFusionWeight, 0.625f);
        EXPECT_NEAR(C->fForgettingFactor, std::pow(10.0, -45.5 / 20.0 * 4800.0 / 48000.0), 1e-6);
        EXPECT_EQ(C->iBiForgettingIdx, 0u);
        EXPECT_TRUE(requestsOf(C) == (Requests{true, true, true, true}));
    }
    // One real ping: the requests are taken and the multipliers follow the
    // edited rate and window: alpha_2n = 2n (P^(-1/2n) - 1), alpha_n =
    // n (P^(-1/n) - 1).
    runCfarPing(C, 1);
    EXPECT_TRUE(requestsOf(C) == (Requests{false, false, false, false})) << describe(requestsOf(C));
    const double P = double(3.5e-4f), n = 12.0;
    const double a2n = 2.0 * n * (std::pow(P, -1.0 / (2.0 * n)) - 1.0);
    const double an = n * (std::pow(P, -1.0 / n) - 1.0);
    EXPECT_NEAR(C->afViParams[0] / a2n, 1.0, 1e-6) << C->afViParams[0] << " " << a2n;
    EXPECT_NEAR(C->afViParams[1] / an, 1.0, 1e-6) << C->afViParams[1] << " " << an;
    EXPECT_EQ(C->iUsedTrainingsCellsPerWindow, 12u);
    EXPECT_EQ(C->iUsedGuardCellsRange, 6u);
    // Type 3 learns over round(5 beta^-0.875) pings.
    EXPECT_EQ(C->iNumLearningPings, uint32_t(std::lround(5.0 * std::pow(double(C->fForgettingFactor), -0.875))));

    // The sonar's copies are what a saved "sonar.ini" holds: a second sonar
    // made from the saved text has the edited settings.
    QString text;
    {
        TovixAlgstructSonar object(ps);
        text = object.generateIniText();
    }
    delete getPlotterCategoryRoot();
    tTovixAlgCoreSonar* ps2 = make(text.toStdString());
    ASSERT_NE(ps2, nullptr);
    ASSERT_NE(ps2->psDetection, nullptr);
    const tTovixAlgCoreSonarCfar* C2 = ps2->psDetection->psCfar;
    expectSavedSettings(C2);
}

// The window boxes cannot leave the maps: 2 (G_r + n) + 1 <= N_r,
// 2 (G_a + n) + 1 <= N_b where the fan leaves room, k <= 2 n, kept as n
// and G change.
TEST_F(SonarCfarTabTest, WindowBoundsFollowTheMaps)
{
    tTovixAlgCoreSonar* ps = make(kSonarSmall);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSonarCfar* C = ps->psDetection->psCfar;
    const int Nr = int(C->iNumRangeCells), Nb = int(C->iNumBeams);
    ASSERT_EQ(Nr, 40);
    ASSERT_EQ(Nb, 31);
    Tab tab(&m_uw, nullptr, nullptr);
    QSpinBox* pN = tab.trainingCellsBox();
    QSpinBox* pG = tab.guardCellsRangeBox();
    QSpinBox* pGa = tab.guardCellsAzimuthBox();
    QSpinBox* pK = tab.osOrderBox();
    const auto fits = [&] {
        const int n = int(C->iNumTrainingsCellsPerWindow);
        // Along azimuth a window wider than the fan leaves no guard cells
        // (the core then skips the azimuth test).
        const int Ga = int(C->iNumGuardCellsAzimuth);
        const bool bAzimuth = 2 * n + 1 > Nb ? Ga == 0 : 2 * (Ga + n) + 1 <= Nb;
        return 2 * (int(C->iNumGuardCellsRange) + n) + 1 <= Nr && bAzimuth && C->iCfarOsOrder <= 2 * n;
    };
    struct Step
    {
        const char* pcWhat;
        QSpinBox* pBox;
        int iTyped;
        int iStored;  // what the box and the module hold afterwards
    };
    const Step steps[] = {
        {"n beyond the range room", pN, 40, 17},     // G_r = 2: (40 - 1) / 2 - 2
        {"G_r beyond the range room", pG, 100, 2},   // n = 17
        {"n lowered", pN, 10, 10},
        {"G_r raised", pG, 100, 9},                  // 19 - 10
        {"n back up", pN, 40, 10},                   // 19 - 9
        {"G_a beyond the beam room", pGa, 600, 5},   // (31 - 1) / 2 - 10
        {"k beyond 2n", pK, 100, 20},
        {"G_r lowered", pG, 0, 0},
        {"n raised, G_a follows", pN, 14, 14},       // G_a 1
        {"k to the top", pK, 100, 28},
        {"n lowered: k follows", pN, 10, 10},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.pcWhat);
        s.pBox->setValue(s.iTyped);
        EXPECT_EQ(s.pBox->value(), s.iStored);
        EXPECT_TRUE(fits()) << "n " << C->iNumTrainingsCellsPerWindow << " G_r " << C->iNumGuardCellsRange << " G_a "
                            << C->iNumGuardCellsAzimuth << " k " << C->iCfarOsOrder;
        EXPECT_EQ(int(C->iNumTrainingsCellsPerWindow), pN->value());
        EXPECT_EQ(int(C->iNumGuardCellsRange), pG->value());
        EXPECT_EQ(int(C->iNumGuardCellsAzimuth), pGa->value());
        EXPECT_EQ(C->iCfarOsOrder, pK->value());
    }
    EXPECT_EQ(pK->value(), 20);
    EXPECT_EQ(pGa->value(), 1);
    EXPECT_EQ(pGa->maximum(), 5);
    // The core serves a ping with the bounded window.
    runCfarPing(C, 2);
    EXPECT_EQ(C->iUsedTrainingsCellsPerWindow, 10u);
    EXPECT_EQ(C->iUsedGuardCellsRange, 0u);
}

TEST_F(SonarCfarTabTest, DetectionPageBuildsTheEnabledStages)
{
    struct Case
    {
        const char* pcIni;
        bool bCfar, bCca;
        QStringList titles;
    };
    const Case cases[] = {
        {"EnableCfar = true\nEnableCca = true\n", true, true,
         {QStringLiteral("Main"), QStringLiteral("Contact data gen."), QStringLiteral("CFAR")}},
        {"EnableCfar = true\nEnableCca = false\n", true, false, {QStringLiteral("Main"), QStringLiteral("CFAR")}},
        {"EnableCfar = false\nEnableCca = true\n", false, true,
         {QStringLiteral("Main"), QStringLiteral("Contact data gen.")}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcIni);
        tTovixAlgCoreSonar* ps = make(std::string("EnableDetection = true\nDetDetectionRange = 60\n"
                                                  "DetTrackRangeCellLength = 1.5\n") +
                                      c.pcIni);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psDetection, nullptr);
        tTovixAlgCoreSonarDetection* D = ps->psDetection;
        TabAlgStructTovixSonarDetection det(&m_uw, nullptr, nullptr);
        QStringList titles;
        for (int i = 0; i < det.tabs()->count(); ++i)
            titles << det.tabs()->tabText(i);
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(det.tabs()->currentIndex(), 0);
        EXPECT_EQ(det.cfarTab() != nullptr, c.bCfar);
        EXPECT_EQ(det.contGenTab() != nullptr, c.bCca);
        const QList<TovixGuiCommonOverviewPushButton*> blocks =
            det.mainPage()->findChildren<TovixGuiCommonOverviewPushButton*>();
        const QList<TovixGuiCommonOverviewCheckBox*> boxes =
            det.mainPage()->findChildren<TovixGuiCommonOverviewCheckBox*>();
        ASSERT_EQ(blocks.size(), 2);
        ASSERT_EQ(boxes.size(), 2);
        for (TovixGuiCommonOverviewPushButton* b : blocks)
        {
            const bool bIsCfar = b->qWideText == QStringLiteral("CFAR");
            const bool bBuilt = bIsCfar ? c.bCfar : c.bCca;
            EXPECT_EQ(b->isEnabled(), bBuilt) << b->qWideText.toStdString();
            EXPECT_EQ(b->pTargetPage, bIsCfar ? static_cast<QWidget*>(det.cfarTab())
                                              : static_cast<QWidget*>(det.contGenTab()));
            if (bBuilt)
            {
                b->click();
                EXPECT_EQ(det.tabs()->currentWidget(), b->pTargetPage);
            }
        }
        // The "On" boxes switch the modules' run flags (or are unbound).
        for (TovixGuiCommonOverviewCheckBox* box : boxes)
        {
            T_BOOL* pb = box->flag();
            const bool bLeft = box->x < 2;
            T_BOOL* pbWanted = bLeft ? (c.bCfar ? &D->psCfar->bActive : nullptr)
                                     : (c.bCca ? &D->psCca->bActive : nullptr);
            EXPECT_EQ(pb, pbWanted);
            EXPECT_EQ(box->isEnabled(), pbWanted != nullptr);
            if (pb != nullptr)
            {
                const T_BOOL before = *pb;
                box->click();
                EXPECT_NE(*pb, before);
            }
        }
    }
}

TEST_F(SonarCfarTabTest, LayoutHoldsAtBothWidths)
{
    tTovixAlgCoreSonar* ps = make(kSonar48k);
    ASSERT_NE(ps, nullptr);
    TabAlgStructTovixSonarDetection det(&m_uw, nullptr, nullptr);
    for (int iWidth : {1100, 1600})
    {
        SCOPED_TRACE(iWidth);
        for (int iPage = 0; iPage < det.tabs()->count(); ++iPage)
        {
            det.tabs()->setCurrentIndex(iPage);
            const QStringList faults = layoutFaultsAt(&det, iWidth, 700);
            EXPECT_TRUE(faults.isEmpty()) << iPage << ": " << faults.join("\n").toStdString();
            const QString file = reviewPicture(QStringLiteral("uwsigpro_sonar_detection_%1_%2.png").arg(iPage).arg(iWidth));
            if (!file.isEmpty())
                det.grab().save(file);
        }
    }
}

}  // namespace gui_uwsigpro_sonar_cfar_tab_test
