#ifndef TOVIX_GUI_COMMON_FREQMOD_H
#define TOVIX_GUI_COMMON_FREQMOD_H

// GUI side of the frequency modulation (core/common/freqmod.h): the tab with
// one row of controls per modulation unit and the power adjustment, and the
// INI section writer.  Every control writes its field directly (single
// stores the processing thread loads per sample).

#include <QList>
#include <QString>
#include <QWidget>

#include "app/widgets/tovix_widget.h"

class QGridLayout;
class QLabel;
class TovixGuiCheckBox;
class TovixGuiSpinBox;
struct tTovixAlgCoreCommonFreqmod;

// The section; modes as for every section writer ("noactive", "", or the
// activation key).  Lines end with CR LF.
QString writeFreqmodIniSection(const tTovixAlgCoreCommonFreqmod* psFreqmod, const QString& qActiveMode,
                               const QString& qPrefix, const QString& qIndent);

// One unit's row in the grid of the tab's "Frequency modulation" group.
class WidgetFmUnit : public QWidget
{
    Q_OBJECT
public:
    WidgetFmUnit(tTovixAlgCoreCommonFreqmod* psFreqmod, int iUnit, QGridLayout* pGrid);

    QLabel* label() const { return m_pLabel; }
    TovixGuiSpinBox* frequencyBox() const { return m_pFrequency; }
    TovixGuiSpinBox* indexBox() const { return m_pIndex; }
    TovixGuiSpinBox* gainBox() const { return m_pGain; }

private:
    QLabel* m_pLabel;
    TovixGuiSpinBox* m_pFrequency;
    TovixGuiSpinBox* m_pIndex;
    TovixGuiSpinBox* m_pGain;
};

class TabAlgoStructureTovixCommonAudioEffectsFrequencyModulation : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonAudioEffectsFrequencyModulation(tTovixAlgCoreCommonFreqmod* psFreqmod,
                                                               TovixWidget* pParentTovixWidget, QWidget* pParent);
    ~TabAlgoStructureTovixCommonAudioEffectsFrequencyModulation() override;

    const QList<WidgetFmUnit*>& units() const { return m_units; }
    QGridLayout* unitGrid() const { return m_pUnitGrid; }
    TovixGuiCheckBox* powerBox() const { return m_pPower; }
    TovixGuiSpinBox* smoothingBox() const { return m_pSmoothing; }
    TovixGuiSpinBox* overestimationBox() const { return m_pOverestimation; }

private:
    tTovixAlgCoreCommonFreqmod* m_psFreqmod;  // not owned
    QGridLayout* m_pUnitGrid;
    QList<WidgetFmUnit*> m_units;
    TovixGuiCheckBox* m_pPower;
    TovixGuiSpinBox* m_pSmoothing;
    TovixGuiSpinBox* m_pOverestimation;
};

#endif
