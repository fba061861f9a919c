#ifndef TOVIX_GUI_SPEECHENH_ICC_FIXEDBF_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_FIXEDBF_TAB_H

// "Fixed beamformer" page of the ICC pre-processing tab: a block diagram
// ("Main") of the beamformer's own signal selection and the common fixed
// beamformer, and their pages as the enable switches give them.  GUI thread
// only.

#include "app/widgets/tovix_widget.h"

class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonBeamformFixedbf;
class TabAlgoStructureTovixCommonSigsel;
struct tTovixAlgCoreSpeechenhIccFixedbf;

class TabAlgoStructureTovixSpeechEnhIccPreProcFixedbf : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccPreProcFixedbf(tTovixAlgCoreSpeechenhIccFixedbf* psFixedbf,
                                                    TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* mainPage() const { return m_pMain; }
    // Null when not built.
    TabAlgoStructureTovixCommonSigsel* sigselPage() const { return m_pSigsel; }
    TabAlgoStructureTovixCommonBeamformFixedbf* beamformerPage() const { return m_pBeamformer; }

private:
    void buildMainPage();

    tTovixAlgCoreSpeechenhIccFixedbf* m_psFixedbf;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pMain = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigsel = nullptr;
    TabAlgoStructureTovixCommonBeamformFixedbf* m_pBeamformer = nullptr;
};

#endif
