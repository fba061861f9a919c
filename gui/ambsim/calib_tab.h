#ifndef TOVIX_GUI_AMBSIM_CALIB_TAB_H
#define TOVIX_GUI_AMBSIM_CALIB_TAB_H
// Pages of the calibration: the block diagram "Main" (room estimation,
// delay and equaliser between the microphone, reference and loudspeaker
// spectra, an "On" box beside every block) and the pages of the enabled
// sub-modules: room estimation, delay (no controls of its own) and the
// equaliser with its adaptation factor in dB/s and its largest gain in dB.
// The spin boxes write the equaliser record through shared-field stores,
// which the processing thread loads once per frame.  GUI thread; the
// records must outlive the pages.

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreAmbsimCalib;
struct tTovixAlgCoreAmbsimCalibDelay;
struct tTovixAlgCoreAmbsimCalibEqual;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class TabAlgoStructureCommonOverviewGui;
class TabAlgstructAmbsimCalibRoomest;

class TabAlgstructAmbsimCalibDelay : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsimCalibDelay(tTovixAlgCoreAmbsimCalibDelay* psDelay, TovixWidget* pParentTovixWidget,
                                 QWidget* pParent);

private:
    tTovixAlgCoreAmbsimCalibDelay* m_psDelay;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
};

class TabAlgstructAmbsimCalibEqual : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsimCalibEqual(tTovixAlgCoreAmbsimCalibEqual* psEqual, TovixWidget* pParentTovixWidget,
                                 QWidget* pParent);
    QDoubleSpinBox* adaptationFactorBox() const { return m_pAdaptation; }
    QDoubleSpinBox* maxAmplificationBox() const { return m_pMaxAmplification; }

public slots:
    void readSpinBoxAdaptationFactor();
    void readSpinBoxMaxAmplification();

private:
    tTovixAlgCoreAmbsimCalibEqual* m_psEqual;  // not owned
    QGridLayout* m_pGrid = nullptr;
    QGroupBox* m_pGroup = nullptr;
    QGridLayout* m_pGroupGrid = nullptr;
    QDoubleSpinBox* m_pAdaptation = nullptr;
    QLabel* m_pAdaptationLabel = nullptr;
    QDoubleSpinBox* m_pMaxAmplification = nullptr;
    QLabel* m_pMaxAmplificationLabel = nullptr;
};

class TabAlgstructAmbsimCalib : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsimCalib(tTovixAlgCoreAmbsimCalib* psCalib, TovixWidget* pParentTovixWidget, QWidget* pParent);

    void handleUpdateRequest(const QString& qPath);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgstructAmbsimCalibRoomest* roomestPage() const { return m_pRoomest; }
    TabAlgstructAmbsimCalibDelay* delayPage() const { return m_pDelay; }
    TabAlgstructAmbsimCalibEqual* equalPage() const { return m_pEqual; }

private:
    void buildOverview();

    tTovixAlgCoreAmbsimCalib* m_psCalib;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgstructAmbsimCalibRoomest* m_pRoomest = nullptr;
    TabAlgstructAmbsimCalibDelay* m_pDelay = nullptr;
    TabAlgstructAmbsimCalibEqual* m_pEqual = nullptr;
};

#endif
