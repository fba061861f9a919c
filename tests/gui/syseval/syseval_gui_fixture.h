/*
 * Builds an ambience simulation and, on top of it, a system evaluation that is handed a pointer to
 * it. make() first releases the previous pair, so it can be called repeatedly in a test, but
 * pointers taken from an earlier family are then dead. release() frees in the reverse order of
 * building. In between, the global recordings path points into the temporary folder.
 */
#ifndef TOVIX_TESTS_GUI_SYSEVAL_SYSEVAL_GUI_FIXTURE_H
#define TOVIX_TESTS_GUI_SYSEVAL_SYSEVAL_GUI_FIXTURE_H
// Shared set-up of the system-evaluation GUI tests: a family on a rig with 2
// standard and 1 auxiliary microphones, 3 phone channels each way, 2
// auxiliary and 2 standard loudspeakers and a real ambience simulation, built
// from the INI texts written into a temporary configuration folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QString>

#include <cstdio>
#include <string>

#include "core/ambsim/ambsim.h"
#include "core/runtime/globals.h"
#include "core/syseval/syseval.h"
#include "core_root_fixture.h"

class SysevalGuiTest : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        m_savedRecordings = TovixAlgCoreGetGlobals()->pcRecordingsPath;
        QDir().mkpath(QString::fromStdString(m_folder + "recordings/evaluation"));
        std::snprintf(m_recBuffer, sizeof(m_recBuffer), "%srecordings/", m_folder.c_str());
        // The global now points into this object, so TearDown() has to put the old pointer back
        // before the fixture is gone.
        TovixAlgCoreGetGlobals()->pcRecordingsPath = m_recBuffer;
    }
    void TearDown() override
    {
        release();
        TovixAlgCoreGetGlobals()->pcRecordingsPath = m_savedRecordings;
        CoreRootTest::TearDown();
    }
    void release()
    {
        // Also runs before the first make(), when both pointers are null; the free calls are
        // expected to return 0 then too.
        EXPECT_EQ(TovixAlgCoreSysevalFree(ps), 0);
        ps = nullptr;
        EXPECT_EQ(TovixAlgCoreAmbsimFree(psAmbsim), 0);
        psAmbsim = nullptr;
    }
    tTovixAlgCoreSyseval* make(const std::string& syseval, const std::string& spchcomsys,
                               const std::string& comsys = std::string())
    {
        release();
        writeConfigFile("ambsim.ini", "AmbsimiNumScenarios = 2\n");
        writeConfigFile("scenario_0.ini", "AmbsimScenario0Name = Kitchen\n");
        writeConfigFile("scenario_1.ini", "AmbsimScenario1Name = Motorway\n");
        psAmbsim = TovixAlgCoreAmbsimInit(psRoot, psRootProfiler, 64, 16000.0f, 1, 2);
        // ps was already reset by release(), so it is null here as well.
        if (psAmbsim == nullptr)
            return nullptr;
        writeConfigFile("syseval.ini", syseval);
        writeConfigFile("syseval_spchcomsys.ini", spchcomsys);
        writeConfigFile("comsys.ini", comsys);
        ps = TovixAlgCoreSysevalInit(psRoot, psRootProfiler, 64, 16000.0f, 2, 1, 3, 3, 2, 2, psAmbsim);
        return ps;
    }

    tTovixAlgCoreSyseval* ps = nullptr;
    tTovixAlgCoreAmbsim* psAmbsim = nullptr;
    char* m_savedRecordings = nullptr;
    char m_recBuffer[512];
};

#endif
