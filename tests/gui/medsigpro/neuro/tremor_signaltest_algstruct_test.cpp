// Parameter object of the tremor signal test: its section of
// "neuro_tremor_analysis.ini" against texts derived by hand from the file's
// layout for combinations of the test switches, read back by the real init
// into a fresh module (every switch equal) and written again identical.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/medsigpro/neuro/tremor_analysis_ini.h"
#include "core/medsigpro/neuro/tremor_analysis_signaltest.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/neuro/tremor_analysis_signaltest_algstruct.h"
#include "plotter/plotter_category.h"

namespace
{

typedef tTovixAlgCoreNeuroTremorAnalysisSignaltest tSigGui;

// The result is 114 characters plus CRLF; the section text is compared character by character, so
// the dash count and line ending matter.
std::string sigRule()
{
    return "%" + std::string(113, '-') + "\r\n";
}

// Pads the key with blanks up to `width`, so the equals sign lands at column 4 + width:
// "bKStestEnabled" (14 characters) at width 36 gets 22 blanks. The key must not be longer than
// `width`, because the unsigned subtraction would wrap.
std::string sigLine(const std::string& key, size_t width, bool b)
{
    return "    " + key + std::string(width - key.size(), ' ') + "= " + (b ? "true" : "false") + "\r\n";
}

// Returns std::string rather than a char pointer so that a literal + sigBool(...) concatenates.
std::string sigBool(bool b)
{
    return b ? "true" : "false";
}

// Both inits of a case go through here with the same arguments, so the two modules can differ only
// through the config file.
tSigGui* initSig(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProf)
{
    return TovixAlgCoreNeuroTremorAnalysisSignaltestInit(psRoot, psProf, 32, 44100.0f / 32.0f, 3, 2);
}

}  // namespace

// Adds no state of its own; the root, the profiler and writeConfigFile come from CoreRootTest, and
// the test body owns the plot categories.
class TremorSignaltestAlgstructTest : public CoreRootTest
{
};

// Switch sets (zero, KS, power, combiner): the section as the file lays it
// out, the category, the fresh module's switches after reading it, and the
// second text equal to the first.
TEST_F(TremorSignaltestAlgstructTest, SectionRoundTripsTheTestSwitches)
{
    const struct
    {
        bool bZero, bKs, bPower, bComb, bActive;
    } cases[] = {{false, false, false, false, false}, {true, false, false, true, true},
                 {false, true, true, false, false},   {true, true, true, true, true},
                 {false, false, true, false, true}};
    for (const auto& c : cases)
    {
        // The four digits name the case, e.g. "0110" for KS and power; bActive is left out, yet no
        // two cases share the same digits.
        SCOPED_TRACE(std::to_string(c.bZero) + std::to_string(c.bKs) + std::to_string(c.bPower) +
                     std::to_string(c.bComb));
        // Bare keys in another order than the generated section, which puts KS and power before
        // zero.
        writeConfigFile(kTovixTremorAnalysisIniFile, "bZerotestEnabled = " + sigBool(c.bZero) +
                                                         "\r\nbKStestEnabled = " + sigBool(c.bKs) +
                                                         "\r\nbPowertestEnabled = " + sigBool(c.bPower) +
                                                         "\r\nbCombinerEnabled = " + sigBool(c.bComb) + "\r\n");
        tSigGui* ps = initSig(psRoot, psRootProfiler);
        ASSERT_NE(ps, nullptr);
        ps->bActive = c.bActive;
        std::unique_ptr<TovixPlotterCategory> pRoot(
            new TovixPlotterCategory(QStringLiteral("Sigtest tests"), nullptr, true, nullptr));
        std::string first;
        {
            // The inner scope ends the object before its module is freed and before its plot root
            // goes.
            TovixAlgstructTremorAnalysisSignaltest object(ps, pRoot.get());
            ASSERT_NE(object.category(), nullptr);
            EXPECT_EQ(object.category()->getName(), QStringLiteral("Signal test processing"));
            first = object.generateIniText().toStdString();
        }
        // The activation line pads to 29 and the switches to 36, so their equals signs do not line
        // up.
        const std::string expected = sigRule() + "% Module activation\r\n" + sigRule() +
                                     sigLine("Sigtest bActive", 29, c.bActive) + "% --- Signal test parameters\r\n" +
                                     sigLine("bKStestEnabled", 36, c.bKs) +
                                     sigLine("bPowertestEnabled", 36, c.bPower) +
                                     sigLine("bZerotestEnabled", 36, c.bZero) +
                                     sigLine("bCombinerEnabled", 36, c.bComb) + "\r\n";
        EXPECT_EQ(first, expected);
        EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisSignaltestFree(ps), 0);

        // Replaces the hand-written keys with the generated section, so the second init sees only
        // what the object wrote.
        writeConfigFile(kTovixTremorAnalysisIniFile, first);
        tSigGui* psBack = initSig(psRoot, psRootProfiler);
        ASSERT_NE(psBack, nullptr);
        EXPECT_EQ(psBack->bZerotestEnabled != 0, c.bZero);
        EXPECT_EQ(psBack->bKStestEnabled != 0, c.bKs);
        EXPECT_EQ(psBack->bPowertestEnabled != 0, c.bPower);
        EXPECT_EQ(psBack->bCombinerEnabled != 0, c.bComb);
        // Set by hand as for the first module, since bActive appears in the text and the two texts
        // must match.
        psBack->bActive = c.bActive;
        {
            // A separate head, as the first root still exists here; declared before the object so
            // that it outlives it.
            std::unique_ptr<TovixPlotterCategory> pAgain(
                new TovixPlotterCategory(QStringLiteral("Sigtest again"), nullptr, true, nullptr));
            TovixAlgstructTremorAnalysisSignaltest again(psBack, pAgain.get());
            EXPECT_EQ(again.generateIniText().toStdString(), first);
        }
        pRoot.reset();
        EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisSignaltestFree(psBack), 0);
    }
}
