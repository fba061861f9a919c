#ifndef TOVIX_GUI_CTC_PRE_COMB_DELAY_CORRECTION_H
#define TOVIX_GUI_CTC_PRE_COMB_DELAY_CORRECTION_H

// Application side of CTC pre's combiner with delay correction: the
// parameter objects (INI text and plot registration of the combiner and its
// four children) and the pages (the combiner's block diagram with its
// filterbank pages, the delay estimation with its delay displays and
// switches, the signal alignment with the applied and the manual delays, the
// map of the signal combination and the read-only chunk table).
//
// The delay pages poll the core every 1000 ms (timerEvent); the switches and
// the forgetting rate are stored as single fields, the manual delays are
// handed over as one block (they reach the processing whole at a frame
// boundary).

#include <QList>
#include <QString>

#include "app/widgets/tovix_widget.h"
#include "ini/config_ini.h"

class QCheckBox;
class QDoubleSpinBox;
class QLCDNumber;
class QLineEdit;
class QTimerEvent;
class QwtPlot;
class TabAlgoStructureCommonOverviewGui;
class TovixPlotterCategory;
class TovixTabWidget;
struct tTovixAlgCoreCtcPreCombDelayCorrection;
struct tTovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombiner;
struct tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst;
struct tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign;
struct tTovixAlgCoreCtcPreCombDelayCorrectionSignalCombination;

// ------------------------------------------------------ parameter objects

class TovixAlgstructCtcPreCombDelayCorrectionDelayEst final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructCtcPreCombDelayCorrectionDelayEst(tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst* ps,
                                                    TovixPlotterCategory* pCategory);
    QString generateIniText() const override;

private:
    tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst* m_ps;  // not owned; may be null
};

class TovixAlgstructCtcPreCombDelayCorrectionSigAlign final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructCtcPreCombDelayCorrectionSigAlign(tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* ps,
                                                    TovixPlotterCategory* pCategory);
    QString generateIniText() const override;

private:
    tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* m_ps;  // not owned; may be null
};

class TovixAlgstructCtcPreCombDelayCorrectionSignalCombination final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructCtcPreCombDelayCorrectionSignalCombination(
        tTovixAlgCoreCtcPreCombDelayCorrectionSignalCombination* ps, TovixPlotterCategory* pCategory);
    QString generateIniText() const override;

private:
    tTovixAlgCoreCtcPreCombDelayCorrectionSignalCombination* m_ps;  // not owned; may be null
};

class TovixAlgstructCtcPreCombDelayCorrectionChunkBasedPhoneCombiner final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructCtcPreCombDelayCorrectionChunkBasedPhoneCombiner(
        tTovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombiner* ps, TovixPlotterCategory* pCategory);
    QString generateIniText() const override;

private:
    tTovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombiner* m_ps;  // not owned; may be null
};

// Registers the input and output spectra and the delays in the combiner's
// context, with the scenarios "Combiner delay correction" and "Delay
// estimation - results".
class TovixAlgstructCtcPreCombDelayCorrection final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructCtcPreCombDelayCorrection(tTovixAlgCoreCtcPreCombDelayCorrection* ps,
                                            TovixPlotterCategory* pCategory);
    ~TovixAlgstructCtcPreCombDelayCorrection();
    TovixAlgstructCtcPreCombDelayCorrection(const TovixAlgstructCtcPreCombDelayCorrection&) = delete;
    TovixAlgstructCtcPreCombDelayCorrection& operator=(const TovixAlgstructCtcPreCombDelayCorrection&) = delete;
    QString generateIniText() const override;

private:
    tTovixAlgCoreCtcPreCombDelayCorrection* m_ps;  // not owned
    TovixAlgstructCtcPreCombDelayCorrectionDelayEst* m_pDelayEst = nullptr;
    TovixAlgstructCtcPreCombDelayCorrectionSigAlign* m_pSigAlign = nullptr;
    TovixAlgstructCtcPreCombDelayCorrectionSignalCombination* m_pSignalCombination = nullptr;
    TovixAlgstructCtcPreCombDelayCorrectionChunkBasedPhoneCombiner* m_pChunkBased = nullptr;
};

// ------------------------------------------------------------------ pages

class TabAlgoStructureTovixCtcPreCombDelayCorrectionDelayEst : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCtcPreCombDelayCorrectionDelayEst(tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst* ps,
                                                           TovixWidget* pParentTovixWidget, QWidget* pParent);
    // Display of channel c (1 .. C-1) at index c - 1.
    const QList<QLCDNumber*>& displays() const { return m_displays; }
    QCheckBox* prewhiteningBox() const { return m_pPrewhitening; }
    QCheckBox* phaseBox() const { return m_pPhase; }
    QDoubleSpinBox* forgettingBox() const { return m_pForgetting; }
    QLineEdit* maxDelayEdit() const { return m_pMaxDelay; }
    int timerId() const { return m_iTimer; }

public slots:
    void updateFromSpinbox(double dValue);
    void checkBoxStateChanged(int iState);
    void checkPhaseBoxStateChanged(int iState);

protected:
    void timerEvent(QTimerEvent* pEvent) override;

private:
    tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst* m_ps;  // not owned
    QList<QLCDNumber*> m_displays;
    QCheckBox* m_pPrewhitening = nullptr;
    QCheckBox* m_pPhase = nullptr;
    QDoubleSpinBox* m_pForgetting = nullptr;
    QLineEdit* m_pMaxDelay = nullptr;
    int m_iTimer = 0;
};

class TabAlgoStructureTovixCtcPreCombDelayCorrectionSigAlign : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCtcPreCombDelayCorrectionSigAlign(tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* ps,
                                                           TovixWidget* pParentTovixWidget, QWidget* pParent);
    const QList<QLCDNumber*>& displays() const { return m_displays; }
    const QList<QDoubleSpinBox*>& manualBoxes() const { return m_manual; }
    QCheckBox* manualBox() const { return m_pUseManual; }
    int timerId() const { return m_iTimer; }

public slots:
    void checkBoxStateChanged(int iState);
    void updateManualDelays(double dValue);

protected:
    void timerEvent(QTimerEvent* pEvent) override;

private:
    tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* m_ps;  // not owned
    QList<QLCDNumber*> m_displays;
    QList<QDoubleSpinBox*> m_manual;
    QCheckBox* m_pUseManual = nullptr;
    int m_iTimer = 0;
};

// The map of the signal combination: which input channel lands in which band
// of which output, drawn once.
class TabAlgoStructureTovixCtcPreCombDelayCorrectionSignalCombination : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCtcPreCombDelayCorrectionSignalCombination(
        tTovixAlgCoreCtcPreCombDelayCorrectionSignalCombination* ps, TovixWidget* pParentTovixWidget,
        QWidget* pParent);
    QwtPlot* plot() const { return m_pPlot; }
    // Colour of map entry n: ten fixed colours, then further hues.
    static QColor paletteColour(int n);

private:
    QwtPlot* m_pPlot = nullptr;
};

// The chunk table, read once: one group box per chunk.
class TabAlgoStructureTovixCtcPreCombDelayCorrectionChunkBasedPhoneCombiner : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCtcPreCombDelayCorrectionChunkBasedPhoneCombiner(
        tTovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombiner* ps, TovixWidget* pParentTovixWidget,
        QWidget* pParent);
};

class TabAlgoStructureTovixCtcPreCombDelayCorrection : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCtcPreCombDelayCorrection(tTovixAlgCoreCtcPreCombDelayCorrection* ps,
                                                   TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixCtcPreCombDelayCorrectionDelayEst* delayEstimationPage() const { return m_pDelayEst; }
    TabAlgoStructureTovixCtcPreCombDelayCorrectionSigAlign* alignmentPage() const { return m_pSigAlign; }
    QWidget* combinationPage() const { return m_pCombination; }

private:
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCtcPreCombDelayCorrectionDelayEst* m_pDelayEst = nullptr;
    TabAlgoStructureTovixCtcPreCombDelayCorrectionSigAlign* m_pSigAlign = nullptr;
    QWidget* m_pCombination = nullptr;
};

#endif
