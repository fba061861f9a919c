#ifndef TOVIX_GUI_MIXER_MIXER_TAB_H
#define TOVIX_GUI_MIXER_MIXER_TAB_H

// Tabs of the mixer and amplifier simulation: the family tab with its block
// diagram, the mixing-matrix tab that edits routes and gains of the live
// mixer in place (every change reaches the processing at its next frame),
// and the embedded signal generator's tab.  GUI thread only; the mixer must
// outlive the tabs.

#include <QString>
#include <QWidget>

#include <vector>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreMixer;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonSiggen;
class TovixGuiCheckBox;
class TovixGuiSpinBox;

// One cell of the matrix: the route switch and the gain in dB of one pair.
class WidgetMixerInOutModule : public QWidget
{
    Q_OBJECT
public:
    WidgetMixerInOutModule(tTovixAlgCoreMixer* psMixer, QGridLayout* pGrid, int iInput, int iOutput);
    TovixGuiCheckBox* checkBox() const { return m_pCheckBox; }
    TovixGuiSpinBox* spinBox() const { return m_pSpinBox; }

private:
    TovixGuiCheckBox* m_pCheckBox;
    TovixGuiSpinBox* m_pSpinBox;
    QHBoxLayout* m_pLayout;
};

// One row of the matrix: its label and one cell per output.  Not a widget
// of its own on screen: its children sit in the matrix grid.
class WidgetMixerInputChannel : public QWidget
{
    Q_OBJECT
public:
    WidgetMixerInputChannel(tTovixAlgCoreMixer* psMixer, QGridLayout* pGrid, int iInput);
    ~WidgetMixerInputChannel() override;
    QLabel* label() const { return m_pLabel; }
    const std::vector<WidgetMixerInOutModule*>& cells() const { return m_cells; }

    // Row text of an input: "Audio enhancement %1", "Speech enhancement %1",
    // "SONAR signal processing %1" (loudspeaker and projector channels
    // numbered together) or "Signal generator %1".
    static QString rowText(const tTovixAlgCoreMixer* psMixer, int iInput);

private:
    QLabel* m_pLabel;
    std::vector<WidgetMixerInOutModule*> m_cells;
};

class TabAlgoStructureTovixMixerAndAmpsimMixer : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMixerAndAmpsimMixer(tTovixAlgCoreMixer* psMixer, TovixWidget* pParentTovixWidget,
                                             QWidget* pParent);
    ~TabAlgoStructureTovixMixerAndAmpsimMixer() override;
    QGroupBox* groupBox() const { return m_pGroupBox; }
    const std::vector<TovixGuiCheckBox*>& outputBoxes() const { return m_outputBoxes; }
    const std::vector<WidgetMixerInputChannel*>& inputRows() const { return m_inputRows; }
    QLabel* noteLabel() const { return m_pNote; }

private:
    QScrollArea* m_pScrollArea;
    QGridLayout* m_pContentGrid;
    QGroupBox* m_pGroupBox;
    QGridLayout* m_pMatrixGrid;
    std::vector<TovixGuiCheckBox*> m_outputBoxes;
    std::vector<WidgetMixerInputChannel*> m_inputRows;
    QLabel* m_pNote;
};

class TabAlgoStructureTovixMixerAndAmpsim : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMixerAndAmpsim(tTovixAlgCoreMixer* psMixer, TovixWidget* pParentTovixWidget,
                                        QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixMixerAndAmpsimMixer* mixerTab() const { return m_pMixer; }
    TabAlgoStructureTovixCommonSiggen* siggenTab() const { return m_pSiggen; }

private:
    void buildMixerOverviewPage();

    tTovixAlgCoreMixer* m_psMixer;
    TovixTabWidget* m_pTabs;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixMixerAndAmpsimMixer* m_pMixer = nullptr;
    TabAlgoStructureTovixCommonSiggen* m_pSiggen = nullptr;
};

#endif
