#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_COMBPF_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_COMBPF_TAB_H
// "Combiner and postfilter" page of the signal-enhancement tab: one seat at a
// time.  Row, seat and combination-mode selectors on top; below them a tab
// widget with the "Main" block diagram of the seat's chain and the sub-tabs
// of the seat's sub-modules.  Every row, seat or mode change deletes all
// sub-tabs and the diagram and builds them again for the seat shown, which
// is recorded in the top's iRowSelected / iPosSelected (the sub-tabs read it).
//
// A mode change writes the new combiner type into the seat's structs from
// the GUI thread (one store per field); the counts and factors that follow
// from the type are written together with it.  GUI thread only.

#include <QStringList>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QComboBox;
class QLabel;
class TabAlgoStructureCommonOverviewGui;
class TovixGuiCommonOverviewCheckBox;
class TovixGuiCommonOverviewPushButton;
struct tTovixAlgCoreSpeechenhIccSigenh;
struct tTovixAlgCoreSpeechenhIccSigenhCombpf;

class TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf(tTovixAlgCoreSpeechenhIccSigenh* psSigenh,
                                                  TovixWidget* pParentTovixWidget, QWidget* pParent = nullptr);

    // Sub-tabs, in the order they are appended after "Main".
    enum SubTab
    {
        kSigSel = 0,
        kInstatdet,
        kLoc,
        kMiccomb,
        kSnrcomb,
        kPost,
        kHeadOriEstSigSel,
        kHeadOriEst,
        kNumSubTabs
    };
    // Diagram blocks and their check boxes, in the order of the chain.
    enum Block
    {
        kBlockSigSel = 0,
        kBlockHeadOriEstSigSel,
        kBlockInstatdet,
        kBlockHeadOriEst,
        kBlockLoc,
        kBlockMiccomb,
        kBlockPost,
        kNumBlocks
    };

    QWidget* subTab(int i) const { return m_apSubTabs[i]; }
    TabAlgoStructureCommonOverviewGui* overviewPage() const { return m_pOverviewPage; }
    TovixTabWidget* tabWidget() const { return m_pTabWidget; }
    QComboBox* comboBoxRow() const { return m_pComboBoxRow; }
    QComboBox* comboBoxSeat() const { return m_pComboBoxSeat; }
    QComboBox* comboBoxModeSelection() const { return m_pComboBoxModeSelection; }
    TovixGuiCommonOverviewPushButton* block(int i) const { return m_apBlocks[i]; }
    TovixGuiCommonOverviewCheckBox* blockCheckBox(int i) const { return m_apCheckBoxes[i]; }
    // The seat shown at construction (null without any seat).
    tTovixAlgCoreSpeechenhIccSigenhCombpf* constructionSeat() const { return m_psCombpf; }
    int miccombMode() const { return m_iMiccombMode; }
    // Number of rebuilds of the sub-tabs since construction.
    int rebuildCount() const { return m_iRebuilds; }

public slots:
    void setMiccombModeIndex(int iIndex);
    void updateComboBoxModeSelection(int iRow, int iPos);
    void activateIccSigEnhCombpfSigSel(bool bActive);
    void activateIccSigEnhCombpfInstatdet(bool bActive);
    void activateIccSigEnhCombpfLoc(bool bActive);
    void activateIccSigEnhCombpfMiccomb(bool bActive);
    void activateIccSigEnhCombpfPost(bool bActive);
    void activateIccSigEnhCombpfHeadOriEstSigSel(bool bActive);
    void activateIccSigEnhCombpfHeadOriEst(bool bActive);
    // The row number of the row selector's current entry (-1 without rows).
    T_INT getCurrentRowIndex() const;

private slots:
    void setRowIndex();
    void setSeatIndex(int iIndex);

private:
    // The seat of (row, pos) or null when that seat does not exist.
    tTovixAlgCoreSpeechenhIccSigenhCombpf* seat(int iRow, int iPos) const;
    tTovixAlgCoreSpeechenhIccSigenhCombpf* currentSeat() const;
    void deleteSubTabs();
    void createSubTabs(tTovixAlgCoreSpeechenhIccSigenhCombpf* S, int t, const QStringList& inputNames);
    void createOverviewPage();
    void showOverviewPage();
    void rebuild(tTovixAlgCoreSpeechenhIccSigenhCombpf* S, int t);
    void setActive(T_BOOL* pbFlag, bool bActive);

    tTovixAlgCoreSpeechenhIccSigenh* m_psSigenh;     // not owned
    tTovixAlgCoreSpeechenhIccSigenhCombpf* m_psCombpf = nullptr;  // seat of construction; not owned
    QLabel* m_pLabelTalkingPassenger = nullptr;
    QComboBox* m_pComboBoxRow = nullptr;
    QComboBox* m_pComboBoxSeat = nullptr;
    QLabel* m_pLabelCombinationMode = nullptr;
    QComboBox* m_pComboBoxModeSelection = nullptr;
    TovixTabWidget* m_pTabWidget = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverviewPage = nullptr;
    QWidget* m_apSubTabs[kNumSubTabs] = {};
    TovixGuiCommonOverviewPushButton* m_apBlocks[kNumBlocks] = {};
    TovixGuiCommonOverviewCheckBox* m_apCheckBoxes[kNumBlocks] = {};
    T_INT m_iMiccombMode = 0;
    int m_iRebuilds = 0;
};

// Placeholder for a sub-module page whose own tab is not part of this build
// yet: a titled page that tells so.  It is replaced class by class as those
// tabs land.
class TabAlgoStructureTovixSpeechEnhIccSigEnhPendingPage : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSigEnhPendingPage(const QString& qTitle, TovixWidget* pParentTovixWidget,
                                                       QWidget* pParent);
};

#endif
