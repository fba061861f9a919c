// The speech-enhancement family with the whole ICC frame (every part that is
// built, at half the main rate) allocates nothing per frame: counted
// allocation functions (alloc_counter.h), glibc's heap statistics and the
// memory manager's block count over 1,000 frames of noise.

#include "core_frames_noalloc.h"

#include "core/speechenh/icc/icc.h"
#include "core/speechenh/speechenh.h"

#include <random>

class AlgCoreSpeechenhNoAlloc : public CoreFramesNoAlloc
{
};

TEST_F(AlgCoreSpeechenhNoAlloc, IccFramesAllocateNothing)
{
    writeFile("parameters.ini",
              "bSpeechenhEnabled = true\nfSampleRate = 16000\niFrameshift = 64\niNumStdMicIn = 4\n"
              "iNumStdLspOut = 4\niNumPhoneIn = 1\niNumPhoneToCtcPre = 1\niNumPhoneOut = 1\n"
              "iNumPhoneFromCtcPost = 1\niNumSpeechenhReferenceInternal = 2\n");
    writeFile("speechenh.ini", "bIccEnabled = true\n");
    writeFile("speechenh_icc.ini", "IccSampleRate = 8000\nIccProcessingBandwidth = 4000\n"
                                       "EnabledPhonesigenh = true\n");
    tTovixAlgCore* psCore = makeCore();
    ASSERT_EQ(psCore->iInitResult, 0);
    ASSERT_NE(psCore->psSpeechenh, nullptr);
    const tTovixAlgCoreSpeechenhIcc* psIcc = psCore->psSpeechenh->psIcc;
    ASSERT_NE(psIcc, nullptr);
    EXPECT_NE(psIcc->psPreproc, nullptr);
    EXPECT_NE(psIcc->psFeedbackest, nullptr);
    EXPECT_NE(psIcc->psSigenh, nullptr);
    EXPECT_NE(psIcc->psSplitterEq, nullptr);
    EXPECT_NE(psIcc->psPostproc, nullptr);
    EXPECT_NE(psIcc->psPostprocPhone, nullptr);
    TovixAlgCoreReset(psCore);
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> dist(-0.3f, 0.3f);
    const tTovixAlgCoreMainSignals& s = psCore->sMainSignals;
    auto feed = [&] {
        for (int c = 0; c < 4; ++c)
            for (int n = 0; n < 64; ++n)
                s.ppfStdMicIn[c][n] = dist(gen);
        for (int n = 0; n < 64; ++n)
            s.ppfPhoneIn[0][n] = dist(gen);
    };
    expectFramesAllocateNothing(feed);
}
