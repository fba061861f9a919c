#ifndef TOVIX_APP_WINDOW_MAIN_OVERVIEW_H
#define TOVIX_APP_WINDOW_MAIN_OVERVIEW_H

// The "Main" page of the algorithmic tab tree: a block diagram of the whole
// processing, with the input signal groups on the left, the output groups on
// the right, the processing families between them and the signal lines that
// join them.  A block click emits the switchToTab... signal the main window
// turns into a page switch (a family block also switchToFamilyTab with the
// family); the "On" boxes beside the blocks write the I/O manager's
// per-group activation flags and the families' bActive bytes.  The family
// blocks are the cells of the families' application rows
// (app/family/family_row.h), in the order of their steps.
//
// Which blocks are enabled and which boxes are bound is decided once, by
// buildOverview, from the channel counts and family enable bytes of the core
// record; a group or family without channels or enable byte keeps a disabled
// block and a disabled, unbound box.  GUI thread only.

#include "app/widgets/tovix_widget.h"
#include "core/top/family.h"

class IOManager;
class QShowEvent;
class QTabWidget;
class TabAlgoStructureCommonOverviewGui;
class TovixGuiCommonOverviewCheckBox;
class TovixGuiCommonOverviewPushButton;
struct tTovixAlgCore;

class TabAlgoStructureTovixMain : public TovixWidget
{
    Q_OBJECT

public:
    TabAlgoStructureTovixMain(IOManager* pIoManager, tTovixAlgCore* psCore, TovixWidget* pParentTovixWidget,
                              QWidget* pParent);
    ~TabAlgoStructureTovixMain() override;

    // Builds the diagram page (the caller inserts it into its tab widget).
    void buildOverview(QTabWidget* pTabWidget);
    TabAlgoStructureCommonOverviewGui* overviewPage() const { return m_pOverview; }

    enum
    {
        NUM_INPUT_BLOCKS = 7,
        NUM_OUTPUT_BLOCKS = 7,
        MAX_BLOCKS = NUM_INPUT_BLOCKS + NUM_OUTPUT_BLOCKS + TOVIX_FAMILY_COUNT,
        NUM_CONNECTORS = 138
    };
    // Blocks and their boxes in the order they were added: inputs top to
    // bottom, outputs top to bottom, then the families (null past the last).
    TovixGuiCommonOverviewPushButton* block(int i) const { return m_apBlocks[i]; }
    TovixGuiCommonOverviewCheckBox* blockCheckBox(int i) const { return m_apBoxes[i]; }

signals:
    // A family block was clicked (TOVIX_FAMILY_ index).
    void switchToFamilyTab(int iFamily);
    void switchToTabIOManager();
    void switchToTabSyssim();
    void switchToTabAmbsim();
    void switchToTabAudioenh();
    void switchToTabCtcPre();
    void switchToTabCtcPost();
    void switchToTabDialogSystem();
    void switchToTabInputsAudio();
    void switchToTabInputsDialog();
    void switchToTabInputsAuxMic();
    void switchToTabInputsStandardMic();
    void switchToTabInputsHydro();
    void switchToTabInputsPhone();
    void switchToTabInputsMed();
    void switchToTabInputsLsp();
    void switchToTabMeasrec();
    void switchToTabMedsigpro();
    void switchToTabMixerAmpsim();
    void switchToTabOutputsHeadphone();
    void switchToTabOutputsStandardLoudspeaker();
    void switchToTabOutputsPhone();
    void switchToTabOutputsDialog();
    void switchToTabOutputsAuxLoudspeaker();
    void switchToTabOutputsProjector();
    void switchToTabOutputsMed();
    void switchToTabOutputsMic();
    void switchToTabUwsigpro();
    void switchToTabSpeechenh();
    void switchToTabSyseval();
    void switchToTabExo();

public slots:
    // One box switches the standard and the auxiliary microphones
    // (loudspeakers): the auxiliary group's flag follows the standard one.
    void setActiveMics();
    void setActiveLsps();

protected:
    // Refreshes the boxes of the signal groups that have channels, then shows
    // the information page.
    void showEvent(QShowEvent* pEvent) override;

private:
    IOManager* m_pIoManager;  // not owned
    tTovixAlgCore* m_psCore;  // not owned
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;  // child
    TovixGuiCommonOverviewPushButton* m_apBlocks[MAX_BLOCKS] = {};
    TovixGuiCommonOverviewCheckBox* m_apBoxes[MAX_BLOCKS] = {};
    bool m_abGroupHasChannels[NUM_INPUT_BLOCKS + NUM_OUTPUT_BLOCKS] = {};
    int m_iMicCopyIndex = 0;  // auxiliary microphone group, set by buildOverview
    int m_iLspCopyIndex = 0;  // auxiliary loudspeaker group, likewise
};

#endif
