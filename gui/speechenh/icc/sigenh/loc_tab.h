#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_LOC_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_LOC_TAB_H
// "Localization" page of the combiner-and-postfilter tab: the GCC weight and
// cross-spectrum smoothing, the maximum delay and (when the direction check
// was on at construction) the desired direction and opening angle of the
// seat in the top's iRowSelected / iPosSelected, and the seat's microphone
// pair map, shown read-only (the map fixes the localisation's tables at
// init).  Each control shows the struct's value at construction (set before
// its signal is connected, so building writes nothing); its slot writes the
// value and then its derived form.  GUI thread only.

#include <QList>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
struct tTovixAlgCoreSpeechenhIccSigenh;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfLoc;
class TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfLoc;

// One cell of the pair map: the check box of the pair (i, i + j + 1) and, on
// the map's edges, the microphone labels of its row and column.
class WidgetMicrophoneMapping : public QWidget
{
public:
    WidgetMicrophoneMapping(TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfLoc* pTab, QGridLayout* pGrid, int i, int j,
                            tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* psLoc);
    QCheckBox* checkBox() const { return m_pCheckBox; }
    QLabel* rowLabel() const { return m_pRowLabel; }
    QLabel* columnLabel() const { return m_pColumnLabel; }
    int row() const { return m_i; }
    int column() const { return m_j; }

private:
    int m_i, m_j;
    QLabel* m_pRowLabel = nullptr;
    QLabel* m_pColumnLabel = nullptr;
    QCheckBox* m_pCheckBox = nullptr;
};

class TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfLoc : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfLoc(tTovixAlgCoreSpeechenhIccSigenh* psSigenh,
                                                     TovixWidget* pParentTovixWidget, QWidget* pParent);
    ~TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfLoc() override;

    QComboBox* weightBox() const { return m_pWeight; }
    QDoubleSpinBox* cpsdSmoothBox() const { return m_pCpsdSmooth; }
    QDoubleSpinBox* maxDelayBox() const { return m_pMaxDelay; }
    // Null when the direction check was off at construction.
    QDoubleSpinBox* directionBox() const { return m_pDirection; }
    QDoubleSpinBox* openingAngleBox() const { return m_pOpeningAngle; }
    const QList<WidgetMicrophoneMapping*>& mapping() const { return m_mapping; }

public slots:
    void setLocWeight(int iIndex);
    void readSpinBoxCpsdSmooth(double dValue);
    void readSpinBoxMaxDelay(double dValue);
    void readSpinBoxDirection(double dValue);
    void readSpinBoxOpeningAngle(double dValue);

private:
    tTovixAlgCoreSpeechenhIccSigenh* m_psSigenh;       // not owned
    tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* m_psLoc;  // not owned
    QComboBox* m_pWeight = nullptr;
    QDoubleSpinBox* m_pCpsdSmooth = nullptr;
    QDoubleSpinBox* m_pMaxDelay = nullptr;
    QDoubleSpinBox* m_pDirection = nullptr;
    QDoubleSpinBox* m_pOpeningAngle = nullptr;
    QList<WidgetMicrophoneMapping*> m_mapping;  // children of the tab
};

#endif
