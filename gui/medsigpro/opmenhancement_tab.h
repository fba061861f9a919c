#ifndef TOVIX_GUI_MEDSIGPRO_OPMENHANCEMENT_TAB_H
#define TOVIX_GUI_MEDSIGPRO_OPMENHANCEMENT_TAB_H
// Tabs of the OPM enhancement: the module tab (block diagram "Main", input
// selection, active shielding, QZFM enhancement; a page only for a part that
// exists), the active shielding's parameters per sensor and the QZFM
// enhancement's (still empty) diagram.  The controls write the live structs
// at once, without locks; the processing reads each field once per frame.
// GUI thread; the structs must outlive the tabs.

#include <QList>
#include <QString>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreMedsigproOpmenhancement;
struct tTovixAlgCoreMedsigproOpmenhancementActiveshielding;
struct tTovixAlgCoreMedsigproOpmenhancementQzfm;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonSigsel;

class TabAlgoStructureTovixOpmenhancementActiveshielding : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixOpmenhancementActiveshielding(
        tTovixAlgCoreMedsigproOpmenhancementActiveshielding* psShield, TovixWidget* pParentTovixWidget,
        QWidget* pParent);

    QComboBox* sensorBox() const { return m_pSensor; }
    QCheckBox* totalFieldBox() const { return m_pTotalField; }
    QDoubleSpinBox* controlTargetBox() const { return m_pTarget; }
    QDoubleSpinBox* proportionalBox() const { return m_pProportional; }
    QDoubleSpinBox* integralBox() const { return m_pIntegral; }
    const QList<QDoubleSpinBox*>& weightBoxes() const { return m_weights; }
    int currentSensor() const { return m_iSensor; }

public slots:
    // Makes the sensor current and shows its flag and weights.
    void selectedSensorChanged(int iSensorIndex);
    void sensorTypeChanged(bool bIsTotalFieldSensor);
    void controlTargetValueChanged(double newValue);
    void proportionalControlConstantChanged(double newValue);
    void integralControlConstantChanged(double newValue);
    // Stores weight box iChannelIndex for the current sensor.
    void outputWeightChanged(int iChannelIndex);

private:
    tTovixAlgCoreMedsigproOpmenhancementActiveshielding* m_psShield;  // not owned
    QComboBox* m_pSensor = nullptr;
    QCheckBox* m_pTotalField = nullptr;
    QDoubleSpinBox* m_pTarget = nullptr;
    QDoubleSpinBox* m_pProportional = nullptr;
    QDoubleSpinBox* m_pIntegral = nullptr;
    QList<QDoubleSpinBox*> m_weights;
    int m_iSensor = 0;
    bool m_bShowing = false;  // the boxes are being set from a sensor's values
};

class TabAlgoStructureTovixOpmenhancementQzfmenhancement : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixOpmenhancementQzfmenhancement(tTovixAlgCoreMedsigproOpmenhancementQzfm* psQzfm,
                                                       TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }

private:
    tTovixAlgCoreMedsigproOpmenhancementQzfm* m_psQzfm;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
};

class TabAlgoStructureTovixOpmenhancement : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixOpmenhancement(tTovixAlgCoreMedsigproOpmenhancement* psOpm, TovixWidget* pParentTovixWidget,
                                        QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixCommonSigsel* selectionPage() const { return m_pSigsel; }
    TabAlgoStructureTovixOpmenhancementActiveshielding* activeshieldingPage() const { return m_pShield; }
    TabAlgoStructureTovixOpmenhancementQzfmenhancement* qzfmPage() const { return m_pQzfm; }

private:
    void buildOverview();

    tTovixAlgCoreMedsigproOpmenhancement* m_psOpm;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigsel = nullptr;
    TabAlgoStructureTovixOpmenhancementActiveshielding* m_pShield = nullptr;
    TabAlgoStructureTovixOpmenhancementQzfmenhancement* m_pQzfm = nullptr;
};

#endif
