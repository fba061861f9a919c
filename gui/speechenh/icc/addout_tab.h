#ifndef TOVIX_GUI_SPEECHENH_ICC_ADDOUT_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_ADDOUT_TAB_H
// "Additional outputs" page of the ICC tab: a "Main" block diagram (mixer,
// speaker separation, synthesis filterbanks and limiters of the network
// uplink and recognizer outputs, each with its "On" box) and the pages of
// the built parts.  The enable flags are read only here.  GUI thread only.

#include <QString>

#include "app/widgets/tovix_widget.h"

class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixSpeechEnhIccAddOutputMixer;
class TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSep;
class TovixGuiCommonOverviewCheckBox;
class TovixGuiCommonOverviewPushButton;
struct tTovixAlgCoreSpeechenhIccAddoutput;

class TabAlgoStructureTovixSpeechEnhIccAddOut : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccAddOut(tTovixAlgCoreSpeechenhIccAddoutput* ps, TovixWidget* pParentTovixWidget,
                                            QWidget* pParent);

    enum Block
    {
        kMixer = 0,
        kSpeakerSep,
        kSynFbPhone,
        kSynFbRecognizer,
        kLimiterPhone,
        kLimiterRecognizer,
        kNumBlocks
    };
    TovixTabWidget* tabWidget() const { return m_pTabWidget; }
    TabAlgoStructureCommonOverviewGui* overviewPage() const { return m_pOverviewPage; }
    TovixGuiCommonOverviewPushButton* block(int i) const { return m_apBlocks[i]; }
    TovixGuiCommonOverviewCheckBox* blockCheckBox(int i) const { return m_apCheckBoxes[i]; }
    QWidget* page(int i) const { return m_apPages[i]; }
    TabAlgoStructureTovixSpeechEnhIccAddOutputMixer* mixerPage() const;
    TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSep* speakerSepPage() const;

public slots:
    void handleUpdateRequest(QString qModulePath);

private:
    void createOverviewPage();

    tTovixAlgCoreSpeechenhIccAddoutput* m_ps;  // not owned
    TovixTabWidget* m_pTabWidget = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverviewPage = nullptr;
    QWidget* m_apPages[kNumBlocks] = {};
    TovixGuiCommonOverviewPushButton* m_apBlocks[kNumBlocks] = {};
    TovixGuiCommonOverviewCheckBox* m_apCheckBoxes[kNumBlocks] = {};
};

#endif
