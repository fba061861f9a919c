// Logopedic module: the factor rules of its converters, the fixed routing
// when the selections are off (bit-exact copies), the count checks of
// "medsigpro.ini", and the Parkinson top's pre-processing channel rule seen
// through the module.

#include "core/common/sigsel.h"
#include "core/medsigpro/logo/logo.h"
#include "core/medsigpro/logo/parkman.h"
#include "core/medsigpro/logo/parkpreproc.h"
#include "core/medsigpro/logo/parksigpro.h"
#include "core/medsigpro/medsigpro.h"
#include "core/ambsim/ambsim.h"
#include "core/runtime/message.h"
#include "parkchain_fixture.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace core_medsigpro_logo_logo_test {

namespace
{

// Owns at most one module, in ps. A test that calls init() again after a success has to free the
// module and clear ps first, because init() overwrites the pointer and TearDown frees only the
// last one.
class Logo : public ParkChainFixture
{
protected:
    void TearDown() override
    {
        // A refused init leaves ps null and needs no free. The module was built on root and
        // profiler, so it goes before the base fixture tears down.
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreLogoFree(ps), 0);
        }
        ps = nullptr;
        ParkChainFixture::TearDown();
    }
    tTovixAlgCoreLogo* init(int iMics = 4, int iMed = 2, int iLsp = 2, int iMedOut = 2)
    {
        ps = TovixAlgCoreLogoInit(root, profiler, 64, 44100.0f, iMics, iMed, iLsp, iMedOut, nullptr);
        return ps;
    }
    tTovixAlgCoreLogo* ps = nullptr;
};

// Rows of a signal group, row r holding distinct, non-round values.
struct Rows
{
    // The entries of ptr point into the rows of data, so data must not be resized once the
    // constructor has run. The row term tells swapped channels apart and the n * n % 97 term
    // shifted samples: row 1, sample 10 is base + 0.1234567 + 3 * 0.001000123.
    Rows(int rows, int len, float base)
    {
        // A count of 0 still makes one row, so ptr.data() never hands out an empty list.
        data.assign(size_t(rows > 0 ? rows : 1), std::vector<float>(size_t(len)));
        for (size_t r = 0; r < data.size(); r++)
        {
            for (int n = 0; n < len; n++)
                data[r][size_t(n)] = base + 0.1234567f * float(r) + 1.000123e-3f * float(n * n % 97);
            ptr.push_back(data[r].data());
        }
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> ptr;
};

// A supported factor divides both frame and rate: 4 gives 64 / 4 = 16 samples at 11025 Hz, 32
// gives 2 samples at 1378.125 Hz. Factor 1 and the unsupported 6 both leave the top at 64 samples
// and 44100 Hz without converters, and differ only in message and level; neither fails the init.
TEST_F(Logo, FactorsFollowTheConverterRules)
{
    struct Case
    {
        int factor;
        int frame;      // Parkinson top's frame
        float rate;
        bool converters;
        const char* message;
        int level;
    } cases[] = {
        {1, 64, 44100.0f, false, "SRC disabled because ratio is equal one.", TOVIX_MESSAGE_INFO},
        {4, 16, 11025.0f, true, nullptr, 0},
        {6, 64, 44100.0f, false, "Downsample factor not supported. SRC will be disabled.", TOVIX_MESSAGE_WARNING},
        {32, 2, 1378.125f, true, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.factor);
        // Both keys get the same factor because medical rows are routed here, and with those a
        // differing pair fails the init.
        write("medsigpro.ini", "LOGO bParkinsonEnabled = 1\r\nLOGO iDownSampleFactorMicLsp = " +
                                   std::to_string(c.factor) + "\r\nLOGO iDownSampleFactorMed = " +
                                   std::to_string(c.factor) + "\r\n");
        MessageCapture messages;
        ASSERT_NE(init(), nullptr) << messages.dump();
        EXPECT_EQ(ps->iFrameshiftParkMicLsp, c.frame);
        EXPECT_EQ(ps->iFrameshiftParkMed, c.frame);
        EXPECT_FLOAT_EQ(ps->fSampleRateParkMicLsp, c.rate);
        ASSERT_NE(ps->psParksigpro, nullptr);
        EXPECT_EQ(ps->psParksigpro->iFrameshift, c.frame);
        EXPECT_FLOAT_EQ(ps->psParksigpro->fSampleRate, c.rate);
        for (T_BOOL b : {ps->bSrcMicIn, ps->bSrcAmbsimIn, ps->bSrcMedIn, ps->bSrcLspOut, ps->bSrcMedOut})
            EXPECT_EQ(b != 0, c.converters);
        EXPECT_EQ(ps->psSrcMicIn != nullptr, c.converters);
        if (c.message != nullptr)
        {
            // Factor 1 is reported by each of the five converters. Factor 6 splits by direction:
            // the three inputs (microphone, ambience, medical) downsample and give this message,
            // the two outputs upsample and give the one checked below.
            EXPECT_EQ(messages.count(c.message, c.level), c.factor == 1 ? 5 : 3) << messages.dump();
        }
        if (c.factor == 6)
        {
            EXPECT_EQ(messages.count("Upsample factor not supported. SRC will be disabled.", TOVIX_MESSAGE_WARNING), 2);
        }
        EXPECT_FALSE(messages.contains("", TOVIX_MESSAGE_ERROR)) << messages.dump();

        // One frame through the converters: finite, and at factor 1 the
        // Parkinson top's microphones are the inputs themselves.
        Rows mic(4, 64, 0.5f), med(2, 64, -0.25f), amb(2, 64, 0.125f), lsp(2, 64, 9.0f), medOut(2, 64, 9.0f);
        TovixAlgCoreLogoProcess(ps, mic.ptr.data(), med.ptr.data(), amb.ptr.data(), lsp.ptr.data(),
                                medOut.ptr.data());
        // Only the first c.frame samples of a row belong to the converted frame, for example 16 of
        // the 64 at factor 4.
        for (int r = 0; r < 4; r++)
            for (int n = 0; n < c.frame; n++)
            {
                ASSERT_TRUE(std::isfinite(ps->ppfParkMicIn[r][n]));
                if (c.factor == 1)
                {
                    ASSERT_EQ(ps->ppfParkMicIn[r][n], mic.data[size_t(r)][size_t(n)]);
                }
            }
        // Freed in each pass since the next init() overwrites ps; clearing it keeps TearDown from
        // freeing the module a second time.
        EXPECT_EQ(TovixAlgCoreLogoFree(ps), 0);
        ps = nullptr;
    }
}

TEST_F(Logo, SelectionsOffCopyTheFirstChannelsBitExactly)
{
    // 3 microphones to the top of 4, 2 medical of 3; the outputs of the top
    // (written here as the top would) reach the outputs unchanged.
    write("medsigpro.ini", "LOGO bParkinsonEnabled = 1\r\nLOGO iNumMicToPark = 3\r\nLOGO iNumMedToPark = 2\r\n");
    ASSERT_NE(init(4, 3, 2, 2), nullptr);
    // The selection objects still have to exist; only their active flag is cleared, after init,
    // which sends Process down the fixed route where row r goes to row r.
    for (tTovixAlgCoreCommonSigsel* psSel : {ps->psSigselMicIn, ps->psSigselMedIn, ps->psSigselLspOut,
                                             ps->psSigselMedOut})
    {
        ASSERT_NE(psSel, nullptr);
        psSel->bActive = 0;
    }
    Rows mic(4, 64, 0.5f), med(3, 64, -0.25f), amb(2, 64, 0.125f), lsp(2, 64, 9.0f), medOut(2, 64, 9.0f);
    // The top's outputs change from frame to frame (loudspeaker row 0 starts at 0.3, then 0.6,
    // then 0.9), so an output that kept an earlier frame would be noticed.
    for (int k = 0; k < 3; k++)
    {
        for (int r = 0; r < 2; r++)
            for (int n = 0; n < 64; n++)
            {
                // The offset r * 64 + n continues from row 0 into row 1, so the two rows differ at
                // every sample and a swap cannot pass.
                ps->ppfLspOutputPark[r][n] = 0.3f * float(k + 1) + 1e-3f * float(r * 64 + n);
                ps->ppfMedOutputPark[r][n] = -0.7f * float(k + 1) + 1e-3f * float(r * 64 + n);
            }
        TovixAlgCoreLogoProcess(ps, mic.ptr.data(), med.ptr.data(), amb.ptr.data(), lsp.ptr.data(),
                                medOut.ptr.data());
        // Bytes are compared instead of values, so even a rounding step or a changed sign of zero
        // on the way would fail. The fourth microphone is given but not routed, hence three rows.
        for (int r = 0; r < 3; r++)
            EXPECT_EQ(std::memcmp(ps->ppfParkMicIn[r], mic.ptr[size_t(r)], 64 * sizeof(float)), 0) << r;
        for (int r = 0; r < 2; r++)
        {
            EXPECT_EQ(std::memcmp(ps->ppfParkMedIn[r], med.ptr[size_t(r)], 64 * sizeof(float)), 0) << r;
            EXPECT_EQ(std::memcmp(ps->ppfParkAmbsimIn[r], amb.ptr[size_t(r)], 64 * sizeof(float)), 0) << r;
            EXPECT_EQ(std::memcmp(lsp.ptr[size_t(r)], ps->ppfLspOutputPark[r], 64 * sizeof(float)), 0) << r;
            EXPECT_EQ(std::memcmp(medOut.ptr[size_t(r)], ps->ppfMedOutputPark[r], 64 * sizeof(float)), 0) << r;
        }
    }
}

// The outputs start at 9, so the zeros show that Process wrote them and did not just return early.
// Reset also has to succeed with no child modules present.
TEST_F(Logo, WithoutParkinsonNothingIsMadeAndBothOutputsAreZero)
{
    ASSERT_NE(init(), nullptr);
    EXPECT_EQ(ps->psParksigpro, nullptr);
    EXPECT_EQ(ps->psSigselMicIn, nullptr);
    EXPECT_EQ(ps->psSrcMicIn, nullptr);
    EXPECT_EQ(ps->iFrameshiftParkMicLsp, 0);
    Rows mic(4, 64, 0.5f), med(2, 64, -0.25f), amb(2, 64, 0.125f), lsp(2, 64, 9.0f), medOut(2, 64, 9.0f);
    TovixAlgCoreLogoProcess(ps, mic.ptr.data(), med.ptr.data(), amb.ptr.data(), lsp.ptr.data(), medOut.ptr.data());
    for (int r = 0; r < 2; r++)
        for (int n = 0; n < 64; n++)
        {
            EXPECT_EQ(lsp.data[size_t(r)][size_t(n)], 0.0f);
            EXPECT_EQ(medOut.data[size_t(r)][size_t(n)], 0.0f);
        }
    EXPECT_EQ(TovixAlgCoreLogoReset(ps), 0);
}

// Each case breaks one rule and is recognised by its message. The loudspeaker case raises
// iNumAmbsimToPark to 3 as well, so that the rule that both counts are equal is kept and only the
// limit is broken; init() offers two loudspeaker and two medical outputs.
TEST_F(Logo, InconsistentCountsFailTheInitAtLevelThree)
{
    struct Case
    {
        const char* keys;
        const char* fragment;
    } cases[] = {
        {"LOGO iNumMicToPark = -1\r\n", "iNumMicToPark = -1 is outside"},
        {"LOGO iNumMedToPark = 100000\r\n", "iNumMedToPark = 100000 is outside"},
        {"LOGO iNumMicToPark = 0\r\n", "at least one microphone"},
        {"LOGO iNumParkToLsp = 3\r\nLOGO iNumAmbsimToPark = 3\r\n", "iNumParkToLsp exceeds"},
        {"LOGO iNumParkToMed = 3\r\n", "iNumParkToMed exceeds"},
        {"LOGO iNumAmbsimToPark = 1\r\n", "iNumAmbsimToPark must equal iNumParkToLsp"},
        {"LOGO iDownSampleFactorMicLsp = 4\r\n", "the medical paths need"},
        {"LOGO iDownSampleFactorMed = 2\r\n", "the medical paths need"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keys);
        write("medsigpro.ini", std::string("LOGO bParkinsonEnabled = 1\r\n") + c.keys);
        MessageCapture messages;
        // The null result also lands in ps, so nothing has to be freed between cases.
        EXPECT_EQ(init(), nullptr);
        EXPECT_EQ(messages.count(c.fragment, TOVIX_MESSAGE_ERROR), 1) << messages.dump();
    }
    // Without medical rows to the top, the medical factor may differ; the
    // counts the Parkinson top uses stay consistent.
    write("medsigpro.ini", "LOGO bParkinsonEnabled = 1\r\nLOGO iDownSampleFactorMicLsp = 4\r\n"
                           "LOGO iNumMedToPark = 0\r\nLOGO iNumParkToMed = 0\r\n");
    MessageCapture messages;
    ASSERT_NE(init(), nullptr) << messages.dump();
    // The two paths now run at different frames: 64 / 4 = 16 for microphones and loudspeakers, and
    // 64 for the medical side, whose factor was not set.
    EXPECT_EQ(ps->iFrameshiftParkMicLsp, 16);
    EXPECT_EQ(ps->iFrameshiftParkMed, 64);
}

// With five microphones the pre-processing is cut to four channels while the top keeps all five;
// with one microphone the whole init fails.
TEST_F(Logo, PreprocessingTakesAtMostFourMicrophonesAndNeedsTwo)
{
    write("medsigpro.ini", "LOGO bParkinsonEnabled = 1\r\n");
    write("parksigpro.ini", "bSiganaPreproEnabled = 1\r\n");
    ASSERT_NE(init(5), nullptr);
    ASSERT_NE(ps->psParksigpro->psPreproc, nullptr);
    EXPECT_EQ(ps->psParksigpro->psPreproc->iNumChannels, 4);
    EXPECT_EQ(ps->psParksigpro->iNumMicIn, 5);
    EXPECT_EQ(TovixAlgCoreLogoFree(ps), 0);
    ps = nullptr;

    // Made after the first init, so it counts the messages of the second alone; both ini files are
    // still in place. The failure is reported twice, once for the pre-processing and once for the
    // Parkinson top, and the texts must match the module's spelling letter by letter.
    MessageCapture messages;
    EXPECT_EQ(init(1), nullptr);
    EXPECT_EQ(messages.count("Parkinson: Signal analysis preprocessing could not be initialized.", TOVIX_MESSAGE_ERROR),
              1);
    EXPECT_EQ(messages.count("Parkinson signal processing inititialization failed!", TOVIX_MESSAGE_ERROR), 1);
}

// No key enables the manager here, and HTML output alone does not bring it in: the init is refused
// instead.
TEST_F(Logo, HtmlOutputWithoutTheManagerIsRefused)
{
    write("medsigpro.ini", "LOGO bParkinsonEnabled = 1\r\n");
    write("parksigpro.ini", "bHtmlOutputActive = 1\r\n");
    MessageCapture messages;
    EXPECT_EQ(init(), nullptr);
    EXPECT_EQ(messages.count("HTML output needs the manager", TOVIX_MESSAGE_ERROR), 1) << messages.dump();
}

// The medical top makes the module with its own channel counts, hands it
// the ambience module, runs, resets and frees it.
TEST_F(Logo, MedicalTopCreatesRunsAndFreesIt)
{
    write("medsigpro.ini", "bLogoEnabled = 1\r\nLOGO bParkinsonEnabled = 1\r\n");
    write("parksigpro.ini", "bManagerEnabled = 1\r\n");
    // Its contents are zeroed because the checks below look only at its address, which must reach
    // both the Parkinson top and its manager. It lives on the stack, so the top has to be freed
    // before the test returns.
    tTovixAlgCoreAmbsim ambsim;
    std::memset(&ambsim, 0, sizeof(ambsim));
    MessageCapture messages;
    // Held in a local and not in ps, so the test frees it itself. Three microphones and one
    // medical output differ from the defaults of init(), which shows that the module's counts come
    // from this call.
    tTovixAlgCoreMedsigpro* top = TovixAlgCoreMedsigproInit(root, profiler, 64, 44100.0f, 3, 2, 2, 1, &ambsim);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->bLogoEnabled);
    EXPECT_EQ(messages.count("Logopedic signal processing inititialization successful.", TOVIX_MESSAGE_DEBUG), 1);
    // The top owns the module and keeps it as an untyped pointer; logo is not to be used once the
    // top is freed.
    tTovixAlgCoreLogo* logo = static_cast<tTovixAlgCoreLogo*>(top->pvLogo);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->iNumAuxMicIn, 3);
    EXPECT_EQ(logo->iNumMedOut, 1);
    ASSERT_NE(logo->psParksigpro, nullptr);
    EXPECT_EQ(logo->psParksigpro->psAmbsim, &ambsim);
    EXPECT_EQ(logo->psParksigpro->psMan->psAmbsim, &ambsim);
    EXPECT_EQ(TovixAlgCoreMedsigproReset(top), 0);
    EXPECT_EQ(logo->psParksigpro->psMan->iCoreCommand, 1);  // the reset armed the manager
    // Row counts follow the init call above, since Process receives bare row pointers and no
    // counts.
    Rows mic(3, 64, 0.5f), med(2, 64, -0.25f), amb(2, 64, 0.125f), lsp(2, 64, 9.0f), medOut(1, 64, 9.0f);
    TovixAlgCoreMedsigproProcess(top, mic.ptr.data(), med.ptr.data(), amb.ptr.data(), nullptr, lsp.ptr.data(),
                                 medOut.ptr.data());
    // Depends on the order of calls: the reset set the command to 1, and one processed frame later
    // the manager is in state 1.
    EXPECT_EQ(logo->psParksigpro->psMan->iState, 1);  // the logopedic frame ran
    EXPECT_EQ(TovixAlgCoreMedsigproFree(top), 0);
}

}  // namespace

}  // namespace core_medsigpro_logo_logo_test
