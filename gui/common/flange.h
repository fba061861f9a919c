#ifndef TOVIX_GUI_COMMON_FLANGE_H
#define TOVIX_GUI_COMMON_FLANGE_H

// GUI side of the flange (core/common/flange.h): the cell's plot-signal
// object with the plot registration, the INI section writer, and the tab.
// The tab writes the flange's fields directly (single stores the processing
// thread loads once per frame); the maximum delay is stored only as its
// half, never as the full shown value.

#include <QString>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QComboBox;
class QLabel;
class TovixGuiSpinBox;
class TovixPlotterCategory;
class TovixPlotterScenario;
struct tTovixAlgCoreCommonFlange;

class TovixAlgstructCommonFlange
{
public:
    TovixAlgstructCommonFlange() = default;
    explicit TovixAlgstructCommonFlange(tTovixAlgCoreCommonFlange* psFlange) : m_psFlange(psFlange) {}
    tTovixAlgCoreCommonFlange* flange() const { return m_psFlange; }
    void setFlange(tTovixAlgCoreCommonFlange* psFlange) { m_psFlange = psFlange; }

private:
    tTovixAlgCoreCommonFlange* m_psFlange = nullptr;  // not owned
};

// Stores the flange in the object, registers "ppf2DBuffer" (output) and
// "ppfInSignal" (input) in the flange's context and builds the category
// "Flange" under the parent with the scenario "Flange Signals".  The
// scenario, or null when a registration failed (the category then has none).
TovixPlotterScenario* registerFlangePlotSignals(TovixAlgstructCommonFlange* pObject,
                                                tTovixAlgCoreCommonFlange* psFlange, TovixPlotterCategory* pParent);

// The flange's section; modes as for every section writer ("noactive", "",
// or the activation key).  Lines end with CR LF.
QString writeFlangeIniSection(const tTovixAlgCoreCommonFlange* psFlange, const QString& qActiveMode,
                              const QString& qPrefix, const QString& qIndent);

class TabAlgoStructureTovixCommonAudioEffectsFlange : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonAudioEffectsFlange(tTovixAlgCoreCommonFlange* psFlange,
                                                  TovixWidget* pParentTovixWidget, QWidget* pParent);

    // 0 depth, 1 maximum delay, 2 sweep, 3 frequency.
    TovixGuiSpinBox* spinBox(int i) const { return m_pSpin[i]; }
    QLabel* label(int i) const { return m_pLabel[i]; }
    QComboBox* typeBox() const { return m_pType; }

public slots:
    void readComboBoxFlangeType(int iIdx);
    void recalculateMaxDelay();

private:
    tTovixAlgCoreCommonFlange* m_psFlange;  // not owned
    // What the maximum-delay box shows (twice the stored half): the box is
    // bound to this, and the slot stores the half into the flange.
    T_FLOAT m_fMaxDelayShown = 0.0f;
    TovixGuiSpinBox* m_pSpin[4];
    QLabel* m_pLabel[4];
    QComboBox* m_pType;
    QLabel* m_pTypeLabel;
};

#endif
