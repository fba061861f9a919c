#ifndef TOVIX_GUI_SYSSIM_MEDICAL_TABS_H
#define TOVIX_GUI_SYSSIM_MEDICAL_TABS_H
// Tabs of the medical system simulation: the simulation's tab ("Simulation
// med." of the system simulation), the sensor simulation's tab and the ME
// sensor simulation's tab.  Each shows its block diagram on "Main" and one
// sub-tab per child that exists; the diagrams' "On" boxes write the
// children's bActive bytes while frames run.  The tabs talk to the live core
// structs only; the structs must outlive them.  GUI thread only.
#include <QString>

#include "app/widgets/tovix_widget.h"

class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonBiMatrixPlot;
class TabAlgoStructureTovixCommonNerveSiggen;
class TabAlgoStructureTovixCommonSiggen;
class TabAlgoStructureTovixCommonSigsel;
class TabAlgoStructureTovixSyssimMedicalAdc;
class TabAlgoStructureTovixSyssimMedicalCoil;
class TabAlgoStructureTovixSyssimMedicalDac;
class TabAlgoStructureTovixSyssimMedicalMesimDeltae;
class TabAlgoStructureTovixSyssimMedicalMesimMfc;
struct tTovixAlgCoreSyssimMedical;
struct tTovixAlgCoreSyssimMedicalMesim;
struct tTovixAlgCoreSyssimMedicalSensim;

class TabAlgoStructureTovixSyssimMedicalMesim : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSyssimMedicalMesim(tTovixAlgCoreSyssimMedicalMesim* ps, TovixWidget* pParentTovixWidget,
                                            QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixSyssimMedicalMesimMfc* mfcTab() const { return m_pMfc; }
    TabAlgoStructureTovixSyssimMedicalMesimDeltae* deltaeTab() const { return m_pDeltae; }

public slots:
    // An empty first section or the MFC model's key: the rest of the path
    // to the MFC tab.
    void handleUpdateRequest(QString qModulePath);

private:
    void buildOverviewPage();

    tTovixAlgCoreSyssimMedicalMesim* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselIn = nullptr;
    TabAlgoStructureTovixSyssimMedicalMesimMfc* m_pMfc = nullptr;
    TabAlgoStructureTovixSyssimMedicalMesimDeltae* m_pDeltae = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselOut = nullptr;
};

class TabAlgoStructureTovixSyssimMedicalSensim : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSyssimMedicalSensim(tTovixAlgCoreSyssimMedicalSensim* ps, TovixWidget* pParentTovixWidget,
                                             QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixSyssimMedicalMesim* meTab() const { return m_pMeSim; }

public slots:
    // An empty first section or the ME sensor simulation's key: the rest of
    // the path to the ME tab.
    void handleUpdateRequest(QString qModulePath);

private:
    void buildOverviewPage();

    tTovixAlgCoreSyssimMedicalSensim* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselIn = nullptr;
    TabAlgoStructureTovixCommonBiMatrixPlot* m_pMagnCoupling = nullptr;
    TabAlgoStructureTovixSyssimMedicalMesim* m_pMeSim = nullptr;
    TabAlgoStructureTovixCommonBiMatrixPlot* m_pMechCoupling = nullptr;
    TabAlgoStructureTovixCommonBiMatrixPlot* m_pElecCoupling = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselOut = nullptr;
};

class TabAlgstructSyssimMedical : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructSyssimMedical(tTovixAlgCoreSyssimMedical* ps, TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixSyssimMedicalSensim* sensorTab() const { return m_pSenSim; }

public slots:
    // Re-reads the diagram; an empty first section or the sensor
    // simulation's key: the rest of the path to the sensor tab.
    void handleUpdateRequest(QString qModulePath);

private:
    void buildOverviewPage();

    tTovixAlgCoreSyssimMedical* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselIn = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselOut = nullptr;
    TabAlgoStructureTovixCommonSiggen* m_pDesired = nullptr;
    TabAlgoStructureTovixCommonNerveSiggen* m_pNerve = nullptr;
    TabAlgoStructureTovixCommonSiggen* m_pMechNoise = nullptr;
    TabAlgoStructureTovixSyssimMedicalSensim* m_pSenSim = nullptr;
    TabAlgoStructureTovixSyssimMedicalAdc* m_pAdc = nullptr;
    TabAlgoStructureTovixSyssimMedicalDac* m_pDac = nullptr;
    TabAlgoStructureTovixSyssimMedicalCoil* m_pCoil = nullptr;
};

#endif
