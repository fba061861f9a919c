#ifndef TOVIX_GUI_SYSSIM_MEDICAL_MFC_TAB_H
#define TOVIX_GUI_SYSSIM_MEDICAL_MFC_TAB_H
// Tab of the MFC sensor model: the block diagram ("Main") of the chain
// magnetostriction - resonance - amplifier with its four noise generators
// and the coupled-noise inputs and outputs, whose "On" boxes switch the
// blocks and generators while frames run, and one page per block and
// generator that exists.  Refresh paths whose first section is empty or the
// magnetostriction's key go to its page.  GUI thread; the model must
// outlive the tab.
#include <QString>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreSyssimMedicalMesimMfc;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonSiggen;
class TabAlgoStructureTovixSyssimMedicalMesimMfcAmp;
class TabAlgoStructureTovixSyssimMedicalMesimMfcNlmagneto;
class TabAlgoStructureTovixSyssimMedicalMesimMfcRes;

class TabAlgoStructureTovixSyssimMedicalMesimMfc : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSyssimMedicalMesimMfc(tTovixAlgCoreSyssimMedicalMesimMfc* ps, TovixWidget* pParentTovixWidget,
                                               QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixSyssimMedicalMesimMfcNlmagneto* nlmagnetoTab() const { return m_pNlmagneto; }
    TabAlgoStructureTovixSyssimMedicalMesimMfcRes* resTab() const { return m_pRes; }
    TabAlgoStructureTovixSyssimMedicalMesimMfcAmp* ampTab() const { return m_pAmp; }

public slots:
    void handleUpdateRequest(QString qModulePath);

private:
    void buildOverview();

    tTovixAlgCoreSyssimMedicalMesimMfc* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixSyssimMedicalMesimMfcNlmagneto* m_pNlmagneto = nullptr;
    TabAlgoStructureTovixSyssimMedicalMesimMfcRes* m_pRes = nullptr;
    TabAlgoStructureTovixSyssimMedicalMesimMfcAmp* m_pAmp = nullptr;
    TabAlgoStructureTovixCommonSiggen* m_pNoiseElectronic = nullptr;
    TabAlgoStructureTovixCommonSiggen* m_pNoiseMag = nullptr;
    TabAlgoStructureTovixCommonSiggen* m_pNoiseAmp = nullptr;
    TabAlgoStructureTovixCommonSiggen* m_pNoiseStress = nullptr;
};

#endif
