#ifndef TOVIX_GUI_AMBSIM_ROOMEST_ALGSTRUCT_H
#define TOVIX_GUI_AMBSIM_ROOMEST_ALGSTRUCT_H
// Parameter object of the room estimation: the excitation, the mapping
// matrix and the estimated frequency responses registered for plotting
// under "Room estimation", the NLMS's own object, and the "Room Estimation"
// section.  GUI thread; the record must outlive the object.

#include <QString>

#include <memory>

struct tTovixAlgCoreAmbsimRoomest;
class TovixAlgstructCommonNlms;
class TovixPlotterCategory;

class TovixAlgstructAmbsimCalibRoomest
{
public:
    TovixAlgstructAmbsimCalibRoomest(tTovixAlgCoreAmbsimRoomest* psRoomest, TovixPlotterCategory* pParent);
    ~TovixAlgstructAmbsimCalibRoomest();
    TovixAlgstructAmbsimCalibRoomest(const TovixAlgstructAmbsimCalibRoomest&) = delete;
    TovixAlgstructAmbsimCalibRoomest& operator=(const TovixAlgstructAmbsimCalibRoomest&) = delete;

    QString writeIniSection(const QString& indent, const QString& keyPrefix) const;
    bool signalsRegistered() const { return m_bRegistered; }

private:
    tTovixAlgCoreAmbsimRoomest* m_psRoomest;  // not owned
    std::unique_ptr<TovixAlgstructCommonNlms> m_pNlms;
    bool m_bRegistered = false;
};

#endif
