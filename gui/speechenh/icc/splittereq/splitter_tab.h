#ifndef TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_SPLITTER_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_SPLITTER_TAB_H
// "Adaptive splitter" page of the splitter-and-equaliser tab: a tab widget
// with the block diagram ("Main"), the loss-control parameters when the loss
// control exists, and the two read-only seat-map pages when their stages
// were switched on at build time.  Every control reads the core values once
// when it is built; the pages are never added or removed later.  GUI thread
// only; the slots write single fields of the core structs while processing
// runs (relaxed stores, taken over at the next frame).
#include <QString>

#include <vector>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QCheckBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QPushButton;
class Connector;
class Splitter;
struct tTovixAlgCoreSpeechenhIccSplitterEqSplitter;
struct tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol;

// The splitter's block diagram, laid out by hand on every resize: blocks of
// TovixGuiMetrics width (narrow below 1200 px) and height, side margin 14 %
// of the width, three blocks with equal gaps, an "On" box 45 px wide 5 px
// right of each block, input labels at x = 20, the voice-activity line at
// y = 15, the blocks one block height plus 30 px down, the NDGC-gain line at
// two block heights plus 45 px.
class TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterOverview : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterOverview(tTovixAlgCoreSpeechenhIccSplitterEqSplitter* ps,
                                                                TovixWidget* pParentTovixWidget, QWidget* pParent);

    enum Block
    {
        BlockLossControl,
        BlockSignalDist1,
        BlockSignalDist2,
        NumBlocks
    };
    QPushButton* block(int i) const { return m_apBlocks[i]; }
    QCheckBox* onBox(int i) const { return m_apOnBoxes[i]; }
    const std::vector<QLabel*>& labels() const { return m_labels; }
    const std::vector<Connector*>& connectors() const { return m_connectors; }
    const std::vector<Splitter*>& dots() const { return m_dots; }
    bool wideTexts() const { return m_bWide; }

signals:
    void switchToTabLossControl();
    void switchToTabSignalDist1();
    void switchToTabSignalDist2();

public slots:
    void activateLossControl(bool b);
    void activateSignalDist1(bool b);
    void activateSignalDist2(bool b);

protected:
    void resizeEvent(QResizeEvent* ev) override;

private:
    QLabel* addLabel(int iAlignment);
    void layoutElements(int W);

    tTovixAlgCoreSpeechenhIccSplitterEqSplitter* m_ps;  // not owned
    QPushButton* m_apBlocks[NumBlocks] = {};
    QCheckBox* m_apOnBoxes[NumBlocks] = {};
    // Label pairs (upper, lower): voice activity, talkers in, NDGC gains,
    // talkers between blocks 1 and 2, listeners between 2 and 3, output.
    std::vector<QLabel*> m_labels;
    // Top line, its three arrows; bottom line, its three arrows; talker
    // input; the two links between blocks; the output.
    std::vector<Connector*> m_connectors;
    std::vector<Splitter*> m_dots;  // above blocks 1 and 2, below blocks 1 and 2
    bool m_bWide = true;
};

class TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterLosscontrol : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterLosscontrol(
        tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* ps, TovixWidget* pParentTovixWidget, QWidget* pParent);
    QDoubleSpinBox* spinBoxAttMin() const { return m_pMin; }
    QDoubleSpinBox* spinBoxAttMax() const { return m_pMax; }
    QDoubleSpinBox* spinBoxAttChange() const { return m_pChange; }

public slots:
    // The minimum never above the maximum and the maximum never below the
    // minimum: the value stored is shown in the box.
    void readSpinBoxAttMin(double v);
    void readSpinBoxAttMax(double v);
    // The change time with the steps that follow from it (0: an instant change).
    void readSpinBoxAttChange(double v);

private:
    tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* m_ps;  // not owned
    QDoubleSpinBox* m_pMin = nullptr;
    QDoubleSpinBox* m_pMax = nullptr;
    QDoubleSpinBox* m_pChange = nullptr;
};

// The talker-to-listener map (first page) or the listener-to-loudspeaker map
// (second page) as a read-only grid of labels.
class TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterSigDistPart1 : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterSigDistPart1(tTovixAlgCoreSpeechenhIccSplitterEqSplitter* ps,
                                                                    TovixWidget* pParentTovixWidget,
                                                                    QWidget* pParent);
    QGridLayout* innerGrid() const { return m_pGrid; }

private:
    QGridLayout* m_pGrid = nullptr;
};

class TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterSigDistPart2 : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterSigDistPart2(tTovixAlgCoreSpeechenhIccSplitterEqSplitter* ps,
                                                                    TovixWidget* pParentTovixWidget,
                                                                    QWidget* pParent);
    QGridLayout* innerGrid() const { return m_pGrid; }

private:
    QGridLayout* m_pGrid = nullptr;
};

class TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitter : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitter(tTovixAlgCoreSpeechenhIccSplitterEqSplitter* ps,
                                                        TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterOverview* overview() const { return m_pOverview; }
    // Null when not built.
    TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterLosscontrol* lossControlPage() const { return m_pLossControl; }
    TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterSigDistPart1* signalDist1Page() const { return m_pSigDist1; }
    TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterSigDistPart2* signalDist2Page() const { return m_pSigDist2; }

public slots:
    void switchToTabLossControl();
    void switchToTabSignalDist1();
    void switchToTabSignalDist2();

private:
    tTovixAlgCoreSpeechenhIccSplitterEqSplitter* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterOverview* m_pOverview = nullptr;
    TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterLosscontrol* m_pLossControl = nullptr;
    TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterSigDistPart1* m_pSigDist1 = nullptr;
    TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterSigDistPart2* m_pSigDist2 = nullptr;
};

#endif
