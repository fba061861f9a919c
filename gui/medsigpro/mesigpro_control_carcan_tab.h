#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_CONTROL_CARCAN_TAB_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_CONTROL_CARCAN_TAB_H
// Page "Carrier cancellation" of the ME control tab: one table row per
// compensation channel (error channel, centre subband, target frequency,
// initial values of the search, state, attenuation reached, current
// amplitude and phase) and the "Control" panel with the search parameters
// and the buttons "Adjust" and "Stop".
//
// The bound controls write the live struct while frames run; "Adjust" and
// "Stop" go through the module's own functions, which hand the reset
// request and the states over to the frames.  The spin boxes of values the
// module checks when it reads its file take the module's own accepted
// ranges.  The start state, which lasts one frame, is shown as "START".
// GUI thread; the struct must outlive the page.

#include <QList>
#include <QString>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreMedsigproMesigproControlCarcan;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;
class TovixGuiCheckBox;
class TovixGuiSpinBox;

class TabAlgoStructureTovixMedsigproMesigproControlCarcan : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproMesigproControlCarcan(tTovixAlgCoreMedsigproMesigproControlCarcan* psCarcan,
                                                        TovixWidget* pParentTovixWidget, QWidget* pParent);

    // Text the state label shows for a state, domain and direction.
    static QString stateText(int iState, int iDomain, int iDirection);
    // Text of the gain label for a linear gain.
    static QString gainText(float fGain);

    // Per-channel controls, for tests and owners.
    TovixGuiSpinBox* errorChannelBox(int i) const { return m_errorChannel.value(i); }
    TovixGuiSpinBox* centerSubbandBox(int i) const { return m_centerSubband.value(i); }
    QLabel* centerFrequencyLabel(int i) const { return m_centerFrequency.value(i); }
    TovixGuiSpinBox* frequencyBox(int i) const { return m_frequency.value(i); }
    TovixGuiSpinBox* amplitudeInitialBox(int i) const { return m_amplitudeInitial.value(i); }
    TovixGuiSpinBox* amplitudeRangeInitialBox(int i) const { return m_amplitudeRangeInitial.value(i); }
    TovixGuiSpinBox* phaseInitialBox(int i) const { return m_phaseInitial.value(i); }
    TovixGuiSpinBox* phaseRangeInitialBox(int i) const { return m_phaseRangeInitial.value(i); }
    QLabel* stateLabel(int i) const { return m_state.value(i); }
    QLabel* gainLabel(int i) const { return m_gain.value(i); }
    TovixGuiSpinBox* amplitudeBox(int i) const { return m_amplitude.value(i); }
    TovixGuiSpinBox* phaseBox(int i) const { return m_phase.value(i); }
    // The widgets of channel i that follow its error channel (columns 2, 4
    // to 8, 11 and 12).
    QList<QWidget*> channelWidgets(int i) const;

    QGroupBox* parametersGroup() const { return m_pParameters; }
    QGroupBox* controlGroup() const { return m_pControl; }
    QLabel* bandwidthLabel() const { return m_pBandwidth; }
    TovixGuiCheckBox* useCurrentBox() const { return m_pUseCurrent; }
    // The panel's spin boxes in the order of its rows.
    const QList<TovixGuiSpinBox*>& controlBoxes() const { return m_controlBoxes; }
    QPushButton* adjustButton() const { return m_pAdjust; }
    QPushButton* stopButton() const { return m_pStop; }

public slots:
    void valueChangedFreqBin();
    void setReset();
    void stop();
    void updateOptions();

public:
    // Refresh from the live struct (the path below the module is not used).
    void handleUpdateRequest(const QString& qPath);

private:
    void buildParameters(QWidget* pInner);
    void buildControl(QWidget* pInner);

    tTovixAlgCoreMedsigproMesigproControlCarcan* m_psCarcan;  // not owned
    QScrollArea* m_pScroll = nullptr;
    QGroupBox* m_pParameters = nullptr;
    QGroupBox* m_pControl = nullptr;
    QList<TovixGuiSpinBox*> m_errorChannel;
    QList<TovixGuiSpinBox*> m_centerSubband;
    QList<QLabel*> m_centerFrequency;
    QList<TovixGuiSpinBox*> m_frequency;
    QList<TovixGuiSpinBox*> m_amplitudeInitial;
    QList<TovixGuiSpinBox*> m_amplitudeRangeInitial;
    QList<TovixGuiSpinBox*> m_phaseInitial;
    QList<TovixGuiSpinBox*> m_phaseRangeInitial;
    QList<QLabel*> m_state;
    QList<QLabel*> m_gain;
    QList<TovixGuiSpinBox*> m_amplitude;
    QList<TovixGuiSpinBox*> m_phase;
    QLabel* m_pBandwidth = nullptr;
    TovixGuiCheckBox* m_pUseCurrent = nullptr;
    QList<TovixGuiSpinBox*> m_controlBoxes;
    QPushButton* m_pAdjust = nullptr;
    QPushButton* m_pStop = nullptr;
};

#endif
