// Room estimation: the window against numpy's definition of hanning(N + 2)
// without its end points (its square root when N = 2 frame shifts), the
// partitions, the frames per loudspeaker and the key checks (closed forms);
// the mapping and delay rules on given filters; the measuring schedule
// (one loudspeaker at a time, the rest tiny noise, one result job and one
// call of the handler); and a closed loop through the real synthesis and
// analysis filterbanks and a room of pure delays, whose delays it finds;
// and a closed loop through a room of numpy impulse responses (wave files)
// with microphone noise, identified within a misalignment gate.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "ambsim_fixture.h"
#include "core/ambsim/prepostproc.h"
#include "core/ambsim/roomest.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

namespace core_ambsim_roomest_test {

namespace
{

typedef tTovixAlgCoreAmbsimRoomest tRoomest;

class RoomestTest : public AmbsimTest
{
protected:
    tRoomest* make(const std::string& ini, int F, float fs, int N, int iMic, int iLsp, int iSub, bool bList = true)
    {
        const tTovixAlgCoreConfig* psConfig = bList ? loadAmbsimIni(ini) : nullptr;
        return TovixAlgCoreAmbsimRoomestInit(psRoot, psRootProfiler, psConfig, "Roomest", "Room estimation",
                                             "AmbsimCalib", F, fs, N, iMic, iLsp, iSub);
    }
};

bool isTiny(const tTovixAlgCoreComplex* pc, int n)
{
    for (int k = 0; k < n; ++k)
        if (std::fabs(pc[k].re) > 1e-10f || std::fabs(pc[k].im) > 1e-10f)
            return false;
    return true;
}

void countCall(void* pv, int iArgument)
{
    EXPECT_EQ(iArgument, 0);
    ++*static_cast<int*>(pv);
}

}  // namespace

TEST_F(RoomestTest, WindowPartitionsAndFramesAsTheirClosedForms)
{
    struct Case
    {
        int F, N;
        float fs;
        const char* ini;
        int P, iFrames;
        float fLengthMs;
        const char* warning;
    };
    const Case cases[] = {
        {64, 256, 44100.0f, "", 31, 3445, 50.0f, nullptr},
        {64, 256, 44100.0f, "AmbsimCalibRoomestfNlmsFilterLength[ms] = 10\n", 9, 3445, 17.414966f,
         "Roomest: Impulse response length is too small for the chosen fft order and frameshift."},
        {64, 128, 16000.0f, "AmbsimCalibRoomestfNlmsTime[s] = 0.5\n", 11, 125, 50.0f, nullptr},
        {64, 256, 44100.0f, "AmbsimCalibRoomestfStepSize = 1.5\n", 31, 3445, 50.0f,
         "Roomest: Step size is to big! It is set to 0.3."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        MessageCapture messages;
        tRoomest* ps = make(c.ini, c.F, c.fs, c.N, 2, 2, 0);
        ASSERT_NE(ps, nullptr);
        if (c.warning != nullptr)
        {
            EXPECT_EQ(messages.count(c.warning, TOVIX_MESSAGE_WARNING), 1);
        }
        EXPECT_NEAR(ps->fNlmsFilterLengthMs, c.fLengthMs, 1e-4f);
        EXPECT_EQ(ps->iNumPartitions, c.P);
        EXPECT_EQ(ps->iFramesPerLsp, c.iFrames);
        EXPECT_NEAR(ps->fStepSize, 0.3f, 1e-7f);
        EXPECT_NEAR(ps->fNoiseGain, std::pow(10.0, -1.5), 1e-7);
        EXPECT_EQ(ps->eMappingSwitch, 0);  // absent from the file
        EXPECT_EQ(ps->iBandSplitBin, c.N / 2 + 1);
        // numpy.hanning(M)[n] = 0.5 - 0.5 cos(2 pi n / (M - 1)), M = N + 2,
        // n = i + 1; the square root when N is two frame shifts.
        for (int i = 0; i < c.N; ++i)
        {
            const double h = 0.5 - 0.5 * std::cos(2.0 * M_PI * (i + 1) / (c.N + 1));
            EXPECT_NEAR(ps->pfWindow[i], c.N == 2 * c.F ? std::sqrt(h) : h, 1e-7) << i;
        }
        EXPECT_EQ(TovixAlgCoreAmbsimRoomestFree(ps), 0);
    }
    // Without a list the keys are not read: the mapping switch keeps its 1.
    tRoomest* ps = make("", 64, 44100.0f, 256, 1, 1, 0, false);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->eMappingSwitch, 1);
    EXPECT_EQ(TovixAlgCoreAmbsimRoomestFree(ps), 0);
}

// Given filters: the energy of path (m, i) sits in one partition; the delay
// rule (F = 4 frames per FFT: arg-max 5 -> 1, 4 -> 0, 3 -> 3; with subwoofers the
// two bands without correction) and the mapping tables.
TEST_F(RoomestTest, MappingAndDelaysFromGivenFilters)
{
    const int iMic = 2, iLsp = 2, B = 129;
    // |H|^2 of the two loudspeakers at the two microphones (bin-independent),
    // and the partition holding it.
    const float afPower[2][2] = {{4.0f, 1.0f}, {1.0f, 3.0f}};  // [lsp][mic]
    const int aiPeak[2][2] = {{5, 3}, {0, 4}};  // 4 = F: the boundary of the correction
    struct Case
    {
        int eMapping, iSub;
        float afMap[2][2];  // [lsp][mic] expected for every bin
    };
    const Case cases[] = {
        {0, 0, {{0, 0}, {0, 0}}},
        {1, 0, {{1, 0}, {0, 1}}},
        {2, 0, {{0.8f, 0.25f}, {0.2f, 0.75f}}},
        {3, 0, {{4, 1}, {1, 3}}},
        {3, 1, {{4, 1}, {1, 3}}},  // a subwoofer beside the two: not measured
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.eMapping * 10 + c.iSub);
        tRoomest* ps = make("AmbsimCalibRoomesteMappingSwitch = " + std::to_string(c.eMapping) + "\n", 64, 44100.0f,
                            256, iMic, iLsp + c.iSub, c.iSub);
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(ps->iNumPartitions, 31);
        int iCalls = 0;
        TovixAlgCoreAmbsimRoomestSetDoneCallback(ps, &countCall, &iCalls);
        const int L = iLsp;  // measured
        for (int m = 0; m < iMic; ++m)
            for (int i = 0; i < L; ++i)
                for (int p = 0; p < 31; ++p)
                    for (int b = 0; b < B; ++b)
                    {
                        const float a = p == aiPeak[i][m] ? std::sqrt(afPower[i][m]) : (p == 20 ? 0.001f : 0.0f);
                        ps->psNlms->ppppcFilterMatrix[m][i][p][b] = {a * 0.6f, a * 0.8f};
                    }
        TovixAlgCoreAmbsimRoomestComputeResults(ps, 0);
        EXPECT_EQ(iCalls, 1);
        EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->bResultsReady), 1);
        T_FLOAT*** map = TovixAlgCoreAmbsimRoomestGetMappingMatrix(ps);
        T_INT*** delay = TovixAlgCoreAmbsimRoomestGetFrameDelayMatrix(ps);
        for (int i = 0; i < L; ++i)
            for (int m = 0; m < iMic; ++m)
            {
                const float fExtra = c.eMapping == 3 ? 1e-6f : 0.0f;  // partition 20 adds 1e-6 when kept
                for (int b = 0; b < B; ++b)
                    ASSERT_NEAR(map[i][m][b], c.afMap[i][m] + fExtra, 1e-5f) << i << m << b;
                const int a = aiPeak[i][m];
                if (c.iSub == 0)
                {
                    EXPECT_EQ(delay[i][m][0], a < 4 ? a : a - 4) << i << m;
                    EXPECT_EQ(delay[i][m][1], 0);
                }
                else
                {
                    EXPECT_EQ(delay[i][m][0], a) << i << m;  // band 0: every bin
                    EXPECT_EQ(delay[i][m][1], 0);            // band 1: no bins
                }
                EXPECT_NEAR(ps->ppppfAbsFilterMatrix[m][i][7][a], afPower[i][m], 1e-5f);
            }
        EXPECT_EQ(TovixAlgCoreAmbsimRoomestFree(ps), 0);
    }
}

// One loudspeaker at a time for its frames, the others tiny noise; after
// the last one the module is inactive, done, and the handler was called
// once; a reset starts again at loudspeaker 0.
TEST_F(RoomestTest, LoudspeakersAreMeasuredOneAfterTheOther)
{
    const int F = 64, N = 256, B = N / 2 + 1;
    tRoomest* ps = make("AmbsimCalibRoomestfNlmsTime[s] = 0.1\n", F, 16000.0f, N, 1, 4, 1);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iFramesPerLsp, 25);
    int iCalls = 0;
    TovixAlgCoreAmbsimRoomestSetDoneCallback(ps, &countCall, &iCalls);
    ASSERT_EQ(TovixAlgCoreAmbsimRoomestReset(ps), 0);
    TestRows<tTovixAlgCoreComplex> mic(1, B), lsp(3, B);
    for (int round = 0; round < 2; ++round)
    {
        for (int t = 0; t < 3 * 25; ++t)
        {
            TovixAlgCoreAmbsimRoomestProcess(ps, mic.ptr(), lsp.ptr());
            const int iPlaying = (t + 1) / 25;  // the frame that ends a loudspeaker plays the next
            for (int l = 0; l < 3; ++l)
                ASSERT_EQ(isTiny(lsp.data[l].data(), B), !(l == iPlaying && t < 3 * 25 - 1)) << t << " " << l;
            ASSERT_EQ(iCalls, t == 3 * 25 - 1 ? 1 : 0) << t;
        }
        EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->bActive), 0);
        EXPECT_EQ(ps->bDone, 1);
        TovixAlgCoreAmbsimRoomestProcess(ps, mic.ptr(), lsp.ptr());
        for (int l = 0; l < 3; ++l)
            EXPECT_TRUE(isTiny(lsp.data[l].data(), B));
        EXPECT_EQ(iCalls, 1);
        ps->bActive = 1;  // as the calibration does before its reset
        ASSERT_EQ(TovixAlgCoreAmbsimRoomestReset(ps), 0);
        EXPECT_EQ(ps->bDone, 0);
        iCalls = 0;
    }
    EXPECT_EQ(TovixAlgCoreAmbsimRoomestFree(ps), 0);
}

// A room of pure delays (loudspeaker 0 reaches the microphone after 2
// frames at half amplitude, loudspeaker 1 after 5 frames at 0.3) between
// the real synthesis and analysis filterbanks: the estimated frame delay is
// the room's less one frame, exactly.  The direct path's energy lies in
// partition d + 3 (the filterbanks' latency of (N - F) / F = 3 frames),
// and the delay rule takes N / F = 4 frames off.
TEST_F(RoomestTest, ClosedLoopFindsTheDelaysOfTheRoom)
{
    const int F = 64, N = 256, B = N / 2 + 1;
    const float fs = 16000.0f;
    tRoomest* ps = make("AmbsimCalibRoomestfNlmsTime[s] = 3\nAmbsimCalibRoomesteMappingSwitch = 2\n"
                        "AmbsimCalibRoomestfNlmsFilterLength[ms] = 100\n",
                        F, fs, N, 1, 2, 0);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreAmbsimPostproc* psPost = TovixAlgCoreAmbsimPostprocInit(psRoot, psRootProfiler, F, fs, N, 2);
    tTovixAlgCoreAmbsimPreproc* psPre = TovixAlgCoreAmbsimPreprocInit(psRoot, psRootProfiler, F, fs, N, 1);
    ASSERT_NE(psPost, nullptr);
    ASSERT_NE(psPre, nullptr);
    ASSERT_EQ(TovixAlgCoreAmbsimRoomestReset(ps), 0);
    const int aiDelay[2] = {2, 5};
    const float afGain[2] = {0.5f, 0.3f};
    std::deque<std::vector<float>> history[2];
    for (auto& h : history)
        h.assign(8, std::vector<float>(F, 0.0f));
    TestRows<tTovixAlgCoreComplex> mic(1, B), lsp(2, B);
    TestRows<float> out(2, F), micTime(1, F);
    int t = 0;
    while (!TovixAlgCoreFlagLoad(&ps->bResultsReady) && t < 100000)
    {
        TovixAlgCoreAmbsimRoomestProcess(ps, mic.ptr(), lsp.ptr());
        TovixAlgCoreAmbsimPostprocProcess(psPost, lsp.ptr(), out.ptr());
        for (int l = 0; l < 2; ++l)
        {
            history[l].push_front(out.data[l]);
            history[l].pop_back();
        }
        for (int n = 0; n < F; ++n)
            micTime.data[0][n] = afGain[0] * history[0][aiDelay[0]][n] + afGain[1] * history[1][aiDelay[1]][n];
        TovixAlgCoreAmbsimPreprocProcess(psPre, micTime.ptr(), mic.ptr());
        ++t;
    }
    ASSERT_EQ(TovixAlgCoreFlagLoad(&ps->bResultsReady), 1);
    T_INT*** delay = TovixAlgCoreAmbsimRoomestGetFrameDelayMatrix(ps);
    for (int l = 0; l < 2; ++l)
    {
        std::cout << "loudspeaker " << l << ": room delay " << aiDelay[l] << " frames, estimated " << delay[l][0][0]
                  << "\n";
        EXPECT_EQ(delay[l][0][0], aiDelay[l] - 1) << l;
    }
    // Normalised over the loudspeakers: the two shares of a bin sum to 1,
    // and the louder loudspeaker has the larger share in most bins.
    T_FLOAT*** map = TovixAlgCoreAmbsimRoomestGetMappingMatrix(ps);
    int iLouder = 0;
    for (int b = 4; b < B - 4; ++b)
    {
        EXPECT_NEAR(map[0][0][b] + map[1][0][b], 1.0f, 1e-5f) << b;
        iLouder += map[0][0][b] > map[1][0][b] ? 1 : 0;
    }
    EXPECT_GT(iLouder, (B - 8) * 9 / 10);
    EXPECT_EQ(TovixAlgCoreAmbsimPreprocFree(psPre), 0);
    EXPECT_EQ(TovixAlgCoreAmbsimPostprocFree(psPost), 0);
    EXPECT_EQ(TovixAlgCoreAmbsimRoomestFree(ps), 0);
}

// A room of measured-looking impulse responses (numpy, fixed seed, read
// from wave files: a direct path after 2 and 5 frames and a decaying noise
// tail of a few hundred taps) between the real synthesis and analysis
// filterbanks, with microphone noise 40 dB below the microphone signal,
// 5 s per loudspeaker.  Gate: the normalised misalignment of the NLMS
// impulse responses against the room's, aligned by the lag that fits best
// around the filterbank latency, is at most -15 dB per loudspeaker, and the
// frame delays are within one frame of the room's direct paths.
std::vector<float> readPcm16Wave(const std::string& path)
{
    const std::string bytes = readFileBytes(path);
    std::vector<float> samples;
    size_t at = 12;  // after "RIFF" size "WAVE"
    while (at + 8 <= bytes.size())
    {
        const std::string id = bytes.substr(at, 4);
        const uint32_t size = uint32_t(uint8_t(bytes[at + 4])) | uint32_t(uint8_t(bytes[at + 5])) << 8 |
                              uint32_t(uint8_t(bytes[at + 6])) << 16 | uint32_t(uint8_t(bytes[at + 7])) << 24;
        at += 8;
        if (id == "data")
        {
            for (size_t k = 0; k + 1 < size && at + k + 1 < bytes.size(); k += 2)
            {
                const int16_t v = int16_t(uint16_t(uint8_t(bytes[at + k])) | uint16_t(uint8_t(bytes[at + k + 1])) << 8);
                samples.push_back(float(v) / 32768.0f);
            }
            break;
        }
        at += size + (size & 1);
    }
    return samples;
}

TEST_F(RoomestTest, ClosedLoopRoomIsIdentifiedWithinTheMisalignmentGate)
{
    const int F = 64, N = 256, B = N / 2 + 1, L = 2;
    const float fs = 16000.0f;
    ASSERT_EQ(runReference("room_ref.py", "write " + m_dir.path().toStdString() + " 16000"), "ok\n");
    std::vector<float> room[L];
    const int aiDirect[L] = {128, 320};  // samples, as the script writes them
    for (int l = 0; l < L; ++l)
    {
        room[l] = readPcm16Wave(m_folder + "room" + std::to_string(l) + ".wav");
        ASSERT_GT(room[l].size(), size_t(aiDirect[l])) << l;
    }
    tRoomest* ps = make("AmbsimCalibRoomestfNlmsTime[s] = 5\nAmbsimCalibRoomestfNlmsFilterLength[ms] = 100\n", F, fs,
                        N, 1, L, 0);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreAmbsimPostproc* psPost = TovixAlgCoreAmbsimPostprocInit(psRoot, psRootProfiler, F, fs, N, L);
    tTovixAlgCoreAmbsimPreproc* psPre = TovixAlgCoreAmbsimPreprocInit(psRoot, psRootProfiler, F, fs, N, 1);
    ASSERT_NE(psPost, nullptr);
    ASSERT_NE(psPre, nullptr);
    ASSERT_EQ(TovixAlgCoreAmbsimRoomestReset(ps), 0);
    // Past loudspeaker samples, newest last, as long as the longest room.
    size_t iLongest = 0;
    for (const auto& h : room)
        iLongest = std::max(iLongest, h.size());
    std::vector<float> past[L];
    for (auto& p : past)
        p.assign(iLongest + F, 0.0f);
    TestRows<tTovixAlgCoreComplex> mic(1, B), lsp(L, B);
    TestRows<float> out(L, F), micTime(1, F);
    std::mt19937 gen(4093);
    std::normal_distribution<double> gauss(0.0, 1.0);
    double dCleanPower = 0.0;
    long iCleanSamples = 0;
    int t = 0;
    while (!TovixAlgCoreFlagLoad(&ps->bResultsReady) && t < 10000)
    {
        TovixAlgCoreAmbsimRoomestProcess(ps, mic.ptr(), lsp.ptr());
        TovixAlgCoreAmbsimPostprocProcess(psPost, lsp.ptr(), out.ptr());
        for (int l = 0; l < L; ++l)
        {
            std::vector<float>& p = past[l];
            std::copy(p.begin() + F, p.end(), p.begin());
            std::copy(out.data[l].begin(), out.data[l].end(), p.end() - F);
        }
        for (int n = 0; n < F; ++n)
        {
            double y = 0.0;
            for (int l = 0; l < L; ++l)
            {
                const size_t iNow = past[l].size() - F + size_t(n);
                for (size_t k = 0; k < room[l].size(); ++k)
                    y += double(room[l][k]) * double(past[l][iNow - k]);
            }
            dCleanPower += y * y;
            ++iCleanSamples;
            // 40 dB below the microphone signal's power so far.
            const double fNoise = 0.01 * std::sqrt(dCleanPower / double(iCleanSamples));
            micTime.data[0][n] = float(y + fNoise * gauss(gen));
        }
        TovixAlgCoreAmbsimPreprocProcess(psPre, micTime.ptr(), mic.ptr());
        ++t;
    }
    ASSERT_EQ(TovixAlgCoreFlagLoad(&ps->bResultsReady), 1);
    std::cout << "room estimation: " << t << " frames, " << ps->iFramesPerLsp << " per loudspeaker\n";
    T_INT*** delay = TovixAlgCoreAmbsimRoomestGetFrameDelayMatrix(ps);
    const int iLength = ps->psNlms->iImpulseResponseLength;
    for (int l = 0; l < L; ++l)
    {
        const T_FLOAT* h = ps->pppfImpulseResponse[0][l];
        const std::vector<float>& g = room[l];
        double dTrue = 0.0;
        for (float v : g)
            dTrue += double(v) * v;
        // The estimate is the room behind the filterbank latency N - R and
        // the response builder's own offset: the lag that fits best.
        double dBest = 1e300;
        int iBestLag = 0;
        for (int lag = -N; lag <= 2 * N; ++lag)
        {
            double dErr = 0.0;
            for (int n = 0; n < iLength; ++n)
            {
                const int k = n - lag;
                const double dRef = k >= 0 && k < int(g.size()) ? double(g[size_t(k)]) : 0.0;
                dErr += (double(h[n]) - dRef) * (double(h[n]) - dRef);
            }
            if (dErr < dBest)
            {
                dBest = dErr;
                iBestLag = lag;
            }
        }
        const double dMisalignment = 10.0 * std::log10(dBest / dTrue);
        const double dTrueFrames = double(aiDirect[l]) / F;
        std::cout << "loudspeaker " << l << ": misalignment " << dMisalignment << " dB at lag " << iBestLag
                  << " samples; direct path " << dTrueFrames << " frames, estimated " << delay[l][0][0] << "\n";
        EXPECT_LE(dMisalignment, -15.0) << l;
        EXPECT_LE(std::abs(double(delay[l][0][0]) - dTrueFrames), 1.0) << l;
    }
    EXPECT_EQ(TovixAlgCoreAmbsimPreprocFree(psPre), 0);
    EXPECT_EQ(TovixAlgCoreAmbsimPostprocFree(psPost), 0);
    EXPECT_EQ(TovixAlgCoreAmbsimRoomestFree(ps), 0);
}

}  // namespace core_ambsim_roomest_test
