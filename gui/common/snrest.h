#ifndef TOVIX_GUI_COMMON_SNREST_H
#define TOVIX_GUI_COMMON_SNREST_H
// Application side of an embedded SNR estimation: its parameter object and
// the writer of its INI section.  GUI thread only; the module must outlive
// both.

#include <QString>

#include "app/widgets/tovix_widget.h"

class AlgstructCommonSmoothingSettingsGroupBox;
class TabAlgoStructureCommonOverviewGui;
class TovixPlotterCategory;
class TovixPlotterScenario;
class TovixGuiSpinBox;
class TovixTabWidget;
struct tTovixAlgCoreCommonSnrest;
struct tTovixAlgCoreCommonSnrestCalc;

// Page of the SNR calculation: the speech activity threshold in dB (bound to
// the linear threshold) and the smoothing's settings.
class TabAlgoStructureTovixCommonSnrestCalc : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonSnrestCalc(tTovixAlgCoreCommonSnrestCalc* psCalc, TovixWidget* pParentTovixWidget,
                                          QWidget* pParent);
    TovixGuiSpinBox* thresholdBox() const { return m_pThreshold; }
    AlgstructCommonSmoothingSettingsGroupBox* smoothingBox() const { return m_pSmoothing; }

private:
    tTovixAlgCoreCommonSnrestCalc* m_psCalc;  // not owned
    TovixGuiSpinBox* m_pThreshold = nullptr;
    AlgstructCommonSmoothingSettingsGroupBox* m_pSmoothing = nullptr;
};

// Tab of the SNR estimation: the block diagram "Main" (current at start),
// the filterbank page (time-signal input with filterbank only) and the
// calculation page (with calculation only).
class TabAlgoStructureTovixCommonSnrest : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonSnrest(tTovixAlgCoreCommonSnrest* psSnrest, TovixWidget* pParentTovixWidget,
                                      QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }

private:
    tTovixAlgCoreCommonSnrest* m_psSnrest;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
};

// Parameter object: the module, for the section writer.
class TovixAlgstructCommonSnrest
{
public:
    explicit TovixAlgstructCommonSnrest(tTovixAlgCoreCommonSnrest* psSnrest) : m_psSnrest(psSnrest) {}
    // With a calculation, also registers its four buffers and offers them in
    // the scenario "SNR estimation" under pParent (which owns it).
    TovixAlgstructCommonSnrest(tTovixAlgCoreCommonSnrest* psSnrest, TovixPlotterCategory* pParent);
    tTovixAlgCoreCommonSnrest* snrest() const { return m_psSnrest; }
    TovixPlotterScenario* scenario() const { return m_pScenario; }

private:
    tTovixAlgCoreCommonSnrest* m_psSnrest;  // not owned
    TovixPlotterScenario* m_pScenario = nullptr;  // owned by the category tree
};

// The module's section: activation, type, switches, the threshold (whole dB)
// and the FFT order, then the smoothing's keys; every line led by indent,
// every key by "<prefix> Snrest" (the prefix and its blank only when it is
// not empty), lines ended by CR LF.  Read back, the keys are the ones init
// reads under "<prefix>Snrest".
QString writeSnrestIniSection(const TovixAlgstructCommonSnrest* pObject, const QString& indent,
                              const QString& prefix);

#endif
