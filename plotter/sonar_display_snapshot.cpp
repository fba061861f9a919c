// The sonar plots' copy of the sonar's latest published result.

#include "plotter/sonar_display_snapshot.h"

#include <algorithm>
#include <cstring>

#include "core/uwsigpro/sonar/mctrl_unit.h"
#include "core/uwsigpro/sonar/tracking.h"

// Builds a [frame][cell][beam] pointer table over one flat block of floats. The pointers hold
// addresses inside m_values and m_rowPointers, so neither vector may be resized after this
// constructor.
TovixSonarDisplaySnapshot::TovixSonarDisplaySnapshot(int numFrames, int numRangeCells, int numBeams)
    : m_numFrames(std::max(1, numFrames)),
      m_numRangeCells(std::max(0, numRangeCells)),
      m_numBeams(std::max(0, numBeams))
{
    // At least one value, so that every row pointer is a real address.
    m_values.assign(std::max<size_t>(1, size_t(m_numFrames) * m_numRangeCells * m_numBeams), 0.0f);
    // At least one entry here too, so that a frame pointer is a real address even with zero range
    // cells.
    m_rowPointers.resize(std::max<size_t>(1, size_t(m_numFrames) * m_numRangeCells));
    m_framePointers.resize(m_numFrames);
    for (int f = 0; f < m_numFrames; ++f)
    {
        // With 100 cells and 50 beams, frame 1, cell 2 starts at value (1 * 100 + 2) * 50 = 5100.
        for (int r = 0; r < m_numRangeCells; ++r)
            m_rowPointers[size_t(f) * m_numRangeCells + r] =
                m_values.data() + (size_t(f) * m_numRangeCells + r) * m_numBeams;
        m_framePointers[f] = m_rowPointers.data() + size_t(f) * m_numRangeCells;
    }
    // The contacts are sized, not just reserved, because copySet() writes them with memcpy. The
    // track vectors only reserve their capacity: assign() sets their length on each copy and,
    // within that capacity, does not reallocate.
    m_contacts.resize(TOVIX_SONAR_CONTACT_CAPACITY);
    m_tracks.reserve(TOVIX_SONAR_TRACK_LIST_CAPACITY);
    m_trackContacts.reserve(TOVIX_SONAR_TRACK_CONTACT_CAPACITY);
}

bool TovixSonarDisplaySnapshot::copySet(const tTovixAlgCoreSonarDetectionSet* psSet)
{
    if (psSet == nullptr)
        return false;
    // A set without a map leaves the earlier frames in place, while the contacts and tracks below
    // are still replaced.
    if (psSet->pppfDetectorMap != nullptr)
        for (int f = 0; f < m_numFrames; ++f)
            for (int r = 0; r < m_numRangeCells; ++r)
                std::memcpy(m_framePointers[f][r], psSet->pppfDetectorMap[f][r], sizeof(float) * m_numBeams);
    // The published count is outside input to the plots: never beyond the
    // records there are.
    m_numContacts = std::max(0, std::min<int>(psSet->iNumContacts, TOVIX_SONAR_CONTACT_CAPACITY));
    if (psSet->psContactData == nullptr)
        m_numContacts = 0;
    // Records from m_numContacts on keep values of earlier copies, so readers must stop at the
    // count.
    if (m_numContacts > 0)
        std::memcpy(m_contacts.data(), psSet->psContactData, sizeof(tTovixAlgCoreSonarContactData) * m_numContacts);
    const int numTracks = psSet->psTracks != nullptr
                              ? std::max(0, std::min<int>(psSet->iNumTracks, TOVIX_SONAR_TRACK_LIST_CAPACITY))
                              : 0;
    const int numTrackContacts =
        psSet->psTrackContacts != nullptr
            ? std::max(0, std::min<int>(psSet->iNumTrackContacts, TOVIX_SONAR_TRACK_CONTACT_CAPACITY))
            : 0;
    // For a null array the count is 0, so this is an empty range and the vector is cleared.
    m_tracks.assign(psSet->psTracks, psSet->psTracks + numTracks);
    m_trackContacts.assign(psSet->psTrackContacts, psSet->psTrackContacts + numTrackContacts);
    // A list whose contacts lie outside the copied array is cut to what is there.
    for (tTovixAlgCoreSonarTrackSnapshotList& list : m_tracks)
    {
        // The start is bounded first because the count is cut against it. With 10 contacts copied,
        // a list with start 8 and count 5 keeps 2, and one with start 12 becomes start 10, count
        // 0.
        list.iFirstContact = std::max(0, std::min(list.iFirstContact, numTrackContacts));
        list.iNumContacts = std::max(0, std::min(list.iNumContacts, numTrackContacts - list.iFirstContact));
    }
    m_trackNumbering = psSet->iTrackNumbering;
    m_pingNumber = psSet->iPingNumber;
    ++m_copies;
    return true;
}

bool TovixSonarDisplaySnapshot::take(tTovixAlgCoreSonar* psSonar)
{
    // The combined frame comes on top of the spreads, so 2 allocated spreads serve a copy of 3
    // frames. The sizes are checked before the set is acquired, so this exit has nothing to
    // release.
    if (psSonar == nullptr || psSonar->iAllocSpreads + 1 < m_numFrames || psSonar->iAllocCells < m_numRangeCells ||
        psSonar->iAllocBeams < m_numBeams)
        return false;
    const tTovixAlgCoreSonarDetectionSet* psSet = TovixAlgCoreSonarAcquireDetectionSet(psSonar);
    const bool ok = copySet(psSet);
    // Released whether or not the copy succeeded; from here on only the copy is read.
    TovixAlgCoreSonarReleaseDetectionSet(psSonar, psSet);
    return ok;
}

bool TovixSonarDisplaySnapshot::copyCones(const tTovixAlgCoreSonarMctrlConeSet* psSet)
{
    if (psSet == nullptr)
        return false;
    const int numTracks = std::max(0, std::min<int>(psSet->iNumTracks, TOVIX_SONAR_TRACK_LIST_CAPACITY));
    m_coneNumPoints = std::max(0, psSet->iNumPoints);
    m_coneTrackIds.assign(psSet->piTrackIds, psSet->piTrackIds + numTracks);
    // Three floats per point, track after track: 4 tracks of 30 points give 360 floats, and track
    // t starts at t * 30 * 3.
    m_conePoints.assign(psSet->pfPoints, psSet->pfPoints + size_t(numTracks) * m_coneNumPoints * 3);
    m_coneCycle = psSet->iCycle;
    return true;
}

// Cones are taken by their own call, apart from take(), and do not count in m_copies. coneCycle()
// tells which cycle they belong to.
bool TovixSonarDisplaySnapshot::takeCones(tTovixAlgCoreSonarMctrlUnit* psUnit)
{
    if (psUnit == nullptr)
        return false;
    const tTovixAlgCoreSonarMctrlConeSet* psSet = TovixAlgCoreSonarMctrlUnitAcquireCone(psUnit);
    const bool ok = copyCones(psSet);
    TovixAlgCoreSonarMctrlUnitReleaseCone(psUnit, psSet);
    return ok;
}
