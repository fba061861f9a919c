// The sonar simulation's pages and sections of "syssim.ini", offscreen, on a
// sonar simulation made by its real init from "syssim.ini" texts: the block
// diagram's enables, pages and boxes as a table of configurations; the
// written sections read by a fresh module (every field equal, written again
// identical, the known losses asserted as such, hostile file names kept out
// of the key lines); the receiver's gain dial reaching the next frame's
// spectra; the sensitivity and density plots in dB; the density hand-over of
// a shipping-activity change; the layout check and the review pictures.
#include <gtest/gtest.h>

#include <QDial>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/runtime/config.h"
#include "core/syssim/sonar/channel_sim.h"
#include "core/syssim/sonar/hardware_sim.h"
#include "core/syssim/sonar/noise_gen.h"
#include "core/syssim/sonar/sonar_sim.h"
#include "core_root_fixture.h"
#include "sonar_sim_fixture.h"
#include "gui/syssim/sonar/sonar_algstruct.h"
#include "gui/syssim/sonar/sonar_hardware_tabs.h"
#include "gui/syssim/sonar/sonar_noise_tabs.h"
#include "gui/syssim/sonar/sonar_sys_tab.h"
#include "gui/syssim/sonar/sonar_tab.h"
#include "layout_checks.h"
#include "overview_layout_checks.h"
#include "core/runtime/sal.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "plotter/static_plot_vector.h"
#include "test_support.h"
#include "test_support_gui.h"

namespace gui_syssim_sonar_sonar_tabs_test {

namespace
{

typedef tTovixAlgCoreSyssimSonar tSonar;

// A 60 m box keeps the channel's responses short.
const std::string kSmallBox =
    "SonarSimEnvEnvironmentalSizeX[m] = 60\nSonarSimEnvEnvironmentalSizeY[m] = 50\nSonarSimEnvEnvironmentalSizeZ[m] = 40\n";
const std::string kChannelAndNoise =
    "SonarSimWavereaderEnabled = 0\nSonarSimNoisegenerationEnabled = 1\n" + kSmallBox;

class SonarTabsTest : public SonarSimTest
{
};

std::vector<std::string> tabTitles(const QTabWidget* p)
{
    std::vector<std::string> titles;
    for (int i = 0; i < p->count(); ++i)
        titles.push_back(p->tabText(i).toStdString());
    return titles;
}

// ------------------------------------------------------- block diagram

struct BlockCase
{
    const char* pcName;
    std::string ini;
    std::vector<std::string> tabs;
    // Per block of the diagram (dry to wet, wet to dry, environment, system,
    // channel, noise, wave reader): enabled, and whether its box is bound.
    std::vector<bool> enabled;
    std::vector<bool> bound;  // the five boxes: dry to wet, wet to dry, channel, noise, wave reader
};

class SonarBlockTest : public SonarTabsTest, public ::testing::WithParamInterface<BlockCase>
{
};

TEST_P(SonarBlockTest, DiagramFollowsTheSwitches)
{
    const BlockCase& c = GetParam();
    tSonar* ps = init(c.ini);
    ASSERT_NE(ps, nullptr);
    TabAlgstructSyssimSonar tab(ps, nullptr, nullptr);
    EXPECT_EQ(tabTitles(tab.tabs()), c.tabs);
    EXPECT_EQ(tab.tabs()->currentIndex(), 0);
    // A hardware simulation that does not exist has an empty page.
    EXPECT_EQ(tab.dryToWetTab()->tabs() == nullptr, ps->psHardwareSimDryToWet == nullptr);
    EXPECT_EQ(tab.wetToDryTab()->tabs() == nullptr, ps->psHardwareSimWetToDry == nullptr);
    const TabAlgoStructureCommonOverviewGui* o = tab.overview();
    ASSERT_EQ(o->pushButtons().size(), 7u);
    ASSERT_EQ(o->checkBoxes().size(), 5u);
    const char* const apcPages[7] = {"Hardware sim dry to wet", "Hardware sim wet to dry", "Environment", "System",
                                     "Channel Sim.", "Noise gen.", "Wave reader"};
    for (size_t i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(apcPages[i]);
        const TovixGuiCommonOverviewPushButton* p = o->pushButtons()[i];
        EXPECT_EQ(p->isEnabled(), c.enabled[i]);
        const int iPage = p->pTargetPage != nullptr ? tab.tabs()->indexOf(p->pTargetPage) : -1;
        EXPECT_EQ(iPage >= 0 ? tab.tabs()->tabText(iPage).toStdString() : std::string(),
                  c.enabled[i] ? apcPages[i] : "");
    }
    T_BOOL* const apbFlags[5] = {
        ps->psHardwareSimDryToWet ? &ps->psHardwareSimDryToWet->bActive : nullptr,
        ps->psHardwareSimWetToDry ? &ps->psHardwareSimWetToDry->bActive : nullptr,
        ps->psChannelSim ? &ps->psChannelSim->bActive : nullptr, ps->psNoiseGen ? &ps->psNoiseGen->bActive : nullptr,
        ps->psWavreader ? &ps->psWavreader->bActive : nullptr};
    const double axy[5][2] = {{3, 0}, {7, 0}, {5, 0}, {5, 4}, {5, 8}};
    for (size_t i = 0; i < 5; ++i)
    {
        const TovixGuiCommonOverviewCheckBox* b = o->checkBoxes()[i];
        EXPECT_EQ(b->x, axy[i][0]);
        EXPECT_EQ(b->y, axy[i][1]);
        EXPECT_EQ(b->flag(), c.bound[i] ? apbFlags[i] : nullptr) << i;
        EXPECT_EQ(b->isEnabled(), c.bound[i]) << i;
    }
    // A refresh with any path shows the flags as they are now.
    if (c.bound[3])
    {
        ps->psNoiseGen->bActive = 0;
        tab.handleUpdateRequest(QStringLiteral("SonarSim.NoiseGen"));
        EXPECT_FALSE(o->checkBoxes()[3]->isChecked());
        ps->psNoiseGen->bActive = 1;
    }
    tab.startProcessing();  // pages without hooks: nothing to forward
    tab.stopProcessing();
}

INSTANTIATE_TEST_SUITE_P(
    Table, SonarBlockTest,
    ::testing::Values(
        // The defaults: the wave reader alone; hardware switched off by the
        // rules, so its boxes are disabled.
        BlockCase{"WaveReaderOnly",
                  "",
                  {"Main", "Environment", "System", "Hardware sim dry to wet", "Hardware sim wet to dry", "Wave reader"},
                  {true, true, true, true, false, false, true},
                  {false, false, false, false, true}},
        BlockCase{"ChannelAndNoise",
                  kChannelAndNoise,
                  {"Main", "Environment", "System", "Hardware sim dry to wet", "Hardware sim wet to dry", "Channel Sim.",
                   "Noise gen."},
                  {true, true, true, true, true, true, false},
                  {true, true, true, true, false}},
        BlockCase{"ChannelWithoutNoise",
                  "SonarSimWavereaderEnabled = 0\n" + kSmallBox,
                  {"Main", "Environment", "System", "Hardware sim dry to wet", "Hardware sim wet to dry", "Channel Sim."},
                  {true, true, true, true, true, false, false},
                  {true, true, true, false, false}},
        BlockCase{"NoSource",
                  "SonarSimWavereaderEnabled = 0\nSonarSimChannelsimulationEnabled = 0\n",
                  {"Main", "Environment", "System", "Hardware sim dry to wet", "Hardware sim wet to dry"},
                  {true, true, true, true, false, false, false},
                  {false, false, false, false, false}}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.pcName); });

// ------------------------------------------------------------ round trip

void expectSameFields(const tSonar* a, const tSonar* b)
{
    EXPECT_EQ(a->bActive, b->bActive);
    EXPECT_EQ(a->bWavereaderEnabled, b->bWavereaderEnabled);
    EXPECT_EQ(a->bChannelsimulationEnabled, b->bChannelsimulationEnabled);
    EXPECT_EQ(a->bNoisegenerationEnabled, b->bNoisegenerationEnabled);
    EXPECT_EQ(a->bHardwaresimulationEnabled, b->bHardwaresimulationEnabled);
    EXPECT_EQ(a->bEnvironmentEnabled, b->bEnvironmentEnabled);
    EXPECT_EQ(a->bSystemEnabled, b->bSystemEnabled);
    EXPECT_EQ(a->iFftOrder, b->iFftOrder);
    EXPECT_EQ(a->fProcessingBandwidth, b->fProcessingBandwidth);
    EXPECT_EQ(a->fCenterFrequency, b->fCenterFrequency);
    EXPECT_EQ(a->fBandwidthOffset, b->fBandwidthOffset);
    EXPECT_EQ(a->iFirstBin, b->iFirstBin);
    EXPECT_EQ(a->iLastBin, b->iLastBin);
    // System: positions (written with three decimals) and file names.
    const tTovixAlgCoreSyssimSonarSystem *sa = a->psSystem, *sb = b->psSystem;
    ASSERT_EQ(sa != nullptr, sb != nullptr);
    if (sa != nullptr)
    {
        for (int i = 0; i < sa->iNumProjectors; ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(sa->ppfTxArrayPos[i][k], sb->ppfTxArrayPos[i][k], 5e-4) << i;
        for (int i = 0; i < sa->iNumHydrophones; ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(sa->ppfRxArrayPos[i][k], sb->ppfRxArrayPos[i][k], 5e-4) << i;
        EXPECT_STREQ(sa->ppcFileName[0], sb->ppcFileName[0]);
        EXPECT_STREQ(sa->ppcFileName[1], sb->ppcFileName[1]);
    }
    // Hardware: switches and the four values of each side (two decimals).
    for (auto pick : {&tSonar::psHardwareSimDryToWet, &tSonar::psHardwareSimWetToDry})
    {
        const tTovixAlgCoreSyssimSonarHardwareSim *ha = a->*pick, *hb = b->*pick;
        ASSERT_EQ(ha != nullptr, hb != nullptr);
        if (ha == nullptr)
            continue;
        EXPECT_EQ(ha->bActive, hb->bActive);
        const tTovixAlgCoreSyssimSonarDryToWet* da = ha->psDryToWet ? ha->psDryToWet : ha->psWetToDry;
        const tTovixAlgCoreSyssimSonarDryToWet* db = hb->psDryToWet ? hb->psDryToWet : hb->psWetToDry;
        EXPECT_EQ(da->bActive, db->bActive);
        EXPECT_NEAR(da->fMaxPeakVoltage, db->fMaxPeakVoltage, 5e-3);
        EXPECT_NEAR(da->fCurrentPeakVoltage, db->fCurrentPeakVoltage, 5e-3);
        EXPECT_NEAR(da->fMaxGain, db->fMaxGain, 5e-3);
        EXPECT_NEAR(da->fCurrentGain, db->fCurrentGain, 5e-3);
    }
    // Noise: the generation's and every source's switch.
    ASSERT_EQ(a->psNoiseGen != nullptr, b->psNoiseGen != nullptr);
    if (a->psNoiseGen != nullptr)
    {
        EXPECT_EQ(a->psNoiseGen->bActive, b->psNoiseGen->bActive);
        EXPECT_EQ(a->psNoiseGen->psShippingnoise->bActive, b->psNoiseGen->psShippingnoise->bActive);
        EXPECT_EQ(a->psNoiseGen->psThermalnoise->bActive, b->psNoiseGen->psThermalnoise->bActive);
        EXPECT_EQ(a->psNoiseGen->psTurbulencenoise->bActive, b->psNoiseGen->psTurbulencenoise->bActive);
        EXPECT_EQ(a->psNoiseGen->psWindnoise->bActive, b->psNoiseGen->psWindnoise->bActive);
        ASSERT_EQ(a->psNoiseGen->iNumHydrophones, b->psNoiseGen->iNumHydrophones);
        for (int i = 0; i < a->psNoiseGen->iNumHydrophones; ++i)
        {
            EXPECT_EQ(a->psNoiseGen->pfNoiseGain[i], b->psNoiseGen->pfNoiseGain[i]) << i;
        }
    }
}

TEST_F(SonarTabsTest, WrittenSectionsReadBackAndWriteAgainIdentically)
{
    tSonar* ps = init(kChannelAndNoise + "SonarSimFFT-order = 1024\n");
    ASSERT_NE(ps, nullptr);
    // Values away from the defaults in every section.
    ps->bActive = 0;
    ps->fCenterFrequency = 65000.0f;
    ps->fProcessingBandwidth = 30000.0f;
    ps->fBandwidthOffset = 7.5f;
    ps->psSystem->ppfTxArrayPos[1][0] = 249.955f;
    ps->psSystem->ppfRxArrayPos[3][2] = 12.5f;
    ps->psHardwareSimDryToWet->bActive = 0;
    ps->psHardwareSimDryToWet->psDryToWet->fCurrentPeakVoltage = 12.0f;
    ps->psHardwareSimWetToDry->psWetToDry->fCurrentGain = 20.0f;
    ps->psHardwareSimWetToDry->psWetToDry->bActive = 0;
    ps->psNoiseGen->psWindnoise->bActive = 0;
    ps->psNoiseGen->psSpatialCorrelation->bActive = 0;
    ps->psNoiseGen->pfNoiseGain[1] = 12.5f;
    ps->psNoiseGen->pfNoiseGain[0] = -3.25f;
    // Written, never read: the module switches every source on at init.
    ps->psNoiseGen->bThermalnoiseEnabled = 0;
    // The band follows from the written values, as at init.
    TovixAlgCoreSyssimSonarComputeBand(ps);

    TovixAlgstructSyssimSonar object(ps);
    const QString text = object.writeSyssimSonarIniSection(QString());
    ASSERT_NE(object.noiseGen(), nullptr);
    delete object.noiseGen()->category();
    const std::string s = text.toStdString();
    // The layout the reader and the user see.
    for (const char* pcLine :
         {"SonarSim Active = false\r\n", "   SonarSim Wavereader Enabled          = false\r\n",
          "   SonarSim Hardware simulation Enabled = true\r\n", "   SonarSim Center Frequency     [Hz]   = 65000\r\n",
          "   SonarSim FFT-order                   = 1024\r\n",
          "SonarSim HardwareSimDryToWet Active = false\r\n",
          "SonarSim HardwareSimDryToWet DryToWet Current peak voltage [V] = 12.00\r\n",
          "SonarSim HardwareSimWetToDry WetToDry Current Gain [dB]        = 20.00\r\n",
          "SonarSim Sys Proj1 Pos X [m] = 249.955\r\n", "SonarSim Sys Hyd3 Pos Z [m]  = 12.500\r\n",
          "SonarSim NoiseGen Thermalnoise enabled    = false\r\n",
          "SonarSim NoiseGen Windnoise Active = false\r\n", "   SonarSim NoiseGen Hyd0NoiseGain = -3.25\r\n",
          "   SonarSim NoiseGen Hyd1NoiseGain = 12.5\r\n"})
        EXPECT_NE(s.find(pcLine), std::string::npos) << pcLine << "\n" << s;
    // The wet-to-dry side has two empty lines after its switch, the other one.
    EXPECT_NE(s.find("WetToDry Active = false\r\n\r\n\r\n"), std::string::npos);
    EXPECT_NE(s.find("DryToWet Active = true\r\n\r\n   "), std::string::npos);
    EXPECT_EQ(s.find("DryToWet Active = true\r\n\r\n\r\n"), std::string::npos);
    // No section of a module that is not there.
    EXPECT_EQ(s.find("Wavereader\r\n"), std::string::npos);

    tSonar* psBack = init(s);
    ASSERT_NE(psBack, nullptr);
    expectSameFields(ps, psBack);
    EXPECT_EQ(psBack->psNoiseGen->bThermalnoiseEnabled, 1);  // the known loss
    psBack->psNoiseGen->bThermalnoiseEnabled = 0;
    TovixAlgstructSyssimSonar again(psBack);
    EXPECT_EQ(again.writeSyssimSonarIniSection(QString()).toStdString(), s);
    delete again.noiseGen()->category();
}

// The environment's and the channel simulation's sections come from writers
// installed by their owner: each after its heading, with the indent and the
// sonar simulation's key.
TEST_F(SonarTabsTest, InstalledSectionWritersTakeTheirPlaces)
{
    tSonar* ps = init("SonarSimWavereaderEnabled = 0\n" + kSmallBox);
    ASSERT_NE(ps, nullptr);
    auto marker = [](const char* pcName, void* pvExpected) {
        return [pcName, pvExpected](void* pvModule, const QString& indent, const QString& prefix) {
            EXPECT_EQ(pvModule, pvExpected);
            return indent + prefix + QStringLiteral(" ") + QLatin1String(pcName) + QStringLiteral("\r\n");
        };
    };
    TovixAlgstructSyssimSonar::setSectionWriter(TovixAlgstructSyssimSonar::SectionEnvironment,
                                                marker("ENV", ps->psEnvironment));
    TovixAlgstructSyssimSonar::setSectionWriter(TovixAlgstructSyssimSonar::SectionChannelSim,
                                                marker("CHAN", ps->psChannelSim));
    const std::string s = TovixAlgstructSyssimSonar(ps).writeSyssimSonarIniSection(QString()).toStdString();
    TovixAlgstructSyssimSonar::setSectionWriter(TovixAlgstructSyssimSonar::SectionEnvironment, nullptr);
    TovixAlgstructSyssimSonar::setSectionWriter(TovixAlgstructSyssimSonar::SectionChannelSim, nullptr);
    const size_t iEnv = s.find("% Environmental settings\r\n");
    const size_t iChan = s.find("% Channel simulation\r\n");
    ASSERT_NE(iEnv, std::string::npos) << s;
    ASSERT_NE(iChan, std::string::npos) << s;
    EXPECT_NE(s.find("-\r\n      SonarSim ENV\r\n", iEnv), std::string::npos) << s;
    EXPECT_NE(s.find("-\r\n      SonarSim CHAN\r\n\r\n", iChan), std::string::npos) << s;
    EXPECT_LT(s.find("% System settings\r\n"), iChan);
}

// A name that holds a quote, a percent sign or a line break cannot end a
// quoted value: it is written with '_' in their place and a warning, so
// nothing of it becomes a key of its own.
TEST_F(SonarTabsTest, HostileFileNamesNeverBecomeKeys)
{
    struct Case
    {
        const char* pcName;
        const char* pcHostile;
    };
    const Case cases[] = {
        {"Quote", "tx\" SonarSimActive = false"},
        {"Percent", "tx%SonarSimActive = false"},
        {"LineFeed", "tx\nSonarSimActive = false"},
        {"CarriageReturn", "tx\r\nSonarSimActive = false"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tSonar* ps = init("SonarSimWavereaderEnabled = 0\n" + kSmallBox);
        ASSERT_NE(ps, nullptr);
        std::snprintf(ps->psSystem->ppcFileName[0], TOVIX_TEXT_SIZE, "%s%s", m_folder.c_str(), c.pcHostile);
        MessageCapture messages;
        const std::string s = TovixAlgstructSyssimSonar(ps).writeSyssimSonarIniSection(QString()).toStdString();
        EXPECT_TRUE(messages.contains("cannot keep")) << messages.dump();
        // One line holds the name, between its two quotes.
        const size_t iAt = s.find("Transmitter sensitivity file name = \"");
        ASSERT_NE(iAt, std::string::npos) << s;
        const std::string line = s.substr(iAt, s.find("\r\n", iAt) - iAt);
        EXPECT_EQ(std::count(line.begin(), line.end(), '"'), 2) << line;
        EXPECT_EQ(line.find_first_of("%\r\n"), std::string::npos) << line;
        EXPECT_NE(line.find("SonarSimActive = false\""), std::string::npos) << line;
        tSonar* psBack = init(s);
        ASSERT_NE(psBack, nullptr);
        EXPECT_EQ(psBack->bActive, 1);
    }
}

// The noise generation's object: sources in the file's order, a source
// switched off when the object is built gets no section (its enable line
// stays), the buffers registered with their shapes, the two scenarios under
// the category; with an empty prefix the key starts the line.
TEST_F(SonarTabsTest, NoiseObjectRegistersBuffersAndWritesItsSources)
{
    tSonar* ps = init(kChannelAndNoise);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSyssimSonarNoiseGen* psNoise = ps->psNoiseGen;
    psNoise->bWindnoiseEnabled = 0;
    TovixAlgstructSyssimSonarNoiseGen object(psNoise);
    ASSERT_TRUE(object.signalsRegistered());
    TovixPlotterCategory* pCategory = object.category();
    EXPECT_EQ(pCategory->getName().toStdString(), "SONAR system simulation noise generation");
    EXPECT_EQ(pCategory->getParent(), nullptr);
    struct Registered
    {
        const char* pcName;
        int iType, iSize1;
    };
    const Registered registered[] = {
        {"ppfNoiseBuffer", TOVIX_SAL_TYPE_FLOAT, psNoise->iFrameshift},
        {"ppcNoiseBufferFreq", TOVIX_SAL_TYPE_COMPLEX, psNoise->iNumBins},
        {"ppcComplexShippingnoiseFreq", TOVIX_SAL_TYPE_COMPLEX, psNoise->iNumBins},
        {"ppcComplexThermalnoiseFreq", TOVIX_SAL_TYPE_COMPLEX, psNoise->iNumBins},
        {"ppcComplexTurbulencenoiseFreq", TOVIX_SAL_TYPE_COMPLEX, psNoise->iNumBins},
        // Registered whenever the source exists, also switched off.
        {"ppcComplexWindnoiseFreq", TOVIX_SAL_TYPE_COMPLEX, psNoise->iNumBins},
    };
    for (const Registered& r : registered)
    {
        SCOPED_TRACE(r.pcName);
        const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalFindInContext(psNoise->psMemManagement, r.pcName);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->iDataType, r.iType);
        ASSERT_EQ(e->iNumDims, 2);
        EXPECT_EQ(e->piDims[0], psNoise->iNumHydrophones);
        EXPECT_EQ(e->piDims[1], r.iSize1);
    }
    // The scenarios follow the category in the tree.
    std::vector<std::pair<std::string, int>> scenarios;
    for (TovixPlotterCategory* p = pCategory->getNext(); p != nullptr && p->getParent() == pCategory; p = p->getNext())
        if (p->isScenario())
            scenarios.emplace_back(p->getName().toStdString(), static_cast<TovixPlotterScenario*>(p)->getNumSignals());
    std::sort(scenarios.begin(), scenarios.end());
    EXPECT_EQ(scenarios, (std::vector<std::pair<std::string, int>>{{"Frequency domain noise signals", 5},
                                                                    {"Time domain noise signals", 1}}));

    const std::string s = object.writeSyssimSonarNoiseGenIniSection(QString(), QString()).toStdString();
    EXPECT_EQ(s.rfind("% --- Module activation\r\nNoiseGen Active = true\r\n", 0), 0u) << s;
    size_t iLast = 0;
    for (const char* pcHeading : {"% --- Shipping noise \r\n", "% --- Thermal noise \r\n", "% --- Turbulence noise \r\n",
                                  "% --- Wind noise \r\n"})
    {
        const size_t iAt = s.find(pcHeading);
        ASSERT_NE(iAt, std::string::npos) << pcHeading;
        EXPECT_GT(iAt, iLast) << pcHeading;
        iLast = iAt;
    }
    EXPECT_NE(s.find("   NoiseGen Windnoise enabled       = false\r\n"), std::string::npos) << s;
    EXPECT_EQ(s.find("Windnoise Active"), std::string::npos) << s;
    EXPECT_NE(s.find("      NoiseGen Shippingnoise Active = true\r\n\r\n\r\n"), std::string::npos) << s;
    delete pCategory;
}

// Both curves in one folder: that folder is the common path, the names are
// bare; read back they join again.
TEST_F(SonarTabsTest, SystemSectionSharesTheCurvesFolder)
{
    tSonar* ps = init("SonarSimWavereaderEnabled = 0\n" + kSmallBox);
    ASSERT_NE(ps, nullptr);
    const std::string folder = m_folder + "curves/";
    std::snprintf(ps->psSystem->ppcFileName[0], TOVIX_TEXT_SIZE, "%stx.txt", folder.c_str());
    std::snprintf(ps->psSystem->ppcFileName[1], TOVIX_TEXT_SIZE, "%srx.txt", folder.c_str());
    const std::string s =
        TovixAlgstructSyssimSonarSys(ps->psSystem).writeSyssimSonarSysIniSection(QString(), QStringLiteral("SonarSim"))
            .toStdString();
    EXPECT_NE(s.find("SonarSim Sys Common Path = \"" + folder + "\"\r\n"), std::string::npos) << s;
    EXPECT_NE(s.find("SonarSim Sys Transmitter sensitivity file name = \"tx.txt\"\r\n"), std::string::npos) << s;
    EXPECT_NE(s.find("SonarSim Sys Receiver sensitivity file name    = \"rx.txt\"\r\n"), std::string::npos) << s;
}

// ------------------------------------------------------ hardware pages

TEST_F(SonarTabsTest, ReceiverGainDialReachesTheNextFrame)
{
    tSonar* ps = init("SonarSimWavereaderEnabled = 0\n" + kSmallBox);
    ASSERT_NE(ps, nullptr);
    TabAlgstructSyssimSonar tab(ps, nullptr, nullptr);
    TabAlgstructSyssimSonarHardwareSim* pWet = tab.wetToDryTab();
    EXPECT_EQ(tabTitles(pWet->tabs()), (std::vector<std::string>{"Main", "Ana. filterbank", "Receiver", "Synth. filterbank"}));
    EXPECT_EQ(tabTitles(tab.dryToWetTab()->tabs()),
              (std::vector<std::string>{"Main", "Ana. filterbank", "Transmitter", "Synth. filterbank"}));
    TabAlgstructSyssimSonarHardwareSimWetToDry* pRx = pWet->receiverTab();
    ASSERT_NE(pRx, nullptr);
    tTovixAlgCoreSyssimSonarWetToDry* psSide = ps->psHardwareSimWetToDry->psWetToDry;
    // Receiver defaults: 18 V maximum, 3.5 V current; the dial shows 3.
    EXPECT_EQ(pRx->voltageDial()->maximum(), 18);
    EXPECT_EQ(pRx->voltageDial()->value(), 3);
    EXPECT_EQ(pRx->voltageLabel()->text().toStdString(), "3.5 V");
    EXPECT_EQ(pRx->gainDial()->pageStep(), 10);
    EXPECT_EQ(tab.dryToWetTab()->transmitterTab()->gainDial()->pageStep(), 1);
    // The peak voltage never reaches 0 V (a mute receiver).
    EXPECT_EQ(pRx->voltageDial()->minimum(), 1);
    pRx->updateCurrentVoltage(0);
    EXPECT_EQ(psSide->fCurrentPeakVoltage, 1.0f);
    pRx->voltageDial()->setValue(4);
    EXPECT_EQ(psSide->fCurrentPeakVoltage, 4.0f);
    EXPECT_EQ(pRx->voltageLabel()->text().toStdString(), "4 V");

    // One frame of flat spectra at 0 dB, one at 20 dB: every bin scales by 10.
    const int B = psSide->iNumBins, C = psSide->iNumChannels;
    auto frame = [&]() {
        std::vector<std::vector<tTovixAlgCoreComplex>> rows(C, std::vector<tTovixAlgCoreComplex>(B, {1.0f, -0.5f}));
        std::vector<tTovixAlgCoreComplex*> p;
        for (auto& r : rows)
            p.push_back(r.data());
        TovixAlgCoreSyssimSonarWetToDryProcess(psSide, p.data());
        return rows;
    };
    pRx->gainDial()->setValue(0);
    const auto before = frame();
    pRx->gainDial()->setValue(20);
    EXPECT_EQ(psSide->fCurrentGain, 20.0f);
    EXPECT_EQ(pRx->gainLabel()->text().toStdString(), "20 dB");
    const auto after = frame();
    for (int c = 0; c < C; ++c)
        for (int k = 0; k < B; ++k)
        {
            // float pow10 and one product: a few ulp.
            EXPECT_NEAR(after[c][k].re, 10.0f * before[c][k].re, 1e-5f * std::fabs(10.0f * before[c][k].re));
            EXPECT_NEAR(after[c][k].im, 10.0f * before[c][k].im, 1e-5f * std::fabs(10.0f * before[c][k].im));
        }
    // The plot shows 20 log10 of the receiving table's row 0.
    const float* pfTable = ps->psSystem->ppfReceivingSensitivityLin[0];
    TovixStaticPlotVector* pPlot = pRx->plot();
    for (int k = 0; k < pPlot->getDataSize(); ++k)
        EXPECT_NEAR(pPlot->getYData(k), 20.0 * std::log10(double(pfTable[k]) + 1e-15), 1e-3) << k;
    const float* pfTx = ps->psSystem->ppfTransmittingSensitivityLin[0];
    TovixStaticPlotVector* pTxPlot = tab.dryToWetTab()->transmitterTab()->plot();
    for (int k = 0; k < pTxPlot->getDataSize(); ++k)
        EXPECT_NEAR(pTxPlot->getYData(k), 20.0 * std::log10(double(pfTx[k]) + 1e-15), 1e-3) << k;
}

// ----------------------------------------------------------- noise pages

TEST_F(SonarTabsTest, ShippingActivityHandsTheSameDensityOver)
{
    tSonar* ps = init(kChannelAndNoise + "SonarSimEnvCurrentShippingActivity = 0.5\n");
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSyssimSonarShippingNoise* psShip = ps->psNoiseGen->psShippingnoise;
    const int B = psShip->iNumBins;
    const std::vector<float> init(psShip->pfNoiseMsd, psShip->pfNoiseMsd + B);
    TabAlgstructSyssimSonarNoiseGen tab(ps->psNoiseGen, nullptr, nullptr);
    EXPECT_EQ(tabTitles(tab.tabs()), (std::vector<std::string>{"Main", "Shipping noise", "Wind noise", "Turbulence noise",
                                                               "Thermal noise", "Spatial correlation",
                                                               "Synth. filterbank"}));
    EXPECT_EQ(tab.shippingTab()->valueLabel()->text().toStdString(), "\t---");
    tab.changeShippingActivity(0.5f);
    EXPECT_EQ(std::memcmp(init.data(), psShip->pfNoiseMsd, sizeof(float) * B), 0);
    EXPECT_EQ(tab.shippingTab()->valueLabel()->text().toStdString(), "\t0.5");
    // The next frame takes the block over: the same values.
    TestRows<float> frame(4, 512, 0.0f);
    TovixAlgCoreSyssimSonarNoiseGenProcess(ps->psNoiseGen, frame.ptr());
    EXPECT_EQ(std::memcmp(init.data(), TovixAlgCoreSyssimSonarNoiseSourceCurrentMsd(psShip), sizeof(float) * B), 0);
    // Another activity: a new density, in use from the next frame on.
    tab.changeShippingActivity(3.0f);
    std::vector<float> expected(B);
    TovixAlgCoreSyssimSonarShippingNoiseSpectrum(expected.data(), B, psShip->fFrequencyResolution, 3.0f);
    EXPECT_EQ(std::memcmp(expected.data(), psShip->pfNoiseMsd, sizeof(float) * B), 0);
    TovixAlgCoreSyssimSonarNoiseGenProcess(ps->psNoiseGen, frame.ptr());
    EXPECT_EQ(std::memcmp(expected.data(), TovixAlgCoreSyssimSonarNoiseSourceCurrentMsd(psShip), sizeof(float) * B), 0);
    EXPECT_EQ(tab.shippingTab()->valueLabel()->text().toStdString(), "\t3.0");
    // The density plot starts at bin 1, in dB.
    TovixStaticPlotVector* pPlot = tab.shippingTab()->plot();
    for (int k = 0; k < pPlot->getDataSize(); ++k)
        EXPECT_NEAR(pPlot->getYData(k), 20.0 * std::log10(double(expected[k + 1]) + 1e-15), 1e-3) << k;
    // Sinc and Bessel: one button on, the matching label.
    TabAlgstructSyssimSonarNoiseGenSpatialCorrelation* pCorr = tab.correlationTab();
    pCorr->besselButton()->click();
    EXPECT_TRUE(pCorr->besselButton()->isChecked());
    EXPECT_FALSE(pCorr->sincButton()->isChecked());
    EXPECT_EQ(pCorr->plot()->getAxisTitle(0).toStdString(), "2J1(x)/x");
    pCorr->sincButton()->click();
    EXPECT_FALSE(pCorr->besselButton()->isChecked());
    EXPECT_EQ(pCorr->plot()->getAxisTitle(0).toStdString(), "sinc(x)");
}

// ------------------------------------------------------- system and layout

TEST_F(SonarTabsTest, PagesLayOutAndShowTheSystem)
{
    tSonar* ps = init(kChannelAndNoise);
    ASSERT_NE(ps, nullptr);
    ps->psSystem->ppfTxArrayPos[0][0] = 249.955f;
    TabAlgstructSyssimSonar tab(ps, nullptr, nullptr);
    TabAlgstructSyssimSonarSys* pSys = tab.systemTab();
    ASSERT_EQ(pSys->projectorLabels().size(), 2);
    ASSERT_EQ(pSys->hydrophoneLabels().size(), 4);
    EXPECT_TRUE(pSys->projectorLabels()[0]->text().startsWith(QStringLiteral("X = 249.9550m | Y = ")));
    // Both start folded to their title (at least 20 px), rows hidden; each
    // unfolds to its former height.
    for (QGroupBox* pBox : {pSys->transmitterBox(), pSys->receiverBox()})
    {
        const int iFolded = std::max(20, pBox->minimumSizeHint().height());
        EXPECT_EQ(pBox->maximumHeight(), iFolded);
        EXPECT_TRUE(pSys->projectorLabels()[0]->isHidden());
        pBox->setChecked(true);
        EXPECT_EQ(pBox->maximumHeight(), QWIDGETSIZE_MAX);
        pBox->setChecked(false);
        EXPECT_EQ(pBox->maximumHeight(), iFolded);
    }

    struct Page
    {
        QWidget* pWidget;
        const char* pcName;
    };
    const Page pages[] = {{&tab, "sonar_sim_main"},
                          {tab.systemTab(), "sonar_sim_system"},
                          {tab.wetToDryTab(), "sonar_sim_hardware_main"},
                          {tab.wetToDryTab()->receiverTab(), "sonar_sim_receiver"},
                          {tab.noiseGenTab(), "sonar_sim_noise_main"},
                          {tab.noiseGenTab()->shippingTab(), "sonar_sim_shipping"},
                          {tab.noiseGenTab()->correlationTab(), "sonar_sim_correlation"}};
    for (const Page& p : pages)
    {
        SCOPED_TRACE(p.pcName);
        for (const QSize& size : {QSize(1100, 700), QSize(1600, 900)})
        {
            const QStringList faults = overviewFaultsAt(p.pWidget, size.width(), size.height());
            EXPECT_TRUE(faults.isEmpty()) << size.width() << ": " << faults.join(QStringLiteral("; ")).toStdString();
            p.pWidget->grab().save(reviewPicture(QStringLiteral("%1_%2.png").arg(QLatin1String(p.pcName)).arg(size.width())));
        }
    }
}

}  // namespace

}  // namespace gui_syssim_sonar_sonar_tabs_test
