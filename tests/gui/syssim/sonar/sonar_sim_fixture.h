#ifndef TOVIX_TESTS_GUI_SYSSIM_SONAR_SONAR_SIM_FIXTURE_H
#define TOVIX_TESTS_GUI_SYSSIM_SONAR_SONAR_SIM_FIXTURE_H
// Sonar simulations made by their init from a "syssim.ini" written into the
// test's configuration folder (frames of 512 and 1024 samples at 250 kHz, 4
// projectors, 2 hydrophones, key "SonarSim"), freed when the test ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "core/syssim/sonar/sonar_sim.h"
#include "core_root_fixture.h"

class SonarSimTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        for (tTovixAlgCoreSyssimSonar* ps : m_made)
            EXPECT_EQ(TovixAlgCoreSyssimSonarFree(ps), 0);
        m_made.clear();
        CoreRootTest::TearDown();
    }
    tTovixAlgCoreSyssimSonar* init(const std::string& text)
    {
        writeConfigFile("syssim.ini", text);
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim.ini");
        tTovixAlgCoreSyssimSonar* ps = TovixAlgCoreSyssimSonarInit(psRoot, psRootProfiler, psList, "SonarSim",
                                                                   "Sonar system simulation", 512, 1024, 250000.0f, 4, 2);
        TovixAlgCoreConfigFree(psList);
        if (ps != nullptr)
            m_made.push_back(ps);
        return ps;
    }
    std::vector<tTovixAlgCoreSyssimSonar*> m_made;
};

#endif
