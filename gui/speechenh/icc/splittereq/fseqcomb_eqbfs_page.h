#ifndef TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_FSEQCOMB_EQBFS_PAGE_H
#define TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_FSEQCOMB_EQBFS_PAGE_H
// Parameter page of the equaliser-based frequency shift: shift, lower
// source limit and weight.  Each slot stores its value and commits; a new
// shift restarts the phasor at the new phase step at the next frame.  GUI
// thread only.
#include "app/widgets/tovix_widget.h"

class QDoubleSpinBox;
struct tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs;

class TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombEqbfs : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombEqbfs(tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs* psEqbfs,
                                                            TovixWidget* pParentTovixWidget, QWidget* pParent);

    QDoubleSpinBox* shiftBox() const { return m_pShift; }
    QDoubleSpinBox* shiftLimitBox() const { return m_pShiftLimit; }
    QDoubleSpinBox* weightBox() const { return m_pWeight; }

public slots:
    void readSpinBoxShiftHz(double dValue);
    void readSpinBoxShiftLimitHz(double dValue);
    void readSpinBoxEqualizerWeightFactor(double dValue);

private:
    tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs* m_psEqbfs;  // not owned
    QDoubleSpinBox* m_pShift = nullptr;
    QDoubleSpinBox* m_pShiftLimit = nullptr;
    QDoubleSpinBox* m_pWeight = nullptr;
};

#endif
