#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_CONTROL_DCANTIFIELD_TAB_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_CONTROL_DCANTIFIELD_TAB_H
// Page "DC anti field" of the ME control tab: the PI gains and the smoothing
// of the sideband ratio, and per channel the carrier and pilot bins (with
// their frequencies), the offset and the two switches.  The bound controls
// write the live struct while frames run; the module checks the bins where
// it uses them.  GUI thread; the struct must outlive the page.

#include <QList>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreMedsigproMesigproControlDcantifield;
class QGroupBox;
class QLabel;
class TovixGuiCheckBox;
class TovixGuiSpinBox;

class TabAlgoStructureMedsigproMesigproControlDcantifield : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureMedsigproMesigproControlDcantifield(tTovixAlgCoreMedsigproMesigproControlDcantifield* psDc,
                                                        TovixWidget* pParentTovixWidget, QWidget* pParent);

    QGroupBox* parametersGroup() const { return m_pGroup; }
    TovixGuiSpinBox* controlIBox() const { return m_pControlI; }
    TovixGuiSpinBox* controlPBox() const { return m_pControlP; }
    TovixGuiSpinBox* smoothingBox() const { return m_pSmoothing; }
    TovixGuiSpinBox* carrierBinBox(int i) const { return m_carrierBin.value(i); }
    TovixGuiSpinBox* pilotBinBox(int i) const { return m_pilotBin.value(i); }
    QLabel* carrierFrequencyLabel(int i) const { return m_carrierFreq.value(i); }
    QLabel* pilotFrequencyLabel(int i) const { return m_pilotFreq.value(i); }
    TovixGuiSpinBox* offsetBox(int i) const { return m_offset.value(i); }
    TovixGuiCheckBox* invertBox(int i) const { return m_invert.value(i); }
    TovixGuiCheckBox* activeBox(int i) const { return m_active.value(i); }

public slots:
    void updateFreq();

private:
    tTovixAlgCoreMedsigproMesigproControlDcantifield* m_psDc;  // not owned
    QGroupBox* m_pGroup = nullptr;
    TovixGuiSpinBox* m_pControlI = nullptr;
    TovixGuiSpinBox* m_pControlP = nullptr;
    TovixGuiSpinBox* m_pSmoothing = nullptr;
    QList<TovixGuiSpinBox*> m_carrierBin;
    QList<TovixGuiSpinBox*> m_pilotBin;
    QList<QLabel*> m_carrierFreq;
    QList<QLabel*> m_pilotFreq;
    QList<TovixGuiSpinBox*> m_offset;
    QList<TovixGuiCheckBox*> m_invert;
    QList<TovixGuiCheckBox*> m_active;
};

#endif
