#ifndef TOVIX_GUI_SPEECHENH_ICC_PREPROC_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_PREPROC_TAB_H

// "Preprocessing" page of the ICC tab: a block diagram ("Main") of the
// microphone, reference and phone paths with one block and one "On" box per
// sub-module, then the pages of the enabled sub-modules.  The set of pages
// and the boxes' bindings follow the enable switches the core settled at its
// init.  GUI thread only.

#include "app/widgets/tovix_widget.h"

class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonBiquadPlot;
class TabAlgoStructureTovixCommonFilterbank;
class TabAlgoStructureTovixCommonSigsel;
class TabAlgoStructureTovixSpeechEnhIccPreProAnaFbCalibration;
class TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSigana;
class TabAlgoStructureTovixSpeechEnhIccPreProcFixedbf;
struct tTovixAlgCoreSpeechenhIccPreproc;

class TabAlgoStructureTovixSpeechEnhIccPreProAnaFb : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFb(tTovixAlgCoreSpeechenhIccPreproc* psPreproc,
                                                 TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* mainPage() const { return m_pMain; }
    // Null when not built.
    TabAlgoStructureTovixCommonBiquadPlot* highpassMic() const { return m_pHighpassMic; }
    TabAlgoStructureTovixCommonBiquadPlot* highpassRef() const { return m_pHighpassRef; }
    TabAlgoStructureTovixCommonBiquadPlot* highpassPhone() const { return m_pHighpassPhone; }
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSigana* siganaMic() const { return m_pSiganaMic; }
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSigana* siganaRef() const { return m_pSiganaRef; }
    TabAlgoStructureTovixCommonFilterbank* anaFBMic() const { return m_pAnaFBMic; }
    TabAlgoStructureTovixCommonFilterbank* anaFBRef() const { return m_pAnaFBRef; }
    TabAlgoStructureTovixCommonFilterbank* anaFBPhone() const { return m_pAnaFBPhone; }
    TabAlgoStructureTovixSpeechEnhIccPreProcFixedbf* fixedbf() const { return m_pFixedbf; }
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbCalibration* calibration() const { return m_pCalibration; }
    TabAlgoStructureTovixCommonSigsel* refSigSel() const { return m_pRefSigSel; }

public slots:
    // Requests for "Preproc..." paths: the pages refresh through their bound
    // controls, so nothing is done here.
    void handleUpdateRequest(QString qModulePath);

private:
    void buildMainPage();

    tTovixAlgCoreSpeechenhIccPreproc* m_psPreproc;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pMain = nullptr;
    TabAlgoStructureTovixCommonBiquadPlot* m_pHighpassMic = nullptr;
    TabAlgoStructureTovixCommonBiquadPlot* m_pHighpassRef = nullptr;
    TabAlgoStructureTovixCommonBiquadPlot* m_pHighpassPhone = nullptr;
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSigana* m_pSiganaMic = nullptr;
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSigana* m_pSiganaRef = nullptr;
    TabAlgoStructureTovixCommonFilterbank* m_pAnaFBMic = nullptr;
    TabAlgoStructureTovixCommonFilterbank* m_pAnaFBRef = nullptr;
    TabAlgoStructureTovixCommonFilterbank* m_pAnaFBPhone = nullptr;
    TabAlgoStructureTovixSpeechEnhIccPreProcFixedbf* m_pFixedbf = nullptr;
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbCalibration* m_pCalibration = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pRefSigSel = nullptr;
};

#endif
