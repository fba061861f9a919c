#ifndef TOVIX_GUI_AMBSIM_CALIB_ALGSTRUCT_H
#define TOVIX_GUI_AMBSIM_CALIB_ALGSTRUCT_H
// Parameter objects of the calibration: the calibration itself ("Mapping
// Matrix" and "Frame Delay Matrix" registered, its "Calibration" section),
// the delay module (its two rings registered with their true size, again
// after every reallocation; its "Delay Module" section) and the equaliser
// (its spectra under "Equalizer" / "Power Spectra"; its "Equalizer"
// section, gains in dB and the adaptation factor in dB/s).  GUI thread; the
// records must outlive the objects.

#include <QString>

#include <memory>

struct tTovixAlgCoreAmbsimCalib;
struct tTovixAlgCoreAmbsimCalibDelay;
struct tTovixAlgCoreAmbsimCalibEqual;
class TovixAlgstructAmbsimCalibRoomest;
class TovixPlotterCategory;

class TovixAlgstructAmbsimCalibDelay
{
public:
    explicit TovixAlgstructAmbsimCalibDelay(tTovixAlgCoreAmbsimCalibDelay* psDelay);
    QString writeIniSection(const QString& indent, const QString& keyPrefix) const;
    // Registers the rings as they are now, replacing entries of rings that
    // were reallocated since (a ring of size 0 is not registered).  Call it
    // after the delays were set (the room estimation's refresh).  Number of
    // rings registered.
    int registerBuffers();

private:
    tTovixAlgCoreAmbsimCalibDelay* m_psDelay;  // not owned
};

class TovixAlgstructAmbsimCalibEqual
{
public:
    TovixAlgstructAmbsimCalibEqual(tTovixAlgCoreAmbsimCalibEqual* psEqual, TovixPlotterCategory* pParent);
    QString writeIniSection(const QString& indent, const QString& keyPrefix) const;
    // Spectra that joined "Power Spectra".
    int scenarioSignals() const { return m_iInScenario; }

private:
    tTovixAlgCoreAmbsimCalibEqual* m_psEqual;  // not owned
    int m_iInScenario = 0;
};

class TovixAlgstructAmbsimCalib
{
public:
    TovixAlgstructAmbsimCalib(tTovixAlgCoreAmbsimCalib* psCalib, TovixPlotterCategory* pParent);
    ~TovixAlgstructAmbsimCalib();
    TovixAlgstructAmbsimCalib(const TovixAlgstructAmbsimCalib&) = delete;
    TovixAlgstructAmbsimCalib& operator=(const TovixAlgstructAmbsimCalib&) = delete;

    // "Calibration" with the sections of the enabled sub-modules.
    QString writeIniSection(const QString& indent, const QString& keyPrefix) const;
    // After a refresh of the room estimation: the delay rings again.
    void refreshRegistrations();
    // The same for the calibration object made last (while it exists): a
    // refresh of the room estimation reaches the family tab, not the
    // parameter objects, so the tab asks through this.  GUI thread.
    static void refreshLiveRegistrations();

    TovixAlgstructAmbsimCalibRoomest* roomest() const { return m_pRoomest.get(); }
    TovixAlgstructAmbsimCalibDelay* delay() const { return m_pDelay.get(); }
    TovixAlgstructAmbsimCalibEqual* equal() const { return m_pEqual.get(); }

private:
    tTovixAlgCoreAmbsimCalib* m_psCalib;  // not owned
    std::unique_ptr<TovixAlgstructAmbsimCalibRoomest> m_pRoomest;
    std::unique_ptr<TovixAlgstructAmbsimCalibDelay> m_pDelay;
    std::unique_ptr<TovixAlgstructAmbsimCalibEqual> m_pEqual;
};

#endif
