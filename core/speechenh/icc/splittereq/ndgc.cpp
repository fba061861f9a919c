/*
 * Derives playback gains from the noise at each listener seat. Process averages microphone
 * magnitudes into bands, has a noise estimator per row follow them, maps the noise level through
 * curves to a gain in dB, smooths it at limited rates and spreads it over the subbands. Curves,
 * rates and band limits exist twice: setters change the editing tables under a lock and publish a
 * full copy, which Process picks up at the start of a frame. Init must come first and fixes all
 * table sizes. An optional music part follows the reference level, triggers fades and can raise
 * the gains.
 */
#include "core/speechenh/icc/splittereq/ndgc.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "core/common/inv_mel_filterbank.h"
#include "core/common/noiseest.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/sal.h"
#include "core/runtime/sal_access.h"
#include "core/runtime/shared_field.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqNDGC tNd;
typedef tTovixAlgCoreSpeechenhIccMicsForListener tMics;
typedef tTovixAlgCoreSpeechenhIccSplitterEqNDGCPointSet tPointSet;

const char kFadeOutPath[] = "Tovix.Algcore.Speechenh.Icc.Postproc.bFadeOut";
const char kFadeInPath[] = "Tovix.Algcore.Speechenh.Icc.Postproc.bFadeIn";

// Counts: the inverted-pair and range messages of the music settings are the
// module's own (checked after reading, in pairs).
const tTovixAlgCoreParam kCounts[] = {
    TOVIX_PARAM(tNd, iNumAccumulationBands, "NDGCNumAccumulationBands")
        .written("NDGC Num Accumulation Bands").column(36).byDefault(1).range(1, 64).clamp(),
    TOVIX_PARAM(tNd, iNumMelBands, "NDGCNumMelBands")
        .written("NDGC Num Mel Bands").column(36).byDefault(1).range(1, 128).clamp(),
    TOVIX_PARAM(tNd, iNumMappingPoints, "NDGCNumMappingPoints")
        .written("NDGC Num Mapping Points").column(36).byDefault(2).range(2, 64).clamp(),
    TOVIX_PARAM(tNd, bEnabledMDGC, "NDGCbEnabledMDGC").written("NDGC bEnabled  MDGC").column(43).byDefault(1),
};
// These counts are read before the tables are measured, as they give the table dimensions. They
// must not change after Init: the index arithmetic and the freeing both rely on them. At least two
// mapping points ensure at least one interval, so the arrays of N - 1 rates are never empty.
const tTovixAlgCoreParamTable kCountsTable = TOVIX_PARAM_TABLE("NDGC counts", kCounts);

const tTovixAlgCoreParam kMusic[] = {
    TOVIX_PARAM(tNd, bActiveMDGC, "NDGCActiveMDGC").written("NDGC Active MDGC").column(38).byDefault(1),
    TOVIX_PARAM(tNd, bActiveMDGCGainChar, "NDGCActiveMDGCGainChar")
        .written("NDGC Active MDGC Gain Char").column(38).byDefault(0),
    TOVIX_PARAM(tNd, fMDGCIncreaseTimesec, "NDGCMDGCIncreaseTimesec")
        .written("NDGC MDGC Increase Time sec").column(46).byDefault(8).unit("s").range(0, 3600).clamp(),
    TOVIX_PARAM(tNd, fMDGCDecreaseTimesec, "NDGCMDGCDecreaseTimesec")
        .written("NDGC MDGC Decrease Time sec").column(46).byDefault(20).unit("s").range(0, 3600).clamp(),
    TOVIX_PARAM(tNd, fMDGCIncreaseConstLowdBs, "NDGCMDGCIncreaseConstLowdBs")
        .written("NDGC MDGC Increase Const Low dBs").column(46)
        .byDefault(1.5).unit("dB/s").range(0, 1000).clamp(),
    TOVIX_PARAM(tNd, fMDGCDecreaseConstLowdBs, "NDGCMDGCDecreaseConstLowdBs")
        .written("NDGC MDGC Decrease Const Low dBs").column(46)
        .byDefault(0.0125).unit("dB/s").range(0, 1000).clamp(),
    TOVIX_PARAM(tNd, fMDGCIncreaseConstHighdBs, "NDGCMDGCIncreaseConstHighdBs")
        .written("NDGC MDGC Increase Const High dBs").column(46)
        .byDefault(15).unit("dB/s").range(0, 1000).clamp(),
    TOVIX_PARAM(tNd, fMDGCDecreaseConstHighdBs, "NDGCMDGCDecreaseConstHighdBs")
        .written("NDGC MDGC Decrease Const High dBs").column(46)
        .byDefault(15).unit("dB/s").range(0, 1000).clamp(),
    TOVIX_PARAM(tNd, fMDGCMusicHystLevelMaxdB, "NDGCMDGCMusicHystLevelMaxdB")
        .written("NDGC MDGC Music Hyst Level Max dB").column(46).byDefault(0).unit("dB").range(-200, 200).clamp(),
    TOVIX_PARAM(tNd, fMDGCMusicHystLevelMindB, "NDGCMDGCMusicHystLevelMindB")
        .written("NDGC MDGC Music Hyst Level Min dB").column(46).byDefault(-3).unit("dB").range(-200, 200).clamp(),
    TOVIX_PARAM(tNd, fMDGCMusicLevelMaxdB, "NDGCMDGCMusicLevelMaxdB")
        .written("NDGC MDGC Music Level Max dB").column(42).byDefault(-3).unit("dB").range(-200, 200).clamp(),
    TOVIX_PARAM(tNd, fMDGCMusicLevelMindB, "NDGCMDGCMusicLevelMindB")
        .written("NDGC MDGC Music Level Min dB").column(42).byDefault(-40).unit("dB").range(-200, 200).clamp(),
    TOVIX_PARAM(tNd, fMDGCGainMaxdB, "NDGCMDGCGainMaxdB")
        .written("NDGC MDGC Gain Max dB").column(42).byDefault(20).unit("dB").range(-100, 60).clamp(),
    TOVIX_PARAM(tNd, fMDGCGainMindB, "NDGCMDGCGainMindB")
        .written("NDGC MDGC Gain Min dB").column(42).byDefault(-20).unit("dB").range(-100, 60).clamp(),
};
// Read only when the music part is enabled and there is a reference channel. Times and dB/s rates
// do not act directly: UpdateMusicDerived turns them into frame counts and factors, and has to run
// again after a change. The hysteresis, level and gain limits are loaded by the processing itself.
const tTovixAlgCoreParamTable kMusicTable = TOVIX_PARAM_TABLE("NDGC music-dependent gain control", kMusic);
// A number that is no finite number keeps the value the field has.
bool keepFinite(const tTovixAlgCoreParam*, const char* pcFile, const char* pcKey, double dValue, double dKeep)
{
    if (std::isfinite(dValue))
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: %s is not a finite number, using %g.", pcFile, pcKey, dKeep);
    return false;
}

// A rate of the wrong sign turns the smoothing round and the gain runs away
// from its target.
bool keepRate(const tTovixAlgCoreParam*, const char* pcFile, const char* pcKey, double dValue, double dKeep)
{
    if (dValue > 0.0 && std::isfinite(dValue))
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: %s = %g dB/s is not a rate above 0 dB/s, using %g dB/s.", pcFile,
                         pcKey, dValue, dKeep);
    return false;
}

// Microphone counts per listener seat; the counts and indices are checked by
// the module with its own messages once read.
const tTovixAlgCoreParam kSeats[] = {
    TOVIX_PARAM_MATRIX(tNd, ppiNumMics, "ListenerRow%dPos%dNumMicrophones", ps->iNumRows,
                       ps->piNumListenersPerRow[row])
        .written("Listener Row%d Pos%d NumMicrophones")
        .byDefault(1).range(1, 64).ownerChecks(),
};
const tTovixAlgCoreParamTable kSeatsTable = TOVIX_PARAM_TABLE("NDGC microphone counts", kSeats);

const tTovixAlgCoreParam kSeatMics[] = {
    TOVIX_PARAM_ARRAY(tNd, sView.piMics, "%pMicrophone%d", ps->sView.iNumMics).range(0, 63).ownerChecks(),
};
// This table works on the seat that sView points to, so Select must have been called for that seat
// before each read. The key prefix that Select writes names the same seat.
const tTovixAlgCoreParamTable kSeatMicsTable = TOVIX_PARAM_TABLE("NDGC microphones of a seat", kSeatMics);

// Band limits in Hz (defaults split the processed band evenly; checked by
// the module once read), rise and fall rates per interval of the
// characteristics.
const tTovixAlgCoreParam kBands[] = {
    TOVIX_PARAM_ARRAY(tNd, pfCutoffLowHz, "NDGCCutoffFrequencyLow%d", ps->iNumAccumulationBands)
        .written("NDGC Cutoff Frequency Low %d")
        .unit("Hz").range(0, 0.5).rangeInFs().ownerChecks(&keepFinite),
    TOVIX_PARAM_ARRAY(tNd, pfCutoffHighHz, "NDGCCutoffFrequencyHigh%d", ps->iNumAccumulationBands)
        .written("NDGC Cutoff Frequency High%d")
        .unit("Hz").range(0, 0.5).rangeInFs().ownerChecks(&keepFinite),
    TOVIX_PARAM_ARRAY(tNd, pfGainIncreasedBs, "NDGCGainIncrease%d", ps->iNumMappingPoints - 1)
        .written("NDGC GainIncrease%d")
        .byDefault(1).unit("dB/s").range(0.01, 50).ownerChecks(&keepRate),
    TOVIX_PARAM_ARRAY(tNd, pfGainDecreasedBs, "NDGCGainDecrease%d", ps->iNumMappingPoints - 1)
        .written("NDGC GainDecrease%d")
        .byDefault(3).unit("dB/s").range(0.01, 50).ownerChecks(&keepRate),
};
const tTovixAlgCoreParamTable kBandsTable = TOVIX_PARAM_TABLE("NDGC bands and rates", kBands);

// The points of the group in the view, [mel band][point], in the ranges the
// setter, the global correction and the tab keep them in.
const tTovixAlgCoreParam kPoints[] = {
    TOVIX_PARAM_PACKED_MEMBER(tNd, sView.psPoints, fNoisedB, "%pMelBand%dNoise%d", ps->iNumMelBands,
                              ps->iNumMappingPoints)
        .unit("dB").alsoWritten("%p MelBand%d Noise%d", "characteristic lines").range(-120, 50).clamp(),
    TOVIX_PARAM_PACKED_MEMBER(tNd, sView.psPoints, fGaindB, "%pMelBand%dGain%d", ps->iNumMelBands,
                              ps->iNumMappingPoints)
        .unit("dB").alsoWritten("%p MelBand%d Gain%d", "characteristic lines").range(-100, 60).clamp(),
};
// Works through sView as well: Select sets psPoints to the first point of a group, and the group
// is laid out as mel band times point count plus point. Slopes are not part of the table, so they
// must be recomputed after a read.
const tTovixAlgCoreParamTable kPointsTable = TOVIX_PARAM_TABLE("NDGC characteristics of a group", kPoints);

const tTovixAlgCoreParamTable* const kTables[] = {&kCountsTable, &kMusicTable, &kSeatsTable,
                                                  &kBandsTable,  &kSeatMicsTable, &kPointsTable};

const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tNd, "Ndgc", "NDGC", TOVIX_MODULE_PROFILER_UNDER_PARENT,
                                                        nullptr, 0, kTables, TOVIX_MODULE_COUNT(kTables));

// Blocks cut into pieces of several types are allocated in 16-byte units: an
// array of such elements starts 16-byte aligned (an array of bytes would
// start just behind its 4-byte guard), so offsets rounded to 16 from its
// start are aligned for every type stored there.  Their names carry no
// element letter, as the element is no type of its own.
const int kCarveUnit = 16;

T_INT carveUnits(size_t uBytes)
{
    // Rounds up to whole units: 33 bytes need 3 units of 16. Allocation and freeing both compute
    // the count from iTablesBytes, so they agree.
    return T_INT((uBytes + kCarveUnit - 1) / kCarveUnit);
}

// Every per-seat table lives in one block: a first pass measures it, the
// second hands out the pieces (16-byte aligned).
struct Carver
{
    // Null in the measuring pass, in which take returns null and only advances the offset.
    char* pcBase;
    size_t uOffset;
    template <typename T>
    T* take(long lCount)
    {
        // Rounding happens before each piece, even one with no elements. A piece of 12 bytes at
        // offset 0 is followed by one at 16. Both passes must therefore ask for the same pieces in
        // the same order, or the second would run past the measured size.
        uOffset = (uOffset + 15u) & ~size_t(15u);
        T* p = pcBase != nullptr ? reinterpret_cast<T*>(pcBase + uOffset) : nullptr;
        uOffset += size_t(lCount) * sizeof(T);
        return p;
    }
};

T_INT slotsOf(const tNd* ps, T_INT r, T_INT p)
{
    // A missing table or row, or a negative count, means no loudspeaker slots. The count is read
    // from the caller's table on each call, in processing too, while the tables are carved once
    // from it; it must stay as it was at Init.
    if (ps->ppsLspsForListener == nullptr || ps->ppsLspsForListener[r] == nullptr)
        return 0;
    const T_INT n = ps->ppsLspsForListener[r][p].iNumLsps;
    return n > 0 ? n : 0;
}

// Runs twice over the same loops, first to measure and then to cut. The takes stand outside the
// tests of w, so both passes advance alike, and pointers are dereferenced or stored only when w is
// true.
void carveTables(tNd* ps, Carver& c)
{
    const bool w = c.pcBase != nullptr;
    const T_INT R = ps->iNumRows, B = ps->iNumAccumulationBands, M = ps->iNumMelBands, N = ps->iNumMappingPoints;
    // Each seat has room for as many entries as there are microphone inputs, which is why readMics
    // limits the count of a seat to that number before it writes.
    const T_INT iMicSlots = ps->iNumMicInternal > 0 ? ps->iNumMicInternal : 1;
    T_FLOAT*** pppAcc = c.take<T_FLOAT**>(R);
    T_FLOAT**** ppppInst = c.take<T_FLOAT***>(R);
    T_FLOAT**** ppppGain = c.take<T_FLOAT***>(R);
    tTovixNdgcPoint****** pMap = c.take<tTovixNdgcPoint*****>(R);
    tMics** ppMics = c.take<tMics*>(R);
    T_INT** ppNumMics = c.take<T_INT*>(R);
    T_FLOAT* pfLowHz = c.take<T_FLOAT>(B);
    T_FLOAT* pfHighHz = c.take<T_FLOAT>(B);
    T_FLOAT* pfIncdBs = c.take<T_FLOAT>(N - 1);
    T_FLOAT* pfDecdBs = c.take<T_FLOAT>(N - 1);
    long lPoints = 0;
    for (T_INT r = 0; r < R; ++r)
        for (T_INT p = 0; p < ps->piNumListenersPerRow[r]; ++p)
            lPoints += long(slotsOf(ps, r, p)) * B * M * N;
    // All curve points lie in one array in the order row, seat, slot, band, mel band, point. A
    // published set can thus be one flat copy, and the index of a point in this array is also its
    // index in the copy.
    tTovixNdgcPoint* psAll = c.take<tTovixNdgcPoint>(lPoints > 0 ? lPoints : 1);
    long lNext = 0;
    // Set in the measuring pass, while the cutting pass leaves it alone. buildPointSet takes its
    // size from this value.
    if (!w)
        ps->iNumPointsTotal = T_INT(lPoints);
    if (w)
    {
        ps->psPointsEdit = psAll;
        ps->pppfListenerAcc = pppAcc;
        ps->ppppfInstNDGCGainMel_dB = ppppInst;
        ps->ppppfNDGCGainMel_dB = ppppGain;
        ps->ppppppsMappingNoiseToGain = pMap;
        ps->ppsMicsForListener = ppMics;
        ps->ppiNumMics = ppNumMics;
        ps->pfCutoffLowHz = pfLowHz;
        ps->pfCutoffHighHz = pfHighHz;
        ps->pfGainIncreasedBs = pfIncdBs;
        ps->pfGainDecreasedBs = pfDecdBs;
    }
    for (T_INT r = 0; r < R; ++r)
    {
        const T_INT L = ps->piNumListenersPerRow[r];
        T_FLOAT** ppAcc = c.take<T_FLOAT*>(L);
        T_FLOAT* pfAcc = c.take<T_FLOAT>(long(L) * B);
        T_FLOAT*** pppInst = c.take<T_FLOAT**>(L);
        T_FLOAT*** pppGain = c.take<T_FLOAT**>(L);
        tTovixNdgcPoint***** ppMapRow = c.take<tTovixNdgcPoint****>(L);
        tMics* psMics = c.take<tMics>(L);
        T_INT* piNumMics = c.take<T_INT>(L);
        if (w)
        {
            ppNumMics[r] = piNumMics;
            pppAcc[r] = ppAcc;
            ppppInst[r] = pppInst;
            ppppGain[r] = pppGain;
            pMap[r] = ppMapRow;
            ppMics[r] = psMics;
        }
        for (T_INT p = 0; p < L; ++p)
        {
            const T_INT S = slotsOf(ps, r, p);
            T_INT* piMics = c.take<T_INT>(iMicSlots);
            T_FLOAT** ppInst = c.take<T_FLOAT*>(S);
            T_FLOAT** ppGain = c.take<T_FLOAT*>(S);
            T_FLOAT* pfInst = c.take<T_FLOAT>(long(S) * M);
            T_FLOAT* pfGain = c.take<T_FLOAT>(long(S) * M);
            tTovixNdgcPoint**** ppppSeat = c.take<tTovixNdgcPoint***>(S);
            if (w)
            {
                ppAcc[p] = pfAcc + long(p) * B;
                psMics[p].iNumMics = 1;
                psMics[p].piMics = piMics;
                // A seat without slots gets null pointers; loops up to slotsOf never touch them.
                pppInst[p] = S > 0 ? ppInst : nullptr;
                pppGain[p] = S > 0 ? ppGain : nullptr;
                ppMapRow[p] = S > 0 ? ppppSeat : nullptr;
            }
            for (T_INT s = 0; s < S; ++s)
            {
                tTovixNdgcPoint*** pppSlot = c.take<tTovixNdgcPoint**>(B);
                if (w)
                {
                    ppInst[s] = pfInst + long(s) * M;
                    ppGain[s] = pfGain + long(s) * M;
                    ppppSeat[s] = pppSlot;
                }
                for (T_INT b = 0; b < B; ++b)
                {
                    tTovixNdgcPoint** ppBand = c.take<tTovixNdgcPoint*>(M);
                    if (w)
                    {
                        pppSlot[b] = ppBand;
                        for (T_INT m = 0; m < M; ++m)
                            ppBand[m] = psAll + lNext + long(m) * N;
                    }
                    // Advances in both passes but is used only when cutting. For one seat with 2
                    // slots, 1 band, 3 mel bands and 2 points, slot 1 begins at point 6 and its
                    // mel band 2 at 6 + 2 * 2 = 10.
                    lNext += long(M) * N;
                }
            }
        }
    }
}

// Key prefixes of the four forms of the characteristics' keys, general to
// specific (a later form overrides an earlier one).
void groupPrefix(char* pc, size_t uSize, int iForm, T_INT r, T_INT p, T_INT s, T_INT b)
{
    // With row 1, seat 0, slot 2 and band 0 the forms give NDGCRowPosLoudspeakerAccBand0,
    // NDGCRow1PosLoudspeakerAccBand0, NDGCRow1Pos0LoudspeakerAccBand0 and
    // NDGCRow1Pos0Loudspeaker2AccBand0. Even with four numbers of full int length the longest
    // stays below the 96 characters callers provide.
    switch (iForm)
    {
    case 0:
        std::snprintf(pc, uSize, "NDGCRowPosLoudspeakerAccBand%d", int(b));
        break;
    case 1:
        std::snprintf(pc, uSize, "NDGCRow%dPosLoudspeakerAccBand%d", int(r), int(b));
        break;
    case 2:
        std::snprintf(pc, uSize, "NDGCRow%dPos%dLoudspeakerAccBand%d", int(r), int(p), int(b));
        break;
    default:
        std::snprintf(pc, uSize, "NDGCRow%dPos%dLoudspeaker%dAccBand%d", int(r), int(p), int(s), int(b));
        break;
    }
}

void readMics(tNd* ps, const tTovixAlgCoreConfig* psConfig)
{
    // At least 1 whenever a seat exists, as Init refuses seats without microphone inputs. The
    // modulo below depends on that.
    const T_INT iMics = ps->iNumMicInternal;
    TovixAlgCoreParamTableSetDefaults(&kSeatsTable, ps);
    TovixAlgCoreParamTableRead(&kSeatsTable, ps, "", psConfig, ps->iFrameshift, ps->fSampleRate);
    T_INT k = 0;
    for (T_INT r = 0; r < ps->iNumRows; ++r)
        for (T_INT p = 0; p < ps->piNumListenersPerRow[r]; ++p, ++k)
        {
            tMics* psM = &ps->ppsMicsForListener[r][p];
            T_INT n = ps->ppiNumMics[r][p];
            // The upper limit is applied first and the lower one second, so the count ends between
            // 1 and iMics and fits the slots carved for the seat.
            if (n > iMics)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Number of microphones for listener (Row=%d, Pos=%d) exceeds the number of "
                                     "microphone inputs. Set to %d.", r, p, iMics);
                n = iMics;
            }
            if (n < 1)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Number of microphones for listener (Row=%d, Pos=%d) is below 1. Set to 1.", r, p);
                n = 1;
            }
            psM->iNumMics = n;
            // By default all microphones of a seat are the same input, chosen by the seat's
            // running number over all rows. With 4 inputs, seat number 5 counted from 0 gets input
            // 1.
            for (T_INT s = 0; s < n; ++s)
                psM->piMics[s] = k % iMics;
            char acPrefix[96];
            // Slot and band of -1 select the seat only. Select then returns -1, which is ignored
            // here, but the microphone part of the view and the prefix are already set.
            TovixAlgCoreSpeechenhIccSplitterEqNDGCSelect(ps, r, p, -1, -1, acPrefix, nullptr);
            TovixAlgCoreParamTableRead(&kSeatMicsTable, ps, acPrefix, psConfig, ps->iFrameshift, ps->fSampleRate);
            // The indices are checked after reading because processing uses them to index the
            // magnitude array without a test of its own.
            for (T_INT s = 0; s < n; ++s)
            {
                T_INT v = psM->piMics[s];
                if (v > iMics - 1)
                {
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                         "Microphone input %d for listener (Row=%d, Pos=%d, Mic=%d) does not exist. "
                                         "Set to %d.", v, r, p, s, iMics - 1);
                    v = iMics - 1;
                }
                if (v < 0)
                {
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                         "Microphone input %d for listener (Row=%d, Pos=%d, Mic=%d) does not exist. "
                                         "Set to 0.", v, r, p, s);
                    v = 0;
                }
                psM->piMics[s] = v;
            }
        }
}

// Hz to subband with the system convention N/fs, rounded half away from 0.
T_INT subbandOf(const tNd* ps, T_INT iHz)
{
    // Computed in double so that large products keep their precision. 1040 Hz with order 256 at
    // 16000 Hz gives 16.64 and so subband 17. The result may equal iNumSubbands, since it also
    // serves as the end of a band, which is exclusive.
    const double d = double(iHz) * double(ps->iFftOrder) / double(ps->fSampleRate);
    T_INT k = T_INT(std::floor(d + 0.5));
    if (k > ps->iNumSubbands)
        k = ps->iNumSubbands;
    if (k < 0)
        k = 0;
    return k;
}

// Reads the band limits and rates.
void readBandsAndRates(tNd* ps, const tTovixAlgCoreConfig* psConfig, T_FLOAT fMax)
{
    const T_INT B = ps->iNumAccumulationBands;
    // The even split depends on the band count and the sample rate, so it is computed here instead
    // of being a fixed default in the table. With 8000 Hz and 4 bands, band 1 runs from 2000 to
    // 4000 Hz.
    for (T_INT j = 0; j < B; ++j)
    {
        ps->pfCutoffLowHz[j] = T_FLOAT(j) * fMax / T_FLOAT(B);
        ps->pfCutoffHighHz[j] = T_FLOAT(j + 1) * fMax / T_FLOAT(B);
    }
    TovixAlgCoreParamTableSetDefaults(&kBandsTable, ps);
    TovixAlgCoreParamTableRead(&kBandsTable, ps, "", psConfig, ps->iFrameshift, ps->fSampleRate);
    for (T_INT j = 0; j < B; ++j)
    {
        T_FLOAT fLow = ps->pfCutoffLowHz[j];
        if (fLow > fMax)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Low NDGC accumulation cutoff frequency for band %d greater than the maximum signal "
                                 "processing frequency. Reset to %d Hz.", j, T_INT(fMax));
            fLow = fMax;
        }
        if (fLow < 0.0f)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Low NDGC accumulation cutoff frequency for band %d less than 0 Hz. Reset to 0 Hz.", j);
            fLow = 0.0f;
        }
        // The high limit is compared with the low one cut to whole Hz, and a high limit below that
        // is set 1 Hz above it.
        const T_INT iLow = T_INT(fLow);
        T_FLOAT fHigh = ps->pfCutoffHighHz[j];
        if (fHigh < T_FLOAT(iLow))
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "High NDGC accumulation cutoff frequency for band %d below low cutoff. Reset to %d Hz.",
                                 j, iLow + 1);
            fHigh = T_FLOAT(iLow + 1);
        }
        // Comes after the test against the low limit, as that one may have pushed the high limit
        // over the maximum. With low and high both at the maximum the band is empty here; SetBand
        // then gives it the last subband.
        if (fHigh > fMax)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "High NDGC accumulation cutoff frequency for band %d greater than the maximum signal "
                                 "processing frequency. Reset to %d Hz.", j, T_INT(fMax));
            fHigh = fMax;
        }
        if (fHigh < 0.0f)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "High NDGC accumulation cutoff frequency for band %d less than 0 Hz. Reset to 0 Hz.", j);
            fHigh = 0.0f;
        }
        // Publishes a point set on each turn of the loop, before the rates and curves are
        // complete. Init drops those sets and builds the final one at the end.
        TovixAlgCoreSpeechenhIccSplitterEqNDGCSetBand(ps, j, fLow, fHigh);
    }
    // Seconds per frame, which turns dB/s into dB per frame. At 160 samples and 16000 Hz it is
    // 0.01, so the defaults of 1 and 3 dB/s give +0.01 and -0.03. The fall is stored negative so
    // that Process can add either rate.
    const T_FLOAT fT = T_FLOAT(ps->iFrameshift) / ps->fSampleRate;
    for (T_INT i = 0; i + 1 < ps->iNumMappingPoints; ++i)
    {
        ps->pfGainInc_dBperFrame[i] = ps->pfGainIncreasedBs[i] * fT;
        ps->pfGainDec_dBperFrame[i] = -(ps->pfGainDecreasedBs[i] * fT);
    }
}

void readCharacteristics(tNd* ps, const tTovixAlgCoreConfig* psConfig)
{
    const T_INT B = ps->iNumAccumulationBands, M = ps->iNumMelBands, N = ps->iNumMappingPoints;
    // One warning for the whole module, however many curves have coinciding points.
    bool bSlopeWarned = false;
    for (T_INT r = 0; r < ps->iNumRows; ++r)
        for (T_INT p = 0; p < ps->piNumListenersPerRow[r]; ++p)
            for (T_INT s = 0; s < slotsOf(ps, r, p); ++s)
                for (T_INT b = 0; b < B; ++b)
                {
                    // Points sView at the first point of this group; the default loop and the
                    // table reads below write through it.
                    TovixAlgCoreSpeechenhIccSplitterEqNDGCSelect(ps, r, p, s, b, nullptr, nullptr);
                    for (T_INT m = 0; m < M; ++m)
                        for (T_INT i = 0; i < N; ++i)
                        {
                            tTovixNdgcPoint* P = &ps->sView.psPoints[m * N + i];
                            // Default curve: with 2 points the noise levels are -60 and -45 dB
                            // and, for one band, the gains 0 and 4.5 dB. The gain is divided by
                            // the band count because Process adds up the gains of all bands, so
                            // the sum stays the same for any number of bands.
                            P->fNoisedB = 30.0f / T_FLOAT(N) * T_FLOAT(i) - 60.0f;
                            P->fGaindB = 9.0f / T_FLOAT(N) / T_FLOAT(B) * T_FLOAT(i);
                            P->fSlope = 0.0f;
                        }
                    // The forms are read in turn into the same points, from the general key to the
                    // one for a single loudspeaker. Without a configuration the defaults stand.
                    for (int f = 0; f < 4 && psConfig != nullptr; ++f)
                    {
                        char acPrefix[96];
                        groupPrefix(acPrefix, sizeof acPrefix, f, r, p, s, b);
                        TovixAlgCoreParamTableRead(&kPointsTable, ps, acPrefix, psConfig, ps->iFrameshift,
                                                   ps->fSampleRate);
                    }
                    // Slopes come last, as each depends on two points that any of the four forms
                    // may have changed. Entry i - 1 belongs to the interval from i - 1 to i, so
                    // the last point keeps 0. The default curve has 4.5 / 15 = 0.3.
                    for (T_INT m = 0; m < M; ++m)
                    {
                        tTovixNdgcPoint* P = ps->ppppppsMappingNoiseToGain[r][p][s][b][m];
                        for (T_INT i = 1; i < N; ++i)
                        {
                            const T_FLOAT fDn = P[i].fNoisedB - P[i - 1].fNoisedB;
                            if (fDn != 0.0f)
                                P[i - 1].fSlope = (P[i].fGaindB - P[i - 1].fGaindB) / fDn;
                            else if (!bSlopeWarned)
                            {
                                // Two points at one noise level: no interval lies between them.
                                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                                     "NDGC mapping points %d and %d (Row=%d, Pos=%d, "
                                                     "Loudspeaker=%d) have the same noise level %g dB.",
                                                     i - 1, i, r, p, s, double(P[i].fNoisedB));
                                bSlopeWarned = true;
                            }
                        }
                    }
                }
}

void checkPair(T_FLOAT* pfMin, T_FLOAT fMax, const char* pcFormat)
{
    // An inverted pair is resolved by lowering the minimum to the maximum. The format must take
    // two doubles, the old minimum and then the maximum, so the message is written before the
    // value changes.
    if (*pfMin > fMax)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, pcFormat, double(*pfMin), double(fMax));
        *pfMin = fMax;
    }
}

T_INT roundFrames(T_FLOAT fSeconds, const tNd* ps)
{
    // Nearest whole number of frames, halves away from 0: 8 s at 16000 Hz and 160 samples are 800
    // frames.
    const double d = double(fSeconds) * double(ps->fSampleRate) / double(ps->iFrameshift);
    return T_INT(d < 0.0 ? -std::floor(-d + 0.5) : std::floor(d + 0.5));
}

const tTovixAlgCoreModuleArray kPointSetArrays[] = {
    TOVIX_MODULE_ARRAY(tPointSet, psPoints, TovixAlgCoreAtLeastOne(ps->iNumPoints)),
    TOVIX_MODULE_ARRAY(tPointSet, pfGainInc_dBperFrame, TovixAlgCoreAtLeastOne(ps->iNumIntervals)),
    TOVIX_MODULE_ARRAY(tPointSet, pfGainDec_dBperFrame, TovixAlgCoreAtLeastOne(ps->iNumIntervals)),
    TOVIX_MODULE_ARRAY(tPointSet, ppiFreqAccCutoffs, TovixAlgCoreAtLeastOne(ps->iNumBands), 2),
    TOVIX_MODULE_ARRAY(tPointSet, pfAccInvBandwidth, TovixAlgCoreAtLeastOne(ps->iNumBands)),
};
// The array sizes are taken from the counts inside the record, so those must be set before the
// arrays are allocated. At least one element is requested for each array, even with no points at
// all.
const tTovixAlgCoreRecordType kPointSetType = TOVIX_RECORD_TYPE(tPointSet, "psNdgcPointSet", kPointSetArrays);

void freePointSet(tNd* ps, tPointSet* psSet)
{
    // Has the signature that the frame swap expects of a release function, and so gets ps only for
    // its memory manager.
    TovixAlgCoreRecordFree(&kPointSetType, &psSet, ps->psMemManagement);
}

// Builders (init, the setter from the remote control or a tab) take turns;
// the processing thread never comes here.
struct BuilderTurn
{
    tNd* ps;
    explicit BuilderTurn(tNd* psNd) : ps(psNd)
    {
        // A failed exchange writes the value it found into iFree, so it must be set back to 0
        // before the next try; otherwise the loop would exchange 1 for 1 and take a turn that is
        // held. The lock does not nest: a function holding a turn must not call another that takes
        // one, such as SetBand.
        int iFree = 0;
        while (!ps->iBuilderBusy.compare_exchange_weak(iFree, 1, std::memory_order_acquire))
        {
            iFree = 0;
            std::this_thread::yield();
        }
    }
    ~BuilderTurn() { ps->iBuilderBusy.store(0, std::memory_order_release); }
};

// Copies the editing tables into a new point set.  Null when it cannot be
// allocated.
tPointSet* buildPointSet(tNd* ps)
{
    // The caller must hold the builder turn, or be Init, so that no edit changes the tables during
    // the copy.
    const T_INT iPoints = ps->iNumPointsTotal, iIntervals = ps->iNumMappingPoints - 1,
                iBands = ps->iNumAccumulationBands;
    // The function given here fills in the counts that size the arrays of the record.
    tPointSet* psSet = TovixAlgCoreRecordCreate<tPointSet>(&kPointSetType, ps->psMemManagement, [&](tPointSet* p) {
        p->iNumPoints = iPoints;
        p->iNumIntervals = iIntervals > 0 ? iIntervals : 0;
        p->iNumBands = iBands;
    });
    if (psSet == nullptr)
        return nullptr;
    if (iPoints > 0)
        std::memcpy(psSet->psPoints, ps->psPointsEdit, size_t(iPoints) * sizeof(tTovixNdgcPoint));
    if (psSet->iNumIntervals > 0)
    {
        std::memcpy(psSet->pfGainInc_dBperFrame, ps->pfGainInc_dBperFrame, size_t(iIntervals) * sizeof(T_FLOAT));
        std::memcpy(psSet->pfGainDec_dBperFrame, ps->pfGainDec_dBperFrame, size_t(iIntervals) * sizeof(T_FLOAT));
    }
    // The band limits are copied as values, so the processing never reads the editing arrays that
    // SetBand overwrites.
    for (T_INT j = 0; j < iBands; ++j)
    {
        psSet->ppiFreqAccCutoffs[j][0] = ps->ppiFreqAccCutoffs[j][0];
        psSet->ppiFreqAccCutoffs[j][1] = ps->ppiFreqAccCutoffs[j][1];
        psSet->pfAccInvBandwidth[j] = ps->pfAccInvBandwidth[j];
    }
    return psSet;
}

// Builder side: hands the edited tables to the processing at its next frame.
// An edit that cannot be published stays in the editing tables and goes out
// with the next one.
void publishPointSet(tNd* ps)
{
    // Takes back the set that the processing has finished with and frees it on the builder's side,
    // so the processing thread has no memory to release.
    freePointSet(ps, TovixAlgCoreFrameSwapCollect(&ps->sPointSwap));
    tPointSet* psSet = buildPointSet(ps);
    if (psSet == nullptr)
    {
        TovixAlgCoreMessage("NDGC: could not allocate the characteristics; the previous ones stay in use.",
                            TOVIX_MESSAGE_ERROR);
        return;
    }
    TovixAlgCoreFrameSwapHandOver(&ps->sPointSwap, psSet, ps, freePointSet);
}

// Also used on a half-built module, hence the test before each part. The counts passed to the free
// calls must be those of the allocation, so the count fields have to be intact here.
void freeParts(tNd* ps)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    TovixAlgCoreFrameSwapDrain(&ps->sPointSwap, ps, &freePointSet);
    if (ps->psInvMelFilterbank != nullptr)
        TovixAlgCoreCommonInvMelFilterbankFree(ps->psInvMelFilterbank);
    ps->psInvMelFilterbank = nullptr;
    // The estimators go before the array that holds them. Entries of rows without listeners are
    // null and are skipped.
    if (ps->ppsNoiseEst != nullptr)
    {
        for (T_INT r = 0; r < ps->iNumRows; ++r)
            if (ps->ppsNoiseEst[r] != nullptr)
                TovixAlgCoreCommonNoiseestFree(ps->ppsNoiseEst[r]);
        TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&ps->ppsNoiseEst), ps->iNumRows, sizeof(void*), psMem);
    }
    if (ps->pfMDGCMusicAbsSmoothdB != nullptr)
        TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&ps->pfMDGCMusicAbsSmoothdB), 1, sizeof(T_FLOAT), psMem);
    const T_INT iIntervals = ps->iNumMappingPoints - 1;
    if (ps->pfGainInc_dBperFrame != nullptr)
        TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&ps->pfGainInc_dBperFrame), iIntervals, sizeof(T_FLOAT),
                                 psMem);
    if (ps->pfGainDec_dBperFrame != nullptr)
        TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&ps->pfGainDec_dBperFrame), iIntervals, sizeof(T_FLOAT),
                                 psMem);
    if (ps->ppiFreqAccCutoffs != nullptr)
        TovixAlgCoreMemmanFree2D(reinterpret_cast<void**>(&ps->ppiFreqAccCutoffs), ps->iNumAccumulationBands, 2,
                                 sizeof(T_INT), psMem);
    if (ps->pfAccInvBandwidth != nullptr)
        TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&ps->pfAccInvBandwidth), ps->iNumAccumulationBands,
                                 sizeof(T_FLOAT), psMem);
    if (ps->pfTempGainMel != nullptr)
        TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&ps->pfTempGainMel), ps->iNumMelBands, sizeof(T_FLOAT),
                                 psMem);
    // One block holds the points and the pointer tables, so a single free releases them all. The
    // pointers set to null below led into this block.
    if (ps->pcTables != nullptr)
        TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&ps->pcTables), carveUnits(size_t(ps->iTablesBytes)),
                                 kCarveUnit, psMem);
    ps->pppfListenerAcc = nullptr;
    ps->ppppfInstNDGCGainMel_dB = nullptr;
    ps->ppppfNDGCGainMel_dB = nullptr;
    ps->ppppppsMappingNoiseToGain = nullptr;
    ps->ppsMicsForListener = nullptr;
}

// Every row's selector reads the same "NDGC" keys, but signal paths go
// through the context keys: row 0 keeps "NDGC" (the one-row layout and the
// file's section), row r > 0 becomes "NDGCRow<r>", so that a path names one
// row's selector.
void nameRowSelector(tTovixAlgCoreCommonNoiseest* psNe, T_INT iRow)
{
    if (iRow > 0 && psNe->psMemManagement != nullptr)
    {
        char acKey[32];
        std::snprintf(acKey, sizeof acKey, "NDGCRow%d", int(iRow));
        (void)TovixAlgCoreMemmanSetModuleKey(psNe->psMemManagement, acKey);
    }
}

void setNoiseToFloor(tTovixAlgCoreCommonNoiseest* psNe)
{
    // A magnitude of 0.001 is -60 dB, the noise level of the first point of the default curve. A
    // new or reset estimator therefore starts at the quiet end of that curve.
    for (T_INT c = 0; c < psNe->iNumChannels; ++c)
        for (T_INT k = 0; k < psNe->iNumSubbands; ++k)
            psNe->ppfNoiseEstMag[c][k] = 0.001f;
}

// Follows the level of the music reference and derives a gain from it. A smoothed magnitude is
// compared with a tracked level, and that level is multiplied by one of four factors per call,
// chosen by two counters. The level in dB then drives the fade triggers and the gain.
void musicStep(tNd* ps, tTovixAlgCoreComplex** ppcMusic)
{
    double dSum = 0.0;
    for (T_INT c = 0; c < ps->iNumRefMusic; ++c)
    {
        float fChannel = 0.0f;
        for (T_INT k = 0; k < ps->iNumSubbands; ++k)
            fChannel += std::hypot(ppcMusic[c][k].re, ppcMusic[c][k].im);
        dSum += fChannel;
    }
    // The norm is 1 / (channels * subbands), so x is the mean magnitude of a subband.
    const T_FLOAT x = ps->fMDGCMusicNorm * T_FLOAT(dSum);
    const T_FLOAT a = ps->fMDGCMusicSmoothConst;
    // The floor of 1e-15 keeps silence from pulling the smoothed value to 0. With the constant of
    // 0.5 set in Init, the old value and the new one count half each.
    ps->fMDGCMusicAbsSmooth = (x > 1e-15f ? x : 1e-15f) * (1.0f - a) + a * ps->fMDGCMusicAbsSmooth;
    T_FLOAT L = ps->fMDGCMusicLevel;
    const T_INT iRiseFrames = TovixAlgCoreFieldLoad(&ps->iMDGCIncreaseTimeFrames);
    if (ps->fMDGCMusicAbsSmooth > L)
    {
        ps->iMDGCBelowCounter = 0;
        // A rise after a long silence is fast until the rise counter passes its limit and slow
        // from then on. With the defaults this is 15 dB/s at first and 1.5 dB/s later, so short
        // peaks in running music hardly move the level.
        if (ps->iMDGCRiseCounter > iRiseFrames)
            L *= TovixAlgCoreFieldLoad(&ps->fMDGCIncreaseFactorLow);
        else
        {
            L *= TovixAlgCoreFieldLoad(&ps->fMDGCIncreaseFactorHigh);
            ps->iMDGCRiseCounter += 1;
        }
    }
    else if (ps->iMDGCBelowCounter < TovixAlgCoreFieldLoad(&ps->iMDGCDecreaseTimeFrames))
    {
        // The signal has dropped below the level, but not for long enough yet: the level falls
        // only slowly, at 0.0125 dB/s by default, so that pauses in the music do not lower it
        // much.
        ps->iMDGCBelowCounter += 1;
        L *= TovixAlgCoreFieldLoad(&ps->fMDGCDecreaseFactorLow);
        // Frames of slow fall count towards the end of the fast rise too. The counter is capped at
        // the limit plus 1, just enough to pass the test above: with a limit of 800 it stops at
        // 801 and cannot overflow.
        ps->iMDGCRiseCounter = (ps->iMDGCRiseCounter < iRiseFrames ? ps->iMDGCRiseCounter : iRiseFrames) + 1;
    }
    else
    {
        // Long silence: the level falls fast and the rise counter starts again, so the next music
        // is followed quickly. The floor, at -300 dB, keeps the logarithm below finite.
        L *= TovixAlgCoreFieldLoad(&ps->fMDGCDecreaseFactorHigh);
        ps->iMDGCRiseCounter = 0;
        if (L < 1e-15f)
            L = 1e-15f;
    }
    ps->fMDGCMusicLevel = L;
    const T_FLOAT fLevel = 20.0f * TovixAlgCoreMathLog10(L);
    ps->pfMDGCMusicAbsSmoothdB[0] = fLevel;

    // Two thresholds with a state flag. Above the upper one the fade-out is triggered once, below
    // the lower one the fade-in, and in between nothing happens. Without the flag the signal would
    // be set again on each frame beyond a threshold.
    if (ps->bMDGCFadedIn && fLevel > TovixAlgCoreFieldLoad(&ps->fMDGCMusicHystLevelMaxdB))
    {
        ps->bMDGCFadedIn = 0;
        (void)TovixAlgCoreSalSetBool(ps->psMemManagement, kFadeOutPath, 1, TOVIX_SAL_SCALE_LINEAR);
    }
    else if (!ps->bMDGCFadedIn && fLevel < TovixAlgCoreFieldLoad(&ps->fMDGCMusicHystLevelMindB))
    {
        ps->bMDGCFadedIn = 1;
        (void)TovixAlgCoreSalSetBool(ps->psMemManagement, kFadeInPath, 1, TOVIX_SAL_SCALE_LINEAR);
    }

    const T_FLOAT fLevelMin = TovixAlgCoreFieldLoad(&ps->fMDGCMusicLevelMindB);
    const T_FLOAT fLevelMax = TovixAlgCoreFieldLoad(&ps->fMDGCMusicLevelMaxdB);
    // Flat outside the two levels and linear between them. With the defaults the slope is 40 / 37,
    // so -21.5 dB, halfway between -40 and -3, gives a gain of 0 dB.
    if (fLevel <= fLevelMin)
        ps->fMDGCGaindB = TovixAlgCoreFieldLoad(&ps->fMDGCGainMindB);
    else if (fLevel > fLevelMax)
        ps->fMDGCGaindB = TovixAlgCoreFieldLoad(&ps->fMDGCGainMaxdB);
    else
        ps->fMDGCGaindB = (fLevel - fLevelMin) * TovixAlgCoreFieldLoad(&ps->fMDGCGainSlope) +
                          TovixAlgCoreFieldLoad(&ps->fMDGCGainMindB);
}
}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqNDGCGetType()
{
    return &kType;
}

// Points the shared view sView at a seat and, if slot and band are legal, at a group of curves.
// The parameter tables for microphones and points work through this one view, so a second call
// redirects them. The function takes no builder turn itself. Either prefix may be null; otherwise
// it needs room for 96 characters.
int TovixAlgCoreSpeechenhIccSplitterEqNDGCSelect(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps, int iRow, int iPos,
                                                 int iSlot, int iBand, char* pcSeatPrefix, char* pcGroupPrefix)
{
    // Cleared first, so that a refused selection leaves no pointer to the previous seat or group.
    ps->sView.piMics = nullptr;
    ps->sView.iNumMics = 0;
    ps->sView.psPoints = nullptr;
    if (iRow < 0 || iRow >= ps->iNumRows || iPos < 0 || iPos >= ps->piNumListenersPerRow[iRow])
        return -1;
    const tMics* psM = &ps->ppsMicsForListener[iRow][iPos];
    ps->sView.piMics = psM->piMics;
    ps->sView.iNumMics = psM->iNumMics;
    if (pcSeatPrefix != nullptr)
        std::snprintf(pcSeatPrefix, 96, "ListenerRow%dPos%d", iRow, iPos);
    // From here on -1 means that the seat part is valid and only the group is missing. Callers
    // that need the microphones alone can ignore the result.
    if (iSlot < 0 || iSlot >= slotsOf(ps, iRow, iPos) || iBand < 0 || iBand >= ps->iNumAccumulationBands)
        return -1;
    ps->sView.psPoints = ps->ppppppsMappingNoiseToGain[iRow][iPos][iSlot][iBand][0];
    if (pcGroupPrefix != nullptr)
        groupPrefix(pcGroupPrefix, 96, 3, iRow, iPos, iSlot, iBand);
    return 0;
}

int TovixAlgCoreSpeechenhIccSplitterEqNDGCSetBand(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps, int iBand,
                                                  T_FLOAT fLowHz, T_FLOAT fHighHz)
{
    // Refused before the turn is taken and before any table is written, so the band stays as it
    // was.
    if (iBand < 0 || iBand >= ps->iNumAccumulationBands || !std::isfinite(fLowHz) || !std::isfinite(fHighHz))
        return -1;
    BuilderTurn sTurn(ps);
    const T_INT K = ps->iNumSubbands;
    const T_FLOAT fMax = T_FLOAT(K) / T_FLOAT(ps->iFftOrder) * ps->fSampleRate;
    const T_FLOAT fLow = fLowHz < 0.0f ? 0.0f : (fLowHz > fMax ? fMax : fLowHz);
    const T_FLOAT fHigh = fHighHz < 0.0f ? 0.0f : (fHighHz > fMax ? fMax : fHighHz);
    // The limits are cut to whole Hz before they become subbands. The range is half open: iFirst
    // belongs to the band, iEnd does not.
    T_INT iFirst = subbandOf(ps, T_INT(fLow));
    T_INT iEnd = subbandOf(ps, T_INT(fHigh));
    if (iEnd <= iFirst)
    {
        // A band must hold a subband: the mean over none is 1/0.
        iEnd = iFirst + 1;
        // Moves the band down when it would reach past the last subband. Limits of 0 and 10 Hz
        // with subbands 62.5 Hz wide both give 0, and the band becomes subband 0; at the top end
        // it becomes K - 1.
        if (iEnd > K)
        {
            iEnd = K;
            iFirst = K - 1;
        }
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "NDGC accumulation band %d holds no subband. Using subbands %d to %d.",
                             iBand, iFirst, iEnd - 1);
    }
    // The fields keep the limits in Hz as clamped, not the borders of the subbands in use, so a
    // widened band still shows what was asked for.
    ps->pfCutoffLowHz[iBand] = fLow;
    ps->pfCutoffHighHz[iBand] = fHigh;
    // The band's range and its inverse width reach the processing together,
    // at a frame boundary, with the characteristics.
    ps->pfAccInvBandwidth[iBand] = 1.0f / T_FLOAT(iEnd - iFirst);
    ps->ppiFreqAccCutoffs[iBand][0] = iFirst;
    ps->ppiFreqAccCutoffs[iBand][1] = iEnd;
    publishPointSet(ps);
    return 0;
}

tTovixAlgCoreSpeechenhIccSplitterEqNDGCCorrection TovixAlgCoreSpeechenhIccSplitterEqNDGCGlobalCorrectionSums(
    const tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps)
{
    // One load fetches both sums, as GlobalCorrection stores them with one store, so a reader
    // needs no builder turn.
    return TovixAlgCoreFieldLoad(&ps->sGlobalCorrSums);
}

void TovixAlgCoreSpeechenhIccSplitterEqNDGCUpdateMusicDerived(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps)
{
    // Seconds per frame. The rates in dB/s become factors on a magnitude, hence the division by
    // 20: 1.5 dB/s at 0.01 s per frame gives 10^0.00075, about 1.0017 per frame. The settings are
    // positive, so the sign for falling is added here.
    const T_FLOAT fT = T_FLOAT(ps->iFrameshift) / ps->fSampleRate;
    TovixAlgCoreFieldStore(&ps->iMDGCIncreaseTimeFrames, roundFrames(ps->fMDGCIncreaseTimesec, ps));
    TovixAlgCoreFieldStore(&ps->iMDGCDecreaseTimeFrames, roundFrames(ps->fMDGCDecreaseTimesec, ps));
    TovixAlgCoreFieldStore(&ps->fMDGCIncreaseFactorLow, TovixAlgCoreMathPow10(ps->fMDGCIncreaseConstLowdBs / 20.0f * fT));
    TovixAlgCoreFieldStore(&ps->fMDGCDecreaseFactorLow,
                           TovixAlgCoreMathPow10(-ps->fMDGCDecreaseConstLowdBs / 20.0f * fT));
    TovixAlgCoreFieldStore(&ps->fMDGCIncreaseFactorHigh,
                           TovixAlgCoreMathPow10(ps->fMDGCIncreaseConstHighdBs / 20.0f * fT));
    TovixAlgCoreFieldStore(&ps->fMDGCDecreaseFactorHigh,
                           TovixAlgCoreMathPow10(-ps->fMDGCDecreaseConstHighdBs / 20.0f * fT));
    const T_FLOAT fSpan = ps->fMDGCMusicLevelMaxdB - ps->fMDGCMusicLevelMindB;
    // Equal levels leave no interval to interpolate in (the slope is unused then).
    TovixAlgCoreFieldStore(&ps->fMDGCGainSlope,
                           fSpan > 0.0f ? (ps->fMDGCGainMaxdB - ps->fMDGCGainMindB) / fSpan : 0.0f);
}

// Builds the module in an order that matters: counts, tables, settings, the first point set, the
// estimators and the filterbank, then the music part. piNumListenersPerRow and ppsLspsForListener
// are kept as pointers and must outlive the module. A failure at any stage frees what exists and
// returns null.
tTovixAlgCoreSpeechenhIccSplitterEqNDGC* TovixAlgCoreSpeechenhIccSplitterEqNDGCInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, tTovixAlgCoreSpeechenhIccLspsForListener** ppsLspsForListener,
    T_INT iNumMicInternal, T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift,
    T_INT iNumRows, const T_INT* piNumListenersPerRow, T_INT iNumRefMusic)
{
    TovixAlgCoreMessage("Initialization of the ICC NDGC module...", TOVIX_MESSAGE_DEBUG);
    if (iNumMicInternal < 0 || iNumRefMusic < 0 || iNumSubbands < 1 || iFftOrder < 1 || iFrameshift < 1 ||
        !(fSampleRate > 0.0f) || !TovixAlgCoreSpeechenhIccSeatCountsValid(iNumRows, piNumListenersPerRow))
        return nullptr;
    const T_INT iSeats = TovixAlgCoreSpeechenhIccSeatTotal(iNumRows, piNumListenersPerRow);
    // Each seat needs a default microphone, found by a modulo with the number of inputs. Without
    // seats, 0 inputs are accepted.
    if (iSeats > 0 && iNumMicInternal < 1)
    {
        TovixAlgCoreMessage("NDGC: no microphone input for the listener seats.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tNd* ps = TovixAlgCoreSpeechenhIccSplitterEqCreate<tNd>(&kType, psMemParent, psProfilerParent, iFftOrder,
                                                            iNumSubbands, fSampleRate, iFrameshift);
    if (ps == nullptr)
        return nullptr;
    ps->iNumMicInternal = iNumMicInternal;
    ps->iNumRows = iNumRows;
    ps->piNumListenersPerRow = piNumListenersPerRow;
    ps->iNumRefMusic = iNumRefMusic;
    ps->ppsLspsForListener = ppsLspsForListener;
    TovixAlgCoreParamTableSetDefaults(&kCountsTable, ps);
    TovixAlgCoreParamTableRead(&kCountsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    const T_FLOAT fMax = T_FLOAT(iNumSubbands) / T_FLOAT(iFftOrder) * fSampleRate;
    ps->fInvNumAccumulationBands = 1.0f / T_FLOAT(ps->iNumAccumulationBands);
    long lSlotBands = 0;
    for (T_INT r = 0; r < iNumRows; ++r)
        for (T_INT p = 0; p < piNumListenersPerRow[r]; ++p)
            lSlotBands += long(slotsOf(ps, r, p)) * ps->iNumMelBands;
    // One over the number of smoothed gains that Process adds up, slots times mel bands over all
    // seats. Without slots it is 0, so the average is 0 and there is no division by 0.
    ps->fNormAverageGain = lSlotBands > 0 ? 1.0f / T_FLOAT(lSlotBands) : 0.0f;

    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    // First pass with no memory behind it; it also sets iNumPointsTotal.
    Carver sMeasure{nullptr, 0};
    carveTables(ps, sMeasure);
    const T_INT iIntervals = ps->iNumMappingPoints - 1;
    // The size is kept in a T_INT, so a larger block is refused before the conversion.
    bool bOk = sMeasure.uOffset < 0x7fffffffu;
    if (bOk)
    {
        ps->iTablesBytes = T_INT(sMeasure.uOffset > 0 ? sMeasure.uOffset : 1);
        bOk = TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&ps->pcTables), carveUnits(size_t(ps->iTablesBytes)),
                                        kCarveUnit, "pvTables", psMem) == 0;
    }
    if (bOk)
    {
        // Zeroed before cutting, so the smoothed gains start at 0 dB, which is a factor of 1.
        std::memset(ps->pcTables, 0, size_t(ps->iTablesBytes));
        Carver sCut{ps->pcTables, 0};
        carveTables(ps, sCut);
    }
    // The chain stops at the first failure, and freeParts later releases only what was allocated.
    // ppsNoiseEst comes last, so if anything in the chain fails, that array does not exist and its
    // unset entries are never looked at.
    bOk = bOk &&
          TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&ps->pfTempGainMel), ps->iNumMelBands, sizeof(T_FLOAT),
                                    "pfTempGainMel", psMem) == 0 &&
          TovixAlgCoreMemmanAlloc2D(reinterpret_cast<void**>(&ps->ppiFreqAccCutoffs), ps->iNumAccumulationBands, 2,
                                    sizeof(T_INT), "ppiFreqAccCutoffs", psMem) == 0 &&
          TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&ps->pfAccInvBandwidth), ps->iNumAccumulationBands,
                                    sizeof(T_FLOAT), "pfAccInvBandwidth", psMem) == 0 &&
          TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&ps->pfGainInc_dBperFrame), iIntervals,
                                    sizeof(T_FLOAT), "pfGainInc_dBperFrame", psMem) == 0 &&
          TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&ps->pfGainDec_dBperFrame), iIntervals,
                                    sizeof(T_FLOAT), "pfGainDec_dBperFrame", psMem) == 0 &&
          TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&ps->ppsNoiseEst), iNumRows > 0 ? iNumRows : 1,
                                    sizeof(void*), "ppsNoiseEst", psMem) == 0;
    if (!bOk)
    {
        freeParts(ps);
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    // An array of one element was requested only so that the allocation had a size. It is freed
    // here with that size, because freeParts would pass iNumRows, which is 0.
    if (iNumRows < 1)
        TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&ps->ppsNoiseEst), 1, sizeof(void*), psMem);
    // From here on a failure makes freeParts walk this array, so each entry must be null until its
    // estimator exists.
    if (iNumRows > 0)
        for (T_INT r = 0; r < iNumRows; ++r)
            ps->ppsNoiseEst[r] = nullptr;
    readMics(ps, psConfig);
    readBandsAndRates(ps, psConfig, fMax);
    readCharacteristics(ps, psConfig);
    {
        // Setting the bands above published sets already: the last one is
        // still pending and would be lost (never freed) under the set
        // installed here.
        TovixAlgCoreFrameSwapDrain(&ps->sPointSwap, ps, &freePointSet);
        // Built once all settings are read, as the sets published earlier lack the final rates and
        // curves. Process and Reset use the current set without a test for null, so Init fails if
        // this one cannot be built.
        tPointSet* psSet = buildPointSet(ps);
        bOk = psSet != nullptr;
        if (bOk)
            TovixAlgCoreFrameSwapInstall(&ps->sPointSwap, psSet);
    }
    for (T_INT r = 0; r < iNumRows && bOk; ++r)
    {
        if (piNumListenersPerRow[r] < 1)
            continue;  // a row without listener seats has nothing to estimate
        // One estimator per row, with the row's seats as channels and the accumulation bands as
        // subbands. Process can thus pass it the row's averages and read the noise by seat and
        // band.
        ps->ppsNoiseEst[r] = TovixAlgCoreCommonNoiseestInit(psMem, ps->psProfiler, psConfig, "NDGC", fSampleRate,
                                                            ps->iNumAccumulationBands, iFrameshift,
                                                            piNumListenersPerRow[r], 0, 1, 0, 0, 1);
        if (ps->ppsNoiseEst[r] == nullptr)
            bOk = false;
        else
        {
            setNoiseToFloor(ps->ppsNoiseEst[r]);
            nameRowSelector(ps->ppsNoiseEst[r], r);
        }
    }
    if (bOk)
    {
        ps->psInvMelFilterbank = TovixAlgCoreCommonInvMelFilterbankInit(psMem, iNumSubbands, ps->iNumMelBands, fMax);
        bOk = ps->psInvMelFilterbank != nullptr;
    }
    // Without reference channels there is nothing to measure and the norm below would divide by 0,
    // so the part is switched off whatever the key says.
    if (iNumRefMusic < 1)
        ps->bEnabledMDGC = 0;
    if (bOk && ps->bEnabledMDGC)
    {
        TovixAlgCoreParamTableSetDefaults(&kMusicTable, ps);
        TovixAlgCoreParamTableRead(&kMusicTable, ps, "", psConfig, iFrameshift, fSampleRate);
        checkPair(&ps->fMDGCMusicHystLevelMindB, ps->fMDGCMusicHystLevelMaxdB,
                  "Low mute hysterisis threshold %f is not allowed. Set to %f.");
        checkPair(&ps->fMDGCMusicLevelMindB, ps->fMDGCMusicLevelMaxdB,
                  "Lower music level mapping poT_INT %f is not allowed. Set to %f.");
        checkPair(&ps->fMDGCGainMindB, ps->fMDGCGainMaxdB, "Lower gain mapping poT_INT %f is not allowed. Set to %f.");
        bOk = TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&ps->pfMDGCMusicAbsSmoothdB), 1, sizeof(T_FLOAT),
                                        "pfMDGCMusicAbsSmoothdB", psMem) == 0;
        if (bOk)
        {
            ps->pfMDGCMusicAbsSmoothdB[0] = 0.0f;
            ps->fMDGCMusicSmoothConst = 0.5f;
            ps->fMDGCMusicNorm = 1.0f / (T_FLOAT(iNumRefMusic) * T_FLOAT(iNumSubbands));
            // After the pair checks, because the gain slope is computed from the corrected limits.
            TovixAlgCoreSpeechenhIccSplitterEqNDGCUpdateMusicDerived(ps);
            ps->iMDGCBelowCounter = ps->iMDGCRiseCounter = 0;
            // The tracked level starts at about -6 dB, below the default fade-out threshold of 0
            // dB, and matches the state of being faded in that is set next.
            ps->fMDGCMusicLevel = 0.5f;
            ps->bMDGCFadedIn = 1;
        }
    }
    if (!bOk)
    {
        freeParts(ps);
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    return ps;
}

// Computes the gains of one frame for each loudspeaker slot and their mean in dB. Microphone
// averages feed the noise estimator of the row, the noise picks a gain on the curves, and the
// smoothed gain goes through the inverse mel filterbank into ppppfGains. No builder turn is taken,
// so an editing thread cannot hold up the frame.
void TovixAlgCoreSpeechenhIccSplitterEqNDGCProcess(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps,
                                                   T_FLOAT** ppfMicMagnitudes,
                                                   tTovixAlgCoreComplex** ppcMusicReference,
                                                   T_FLOAT**** ppppfGains, T_FLOAT* pfAverageGainInDb)
{
    T_FLOAT fAverage = 0.0f;
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    if (ps->bEnabledMDGC && TovixAlgCoreFieldLoad(&ps->bActiveMDGC))
        musicStep(ps, ppcMusicReference);
    // The music gain takes part in the curves only with its own switch on. Level tracking and
    // fades work without it.
    const bool bFloor = ps->bEnabledMDGC && TovixAlgCoreFieldLoad(&ps->bActiveMDGC) &&
                        TovixAlgCoreFieldLoad(&ps->bActiveMDGCGainChar);
    const T_INT B = ps->iNumAccumulationBands, M = ps->iNumMelBands, N = ps->iNumMappingPoints;
    // Points, slopes, rates and bands of this frame: the newest published set.
    tPointSet* psOld = nullptr;
    // The set taken here serves for the whole frame, so points, rates and band limits always
    // belong together. A set it replaces is only handed back; the next publish frees it.
    const tPointSet* psSet = TovixAlgCoreFrameSwapAcquire(&ps->sPointSwap, &psOld);
    if (psOld != nullptr)
        TovixAlgCoreFrameSwapRetire(&ps->sPointSwap, psOld);
    // Used only as the origin for pointer differences. The map points into the editing block, and
    // the distance from its start is the index in the published set. The values in the editing
    // block are not read here, as a builder may be changing them.
    const tTovixNdgcPoint* const psEdit = ps->psPointsEdit;
    for (T_INT r = 0; r < ps->iNumRows; ++r)
    {
        const T_INT L = ps->piNumListenersPerRow[r];
        if (L < 1)
            continue;
        for (T_INT p = 0; p < L; ++p)
        {
            // Only the first microphone of a seat is used. The index is loaded once per frame and
            // seat, so one average never mixes two inputs.
            const T_FLOAT* pfMic = ppfMicMagnitudes[TovixAlgCoreFieldLoad(&ps->ppsMicsForListener[r][p].piMics[0])];
            for (T_INT j = 0; j < B; ++j)
            {
                float fSum = 0.0f;
                const T_INT* piBand = psSet->ppiFreqAccCutoffs[j];
                for (T_INT k = piBand[0]; k < piBand[1]; ++k)
                    fSum += pfMic[k];
                // Mean magnitude over the band. SetBand ensures at least one subband, so the
                // inverse width is finite.
                ps->pppfListenerAcc[r][p][j] = psSet->pfAccInvBandwidth[j] * fSum;
            }
        }
        tTovixAlgCoreCommonNoiseest* psNe = ps->ppsNoiseEst[r];
        // All seats of the row must be averaged before this call, as the estimator handles them
        // together as channels.
        if (TovixAlgCoreFieldLoad(&psNe->bActive))
            TovixAlgCoreCommonNoiseestProcessSmoothed(psNe, ps->pppfListenerAcc[r]);
        else
            TovixAlgCoreCommonNoiseestBeginFrame(psNe);
        T_FLOAT** ppfNoise = psNe->ppfNoiseEstMag;
        for (T_INT p = 0; p < L; ++p)
        {
            const T_INT S = slotsOf(ps, r, p);
            for (T_INT s = 0; s < S; ++s)
            {
                T_FLOAT* g = ps->ppppfInstNDGCGainMel_dB[r][p][s];
                tTovixNdgcPoint*** pppSlot = ps->ppppppsMappingNoiseToGain[r][p][s];
                for (T_INT m = 0; m < M; ++m)
                    g[m] = 0.0f;
                for (T_INT b = 0; b < B; ++b)
                {
                    // The small addend turns an estimate of 0 into -300 dB instead of minus
                    // infinity.
                    const T_FLOAT n = 20.0f * TovixAlgCoreMathLog10(ppfNoise[p][b] + 1e-15f);
                    for (T_INT m = 0; m < M; ++m)
                    {
                        const tTovixNdgcPoint* P = psSet->psPoints + (pppSlot[b][m] - psEdit);
                        // Beyond either end of the curve the gain of the end point holds. Gains of
                        // several bands add up in dB, so g starts at 0 for each slot.
                        if (P[0].fNoisedB >= n)
                            g[m] += P[0].fGaindB;
                        else if (n >= P[N - 1].fNoisedB)
                            g[m] += P[N - 1].fGaindB;
                        else
                            for (T_INT i = 0; i + 1 < N; ++i)
                            {
                                // Open below and closed above: a noise level exactly on an inner
                                // point belongs to one interval only, otherwise its gain would be
                                // added twice. With the default points at -60 and -45 dB and a
                                // slope of 0.3, a noise of -50 dB gives 10 * 0.3 + 0 = 3 dB.
                                const T_FLOAT fLow = P[i].fNoisedB;
                                if (fLow < n && n <= P[i + 1].fNoisedB)
                                    g[m] += (n - fLow) * P[i].fSlope + P[i].fGaindB;
                            }
                        if (bFloor)
                        {
                            if (g[m] < ps->fMDGCGaindB)
                                g[m] = ps->fMDGCGaindB;
                            if (g[m] < P[N - 1].fGaindB)
                                g[m] = P[N - 1].fGaindB;
                        }
                    }
                }
                // One curve, that of the last band and mel band, picks the
                // rate interval for every mel band of the slot.
                const tTovixNdgcPoint* C = psSet->psPoints + (pppSlot[B - 1][M - 1] - psEdit);
                T_FLOAT* pfS = ps->ppppfNDGCGainMel_dB[r][p][s];
                for (T_INT m = 0; m < M; ++m)
                {
                    T_FLOAT v = pfS[m];
                    const T_FLOAT t = g[m];
                    T_INT k = 0;
                    // The interval is found by the present gain, not by the noise. Gains below the
                    // second point use the first rate and gains above the last but one the final
                    // rate; k stays between 0 and N - 2, the range of the rate arrays. In the
                    // search a gain on a shared point takes the upper interval.
                    if (v <= C[1].fGaindB)
                        k = 0;
                    else if (v >= C[N - 2].fGaindB)
                        k = N - 2;
                    else
                        for (T_INT i = 0; i + 1 < N; ++i)
                            if (C[i].fGaindB <= v && v <= C[i + 1].fGaindB)
                                k = i;
                    const T_FLOAT fInc = psSet->pfGainInc_dBperFrame[k];
                    const T_FLOAT fDec = psSet->pfGainDec_dBperFrame[k];
                    // A step is made only if it does not reach the target; within one step the
                    // gain rests. With a rise of 0.01 dB and a target of 3 dB, a gain of 2.995 dB
                    // stays. This prevents overshoot and swinging around the target. fDec is
                    // negative, so both cases add.
                    if (t > v && v + fInc < t)
                        v += fInc;
                    else if (t <= v && v + fDec > t)
                        v += fDec;
                    pfS[m] = v;
                    ps->pfTempGainMel[m] = TovixAlgCoreMathPow10(v / 20.0f);
                    fAverage += v;
                }
                // pfTempGainMel is scratch space shared by all slots, so it must be converted
                // before the next slot overwrites it.
                TovixAlgCoreCommonInvMelFilterbankProcess(ps->psInvMelFilterbank, ps->pfTempGainMel,
                                                          ppppfGains[r][p][s]);
            }
        }
    }
    // Mean of the gains in dB, not of the linear factors.
    pfAverageGainInDb[0] = fAverage * ps->fNormAverageGain;
}

// Puts the noise estimates back to the floor and the smoothed gains on the first point of their
// curves. The settings, the curves and the state of the music part stay as they are.
int TovixAlgCoreSpeechenhIccSplitterEqNDGCReset(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps)
{
    int iFirst = 0;
    for (T_INT r = 0; r < ps->iNumRows; ++r)
    {
        if (ps->ppsNoiseEst[r] == nullptr)
            continue;
        // A failure does not stop the loop, so the other rows are still reset. The first error is
        // returned, and in that case the smoothed gains are left alone.
        const int iResult = TovixAlgCoreCommonNoiseestReset(ps->ppsNoiseEst[r]);
        if (iResult == 0)
            setNoiseToFloor(ps->ppsNoiseEst[r]);
        else if (iFirst == 0)
            iFirst = iResult;
    }
    if (iFirst != 0)
        return iFirst;
    // Reads the set in use rather than the editing tables, so an edit still waiting for the next
    // frame does not count yet. Only the curve of band 0 gives the starting gain.
    const tPointSet* psSet = TovixAlgCoreFrameSwapCurrent(&ps->sPointSwap);
    for (T_INT r = 0; r < ps->iNumRows; ++r)
        for (T_INT p = 0; p < ps->piNumListenersPerRow[r]; ++p)
            for (T_INT s = 0; s < slotsOf(ps, r, p); ++s)
                for (T_INT m = 0; m < ps->iNumMelBands; ++m)
                    ps->ppppfNDGCGainMel_dB[r][p][s][m] =
                        psSet->psPoints[ps->ppppppsMappingNoiseToGain[r][p][s][0][m] - ps->psPointsEdit].fGaindB;
    return 0;
}

int TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps)
{
    if (ps == nullptr)
        return 0;
    // The parts need the module's memory manager and counts, so they go before the module itself.
    freeParts(ps);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

namespace
{
int refuse(tNd* ps, int iResult, const char* pcWhat)
{
    char acText[160];
    std::snprintf(acText, sizeof acText, "TovixAlgCoreSpeechenhIccSplitterEqNDGCParam: %s", pcWhat);
    // Goes through the limiter of this module, so a caller that keeps sending bad values does not
    // flood the log.
    TovixAlgCoreMessageLimited(&ps->sSetterLimiter, acText, TOVIX_MESSAGE_WARNING);
    return iResult;
}

void slopeOf(tTovixNdgcPoint* P, T_INT i)
{
    // Needs a following point, so i may be at most N - 2.
    const T_FLOAT fDn = P[i + 1].fNoisedB - P[i].fNoisedB;
    // Two points at one noise level bound no interval: the slope is never
    // used, and 0 keeps it finite for the tabs.
    P[i].fSlope = fDn != 0.0f ? (P[i + 1].fGaindB - P[i].fGaindB) / fDn : 0.0f;
}
}  // namespace

// Sets one value by type: 0 the gain and 1 the noise level of a point, 2 the rising and 3 the
// falling rate of an interval. Values out of range are clamped, while bad indices and non-finite
// values are refused with a negative code before anything is changed. The builder turn is held to
// the end, including the publishing.
int TovixAlgCoreSpeechenhIccSplitterEqNDGCParam(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps, int iType, T_FLOAT fValue,
                                                int iRow, int iPos, int iSlot, int iBand, int iMelBand, int iPoint)
{
    BuilderTurn sTurn(ps);
    if (iRow < 0 || iRow >= ps->iNumRows)
        return refuse(ps, -1, "illegal seat row index");
    if (iPos < 0 || iPos >= ps->piNumListenersPerRow[iRow])
        return refuse(ps, -2, "illegal seat position index");
    if (iSlot < 0 || iSlot >= slotsOf(ps, iRow, iPos))
        return refuse(ps, -3, "illegal loudspeaker index");
    if (iBand < 0 || iBand >= ps->iNumAccumulationBands)
        return refuse(ps, -4, "illegal accumulation band index");
    if (iMelBand < 0 || iMelBand >= ps->iNumMelBands)
        return refuse(ps, -5, "illegal mel band index");
    const T_INT N = ps->iNumMappingPoints;
    // Rates belong to intervals, so the highest index is one lower than for points. They are
    // shared by all seats and slots, yet the other indices must be legal for them too.
    const bool bRate = iType == 2 || iType == 3;
    if (iPoint < 0 || iPoint >= (bRate ? N - 1 : N))
        return refuse(ps, -6, "illegal mapping poT_INT index");
    // Gives the same code as an illegal row, but without a message.
    if (iType < 0 || iType > 3)
        return -1;
    if (!std::isfinite(fValue))
        return refuse(ps, -7, "value is not a finite number");
    tTovixNdgcPoint* P = ps->ppppppsMappingNoiseToGain[iRow][iPos][iSlot][iBand][iMelBand];
    if (bRate)
    {
        // The file's range, 0.01 .. 50 dB/s: a rate of 0 would freeze the
        // gain and lose the rate's sign.
        const T_FLOAT fMax = 50.0f * T_FLOAT(ps->iFrameshift) / ps->fSampleRate;
        const T_FLOAT fMin = 0.01f * T_FLOAT(ps->iFrameshift) / ps->fSampleRate;
        // The value is in dB per frame, and its sign is dropped because the type decides the
        // direction. At 0.01 s per frame the limits are 0.0001 and 0.5 dB per frame.
        T_FLOAT fStep = std::fabs(fValue);
        if (fStep > fMax)
            fStep = fMax;
        if (fStep < fMin)
            fStep = fMin;
        // Converted back so that the fields in dB/s, which the parameter table reads and writes,
        // agree with the step in use.
        const T_FLOAT fStepdBs = fStep * ps->fSampleRate / T_FLOAT(ps->iFrameshift);
        if (iType == 2)
        {
            ps->pfGainInc_dBperFrame[iPoint] = fStep;
            ps->pfGainIncreasedBs[iPoint] = fStepdBs;
        }
        else
        {
            ps->pfGainDec_dBperFrame[iPoint] = -fStep;
            ps->pfGainDecreasedBs[iPoint] = fStepdBs;
        }
        publishPointSet(ps);
        return 0;
    }
    if (iType == 0)
        P[iPoint].fGaindB = fValue < -100.0f ? -100.0f : (fValue > 60.0f ? 60.0f : fValue);
    else
        P[iPoint].fNoisedB = fValue < -120.0f ? -120.0f : (fValue > 50.0f ? 50.0f : fValue);
    // A point bounds up to two intervals, so moving it changes the slope before it and the one
    // after it. The first and the last point have only one.
    if (iPoint > 0)
        slopeOf(P, iPoint - 1);
    if (iPoint < N - 1)
        slopeOf(P, iPoint);
    publishPointSet(ps);
    return 0;
}

// Copies a curve out of the editing tables, so it shows edits that the processing may not have
// picked up yet. Returns the number of points copied, the smaller of iNumPoints and the curve's
// length, or -1 for a bad argument.
int TovixAlgCoreSpeechenhIccSplitterEqNDGCGetPoints(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps, int iRow, int iPos,
                                                    int iSlot, int iBand, int iMelBand, tTovixNdgcPoint* psPoints,
                                                    int iNumPoints)
{
    if (ps == nullptr || psPoints == nullptr || iNumPoints < 0)
        return -1;
    // The turn is taken for reading too, so that no point is copied while a setter has changed its
    // level but not yet its slope.
    BuilderTurn sTurn(ps);
    if (iRow < 0 || iRow >= ps->iNumRows || iPos < 0 || iPos >= ps->piNumListenersPerRow[iRow] || iSlot < 0 ||
        iSlot >= slotsOf(ps, iRow, iPos) || iBand < 0 || iBand >= ps->iNumAccumulationBands || iMelBand < 0 ||
        iMelBand >= ps->iNumMelBands)
        return -1;
    const int n = iNumPoints < ps->iNumMappingPoints ? iNumPoints : ps->iNumMappingPoints;
    const tTovixNdgcPoint* P = ps->ppppppsMappingNoiseToGain[iRow][iPos][iSlot][iBand][iMelBand];
    for (int i = 0; i < n; ++i)
        psPoints[i] = P[i];
    return n;
}

// Shifts the points of all curves by the given amounts in dB and publishes them once at the end,
// so the processing sees the whole shift in one frame. The amounts are relative: a second call
// adds to the first.
int TovixAlgCoreSpeechenhIccSplitterEqNDGCGlobalCorrection(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps,
                                                           T_FLOAT fCorrGain, T_FLOAT fCorrNoise)
{
    // Checked before the sums are touched, as a NaN added once would stay in them for good.
    if (!std::isfinite(fCorrGain) || !std::isfinite(fCorrNoise))
        return -1;
    BuilderTurn sTurn(ps);
    // The sums record what was asked for, without clamping, while the points below are clamped. A
    // gain of 55 dB raised by 10 stops at 60, and lowered by 10 again it becomes 50, although the
    // sum is back at 0.
    ps->fGlobalCorrNoise += fCorrNoise;
    ps->fGlobalCorrGain += fCorrGain;
    TovixAlgCoreFieldStore(&ps->sGlobalCorrSums,
                           tTovixAlgCoreSpeechenhIccSplitterEqNDGCCorrection{ps->fGlobalCorrGain, ps->fGlobalCorrNoise});
    const T_INT N = ps->iNumMappingPoints;
    for (T_INT r = 0; r < ps->iNumRows; ++r)
        for (T_INT p = 0; p < ps->piNumListenersPerRow[r]; ++p)
            for (T_INT s = 0; s < slotsOf(ps, r, p); ++s)
                for (T_INT b = 0; b < ps->iNumAccumulationBands; ++b)
                    for (T_INT m = 0; m < ps->iNumMelBands; ++m)
                    {
                        tTovixNdgcPoint* P = ps->ppppppsMappingNoiseToGain[r][p][s][b][m];
                        for (T_INT i = 0; i < N; ++i)
                        {
                            const T_FLOAT fNoise = P[i].fNoisedB + fCorrNoise;
                            const T_FLOAT fGain = P[i].fGaindB + fCorrGain;
                            P[i].fNoisedB = fNoise < -120.0f ? -120.0f : (fNoise > 50.0f ? 50.0f : fNoise);
                            P[i].fGaindB = fGain < -100.0f ? -100.0f : (fGain > 60.0f ? 60.0f : fGain);
                            // Point i - 1 is already shifted at this time, so both ends of the
                            // interval are final. The slope has to be recomputed because clamping
                            // may have moved one end less than the other.
                            if (i > 0)
                                slopeOf(P, i - 1);
                        }
                    }
    publishPointSet(ps);
    return 0;
}
