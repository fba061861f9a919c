#include "core/common/sigsel.h"

#include <cstring>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/random.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonSigsel tSigsel;

const char* const kDefaultKey = "Signalsel";

// Uniform noise in [-A, A) has the power A^2 / 3: 1.7334033 gives 0 dB, the
// other two are 30 and 50 dB below it.
const T_FLOAT kNoise0dB = 1.7334033f;
const T_FLOAT kNoiseM30dB = 0.054815028f;
const T_FLOAT kNoiseM50dB = 0.0054815025f;

int outputChannels(const tSigsel* ps, int iRow)
{
    return iRow < ps->iNumSignalsOut ? ps->piNumChannelsOut[iRow] : 0;
}

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSigsel, bActive, "Active").byDefault(1),
};
// The limits depend on the signals (the highest input index, the channels of
// the chosen input): init checks them itself and clamps without a message.
const tTovixAlgCoreParam kSelection[] = {
    TOVIX_PARAM_MATRIX(tSigsel, ppiSignalMapping, "SelectSignal%d_%d", ps->iNumSignalsOut,
                       ps->piNumChannelsOut[row])
        .min(TOVIX_SIGSEL_DO_NOTHING)
        .ownerChecks()
        .written("Select Signal  %2d_%2d")
        .alsoWritten("SelectSignal%d_%d  ", TOVIX_SIGSEL_SPELLING_PLAIN),
    TOVIX_PARAM_MATRIX(tSigsel, ppiChannelMapping, "SelectChannel%d_%d", ps->iNumSignalsOut,
                       ps->piNumChannelsOut[row])
        .min(-2)
        .ownerChecks()
        .written("Select Channel %2d_%2d")
        .alsoWritten("SelectChannel%d_%d ", TOVIX_SIGSEL_SPELLING_PLAIN),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Signal selection settings", kSettings);
const tTovixAlgCoreParamTable kSelectionTable = TOVIX_PARAM_TABLE("Signal selection", kSelection);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kSelectionTable};

// The channel counts are allocated and filled first; the tables of rows take
// their lengths from them.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tSigsel, piNumChannelsIn, TovixAlgCoreAtLeastOne(ps->iNumSignalsIn)),
    TOVIX_MODULE_ARRAY_MANAGED(tSigsel, piNumChannelsOut, TovixAlgCoreAtLeastOne(ps->iNumSignalsOut)),
    TOVIX_MODULE_ARRAY_ROWS(tSigsel, ppiSignalMapping, TovixAlgCoreAtLeastOne(ps->iNumSignalsOut),
                            TovixAlgCoreAtLeastOne(outputChannels(ps, row))),
    TOVIX_MODULE_ARRAY_ROWS(tSigsel, ppiChannelMapping, TovixAlgCoreAtLeastOne(ps->iNumSignalsOut),
                            TovixAlgCoreAtLeastOne(outputChannels(ps, row))),
    TOVIX_MODULE_ARRAY_ROWS(tSigsel, ppi64Route, TovixAlgCoreAtLeastOne(ps->iNumSignalsOut),
                            TovixAlgCoreAtLeastOne(outputChannels(ps, row))),
    TOVIX_MODULE_ARRAY(tSigsel, pfNoiseBuffer, TovixAlgCoreAtLeastOne(ps->iFrameLength)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSigsel, kDefaultKey, "Signal selection", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

int64_t packRoute(int iSignal, int iChannel)
{
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(iChannel)) << 32) |
                                static_cast<uint64_t>(static_cast<uint32_t>(iSignal)));
}

inline int routeSignal(int64_t i64Route)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(i64Route) & 0xffffffffu));
}

inline int routeChannel(int64_t i64Route)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(i64Route) >> 32));
}

int clampInt(int i, int iLow, int iHigh)
{
    return i < iLow ? iLow : (i > iHigh ? iHigh : i);
}

// The k-th output channel takes the k-th input channel (input signals
// without channels skipped); the rest get zeros (code -1, channel 0).
void setDefaultMapping(tSigsel* ps)
{
    int m = 0, c = 0;
    for (int i = 0; i < ps->iNumSignalsOut; ++i)
        for (int j = 0; j < ps->piNumChannelsOut[i]; ++j)
        {
            while (m < ps->iNumSignalsIn && c >= ps->piNumChannelsIn[m])
            {
                ++m;
                c = 0;
            }
            if (m < ps->iNumSignalsIn)
            {
                ps->ppiSignalMapping[i][j] = m;
                ps->ppiChannelMapping[i][j] = c++;
            }
            else
            {
                ps->ppiSignalMapping[i][j] = TOVIX_SIGSEL_ZEROS;
                ps->ppiChannelMapping[i][j] = 0;
            }
        }
}

// Reads the selection keys: indices are clamped without a message, an input
// signal without channels becomes zeros with a warning.
void readSelection(tSigsel* ps, const tTovixAlgCoreConfig* psConfig, const char* pcPrefix, const char* pcCaller,
                   T_INT iFrameshift, T_FLOAT fSampleRate)
{
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kSelectionTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    for (int i = 0; i < ps->iNumSignalsOut; ++i)
        for (int j = 0; j < ps->piNumChannelsOut[i]; ++j)
        {
            int m = ps->ppiSignalMapping[i][j];
            m = m > ps->iNumSignalsIn - 1 ? ps->iNumSignalsIn - 1 : m;
            m = m < TOVIX_SIGSEL_DO_NOTHING ? TOVIX_SIGSEL_DO_NOTHING : m;
            int c = ps->ppiChannelMapping[i][j];
            if (m >= 0 && ps->piNumChannelsIn[m] > 0)
            {
                c = clampInt(c, 0, ps->piNumChannelsIn[m] - 1);
            }
            else if (m >= 0)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "%s: Signal %d has no channels. Output signal %d (channel %d) set to zeros.",
                                     pcCaller, m, i, j);
                m = TOVIX_SIGSEL_ZEROS;
            }
            if (m < 0)
                c = -1;
            ps->ppiSignalMapping[i][j] = m;
            ps->ppiChannelMapping[i][j] = c;
        }
}

// What a negative code does to an output channel of a copy variant: float
// signals take zeros or noise, complex and double signals zeros only; "do
// nothing" (and noise for the latter two) leaves the channel.
void fillByCode(int m, T_FLOAT* pfOut, int L)
{
    if (m == TOVIX_SIGSEL_ZEROS)
        TovixPalSet1DFloatToZero(pfOut, L);
    else if (m != TOVIX_SIGSEL_DO_NOTHING)
        TovixPalSet1DFloatToRandomUniform(L, pfOut, TovixAlgCoreCommonSigselNoiseAmplitude(m));
}
void fillByCode(int m, tTovixAlgCoreComplex* pcOut, int L)
{
    if (m == TOVIX_SIGSEL_ZEROS)
        TovixPalSet1DComplexToZero(pcOut, L);
}
void fillByCode(int m, double* pdOut, int L)
{
    if (m == TOVIX_SIGSEL_ZEROS)
        TovixPalSet1DDoubleToZero(pdOut, L);
}

// The vector layer's copies: they also report a missing row.
void layerCopy(const T_FLOAT* pIn, T_FLOAT* pOut, int iLen)
{
    TovixPalCopy1DFloat(pIn, pOut, iLen);
}
void layerCopy(const tTovixAlgCoreComplex* pIn, tTovixAlgCoreComplex* pOut, int iLen)
{
    TovixPalCopy1DComplex(pIn, pOut, iLen);
}
void layerCopy(const double* pIn, double* pOut, int iLen)
{
    TovixPalCopy1DDouble(pIn, pOut, iLen);
}

// Every output channel of a copy variant from its route: one load of the
// route, its row copied straight by the C library (the vector layer's copy
// adds its checks and failure counting per route); a route onto its own row
// has nothing to do.
template <typename T>
void copyVariant(tSigsel* ps, T*** pppIn, T*** pppOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int L = ps->iFrameLength;
    if (L <= 0)
        return;
    for (int i = 0; i < ps->iNumSignalsOut; ++i)
    {
        const int iChannels = ps->piNumChannelsOut[i];
        const int64_t* pi64Route = ps->ppi64Route[i];
        T** ppOut = pppOut[i];
        for (int j = 0; j < iChannels; ++j)
        {
            const int64_t i64Route = TovixAlgCoreFieldLoad(&pi64Route[j]);
            const int m = routeSignal(i64Route);
            T* pOut = ppOut[j];
            if (m < 0)
            {
                fillByCode(m, pOut, L);
                continue;
            }
            const T* pIn = pppIn[m][routeChannel(i64Route)];
            if (pIn == pOut)
                continue;
            if (pIn == nullptr || pOut == nullptr)
                layerCopy(pIn, pOut, L);
            else
                std::memcpy(pOut, pIn, sizeof(T) * size_t(L));
        }
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonSigselGetType()
{
    return &kType;
}

T_FLOAT TovixAlgCoreCommonSigselNoiseAmplitude(T_INT iCode)
{
    switch (iCode)
    {
    case TOVIX_SIGSEL_NOISE_M50DB:
        return kNoiseM50dB;
    case TOVIX_SIGSEL_NOISE_M30DB:
        return kNoiseM30dB;
    case TOVIX_SIGSEL_NOISE_0DB:
        return kNoise0dB;
    default:
        return 0.0f;
    }
}

tTovixAlgCoreCommonSigsel* TovixAlgCoreCommonSigselInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        const tTovixAlgCoreConfig* psConfig, const char* pcKey,
                                                        const char* pcCaller, T_INT iFrameshift, T_FLOAT fSampleRate,
                                                        T_INT iFrameLength, T_INT iNumSignalsIn,
                                                        const T_INT* piNumChannelsIn, T_INT iNumSignalsOut,
                                                        const T_INT* piNumChannelsOut)
{
    if (pcCaller == nullptr)
        pcCaller = "";
    bool bValid = iFrameLength >= 0 && iNumSignalsIn >= 0 && iNumSignalsOut >= 0 &&
                  (iNumSignalsIn == 0 || piNumChannelsIn != nullptr) &&
                  (iNumSignalsOut == 0 || piNumChannelsOut != nullptr);
    for (int k = 0; bValid && k < iNumSignalsIn; ++k)
        bValid = piNumChannelsIn[k] >= 0;
    for (int k = 0; bValid && k < iNumSignalsOut; ++k)
        bValid = piNumChannelsOut[k] >= 0;
    if (!bValid)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Signal selection (%s): invalid frame length, signal count or channel count.", pcCaller);
        return nullptr;
    }
    const char* pcPrefix = (pcKey != nullptr && pcKey[0] != '\0') ? pcKey : kDefaultKey;
    tSigsel* ps = TovixAlgCoreModuleCreate<tSigsel>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                    pcKey, pcCaller);
    if (ps == nullptr)
        return nullptr;
    ps->iFrameLength = iFrameLength;
    ps->iNumSignalsIn = iNumSignalsIn;
    ps->iNumSignalsOut = iNumSignalsOut;
    if (TovixAlgCoreModuleAllocArray(&kType, ps, "piNumChannelsIn") != 0 ||
        TovixAlgCoreModuleAllocArray(&kType, ps, "piNumChannelsOut") != 0)
    {
        TovixAlgCoreCommonSigselFree(ps);
        return nullptr;
    }
    for (int k = 0; k < iNumSignalsIn; ++k)
        ps->piNumChannelsIn[k] = piNumChannelsIn[k];
    for (int k = 0; k < iNumSignalsOut; ++k)
        ps->piNumChannelsOut[k] = piNumChannelsOut[k];
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonSigselFree(ps);
        return nullptr;
    }
    setDefaultMapping(ps);
    if (psConfig != nullptr)
        readSelection(ps, psConfig, pcPrefix, pcCaller, iFrameshift, fSampleRate);
    for (int i = 0; i < ps->iNumSignalsOut; ++i)
        for (int j = 0; j < ps->piNumChannelsOut[i]; ++j)
            ps->ppi64Route[i][j] = packRoute(ps->ppiSignalMapping[i][j], ps->ppiChannelMapping[i][j]);
    return ps;
}

int TovixAlgCoreCommonSigselFree(tTovixAlgCoreCommonSigsel* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

int TovixAlgCoreCommonSigselSetSelection(tTovixAlgCoreCommonSigsel* ps, T_INT iOut, T_INT iOutChannel,
                                         T_INT iSignal, T_INT iInChannel)
{
    if (ps == nullptr || iOut < 0 || iOut >= ps->iNumSignalsOut || iOutChannel < 0 ||
        iOutChannel >= ps->piNumChannelsOut[iOut] || iSignal < TOVIX_SIGSEL_DO_NOTHING ||
        iSignal >= ps->iNumSignalsIn)
        return 1;
    if (iSignal >= 0 && (iInChannel < 0 || iInChannel >= ps->piNumChannelsIn[iSignal]))
        return 1;
    ps->ppiSignalMapping[iOut][iOutChannel] = iSignal;
    ps->ppiChannelMapping[iOut][iOutChannel] = iInChannel;
    TovixAlgCoreFieldStore(&ps->ppi64Route[iOut][iOutChannel], packRoute(iSignal, iInChannel));
    return 0;
}

void TovixAlgCoreCommonSigselProcess(tTovixAlgCoreCommonSigsel* ps, T_FLOAT*** pppfIn, T_FLOAT*** pppfOut)
{
    copyVariant(ps, pppfIn, pppfOut);
}

void TovixAlgCoreCommonSigselProcessAdd(tTovixAlgCoreCommonSigsel* ps, T_FLOAT*** pppfIn, T_FLOAT*** pppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int L = ps->iFrameLength;
    for (int i = 0; i < ps->iNumSignalsOut; ++i)
        for (int j = 0; j < ps->piNumChannelsOut[i]; ++j)
        {
            const int64_t i64Route = TovixAlgCoreFieldLoad(&ps->ppi64Route[i][j]);
            const int m = routeSignal(i64Route);
            if (m >= 0)
            {
                TovixPalAdd1DFloatTo1DFloat(pppfIn[m][routeChannel(i64Route)], pppfOut[i][j], L);
            }
            else if (m != TOVIX_SIGSEL_ZEROS && m != TOVIX_SIGSEL_DO_NOTHING)
            {
                TovixPalSet1DFloatToRandomUniform(L, ps->pfNoiseBuffer, TovixAlgCoreCommonSigselNoiseAmplitude(m));
                TovixPalAdd1DFloatTo1DFloat(ps->pfNoiseBuffer, pppfOut[i][j], L);
            }
        }
}

void TovixAlgCoreCommonSigselProcessComplex(tTovixAlgCoreCommonSigsel* ps, tTovixAlgCoreComplex*** pppcIn,
                                            tTovixAlgCoreComplex*** pppcOut)
{
    copyVariant(ps, pppcIn, pppcOut);
}

void TovixAlgCoreCommonSigselProcessDouble(tTovixAlgCoreCommonSigsel* ps, double*** pppdIn, double*** pppdOut)
{
    copyVariant(ps, pppdIn, pppdOut);
}
