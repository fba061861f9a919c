#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_SIGENH_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_SIGENH_TAB_H
// Signal-enhancement page of the ICC tab: a "Main" block diagram and the tabs
// of the enabled parts (noise estimation, advanced localisation, combiner and
// postfilter, talker signal selection, voice activity detection).  Built once
// over the live top; the enable flags are read only here.  The combiner
// check box switches every seat at once.  GUI thread only.

#include <QString>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf;
class TovixGuiCommonOverviewCheckBox;
class TovixGuiCommonOverviewPushButton;
struct tTovixAlgCoreSpeechenhIccSigenh;

class TabAlgoStructureTovixSpeechEnhIccSigEnh : public TovixWidget
{
    Q_OBJECT
public:
    // psIccModule: the ICC module struct (tTovixAlgCoreSpeechenhIcc) that owns the top, or null;
    // the VAD page takes its per-seat voice flags from it;
    // psSigenh: the signal-enhancement top.
    TabAlgoStructureTovixSpeechEnhIccSigEnh(void* psIccModule, tTovixAlgCoreSpeechenhIccSigenh* psSigenh,
                                            TovixWidget* pParentTovixWidget, QWidget* pParent);

    enum Section
    {
        kNoiseest = 0,
        kCombpf,
        kTalkerSigSel,
        kVad,
        kNumSections
    };
    TovixTabWidget* tabWidget() const { return m_pTabWidget; }
    TabAlgoStructureCommonOverviewGui* overviewPage() const { return m_pOverviewPage; }
    TovixGuiCommonOverviewPushButton* block(int i) const { return m_apBlocks[i]; }
    TovixGuiCommonOverviewCheckBox* blockCheckBox(int i) const { return m_apCheckBoxes[i]; }
    QWidget* noiseestTab() const { return m_pNoiseest; }
    QWidget* locadvTab() const { return m_pLocadv; }
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf* combpfTab() const { return m_pCombpf; }
    QWidget* talkerSigSelTab() const { return m_pTalkerSigSel; }
    QWidget* vadTab() const { return m_pVad; }

public slots:
    // Sets bActive of every seat.
    void checkBoxCombpfClicked(bool bChecked);
    // The page and its sub-tabs are not refreshed through this path.
    void handleUpdateRequest(QString qModulePath);

private:
    void createOverviewPage();

    void* m_psIccModule;                        // not owned
    tTovixAlgCoreSpeechenhIccSigenh* m_psSigenh;  // not owned
    TovixTabWidget* m_pTabWidget = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverviewPage = nullptr;
    TovixGuiCommonOverviewPushButton* m_apBlocks[kNumSections] = {};
    TovixGuiCommonOverviewCheckBox* m_apCheckBoxes[kNumSections] = {};
    QWidget* m_pNoiseest = nullptr;
    QWidget* m_pLocadv = nullptr;
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf* m_pCombpf = nullptr;
    QWidget* m_pTalkerSigSel = nullptr;
    QWidget* m_pVad = nullptr;
};

#endif
