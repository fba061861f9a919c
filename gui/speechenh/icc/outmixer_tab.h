#ifndef TOVIX_GUI_SPEECHENH_ICC_OUTMIXER_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_OUTMIXER_TAB_H
// "Mixer" page of the additional-outputs tab: one group box per output (its
// switch and gain in dB) with one input module per mixer input (switch,
// source type, selection mode and the numbers of the source).  Every widget
// writes its entry of the selection table, pbOutputActive or pfOutputGain
// straight into the struct (single words); the page never re-reads the
// struct after construction.  GUI thread only.

#include <QList>
#include <QWidget>

#include "app/widgets/tovix_widget.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QRadioButton;
struct tTovixAlgCoreSpeechenhIccAddoutput;

class WidgetInputModule : public QWidget
{
    Q_OBJECT
public:
    WidgetInputModule(tTovixAlgCoreSpeechenhIccAddoutput* ps, QGridLayout* pOutputGrid, int n, int j, int iColumn);

    QCheckBox* checkActive() const { return m_pCheck; }
    QComboBox* comboType() const { return m_pType; }
    QRadioButton* radioChannel() const { return m_pRadioChannel; }
    QRadioButton* radioTalker() const { return m_pRadioTalker; }
    QRadioButton* radioLsp() const { return m_pRadioLsp; }
    QComboBox* comboMic() const { return m_pMic; }
    QComboBox* comboRow() const { return m_pRow; }
    QComboBox* comboPos() const { return m_pPos; }
    QComboBox* comboLsp() const { return m_pLsp; }

public slots:
    void readCheckInputActive(bool bChecked);
    void readComboBoxInputType(int iIndex);
    void readRadioButtonSelectChannel();
    void readRadioButtonSelectTalker();
    void readRadioButtonSelectLsp();
    void readComboBoxMicNumber(int iIndex);
    void readComboBoxTalkerRow(int iIndex);
    void readComboBoxTalkerPos(int iIndex);
    void readComboBoxLspNumber(int iIndex);

private:
    void applyTypeRule(int iType);
    void fillPositions(int iRow);

    tTovixAlgCoreSpeechenhIccAddoutput* m_ps;  // not owned
    int m_n;
    int m_j;
    QCheckBox* m_pCheck = nullptr;
    QComboBox* m_pType = nullptr;
    QRadioButton* m_pRadioChannel = nullptr;
    QRadioButton* m_pRadioTalker = nullptr;
    QRadioButton* m_pRadioLsp = nullptr;
    QComboBox* m_pMic = nullptr;
    QComboBox* m_pRow = nullptr;
    QComboBox* m_pPos = nullptr;
    QComboBox* m_pLsp = nullptr;
};

class WidgetOutputChannel : public QWidget
{
    Q_OBJECT
public:
    WidgetOutputChannel(tTovixAlgCoreSpeechenhIccAddoutput* ps, QGridLayout* pPageGrid, int n, int iRow);
    ~WidgetOutputChannel() override;

    QGroupBox* groupBox() const { return m_pGroup; }
    QDoubleSpinBox* gainBox() const { return m_pGain; }
    const QList<WidgetInputModule*>& inputModules() const { return m_inputs; }

public slots:
    void readCheckOutputActive(bool bChecked);
    void readSpinBoxOutputGain(double dGaindB);

private:
    tTovixAlgCoreSpeechenhIccAddoutput* m_ps;  // not owned
    int m_n;
    QGroupBox* m_pGroup = nullptr;
    QDoubleSpinBox* m_pGain = nullptr;
    QList<WidgetInputModule*> m_inputs;
};

class TabAlgoStructureTovixSpeechEnhIccAddOutputMixer : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccAddOutputMixer(tTovixAlgCoreSpeechenhIccAddoutput* ps,
                                                    TovixWidget* pParentTovixWidget, QWidget* pParent);
    ~TabAlgoStructureTovixSpeechEnhIccAddOutputMixer() override;

    const QList<WidgetOutputChannel*>& outputChannels() const { return m_outputs; }

private:
    tTovixAlgCoreSpeechenhIccAddoutput* m_ps;  // not owned
    QList<WidgetOutputChannel*> m_outputs;
};

#endif
