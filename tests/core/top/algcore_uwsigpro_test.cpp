// The core with its underwater family: the family's row runs the top on the
// core's hydrophone and microphone rows and writes the mixer's underwater
// rows; a family that does not run leaves those rows at zero.
#include <gtest/gtest.h>

#include <string>

#include "core/uwsigpro/uwsigpro.h"
#include "core_fixture.h"

namespace
{

const char kUnderwaterParameters[] = "bUwsigproEnabled = true\nfSampleRate = 44100\niFrameshift = 64\niNumHydIn = 2\n"
                           "iNumProjOut = 2\niNumStdMicIn = 1\niNumStdLspOut = 2\n";

// With the sonar handing its frame on (its routing probe) on the core clock,
// hydrophone j reaches the mixer's projector row j in the same frame,
// bit-exact, and the loudspeaker rows stay silent; without the top's own
// switch, or with the top switched off at run time, both groups of rows
// are zeros whatever they held.
TEST(AlgCoreUwsigpro, FamilyRowCarriesTheSonarToTheMixersProjectorRows)
{
    struct Case
    {
        const char* name;
        const char* uwsigpro;
        bool bSwitchOffAfterFirstFrame;
        bool bHeard;
    };
    const Case cases[] = {
        {"running", "SonarSignalProcessingActive = true\nbSonarEnabled = true\n", false, true},
        {"file without the switch", "bSonarEnabled = true\n", false, false},
        {"switched off at run time", "SonarSignalProcessingActive = true\nbSonarEnabled = true\n", true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestCore test;
        ASSERT_TRUE(test.start({{"parameters.ini", kUnderwaterParameters}, {"uwsigpro.ini", c.uwsigpro}}));
        ASSERT_NE(test.core->psUwsigpro, nullptr);
        if (test.core->psUwsigpro->psSonar != nullptr)
            test.core->psUwsigpro->psSonar->bRoutingProbe = 1;
        const tTovixAlgCoreMainSignals& s = test.core->sMainSignals;
        int iMismatches = 0;
        for (int n = 0; n < 5; ++n)
        {
            if (c.bSwitchOffAfterFirstFrame && n == 1)
                test.core->psUwsigpro->bActive = 0;
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 64; ++k)
                {
                    s.ppfHydIn[j][k] = float(1000 * n + 100 * j + k);
                    s.ppfUwToMixerInternalProjOut[j][k] = 7.0f;
                    s.ppfUwToMixerInternalLspOut[j][k] = 7.0f;
                }
            TovixAlgCoreProcess(test.core.get());
            if (n == 0 && c.bSwitchOffAfterFirstFrame)
                continue;
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 64; ++k)
                {
                    const float fExpected = c.bHeard ? float(1000 * n + 100 * j + k) : 0.0f;
                    iMismatches += s.ppfUwToMixerInternalProjOut[j][k] != fExpected;
                    iMismatches += s.ppfUwToMixerInternalLspOut[j][k] != 0.0f;
                }
        }
        EXPECT_EQ(iMismatches, 0);
        if (c.bHeard)
        {
            EXPECT_EQ(test.core->psUwsigpro->psSonar->iProcessCount, 5);
        }
    }
}

}  // namespace
