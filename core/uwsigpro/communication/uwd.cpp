/*
 * Carries data bits as packages of a start chirp followed by hopped tones, with a separate
 * parameter set for each direction. Init reads and checks both sets, has one generator per set
 * derive sizes and waveforms, then builds sender and coder on the sending generator, receiver and
 * decoder on the receiving one. WriteMessage queues bits in a source ring, the coder frames them
 * into a coded ring, and the sender plays one package at a time, frame by frame. WriteMessage runs
 * on another thread than the frames: the published write index hands bits over, and an atomic
 * count gives places back once packages are sent.
 */
#include "core/uwsigpro/communication/uwd.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreUwd tUwd;
typedef tTovixAlgCoreUwdParamSet tUwdSet;
typedef tTovixAlgCoreUwdGenerator tUwdGen;
typedef tTovixAlgCoreUwdCoder tUwdCoder;
typedef tTovixAlgCoreUwdSender tUwdSender;

const char kUwdFileName[] = "sonar_processing_underwater_data_comm.ini";

// Keeps the first character and ignores the rest, so "hamming" and "h" mean the same. An empty
// text stores the terminating zero, which matches none of the letters tested below.
int parseLetter(void* pvField, const char* pcText)
{
    *static_cast<char*>(pvField) = pcText[0];
    return 0;
}

void formatLetter(const void* pvField, char* pcText, int iSize)
{
    // The letter and its terminator need two places; a smaller buffer is left untouched.
    if (iSize < 2)
        return;
    pcText[0] = *static_cast<const char*>(pvField);
    pcText[1] = '\0';
}

// One set; the prefix ("Sending", "Receiving") ends every key.  Nothing has
// a default: a set the file leaves out is all zeros, which init refuses.
const tTovixAlgCoreParam kSetParams[] = {
    TOVIX_PARAM(tUwdSet, fBandStart, "fBandStart%p").unit("Hz"),
    TOVIX_PARAM(tUwdSet, fBandEnd, "fBandEnd%p").unit("Hz"),
    TOVIX_PARAM(tUwdSet, iHopping, "iHopping%p"),
    TOVIX_PARAM(tUwdSet, iDatarate, "iDatarate%p").unit("bit/s"),
    TOVIX_PARAM_CUSTOM(tUwdSet, cSignalForm, "cSignalForm%p", parseLetter, formatLetter).bare(),
    TOVIX_PARAM_CUSTOM(tUwdSet, cWindowing, "cWindowing%p", parseLetter, formatLetter).bare(),
    TOVIX_PARAM(tUwdSet, fWindowingConstant, "fWindowingConstant%p"),
    TOVIX_PARAM_CUSTOM(tUwdSet, cChirpType, "cChirpType%p", parseLetter, formatLetter).bare(),
    TOVIX_PARAM(tUwdSet, iChirpLength, "iChirpLength%p"),
    TOVIX_PARAM(tUwdSet, fChirpStart, "fChirpStart%p").unit("Hz"),
    TOVIX_PARAM(tUwdSet, fChirpEnd, "fChirpEnd%p").unit("Hz"),
    TOVIX_PARAM(tUwdSet, iPackageDataLength, "iPackageDataLength%p"),
    TOVIX_PARAM(tUwdSet, iSourceBufferPackageLength, "iSourceBufferPackageLength%p"),
    TOVIX_PARAM(tUwdSet, bParityCheck, "bParityCheck%p"),
    TOVIX_PARAM(tUwdSet, bSetMessageEndMarker, "bSetMessageEndMarker%p"),
};
const tTovixAlgCoreParamTable kSetTable = TOVIX_PARAM_TABLE("Data modem parameter set", kSetParams);

// The modem file's keys of the sender and receiver.
struct tUwdSwitches
{
    // Init accepts 0 to iFrameshift - 1 and replaces anything else by 0.
    T_INT iSampleSkipConv;
    T_BOOL bSenderActive;
    T_BOOL bReceiverActive;
    char pcMessageOnStart[TOVIX_TEXT_SIZE];
};
const tTovixAlgCoreParam kSwitchParams[] = {
    TOVIX_PARAM(tUwdSwitches, iSampleSkipConv, "iSampleSkipConv"),
    TOVIX_PARAM(tUwdSwitches, bSenderActive, "bSenderActive").byDefault(1),
    TOVIX_PARAM(tUwdSwitches, bReceiverActive, "bReceiverActive").byDefault(1),
    TOVIX_PARAM(tUwdSwitches, pcMessageOnStart, "pcMessageOnStart"),
};
const tTovixAlgCoreParamTable kSwitchTable = TOVIX_PARAM_TABLE("Data modem", kSwitchParams);

const tTovixAlgCoreParamTable* const kUwdTables[] = {&kSetTable, &kSwitchTable};

// These sizes are expressions on ps, so the generator must have derived them before it allocates.
// ppfSignalPartBit has one row per sample and one column per tone, where columns 2k and 2k + 1 are
// the tones of hop k for bit 0 and bit 1.
const tTovixAlgCoreModuleArray kGenArrays[] = {
    TOVIX_MODULE_ARRAY(tUwdGen, piHoppingSort, ps->iNumHoppingFrequencies),
    TOVIX_MODULE_ARRAY(tUwdGen, pfBandHoppedFrequencies, ps->iNumHoppingFrequencies),
    TOVIX_MODULE_ARRAY(tUwdGen, pfSignalStartChirp, ps->iChirpLength),
    TOVIX_MODULE_ARRAY(tUwdGen, ppfSignalPartBit, ps->iSamplesPerBit, ps->iNumHoppingFrequencies),
};
const tTovixAlgCoreModuleType kGenType =
    TOVIX_MODULE_TYPE(tUwdGen, "Uwd Generator", "Underwater Data Communication Signal Generator",
                      TOVIX_MODULE_PROFILER_ALWAYS, kGenArrays, TOVIX_MODULE_COUNT(kGenArrays), nullptr, 0);

// Both rings hold the same number of packages, the source ring with payload bits only and the
// coded ring with whole packages. pbSourceMessageEnd has one mark per source package, found by
// dividing the bit index by the payload length.
const tTovixAlgCoreModuleArray kCoderArrays[] = {
    TOVIX_MODULE_ARRAY(tUwdCoder, pbSourceBuffer, ps->iSourceLength),
    TOVIX_MODULE_ARRAY(tUwdCoder, pbCodedBuffer, ps->iCodedLength),
    TOVIX_MODULE_ARRAY(tUwdCoder, pbSourceMessageEnd, ps->iSourcePackages),
};
const tTovixAlgCoreModuleType kCoderType =
    TOVIX_MODULE_TYPE(tUwdCoder, "Uwd Coder", "Underwater Data Communication Coder", TOVIX_MODULE_PROFILER_ALWAYS,
                      kCoderArrays, TOVIX_MODULE_COUNT(kCoderArrays), nullptr, 0);

const tTovixAlgCoreModuleArray kSenderArrays[] = {
    TOVIX_MODULE_ARRAY(tUwdSender, pfSendingSignal, ps->iSignalLength),
};
const tTovixAlgCoreModuleType kSenderType =
    TOVIX_MODULE_TYPE(tUwdSender, "Uwd Sender", "Underwater Data Communication Sender", TOVIX_MODULE_PROFILER_ALWAYS,
                      kSenderArrays, TOVIX_MODULE_COUNT(kSenderArrays), nullptr, 0);

const tTovixAlgCoreModuleArray kUwdArrays[] = {
    TOVIX_MODULE_ARRAY(tUwd, pfOutput, ps->iFrameshift),
};

// Parity bits: one per started 16 package bits.
T_INT parityBitsOf(const tUwdSet* psSet)
{
    // A package of 40 bits gets (40 + 15) / 16 = 3 parity bits, one of 32 bits gets 2.
    return psSet->bParityCheck ? (psSet->iPackageDataLength + 15) / 16 : 0;
}

// Samples per bit: fs / rate rounded up (float division).
T_INT samplesPerBitOf(const tUwdSet* psSet, T_FLOAT fSampleRate)
{
    // iDatarate must be at least 1 here. At 48000 Hz, 1000 bit/s gives 48 samples; at 44100 Hz it
    // gives 45, so the real rate is then slightly below the one asked for.
    return static_cast<T_INT>(std::ceil(fSampleRate / static_cast<T_FLOAT>(psSet->iDatarate)));
}

// Key and set name are joined to the name used in the file, for example "iHopping" and "Sending"
// to iHoppingSending. The result is -1 so that a check can report and fail in one statement.
int refuse(const char* pcSet, const char* pcKey, const char* pcWhy)
{
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "%s: %s%s %s; the data modem is not created.", kUwdFileName, pcKey,
                         pcSet, pcWhy);
    return -1;
}

// Window value of sample m of a window of length M (1 where it leaves the
// sample unchanged), in single precision.
float windowValue(char cWindow, T_INT m, T_INT M, float c)
{
    // A window of one sample would divide by fLast = 0 below.
    if (M < 2)
        return 1.0f;
    const float fPi = static_cast<float>(M_PI);
    const float fLast = static_cast<float>(M - 1);
    const float x = static_cast<float>(m);
    switch (cWindow)
    {
    case 'c':
        // Half a sine wave: 0 at the first sample, 1 in the middle and about 0 at the last.
        return std::sin(fPi * x / fLast);
    case 'h':
        // Runs from 0.08 at both ends up to 1 in the middle, so the ends are damped but not
        // silenced.
        return 0.54f - 0.46f * std::cos(2.0f * fPi * x / fLast);
    case 't':
    {
        // The length of each taper in samples, with c the tapered share of the window. For M = 10
        // and c = 0.4 it is 2: samples 0 and 1 get 0 and 0.707, samples 2 to 8 stay at 1, and
        // sample 9 gets sin(0.9 pi) = 0.309. With c = 0 there is no taper, and the test below
        // avoids dividing by 0.
        const float a = static_cast<float>(M) * c / 2.0f;
        if (!(a > 0.0f))
            return 1.0f;
        if (x < a)
            return std::sin(fPi / 2.0f * x / a);
        if (x > (1.0f - c / 2.0f) * static_cast<float>(M))
            return std::sin(fPi / 2.0f * (x - (1.0f - c) * fLast) / a);
        return 1.0f;
    }
    default:
        return 1.0f;
    }
}

bool windowNeedsTwo(char c)
{
    return c == 'c' || c == 'h' || c == 't';
}

// Moves a ring index on. One subtraction is enough as long as the index was inside the ring and
// the step is no longer than the ring: 105 + 35 in a ring of 140 gives 0.
bool wrapsTo(T_INT* piIndex, T_INT iStep, T_INT iLength)
{
    *piIndex += iStep;
    if (*piIndex >= iLength)
    {
        *piIndex -= iLength;
        return true;
    }
    return false;
}

}  // namespace

const tTovixAlgCoreParamTable* TovixAlgCoreUwdSetTable(int)
{
    // Both directions share this table, since only the prefix in the keys differs; the argument is
    // therefore ignored.
    return &kSetTable;
}

const tTovixAlgCoreParamTable* TovixAlgCoreUwdModemTable()
{
    return &kSwitchTable;
}

// ------------------------------------------------------------------ window

void TovixAlgCoreUwdApplyWindow(T_FLOAT* pfValues, char cWindow, T_INT iLength, T_FLOAT fConstant)
{
    // Unknown letters and lengths below 2 leave the values unchanged, in line with windowValue
    // returning 1 for them.
    if (iLength < 2 || (cWindow != 'c' && cWindow != 'h' && cWindow != 't'))
        return;
    for (T_INT m = 0; m < iLength; m++)
        pfValues[m] *= windowValue(cWindow, m, iLength, fConstant);
}

// --------------------------------------------------------------- generator

void TovixAlgCoreUwdHoppingTable(T_INT iHopping, T_INT* piTable)
{
    // Fills 2H entries with tone numbers from 1, in pairs: the tone for bit 0 and, H higher, the
    // one for bit 1. Each number from 1 to 2H occurs once, so no two hops share a tone. piTable
    // must have room for 2H values.
    const T_INT H = iHopping;
    if (H < 1)
        return;
    // Stepping by roughly the square root keeps neighbouring hops apart in frequency. For H = 10
    // the step is 10 / 4 = 2, and v runs 1, 3, 5, 7, 9, then starts the next row with 2, 4, 6, 8,
    // 10.
    const T_INT iStep = H / static_cast<T_INT>(std::ceil(std::sqrt(static_cast<double>(H))));
    T_INT v = 1;
    T_INT iRowStart = 1;
    for (T_INT k = 0; k < H; k++)
    {
        if (k > 0)
        {
            const T_INT iCandidate = v + iStep;
            if (iCandidate > H)
                v = ++iRowStart;
            else
                v = iCandidate;
        }
        piTable[2 * k] = v;
        piTable[2 * k + 1] = v + H;
    }
}

// Must pass before a generator is made from the set: the generator divides by these values and
// sizes its arrays from them without testing again. The checks stop at the first fault and report
// only that one.
int TovixAlgCoreUwdCheckSet(const tUwdSet* psSet, const char* pcSet, T_FLOAT fSampleRate)
{
    if (psSet->iHopping < 1 || psSet->iHopping > TOVIX_UWD_MAX_HOPPING)
        return refuse(pcSet, "iHopping", "must be 1 to 1024") ;
    // Has to come before the sample count is derived, which divides by iDatarate. At 48000 Hz the
    // highest rate accepted is 24000 bit/s, two samples per bit.
    if (psSet->iDatarate < 1 || !(static_cast<T_FLOAT>(psSet->iDatarate) <= fSampleRate / 2.0f))
        return refuse(pcSet, "iDatarate", "must be at least 1 bit/s and give at least two samples per bit") ;
    const T_INT L = psSet->iPackageDataLength;
    // With parity on, 3 bits are too few: one parity bit and two control bits leave no payload.
    // Four bits leave one.
    if (L < 3 || L > TOVIX_UWD_MAX_PACKAGE_BITS || L <= 2 + parityBitsOf(psSet))
        return refuse(pcSet, "iPackageDataLength",
                      "must hold the two control bits, the parity bits and at least one payload bit (at most 4096)")
                   ;
    if (psSet->iSourceBufferPackageLength < 2 || psSet->iSourceBufferPackageLength > TOVIX_UWD_MAX_BUFFER_PACKAGES)
        return refuse(pcSet, "iSourceBufferPackageLength", "must be 2 to 1024") ;
    const T_INT N = psSet->iChirpLength;
    if (N < 2 || N > TOVIX_UWD_MAX_CHIRP_LENGTH)
        return refuse(pcSet, "iChirpLength", "must be 2 to 65536 samples") ;
    if (!std::isfinite(psSet->fBandStart) || !std::isfinite(psSet->fBandEnd))
        return refuse(pcSet, "fBandStart", "and fBandEnd must be numbers") ;
    if (!std::isfinite(psSet->fChirpStart) || !std::isfinite(psSet->fChirpEnd))
        return refuse(pcSet, "fChirpStart", "and fChirpEnd must be numbers") ;
    // The exponential chirp divides by log(f1 / f0), which is 0 for equal ends and undefined when
    // an end is not positive.
    if ((psSet->cChirpType == 'e' || psSet->cChirpType == 'r') &&
        (!(psSet->fChirpStart > 0.0f) || !(psSet->fChirpEnd > 0.0f) || psSet->fChirpStart == psSet->fChirpEnd))
        return refuse(pcSet, "fChirpStart", "and fChirpEnd must be above 0 Hz and differ for an exponential chirp")
                   ;
    if (psSet->cWindowing == 't' && !(psSet->fWindowingConstant >= 0.0f && psSet->fWindowingConstant <= 1.0f))
        return refuse(pcSet, "fWindowingConstant", "must be 0 to 1 for the tapered window") ;
    // The products are formed in long long because they could exceed T_INT before being compared
    // with the limits. The first bounds the tone table, the second the whole package with its
    // chirp.
    const T_INT S = samplesPerBitOf(psSet, fSampleRate);
    if (S < 2 || S > TOVIX_UWD_MAX_SAMPLES_PER_BIT ||
        static_cast<long long>(S) * 2 * psSet->iHopping > TOVIX_UWD_MAX_BIT_TABLE ||
        static_cast<long long>(S) * L + N > TOVIX_UWD_MAX_PACKAGE_LENGTH)
        return refuse(pcSet, "iDatarate", "gives a bit or package length the modem cannot hold") ;
    if (windowNeedsTwo(psSet->cWindowing) && (S < 2 || N < 2))
        return refuse(pcSet, "cWindowing", "needs windows of at least two samples") ;
    return 0;
}

tUwdGen* TovixAlgCoreUwdGeneratorInit(tTovixAlgCoreMemManagement* psMemParent,
                                      tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate,
                                      const tUwdSet* psSet)
{
    tUwdGen* ps = TovixAlgCoreModuleCreate<tUwdGen>(&kGenType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->fBandStart = psSet->fBandStart;
    ps->fBandEnd = psSet->fBandEnd;
    ps->iHopping = psSet->iHopping;
    ps->iNumHoppingFrequencies = 2 * psSet->iHopping;
    ps->bParityCheck = psSet->bParityCheck;
    ps->bSetMessageEndMarker = psSet->bSetMessageEndMarker;
    ps->iSourceBufferPackageLength = psSet->iSourceBufferPackageLength;
    ps->iDatarate = psSet->iDatarate;
    ps->cSignalForm = psSet->cSignalForm;
    ps->cChirpType = psSet->cChirpType;
    ps->iChirpLength = psSet->iChirpLength;
    ps->fChirpStart = psSet->fChirpStart;
    ps->fChirpEnd = psSet->fChirpEnd;
    ps->iPackageDataLength = psSet->iPackageDataLength;
    ps->cWindowing = psSet->cWindowing;
    ps->fWindowingConstant = psSet->fWindowingConstant;

    const T_INT L = ps->iPackageDataLength;
    ps->iNumControlBits = 2;
    ps->iNumParityBits = parityBitsOf(psSet);
    // The largest number of bits covered by one parity bit, which is (L - P) / P rounded up: 37
    // covered bits and 3 parity bits give 13.
    ps->iParityBlockLength = ps->iNumParityBits > 0 ? (L - ps->iNumParityBits + ps->iNumParityBits - 1) /
                                                          ps->iNumParityBits
                                                    : 0;
    // With 40 bits and 3 parity bits, 35 are left for the message.
    ps->iPayloadLength = L - 2 - ps->iNumParityBits;
    const T_INT B = ps->iSourceBufferPackageLength;
    ps->iSourceBufferLength = B * ps->iPayloadLength;
    ps->iSinkBufferLength = B * ps->iPayloadLength;
    ps->iCodedBufferLength = B * L;
    ps->iSamplesPerBit = samplesPerBitOf(psSet, fSampleRate);
    ps->iPackageLength = ps->iSamplesPerBit * L + ps->iChirpLength;
    // A whole number of frames, more than four frames longer than a package: 10000 samples at a
    // frameshift of 512 give 512 x (19 + 5) = 12288.
    ps->iReceiveBufferLength = iFrameshift * (ps->iPackageLength / iFrameshift + 5);
    if (TovixAlgCoreModuleAllocArrays(&kGenType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kGenType, ps);
        return nullptr;
    }

    // Hop table and its frequencies.
    const T_INT H = ps->iHopping;
    TovixAlgCoreUwdHoppingTable(H, ps->piHoppingSort);
    // 2H tones have 2H - 1 gaps, so tone 1 lies on fBandStart and tone 2H on fBandEnd. For H = 2
    // and 10000 to 13000 Hz the gap is 1000 Hz and the table 1, 3, 2, 4 gives 10000, 12000, 11000
    // and 13000 Hz.
    const double dDelta = (static_cast<double>(ps->fBandEnd) - ps->fBandStart) / static_cast<double>(2 * H - 1);
    for (T_INT k = 0; k < 2 * H; k++)
        ps->pfBandHoppedFrequencies[k] =
            static_cast<T_FLOAT>(ps->fBandStart + static_cast<double>(ps->piHoppingSort[k] - 1) * dDelta);

    // Start chirp (the formulas are the channel format: kept as they are).
    const T_INT N = ps->iChirpLength;
    const double fs = fSampleRate;
    const double T = static_cast<double>(N) / fs;
    double f0 = ps->fChirpStart, f1 = ps->fChirpEnd;
    // The reversed chirp is the exponential one with its ends exchanged; only the local copies are
    // swapped, the stored fields keep the configured order.
    if (ps->cChirpType == 'r')
    {
        const double t = f0;
        f0 = f1;
        f1 = t;
    }
    for (T_INT j = 0; j < N; j++)
    {
        const double t = static_cast<double>(j) / fs;
        // Letters other than l, e and r keep this 1, so the preamble is then the bare window. The
        // exponential form multiplies the frequency by equal factors in equal times: from 1000 to
        // 4000 Hz it passes 2000 Hz halfway.
        double v = 1.0;
        if (ps->cChirpType == 'l')
            v = std::sin(2.0 * M_PI * (f0 + (f1 - f0) * static_cast<double>(j) / N) * t);
        else if (ps->cChirpType == 'e' || ps->cChirpType == 'r')
            v = std::sin(2.0 * M_PI * f0 * T / std::log(f1 / f0) * (std::pow(f1 / f0, t / T) - 1.0));
        ps->pfSignalStartChirp[j] = static_cast<T_FLOAT>(v);
    }
    TovixAlgCoreUwdApplyWindow(ps->pfSignalStartChirp, ps->cWindowing, N, ps->fWindowingConstant);

    // Bit waveforms, windowed; the phase starts at 0 in every bit.
    const T_INT S = ps->iSamplesPerBit;
    for (T_INT m = 0; m < S; m++)
    {
        // The window spans one bit, not the package. With 'c' each bit starts at 0 and ends near
        // 0, so a change of tone between bits makes no step in the signal.
        const T_FLOAT w = windowValue(ps->cWindowing, m, S, ps->fWindowingConstant);
        for (T_INT k = 0; k < 2 * H; k++)
        {
            const double v = ps->cSignalForm == 's'
                                 ? std::sin(2.0 * M_PI * ps->pfBandHoppedFrequencies[k] * static_cast<double>(m) / fs)
                                 : 1.0;
            ps->ppfSignalPartBit[m][k] = static_cast<T_FLOAT>(v) * w;
        }
    }
    return ps;
}

int TovixAlgCoreUwdGeneratorFree(tUwdGen* ps)
{
    return ps == nullptr ? 0 : TovixAlgCoreModuleDestroy(&kGenType, ps);
}

// ------------------------------------------------------------------- coder

void TovixAlgCoreUwdAddParity(T_INT* pbPackage, const tUwdGen* psGen)
{
    // Bit i of the parity covers every P-th bit from i on, control bits included, so the package
    // must be filled in before this call. With 40 bits and P = 3, parity bit 0 covers bits 0, 3, 6
    // up to 36 and is stored at 37.
    const T_INT P = psGen->iNumParityBits;
    const T_INT iCovered = psGen->iPackageDataLength - P;
    for (T_INT i = 0; i < P; i++)
    {
        T_INT iSum = 0;
        for (T_INT b = i; b < iCovered; b += P)
            iSum += pbPackage[b];
        // Makes the covered bits and their parity bit add up to an odd number: a sum of 4 gives 1,
        // a sum of 5 gives 0. A stretch of zeros thus fails the check.
        pbPackage[iCovered + i] = (iSum + 1) % 2;
    }
}

tUwdCoder* TovixAlgCoreUwdCoderInit(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                                    T_INT iFrameshift, T_FLOAT fSampleRate, const tUwdGen* psGen)
{
    tUwdCoder* ps =
        TovixAlgCoreModuleCreate<tUwdCoder>(&kCoderType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iSourceLength = psGen->iSourceBufferLength;
    ps->iCodedLength = psGen->iCodedBufferLength;
    ps->iSourcePackages = psGen->iSourceBufferPackageLength;
    if (TovixAlgCoreModuleAllocArrays(&kCoderType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kCoderType, ps);
        return nullptr;
    }
    // The reset also sets the count of free packages, without which WriteMessage would refuse any
    // message that has bits.
    TovixAlgCoreUwdCoderReset(ps, psGen);
    return ps;
}

// Frames every package waiting in the source ring, not just one. The coded ring needs no test for
// space: a place counts as free only after its package was sent, so at most one package less than
// the ring holds is under way.
void TovixAlgCoreUwdCoderProcess(tUwdCoder* ps, const tUwdGen* psGen)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_INT D = psGen->iPayloadLength;
    const T_INT L = psGen->iPackageDataLength;
    // The tab stored the end marker and the bits before it published the
    // write index: what this load sees is complete.
    const T_INT iWrite = TovixAlgCoreFlagLoad(&ps->iSourceWriteIndex);
    // Both indices move in whole payloads, so they meet exactly and the loop ends. Equal indices
    // mean an empty ring.
    while (ps->iSourceReadIndex != iWrite)
    {
        TovixAlgCoreFieldStore(&ps->iNumPackagesCoded, ps->iNumPackagesCoded + 1);
        T_INT* pbPackage = ps->pbCodedBuffer + ps->iCodedWriteIndex;
        T_INT* pbSource = ps->pbSourceBuffer + ps->iSourceReadIndex;
        T_INT* pbEnd = ps->pbSourceMessageEnd + ps->iSourceReadIndex / D;
        // The first control bit tells whether a message ends here. The mark is cleared after use,
        // otherwise a later package in the same place would inherit it.
        pbPackage[0] = (psGen->bSetMessageEndMarker && *pbEnd != 0) ? 1 : 0;
        *pbEnd = 0;
        // The second control bit is 1 in every package.
        pbPackage[1] = 1;
        std::memcpy(pbPackage + 2, pbSource, sizeof(T_INT) * static_cast<size_t>(D));
        if (psGen->bParityCheck)
            TovixAlgCoreUwdAddParity(pbPackage, psGen);
        std::memset(pbSource, 0, sizeof(T_INT) * static_cast<size_t>(D));
        // The source index advances by the payload, the coded index by the full package, so the
        // two rings wrap after the same number of packages.
        wrapsTo(&ps->iSourceReadIndex, D, ps->iSourceLength);
        wrapsTo(&ps->iCodedWriteIndex, L, ps->iCodedLength);
    }
}

// Also sets iSourceWriteIndex, which otherwise belongs to the thread calling WriteMessage, so the
// two calls must not overlap.
int TovixAlgCoreUwdCoderReset(tUwdCoder* ps, const tUwdGen* psGen)
{
    std::memset(ps->pbSourceBuffer, 0, sizeof(T_INT) * static_cast<size_t>(ps->iSourceLength));
    std::memset(ps->pbCodedBuffer, 0, sizeof(T_INT) * static_cast<size_t>(ps->iCodedLength));
    std::memset(ps->pbSourceMessageEnd, 0, sizeof(T_INT) * static_cast<size_t>(ps->iSourcePackages));
    // The tab loads the counts while the core is reset on start.
    TovixAlgCoreFieldStore(&ps->iNumPackagesCoded, 0);
    TovixAlgCoreFieldStore(&ps->iNumPackagesSent, 0);
    ps->iSourceReadIndex = 0;
    ps->iCodedWriteIndex = 0;
    ps->iCodedReadIndex = 0;
    ps->iLastPackageIndex = 0;
    TovixAlgCoreFlagStore(&ps->iSourceWriteIndex, 0);
    // One place stays empty, because a completely full ring would have equal indices and look
    // empty. A ring of 4 packages therefore takes 3.
    TovixAlgCoreFlagStore(&ps->iNumFreePackages, psGen->iSourceBufferPackageLength - 1);
    return 0;
}

int TovixAlgCoreUwdCoderFree(tUwdCoder* ps, const tUwdGen*)
{
    return ps == nullptr ? 0 : TovixAlgCoreModuleDestroy(&kCoderType, ps);
}

T_INT TovixAlgCoreUwdFreePackages(const tUwdCoder* psCoder)
{
    return TovixAlgCoreFlagLoad(&psCoder->iNumFreePackages);
}

// Queues a message as whole packages and returns how many places are left, or -1 with nothing
// written when it does not fit. With 35 payload bits, 80 message bits take 3 packages, the last
// filled up with 25 zeros. A message of no bits writes nothing and returns the current count.
T_INT TovixAlgCoreUwdWriteMessage(tUwdCoder* ps, const tUwdGen* psGen, const T_INT* pbBits, T_INT iNumBits)
{
    const T_INT D = psGen->iPayloadLength;
    if (iNumBits < 0 || D < 1)
        return -1;
    const T_INT k = (iNumBits + D - 1) / D;
    // Only this thread lowers the count: it can only have grown since.
    if (k > TovixAlgCoreFlagLoad(&ps->iNumFreePackages))
        return -1;
    const T_INT iLength = ps->iSourceLength;
    // A local index is advanced so that the frame thread sees none of the new bits until the store
    // at the end.
    T_INT iWrite = ps->iSourceWriteIndex;  // this thread is its only writer
    for (T_INT i = 0; i < k * D; i++)
    {
        // Any non-zero input becomes 1, because the parity is formed by adding the values up.
        ps->pbSourceBuffer[iWrite] = i < iNumBits ? (pbBits[i] != 0 ? 1 : 0) : 0;
        if (++iWrite == iLength)
            iWrite = 0;
    }
    if (psGen->bSetMessageEndMarker && k > 0)
    {
        // The write index already points behind the last package, so one payload back is its
        // start. If the index has just wrapped to 0, this goes negative and the ring length is
        // added: 0 - 35 + 140 = 105, mark 3.
        T_INT iLast = iWrite - D;
        if (iLast < 0)
            iLast += iLength;
        TovixAlgCoreFieldStore(&ps->iLastPackageIndex, iLast);
        ps->pbSourceMessageEnd[iLast / D] = 1;
    }
    // Publishing the write index hands the bits and the marker over.
    TovixAlgCoreFlagStore(&ps->iSourceWriteIndex, iWrite);
    // An atomic subtraction, since the sender may give a place back at the same moment and a plain
    // load and store would lose it.
    return __atomic_sub_fetch(&ps->iNumFreePackages, k, __ATOMIC_SEQ_CST);
}

// ------------------------------------------------------------------ sender

tUwdSender* TovixAlgCoreUwdSenderInit(tTovixAlgCoreMemManagement* psMemParent,
                                      tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate,
                                      const tUwdGen* psGen)
{
    tUwdSender* ps =
        TovixAlgCoreModuleCreate<tUwdSender>(&kSenderType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // The length sizes the signal array and has to be set first; it holds the chirp and all bits
    // of one package.
    ps->iSignalLength = psGen->iPackageLength;
    if (TovixAlgCoreModuleAllocArrays(&kSenderType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kSenderType, ps);
        return nullptr;
    }
    return ps;
}

namespace
{

// The channel signal of the package at the coder's read index; its coded
// bits are cleared.
void buildPackage(tUwdSender* ps, const tUwdGen* psGen, tUwdCoder* psCoder)
{
    // Only called when a coded package is waiting and none is being played, since it overwrites
    // the whole signal.
    const T_INT N = psGen->iChirpLength;
    const T_INT S = psGen->iSamplesPerBit;
    const T_INT L = psGen->iPackageDataLength;
    const T_INT H = psGen->iHopping;
    std::memcpy(ps->pfSendingSignal, psGen->pfSignalStartChirp, sizeof(T_FLOAT) * static_cast<size_t>(N));
    T_INT* pbPackage = psCoder->pbCodedBuffer + psCoder->iCodedReadIndex;
    for (T_INT b = 0; b < L; b++)
    {
        // The hop follows the bit's position and repeats after H bits; the bit's value picks the
        // tone of the pair. For H = 10, bit 13 set to 1 uses hop 3, column 7, which is tone 7 + 10
        // = 17.
        const T_INT iColumn = 2 * (b % H) + (pbPackage[b] != 0 ? 1 : 0);
        T_FLOAT* pfBit = ps->pfSendingSignal + N + b * S;
        for (T_INT m = 0; m < S; m++)
            pfBit[m] = psGen->ppfSignalPartBit[m][iColumn];
    }
    std::memset(pbPackage, 0, sizeof(T_INT) * static_cast<size_t>(L));
    wrapsTo(&psCoder->iCodedReadIndex, L, psCoder->iCodedLength);
}

}  // namespace

// Writes the next frame of the current package, or silence. Coding comes first, so a message
// queued before this frame can start in it.
void TovixAlgCoreUwdSenderProcess(tUwdSender* ps, const tUwdGen* psGen, tUwdCoder* psCoder, T_FLOAT* pfOutput)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_INT F = ps->iFrameshift;
    TovixAlgCoreUwdCoderProcess(psCoder, psGen);
    // The next package waits until the current one has ended; one is built per call at most.
    if (!ps->bSending && psCoder->iCodedReadIndex != psCoder->iCodedWriteIndex)
    {
        buildPackage(ps, psGen, psCoder);
        ps->bSending = 1;
    }
    // Clearing the frame first gives the silence behind a package that ends within it.
    std::memset(pfOutput, 0, sizeof(T_FLOAT) * static_cast<size_t>(F));
    if (!ps->bSending)
        return;
    for (T_INT i = 0; i < F; i++)
    {
        // A package of 1000 samples at a frameshift of 512 ends in its second frame after 488
        // samples, and the other 24 stay zero. One of 1024 samples fills two frames and is found
        // finished at the start of the third, which stays silent. The next package starts with the
        // following frame.
        if (ps->iSendPosition + i >= psGen->iPackageLength)
        {
            ps->bSending = 0;
            ps->iSendPosition = 0;
            TovixAlgCoreFieldStore(&psCoder->iNumPackagesSent, psCoder->iNumPackagesSent + 1);
            // The package is out: its place may take a new one.  The tab
            // lowers the count concurrently, so only an atomic add.
            const T_INT iMax = psGen->iSourceBufferPackageLength - 1;
            T_INT iFree = TovixAlgCoreFlagLoad(&psCoder->iNumFreePackages);
            // A failed exchange puts the current count into iFree, so the loop tries again with
            // the fresh value. The limit keeps the count from rising above what the coder's reset
            // sets.
            while (iFree < iMax &&
                   !__atomic_compare_exchange_n(&psCoder->iNumFreePackages, &iFree, iFree + 1, false,
                                                __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
            {
            }
            return;
        }
        pfOutput[i] = ps->pfSendingSignal[ps->iSendPosition + i];
    }
    ps->iSendPosition += F;
}

int TovixAlgCoreUwdSenderReset(tUwdSender* ps, const tUwdGen*)
{
    // A package cut off here is neither counted as sent nor gives its place back; the coder's
    // reset, called along with this one by the modem, restores the count.
    std::memset(ps->pfSendingSignal, 0, sizeof(T_FLOAT) * static_cast<size_t>(ps->iSignalLength));
    ps->bSending = 0;
    ps->iSendPosition = 0;
    return 0;
}

int TovixAlgCoreUwdSenderFree(tUwdSender* ps, const tUwdGen*)
{
    return ps == nullptr ? 0 : TovixAlgCoreModuleDestroy(&kSenderType, ps);
}

// ------------------------------------------------------------------- modem

namespace
{

// Releases all parts even if one fails, and returns the first error. The generators go last
// because the other parts are released with a pointer to them. The pointers are cleared so that
// none is left pointing to released memory.
int uwdFreeChildren(tUwd* ps)
{
    int iResult = 0;
    auto keep = [&iResult](int r) {
        if (iResult == 0)
            iResult = r;
    };
    keep(TovixAlgCoreUwdSenderFree(ps->psSender, ps->psGeneratorSending));
    keep(TovixAlgCoreUwdCoderFree(ps->psCoder, ps->psGeneratorSending));
    keep(TovixAlgCoreUwdReceiverFree(ps->psReceiver, ps->psGeneratorReceiving));
    keep(TovixAlgCoreUwdDecoderFree(ps->psDecoder, ps->psGeneratorReceiving));
    keep(TovixAlgCoreUwdGeneratorFree(ps->psGeneratorSending));
    keep(TovixAlgCoreUwdGeneratorFree(ps->psGeneratorReceiving));
    ps->psSender = nullptr;
    ps->psCoder = nullptr;
    ps->psReceiver = nullptr;
    ps->psDecoder = nullptr;
    ps->psGeneratorSending = nullptr;
    ps->psGeneratorReceiving = nullptr;
    return iResult;
}

const tTovixAlgCoreModuleType kUwdTypeWithArrays =
    TOVIX_MODULE_TYPE(tUwd, "Uwd", "Underwater Data Communication", TOVIX_MODULE_PROFILER_ALWAYS, kUwdArrays,
                      TOVIX_MODULE_COUNT(kUwdArrays), kUwdTables, TOVIX_MODULE_COUNT(kUwdTables));

// Undoes a partly finished Init; returning null lets each failing step there leave in one
// statement.
tUwd* uwdFail(tUwd* ps)
{
    uwdFreeChildren(ps);
    TovixAlgCoreModuleDestroy(&kUwdTypeWithArrays, ps);
    return nullptr;
}

}  // namespace

// Builds the modem from its file, or returns null after releasing whatever was already made. The
// order matters: read the sets, check them, make the generators, then the parts that take their
// sizes from a generator.
tUwd* TovixAlgCoreUwdInit(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                          T_INT iFrameshift, T_FLOAT fSampleRate)
{
    TovixAlgCoreMessage("Initialization of the underwater data communication processing module...",
                        TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessage("Underwater data communication: frameshift and sample rate must be positive.",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tUwd* ps = TovixAlgCoreModuleCreate<tUwd>(&kUwdTypeWithArrays, psMemParent, psProfilerParent, iFrameshift,
                                              fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->bSenderEnabled = ps->bReceiverEnabled = ps->bGeneratorSendingEnabled = ps->bGeneratorReceivingEnabled =
        ps->bDecoderEnabled = ps->bCoderEnabled = 1;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kUwdFileName);
    tUwdSwitches sSwitches = {3, 1, 1, ""};  // without the file: every fourth position searched
    if (psList != nullptr)
    {
        TovixAlgCoreParamTableRead(&kSetTable, &ps->sSending, "Sending", psList, iFrameshift, fSampleRate);
        TovixAlgCoreParamTableRead(&kSetTable, &ps->sReceiving, "Receiving", psList, iFrameshift, fSampleRate);
        sSwitches.iSampleSkipConv = 0;
        TovixAlgCoreParamTableRead(&kSwitchTable, &sSwitches, "", psList, iFrameshift, fSampleRate);
        TovixAlgCoreConfigFree(psList);
    }
    // Evaluated from left to right up to the first failure, so a bad sending set hides errors in
    // the receiving one.
    if (TovixAlgCoreUwdCheckSet(&ps->sSending, "Sending", fSampleRate) != 0 ||
        TovixAlgCoreUwdCheckSet(&ps->sReceiving, "Receiving", fSampleRate) != 0 ||
        TovixAlgCoreModuleAllocArrays(&kUwdTypeWithArrays, ps) != 0)
        return uwdFail(ps);
    if (sSwitches.iSampleSkipConv < 0 || sSwitches.iSampleSkipConv >= iFrameshift)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: iSampleSkipConv = %d is outside 0..%d, using 0.",
                             kUwdFileName, static_cast<int>(sSwitches.iSampleSkipConv),
                             static_cast<int>(iFrameshift - 1));
        sSwitches.iSampleSkipConv = 0;
    }
    // All parts are created under the modem's own memory management, not the caller's.
    ps->psGeneratorSending =
        TovixAlgCoreUwdGeneratorInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate, &ps->sSending);
    if (ps->psGeneratorSending == nullptr)
        return uwdFail(ps);
    ps->psGeneratorReceiving =
        TovixAlgCoreUwdGeneratorInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate, &ps->sReceiving);
    if (ps->psGeneratorReceiving == nullptr)
        return uwdFail(ps);
    ps->psSender = TovixAlgCoreUwdSenderInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate,
                                             ps->psGeneratorSending);
    if (ps->psSender == nullptr)
        return uwdFail(ps);
    ps->psReceiver = TovixAlgCoreUwdReceiverInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate,
                                                 ps->psGeneratorReceiving);
    if (ps->psReceiver == nullptr)
        return uwdFail(ps);
    ps->psReceiver->iSampleSkipConv = sSwitches.iSampleSkipConv;
    ps->psDecoder = TovixAlgCoreUwdDecoderInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate,
                                               ps->psGeneratorReceiving);
    if (ps->psDecoder == nullptr)
        return uwdFail(ps);
    ps->psCoder = TovixAlgCoreUwdCoderInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate,
                                           ps->psGeneratorSending);
    if (ps->psCoder == nullptr)
        return uwdFail(ps);
    // The switches are copied once all parts exist; Process reads them anew in each frame, so a
    // part can be switched while frames run.
    ps->psSender->bActive = sSwitches.bSenderActive;
    ps->psReceiver->bActive = sSwitches.bReceiverActive;
    // A text longer than the field is cut and still terminated.
    std::snprintf(ps->pcMessageOnStart, sizeof(ps->pcMessageOnStart), "%s", sSwitches.pcMessageOnStart);
    return ps;
}

void TovixAlgCoreUwdRequestClear(tUwd* ps)
{
    // Only counts the request; the frame thread does the clearing at its next Process, so the
    // decoder's counts are not written from two threads here.
    __atomic_add_fetch(&ps->iClearRequests, 1, __ATOMIC_SEQ_CST);
}

void TovixAlgCoreUwdProcess(tUwd* ps)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // The count is read before clearing and that value is stored as served. Requests 4 and 5
    // arriving between two frames are met by one clearing, while one that arrives during it
    // differs from the stored value and is served in the next frame.
    const T_INT iRequests = TovixAlgCoreFlagLoad(&ps->iClearRequests);
    if (iRequests != ps->iClearRequestsServed)
    {
        tTovixAlgCoreUwdDecoder* psDec = ps->psDecoder;
        TovixAlgCoreFieldStore(&psDec->iNumPackagesReceived, 0);
        TovixAlgCoreFieldStore(&psDec->iNumPackagesLost, 0);
        psDec->bParityError = 0;
        // An index of -1 cannot be a buffer position, so it stands for no message end.
        TovixAlgCoreFieldStore(&psDec->iMessageEndIndex, -1);
        TovixAlgCoreFlagStore(&ps->iClearRequestsServed, iRequests);
    }
    if (ps->bSenderEnabled && TovixAlgCoreFieldLoad(&ps->psSender->bActive))
        TovixAlgCoreUwdSenderProcess(ps->psSender, ps->psGeneratorSending, ps->psCoder, ps->pfOutput);
    // The receiver runs after the sender and is handed the same output frame.
    if (ps->bReceiverEnabled && TovixAlgCoreFieldLoad(&ps->psReceiver->bActive))
        TovixAlgCoreUwdReceiverProcess(ps->psReceiver, ps->psGeneratorReceiving, ps->psDecoder, ps->pfOutput);
    const T_INT iFrames = TovixAlgCoreFieldLoad(&ps->iFramesSinceReset);
    // The count stops at this limit instead of overflowing when the modem runs for a long time.
    if (iFrames < 0x40000000)
        TovixAlgCoreFieldStore(&ps->iFramesSinceReset, iFrames + 1);
}

// Resets coder and sender together, which keeps their shared ring and the count of free places in
// step. Needs a modem whose Init succeeded, since none of the parts is tested for null.
int TovixAlgCoreUwdReset(tUwd* ps)
{
    std::memset(ps->pfOutput, 0, sizeof(T_FLOAT) * static_cast<size_t>(ps->iFrameshift));
    TovixAlgCoreFieldStore(&ps->iFramesSinceReset, 0);
    TovixAlgCoreUwdCoderReset(ps->psCoder, ps->psGeneratorSending);
    TovixAlgCoreUwdDecoderReset(ps->psDecoder, ps->psGeneratorReceiving);
    TovixAlgCoreUwdSenderReset(ps->psSender, ps->psGeneratorSending);
    TovixAlgCoreUwdReceiverReset(ps->psReceiver, ps->psGeneratorReceiving);
    return 0;
}

int TovixAlgCoreUwdFree(tUwd* ps)
{
    if (ps == nullptr)
        return 0;
    const int iChildren = uwdFreeChildren(ps);
    const int iResult = TovixAlgCoreModuleDestroy(&kUwdTypeWithArrays, ps);
    // The modem itself is destroyed even when a part reported an error; that earlier error then
    // takes precedence.
    return iChildren != 0 ? iChildren : iResult;
}
