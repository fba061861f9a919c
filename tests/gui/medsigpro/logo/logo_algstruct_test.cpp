// Parameter object of the logopedic module: its part of "medsigpro.ini"
// line by line, and the round trip through the real reader: every LOGO key
// and the four selections' mappings come back, and the text written again
// is identical; through the medical top's object the part sits under its
// banner.
#include <gtest/gtest.h>

#include <QDateTime>

#include <string>
#include <vector>

#include "core/common/sigsel.h"
#include "core/medsigpro/logo/logo.h"
#include "core/medsigpro/medsigpro.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/logo/logo_algstruct.h"
#include "gui/medsigpro/medsigpro_algstruct.h"

namespace gui_medsigpro_logo_logo_algstruct_test {

namespace
{

// Keeps the logopedic modules a test makes, so that a module and the one read back from its text
// can exist side by side on the same roots and be compared field by field.
class LogoAlgstruct : public CoreRootTest
{
protected:
    void TearDown() override
    {
        // The modules go before the base teardown, and a free that does not return 0 fails the
        // test without stopping the loop.
        for (tTovixAlgCoreLogo* ps : m_modules)
            EXPECT_EQ(TovixAlgCoreLogoFree(ps), 0);
        m_modules.clear();
        CoreRootTest::TearDown();
    }
    // Replaces the module's ini file and runs the real init on it. A failed init gives null and is
    // not recorded, so callers have to check the result before using it.
    tTovixAlgCoreLogo* make(const std::string& ini)
    {
        writeConfigFile(kTovixLogoIniFile, ini);
        tTovixAlgCoreLogo* ps = TovixAlgCoreLogoInit(psRoot, psRootProfiler, 64, 44100.0f, 4, 2, 2, 2, nullptr);
        if (ps != nullptr)
            m_modules.push_back(ps);
        return ps;
    }
    std::vector<tTovixAlgCoreLogo*> m_modules;
};

TEST_F(LogoAlgstruct, KeysAndSelectionsRoundTrip)
{
    tTovixAlgCoreLogo* ps = make("LOGO LogopedicSigProActive = false\r\nLOGO bParkinsonEnabled = true\r\n"
                                 "LOGO iNumMicToPark = 3\r\nLOGO iNumAmbsimToPark = 1\r\nLOGO iNumMedToPark = 0\r\n"
                                 "LOGO iNumParkToLsp = 1\r\nLOGO iNumParkToMed = 1\r\n"
                                 "LOGO iDownSampleFactorMicLsp = 4\r\nLOGO iDownSampleFactorMed = 4\r\n");
    // An assertion, since the routing edits below go straight through the module's pointers.
    ASSERT_NE(ps, nullptr);
    // Routing edits the file cannot have yet.
    ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps->psSigselMicIn, 0, 0, 0, 3), 0);
    ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps->psSigselMicIn, 1, 0, 1, 1), 0);
    ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps->psSigselLspOut, 0, 1, 0, 0), 0);
    // Passes -1 for both of the last arguments, so that negative indexes go through the writer and
    // the reader as well.
    ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps->psSigselMedOut, 0, 0, -1, -1), 0);
    // The text is taken after the routing edits, so it has to carry state that was never in the
    // first file.
    const std::string text = TovixAlgstructLogo(ps).generateIniText().toStdString();
    // Only the beginning is spelled out, down to the padding before the equals signs. What follows
    // it is covered by the mapping comparison and the second writing further down.
    const std::string head =
        "LOGO LogopedicSigProActive = false\r\n\r\n"
        "LOGO bParkinsonEnabled     = true\r\n\r\n"
        "% --- Signal selection settings\r\n"
        "LOGO iNumMicToPark     = 3\r\n"
        "LOGO iNumAmbsimToPark  = 1\r\n"
        "LOGO iNumMedToPark     = 0\r\n"
        "LOGO iNumParkToLsp     = 1\r\n"
        "LOGO iNumParkToMed     = 1\r\n\r\n"
        "% --- Sample rate conversion settings\r\n"
        "LOGO iDownSampleFactorMicLsp = 4\r\n"
        "LOGO iDownSampleFactorMed    = 4\r\n";
    // substr() clips at the end of the text, so a text that is too short shows up as a mismatch
    // with the whole text printed, not as an exception.
    ASSERT_EQ(text.substr(0, head.size()), head) << text;

    // This overwrites the ini file, but the first module stays alive in m_modules and serves as
    // the reference for the comparison.
    tTovixAlgCoreLogo* back = make(text);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->bActive, 0);
    EXPECT_EQ(back->bParkinsonEnabled, 1);
    EXPECT_EQ(back->iNumMicToPark, 3);
    EXPECT_EQ(back->iNumAmbsimToPark, 1);
    EXPECT_EQ(back->iNumMedToPark, 0);
    EXPECT_EQ(back->iNumParkToLsp, 1);
    EXPECT_EQ(back->iNumParkToMed, 1);
    EXPECT_EQ(back->iDownSampleFactorMicLsp, 4);
    EXPECT_EQ(back->iDownSampleFactorMed, 4);
    // This value is not a key of the file: 64 samples per frame divided by the factor 4 gives 16,
    // which shows that the init worked with the factor it read.
    EXPECT_EQ(back->iFrameshiftParkMicLsp, 16);
    // Both arrays list the selections in the same order, so index i pairs a selection with its own
    // counterpart.
    tTovixAlgCoreCommonSigsel* apsA[4] = {ps->psSigselMicIn, ps->psSigselMedIn, ps->psSigselLspOut,
                                          ps->psSigselMedOut};
    tTovixAlgCoreCommonSigsel* apsB[4] = {back->psSigselMicIn, back->psSigselMedIn, back->psSigselLspOut,
                                          back->psSigselMedOut};
    for (int i = 0; i < 4; i++)
    {
        SCOPED_TRACE(i);
        ASSERT_NE(apsB[i], nullptr);
        // Has to stop the test on a difference, because the loops take their bounds from the first
        // module and index the second one with them.
        ASSERT_EQ(apsA[i]->iNumSignalsOut, apsB[i]->iNumSignalsOut);
        for (int o = 0; o < apsA[i]->iNumSignalsOut; o++)
            for (int c = 0; c < apsA[i]->piNumChannelsOut[o]; c++)
            {
                EXPECT_EQ(apsA[i]->ppiSignalMapping[o][c], apsB[i]->ppiSignalMapping[o][c]) << o << " " << c;
                EXPECT_EQ(apsA[i]->ppiChannelMapping[o][c], apsB[i]->ppiChannelMapping[o][c]) << o << " " << c;
            }
    }
    // Writing from the module that was read back must give the same bytes, which also covers parts
    // of the text that no field comparison above looks at.
    EXPECT_EQ(TovixAlgstructLogo(back).generateIniText().toStdString(), text);
}

TEST_F(LogoAlgstruct, MedicalTopWritesThePartUnderItsBanner)
{
    writeConfigFile("medsigpro.ini", "bLogoEnabled = true\r\nLOGO bParkinsonEnabled = true\r\n");
    tTovixAlgCoreMedsigpro* top = TovixAlgCoreMedsigproInit(psRoot, psRootProfiler, 64, 44100.0f, 4, 2, 2, 2, nullptr);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(top->pvLogo, nullptr);
    {
        // The block ends the parameter object's life before the module it was built on is freed
        // below.
        TovixAlgstructMedsigpro object(top);
        // A fixed date and time keep the text independent of the clock.
        const std::string text = object.iniText(QDateTime(QDate(2024, 5, 6), QTime(7, 8))).toStdString();
        const std::string banner = "% Details of Logopecic signal processing\r\n";
        const size_t at = text.find(banner);
        // The position is the start of the next search, so the part only counts when it stands
        // behind the banner.
        ASSERT_NE(at, std::string::npos) << text;
        const std::string part =
            TovixAlgstructLogo(static_cast<tTovixAlgCoreLogo*>(top->pvLogo)).generateIniText().toStdString();
        EXPECT_NE(text.find(part, at), std::string::npos);
        // The whole file read back gives the same module.
        writeConfigFile("medsigpro.ini", text);
    }
    // The fixture's list holds logopedic modules only, so the medical tops are freed by hand. The
    // first one goes before the second is built on the same roots.
    EXPECT_EQ(TovixAlgCoreMedsigproFree(top), 0);
    tTovixAlgCoreMedsigpro* again =
        TovixAlgCoreMedsigproInit(psRoot, psRootProfiler, 64, 44100.0f, 4, 2, 2, 2, nullptr);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->pvLogo, nullptr);
    // The file now holds the generated text, so this flag has passed through the writer and the
    // reader once.
    EXPECT_EQ(static_cast<tTovixAlgCoreLogo*>(again->pvLogo)->bParkinsonEnabled, 1);
    EXPECT_EQ(TovixAlgCoreMedsigproFree(again), 0);
}

}  // namespace

}  // namespace gui_medsigpro_logo_logo_algstruct_test
