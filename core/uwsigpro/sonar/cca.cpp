/*
 * Turns one ping's detection map into contact records by finding its connected regions. Process
 * runs label, which gives each set cell to a region and merges regions that turn out to touch,
 * then copies the region list out and derives one contact from each region's peak. Regions are
 * records of a pool allocated by Init, linked newest first, and each pixel of the label matrix
 * points straight at its region. The pool and the list must be empty when label starts, so Init
 * empties them first and Process rewinds them after each pass.
 */
#include "core/uwsigpro/sonar/cca.h"

#include <cmath>

#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSonarCca tCca;
typedef tTovixAlgCoreSonarCcaRegion tRegion;
typedef tTovixAlgCoreSonarCcaPixel tPixel;

// The row, column and pool sizes are read from the instance, so Init has to set them before it
// calls TovixAlgCoreModuleAllocArrays.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tCca, ppSLabelsCCLLabels, ps->iNumRows, ps->iNumCols),
    TOVIX_MODULE_ARRAY(tCca, psRegionBuffer, TovixAlgCoreAtLeastOne(ps->iRegionPoolSize)),
};

const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tCca, "cca_processing", "cca processing",
                                                        TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// Start value for the minimum indices of an empty region. It must not be below any real beam or
// range index, or the first pixel would not replace it; this holds for indices up to 65535.
const uint32_t kNoIndex = 65535;

void TovixAlgCoreSonarCcaSetRegionPool(tCca* ps)
{
    ps->iRegionPoolFill = 0;
    ps->psRegionList = nullptr;
}

// Forgets all regions at once by rewinding the fill count; the records themselves are not cleared.
// NewRegion sets every field again when it hands a record out.
void TovixAlgCoreSonarCcaRestartRegionPool(tCca* ps)
{
    ps->iRegionPoolFill = 0;
    ps->psRegionList = nullptr;
}

// Next pool record, put at the front of the region list; null when the pool
// is used up (reported once).
tRegion* TovixAlgCoreSonarCcaNewRegion(tCca* ps)
{
    if (ps->iRegionPoolFill >= ps->iRegionPoolSize)
    {
        // Counts refused requests, not finished regions: with the pool full, three adjoining set
        // cells without a labelled neighbour ask one after the other and add 3.
        ++ps->iNumRegionsRefused;
        if (ps->bPoolFullReported == 0)
        {
            ps->bPoolFullReported = 1;
            TovixAlgCoreMessagePost("CCA: the region pool is full; further regions of this ping are left out.", 2);
        }
        return nullptr;
    }
    tRegion* psRegion = &ps->psRegionBuffer[ps->iRegionPoolFill++];
    psRegion->psFirstPixel = psRegion->psLastPixel = nullptr;
    psRegion->fCount = 0.0f;
    psRegion->fPeakRange = psRegion->fPeakBeam = 0.0f;
    psRegion->fPeakValue = 0.0f;
    psRegion->iMinRange = psRegion->iMinBeam = kNoIndex;
    psRegion->iMaxRange = psRegion->iMaxBeam = 0;
    psRegion->psPrev = nullptr;
    psRegion->psNext = ps->psRegionList;
    if (ps->psRegionList != nullptr)
        ps->psRegionList->psPrev = psRegion;
    ps->psRegionList = psRegion;
    return psRegion;
}

// Pixel (r, c) joins the region.  The first pixel always sets the peak
// position, so a region of zero amplitudes has its peak inside itself.
void TovixAlgCoreSonarCcaAddPixel(tRegion* psRegion, tPixel* psPixel, int r, int c, T_FLOAT fValue)
{
    psPixel->psNext = nullptr;
    psPixel->psRegion = psRegion;
    if (psRegion->psLastPixel != nullptr)
        psRegion->psLastPixel->psNext = psPixel;
    else
        psRegion->psFirstPixel = psPixel;
    psRegion->psLastPixel = psPixel;
    // The comparison is strict, so among equal amplitudes the earliest pixel keeps the peak
    // position. The test for a zero count has to come before the count is raised below.
    if (fValue > psRegion->fPeakValue || psRegion->fCount == 0.0f)
    {
        psRegion->fPeakRange = T_FLOAT(c);
        psRegion->fPeakBeam = T_FLOAT(r);
    }
    if (fValue > psRegion->fPeakValue)
        psRegion->fPeakValue = fValue;
    psRegion->fCount += 1.0f;
    const uint32_t uc = uint32_t(c), ur = uint32_t(r);
    if (uc < psRegion->iMinRange)
        psRegion->iMinRange = uc;
    if (uc > psRegion->iMaxRange)
        psRegion->iMaxRange = uc;
    if (ur < psRegion->iMinBeam)
        psRegion->iMinBeam = ur;
    if (ur > psRegion->iMaxBeam)
        psRegion->iMaxBeam = ur;
}

// B joins A; B leaves the region list (its pool record stays used).
void TovixAlgCoreSonarCcaMergeRegions(tCca* ps, tRegion* psA, tRegion* psB)
{
    if (psA == psB)
        return;
    // Every pixel of B is redirected, so a pixel's psRegion is the current region without any
    // chain to follow. The cost grows with B's size, which is why mergeBySize passes the smaller
    // region as B.
    for (tPixel* p = psB->psFirstPixel; p != nullptr; p = p->psNext)
        p->psRegion = psA;
    // B's pixel list is hooked on behind A's last pixel as a whole; the links inside it stay
    // valid.
    if (psB->psFirstPixel != nullptr)
    {
        if (psA->psLastPixel != nullptr)
            psA->psLastPixel->psNext = psB->psFirstPixel;
        else
            psA->psFirstPixel = psB->psFirstPixel;
        psA->psLastPixel = psB->psLastPixel;
    }
    psA->fCount += psB->fCount;
    // On equal peak values B's position wins, unlike in AddPixel, where the earlier pixel stays.
    if (!(psA->fPeakValue > psB->fPeakValue))
    {
        psA->fPeakRange = psB->fPeakRange;
        psA->fPeakBeam = psB->fPeakBeam;
        psA->fPeakValue = psB->fPeakValue;
    }
    if (psB->iMinRange < psA->iMinRange)
        psA->iMinRange = psB->iMinRange;
    if (psB->iMaxRange > psA->iMaxRange)
        psA->iMaxRange = psB->iMaxRange;
    if (psB->iMinBeam < psA->iMinBeam)
        psA->iMinBeam = psB->iMinBeam;
    if (psB->iMaxBeam > psA->iMaxBeam)
        psA->iMaxBeam = psB->iMaxBeam;
    // If B is the newest region it has no predecessor, and the list head itself must move on to
    // B's successor.
    if (psB->psPrev != nullptr)
        psB->psPrev->psNext = psB->psNext;
    else
        ps->psRegionList = psB->psNext;
    if (psB->psNext != nullptr)
        psB->psNext->psPrev = psB->psPrev;
    psB->psPrev = psB->psNext = nullptr;
    psB->psFirstPixel = psB->psLastPixel = nullptr;
}

// Merges the regions of two labelled neighbours: the larger absorbs the
// smaller, on equal counts the first named.  The survivor.
tRegion* mergeBySize(tCca* ps, tRegion* psFirst, tRegion* psSecond)
{
    if (psFirst == psSecond)
        return psFirst;
    // A pixel is only redirected into a region at least as large as its own, so its region at
    // least doubles each time. A region of n pixels therefore redirects each of them at most about
    // log2(n) times.
    if (psSecond->fCount > psFirst->fCount)
    {
        TovixAlgCoreSonarCcaMergeRegions(ps, psSecond, psFirst);
        return psSecond;
    }
    TovixAlgCoreSonarCcaMergeRegions(ps, psFirst, psSecond);
    return psFirst;
}

// Writes the region list output; the number of regions.
int TovixAlgCoreSonarCcaListRegions(const tCca* ps, T_FLOAT* pfRegions)
{
    // A null pfRegions is allowed and yields just the count. Otherwise region n starts at float
    // 8n, so the third newest begins at pfRegions[16].
    int n = 0;
    for (const tRegion* p = ps->psRegionList; p != nullptr; p = p->psNext, ++n)
    {
        if (pfRegions == nullptr)
            continue;
        T_FLOAT* pf = pfRegions + n * TOVIX_SONAR_CCA_REGION_FLOATS;
        pf[0] = p->fPeakRange;
        pf[1] = p->fPeakBeam;
        pf[2] = p->fCount;
        pf[3] = p->fPeakValue;
        pf[4] = T_FLOAT(p->iMinRange);
        pf[5] = T_FLOAT(p->iMaxRange);
        pf[6] = T_FLOAT(p->iMinBeam);
        pf[7] = T_FLOAT(p->iMaxBeam);
    }
    return n;
}

// Scans row by row and looks only at the west, north-west, north and north-east neighbours. These
// were all visited earlier in the same pass, so pointers left in the matrix by the last ping are
// overwritten before they are read.
void label(tCca* ps, const T_FLOAT* const* ppfAmplitude, const T_BOOL* const* ppbDetection)
{
    const int R = ps->iNumRows, C = ps->iNumCols;
    tPixel** pp = ps->ppSLabelsCCLLabels;
    ps->iNumRegionsRefused = 0;
    for (int r = 0; r < R; ++r)
    {
        tPixel* psRow = pp[r];
        const tPixel* psAbove = r > 0 ? pp[r - 1] : nullptr;
        for (int c = 0; c < C; ++c)
        {
            tPixel* psPixel = &psRow[c];
            psPixel->psNext = nullptr;
            psPixel->psRegion = nullptr;
            if (ppbDetection[r][c] == 0)
                continue;
            // A neighbour counts as set when it was labelled (cells left out
            // because the pool was full count as unset).
            tRegion* psW = c > 0 ? psRow[c - 1].psRegion : nullptr;
            tRegion* psNW = psAbove != nullptr && c > 0 ? psAbove[c - 1].psRegion : nullptr;
            tRegion* psN = psAbove != nullptr ? psAbove[c].psRegion : nullptr;
            tRegion* psNE = psAbove != nullptr && c < C - 1 ? psAbove[c + 1].psRegion : nullptr;
            tRegion* psJoin = nullptr;
            if (r == 0)
                psJoin = psW;
            else if (c == 0)
                psJoin = psN != nullptr ? psN : psNE;
            else if (psW != nullptr)
            {
                // North-west and north touch the west cell and already share its region; only
                // north-east can belong to another one.
                if (psNE != nullptr)
                    mergeBySize(ps, psW, psNE);
                // Read again from the pixel, because the merge may have absorbed psW into psNE's
                // region; psW would then be an emptied record off the list.
                psJoin = psRow[c - 1].psRegion;
            }
            else if (psNW != nullptr)
            {
                // With the north cell set, all three upper cells already share a region and this
                // does nothing. With it unset, the current cell is the bridge between two regions,
                // and on equal counts the north-east one survives.
                if (psNE != nullptr)
                    mergeBySize(ps, psNE, psNW);
                psJoin = psAbove[c - 1].psRegion;
            }
            else if (psN != nullptr)
                psJoin = psN;
            else
                psJoin = psNE;
            if (psJoin == nullptr)
                psJoin = TovixAlgCoreSonarCcaNewRegion(ps);
            if (psJoin != nullptr)
                TovixAlgCoreSonarCcaAddPixel(psJoin, psPixel, r, c, ppfAmplitude[c][r]);
        }
    }
}

}  // namespace

T_FLOAT TovixAlgCoreSonarCcaEffectiveCellLength(T_INT iRangeCellSamples, T_FLOAT fSoundVelocity, T_FLOAT fSampleRate)
{
    if (fSampleRate <= 0.0f)
        return 0.0f;
    // Computed in double and rounded once at the end. Example: 32 samples at 1500 m/s and 48000 Hz
    // give 32 * 1500 / 48000 = 1.0 m of two-way path.
    return T_FLOAT(double(iRangeCellSamples) * double(fSoundVelocity) / double(fSampleRate));
}

tTovixAlgCoreSonarCca* TovixAlgCoreSonarCcaInit(tTovixAlgCoreMemManagement* psMemParent,
                                                tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                T_FLOAT fSampleRate, T_FLOAT fDetectionTime, T_INT iMaxContacts,
                                                T_INT iNumCols, T_INT iNumRows, T_FLOAT fFanWidth,
                                                T_FLOAT fAngularResolution, T_INT iNumSimulatedTargets,
                                                T_BOOL bDopplerDataUsage, T_FLOAT fRangeCellLength)
{
    TovixAlgCoreMessage("Initialization of the CCA processing module...", 0);
    if (iNumCols < 1 || iNumRows < 1 || iMaxContacts < 0)
    {
        TovixAlgCoreMessage("CCA: the map needs at least one beam and one range cell.", 3);
        return nullptr;
    }
    tCca* ps = TovixAlgCoreModuleCreate<tCca>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->bCcaAvailable = 1;
    ps->bCcaActive = 1;
    ps->bSpeedFilter = 0;
    ps->bClutterFilter = 0;
    ps->fClutterSpeedMin = -0.5f;
    ps->fClutterSpeedMax = 0.5f;
    ps->fSpeedMin = -10.0f;
    ps->fSpeedMax = 10.0f;
    ps->bDopplerDataUsage = bDopplerDataUsage;
    ps->fDetectionTime = fDetectionTime;
    ps->iMaxContacts = iMaxContacts;
    // Capped to the contact capacity: 12 simulated targets with room for 10 contacts become 10.
    ps->iNumSimulatedTargets = iNumSimulatedTargets > iMaxContacts ? iMaxContacts : iNumSimulatedTargets;
    ps->iNumRows = iNumRows;
    ps->iNumCols = iNumCols;
    ps->fFanWidth = fFanWidth;
    ps->fAngularResolution = fAngularResolution;
    ps->fRangeCellLength = fRangeCellLength;
    // Cells that start a region never touch each other, so a 2 x 2 block starts at most one, and
    // for even R and C the pool always suffices. With odd sizes requests can be refused: 3 x 3
    // gives 9 / 4 = 2 records, while four set corners ask for 4. The product is formed in 64 bits,
    // since 50000 x 50000 exceeds a 32-bit int.
    ps->iRegionPoolSize = int((int64_t(iNumRows) * iNumCols) / 4);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    TovixAlgCoreSonarCcaSetRegionPool(ps);
    return ps;
}

// Takes a copy so that all contacts of a ping are judged by the same switches and limits, even if
// the tab changes them meanwhile.
tTovixAlgCoreSonarCcaSpeedFilters TovixAlgCoreSonarCcaLoadSpeedFilters(const tTovixAlgCoreSonarCca* ps)
{
    tTovixAlgCoreSonarCcaSpeedFilters s;
    const bool bDoppler = ps->bDopplerDataUsage != 0;
    s.bSpeed = bDoppler && TovixAlgCoreFieldLoad(&ps->bSpeedFilter) != 0 ? 1 : 0;
    s.bClutter = bDoppler && TovixAlgCoreFieldLoad(&ps->bClutterFilter) != 0 ? 1 : 0;
    s.fSpeedMin = TovixAlgCoreFieldLoad(&ps->fSpeedMin);
    s.fSpeedMax = TovixAlgCoreFieldLoad(&ps->fSpeedMax);
    s.fClutterSpeedMin = ps->fClutterSpeedMin;
    s.fClutterSpeedMax = ps->fClutterSpeedMax;
    return s;
}

T_BOOL TovixAlgCoreSonarCcaFilteredOut(const tTovixAlgCoreSonarCcaSpeedFilters* p, T_FLOAT fSpeed)
{
    // The limits themselves pass: with -10 to 10 m/s, 10 is kept and 10.5 is marked. The clutter
    // test below also keeps its limits: with -0.5 to 0.5 m/s, 0 is marked and 0.5 is kept.
    if (p->bSpeed && (fSpeed < p->fSpeedMin || fSpeed > p->fSpeedMax))
        return 1;
    if (p->bClutter && p->fClutterSpeedMin < fSpeed && fSpeed < p->fClutterSpeedMax)
        return 1;
    return 0;
}

void TovixAlgCoreSonarCcaProcess(tTovixAlgCoreSonarCca* ps, T_INT iSignalType,
                                 tTovixAlgCoreSonarContactData* psContacts, const T_FLOAT* const* ppfAmplitude,
                                 const T_BOOL* const* ppbDetection, T_INT* piNumContacts, T_FLOAT* pfRegions,
                                 T_INT* piNumSimulatedTargets, T_FLOAT* pfReserved)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // When inactive, the two outputs after this block are still written; pfRegions is left
    // untouched like the contacts.
    if (TovixAlgCoreFieldLoad(&ps->bCcaActive) != 0)
    {
        const tTovixAlgCoreSonarCcaSpeedFilters sFilters = TovixAlgCoreSonarCcaLoadSpeedFilters(ps);
        label(ps, ppfAmplitude, ppbDetection);
        const int iCount = TovixAlgCoreSonarCcaListRegions(ps, pfRegions);
        // The list is newest first, so when there are more regions than room the ones at its old
        // end get no contact, though pfRegions still lists them.
        const int iNum = iCount < ps->iMaxContacts ? iCount : ps->iMaxContacts;
        const tRegion* psRegion = ps->psRegionList;
        for (int i = 0; i < iNum; ++i, psRegion = psRegion->psNext)
        {
            tTovixAlgCoreSonarContactData* pc = &psContacts[i];
            // Beam 0 lies at minus half the fan width: with a 120 degree fan and 1 degree steps,
            // beam 30 gives 30 - 60 = -30 degrees.
            pc->fAzimuth = psRegion->fPeakBeam * ps->fAngularResolution - ps->fFanWidth * 0.5f;
            pc->fElevation = 90.0f;
            // The cell length is a two-way path, hence the half: range cell 40 with 1.0 m cells
            // lies at 20 m.
            pc->fRange = psRegion->fPeakRange * 0.5f * ps->fRangeCellLength;
            pc->fSpeed = 0.0f;
            pc->fSignalType = T_FLOAT(iSignalType);
            pc->fReserved = 0.0f;
            // Amplitude to decibels: a peak of 1000 gives 60 dB.
            pc->fLevel = 20.0f * std::log10(psRegion->fPeakValue);
            pc->iTrackNumber = 0;
            pc->bReserved = 0;
            // A filtered contact is only marked; it keeps its place and counts in the number of
            // contacts.
            pc->bFilteredOut = TovixAlgCoreSonarCcaFilteredOut(&sFilters, pc->fSpeed);
        }
        *piNumContacts = iNum;
        // Has to follow the contact loop, which walks the list this clears. Without it the next
        // pass would add its regions to those of this ping.
        TovixAlgCoreSonarCcaRestartRegionPool(ps);
    }
    *piNumSimulatedTargets = ps->iNumSimulatedTargets;
    *pfReserved = 0.0f;
}

int TovixAlgCoreSonarCcaReset(tTovixAlgCoreSonarCca* ps)
{
    ps->bPoolFullReported = 0;
    TovixAlgCoreSonarCcaRestartRegionPool(ps);
    return 0;
}

int TovixAlgCoreSonarCcaFree(tTovixAlgCoreSonarCca* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
