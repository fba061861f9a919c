#ifndef TOVIX_PLOTTER_SONAR_DISPLAY_SNAPSHOT_H
#define TOVIX_PLOTTER_SONAR_DISPLAY_SNAPSHOT_H

// What the sonar plots show, copied whole from the sonar's latest published
// result once per refresh tick: the display frames, the ping's contacts, the
// track store's copy and the prediction cones.  The plots read only this
// copy (the raster on its render threads too, joined before the next tick),
// never the sonar's live buffers or track lists, so a frame is never torn
// and a list is never freed under a reader.  Track display states go back to
// the tracking as posted requests (tracking.h), addressed under the
// numbering of the copy they were chosen in.
//
// The arrays are allocated once for the sizes given at construction, so
// their addresses stay valid for the plots' lifetime.  GUI thread only.

#include <cstdint>
#include <vector>

#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/contacts.h"

struct tTovixAlgCoreSonarMctrlConeSet;
struct tTovixAlgCoreSonarMctrlUnit;

class TovixSonarDisplaySnapshot
{
public:
    // numFrames: the spreads and the combined frame (spreads + 1).
    TovixSonarDisplaySnapshot(int numFrames, int numRangeCells, int numBeams);

    // [frame][range cell][beam], stable for the object's lifetime.
    float*** frames() { return m_framePointers.data(); }
    int numFrames() const { return m_numFrames; }
    int numRangeCells() const { return m_numRangeCells; }
    int numBeams() const { return m_numBeams; }

    // The ping's contacts, at most TOVIX_SONAR_CONTACT_CAPACITY (a larger
    // published count is clamped).
    const tTovixAlgCoreSonarContactData* contacts() const { return m_contacts.data(); }
    const int* numContactsAddress() const { return &m_numContacts; }
    int numContacts() const { return m_numContacts; }

    // The tracks in chain order and their contacts, oldest first.
    const std::vector<tTovixAlgCoreSonarTrackSnapshotList>& tracks() const { return m_tracks; }
    const std::vector<tTovixAlgCoreSonarTrackSnapshotContact>& trackContacts() const { return m_trackContacts; }
    // The store's count of list deletions the copy was made under.
    int trackNumbering() const { return m_trackNumbering; }
    int pingNumber() const { return m_pingNumber; }

    // Cones: per predicted track its id and 3 * lines points (x, y, z in
    // metres: first boundary, centre line, second boundary).
    int coneNumPoints() const { return m_coneNumPoints; }
    const std::vector<int32_t>& coneTrackIds() const { return m_coneTrackIds; }
    const std::vector<float>& conePoints() const { return m_conePoints; }
    int coneCycle() const { return m_coneCycle; }

    // Copies a published set (its detector map [frames][cells][beams] at
    // least as large as this copy).  False, and nothing changed, for null.
    bool copySet(const tTovixAlgCoreSonarDetectionSet* psSet);
    // The sonar's latest published set, held only while it is copied.
    // False before the first job or when the sonar's buffers are smaller
    // than this copy.
    bool take(tTovixAlgCoreSonar* psSonar);
    bool copyCones(const tTovixAlgCoreSonarMctrlConeSet* psSet);
    bool takeCones(tTovixAlgCoreSonarMctrlUnit* psUnit);

    // Copies taken since construction.
    int copies() const { return m_copies; }

private:
    int m_numFrames, m_numRangeCells, m_numBeams;
    std::vector<float> m_values;
    std::vector<float*> m_rowPointers;
    std::vector<float**> m_framePointers;
    std::vector<tTovixAlgCoreSonarContactData> m_contacts;
    int m_numContacts = 0;
    std::vector<tTovixAlgCoreSonarTrackSnapshotList> m_tracks;
    std::vector<tTovixAlgCoreSonarTrackSnapshotContact> m_trackContacts;
    int m_trackNumbering = 0;
    int m_pingNumber = 0;
    int m_coneNumPoints = 0;
    int m_coneCycle = 0;
    std::vector<int32_t> m_coneTrackIds;
    std::vector<float> m_conePoints;
    int m_copies = 0;
};

#endif
