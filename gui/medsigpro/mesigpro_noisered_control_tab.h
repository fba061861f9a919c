#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_NOISERED_CONTROL_TAB_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_NOISERED_CONTROL_TAB_H
// "Control" page of the ME noise reduction: the three smoothing settings,
// one column per ME channel with its box and one row per reference path,
// and three areas where the detail boxes of the channels, the paths and
// the noise estimations are shown while their toggle buttons are on.  The
// "Copy" of a channel's noise estimation (or of one of its paths) gives its
// settings to every other ME channel.  Every edit of a noise estimation and
// every copy publishes the control's noise-estimation set for the next frame.

#include <QList>

#include "app/widgets/tovix_widget.h"

class ControlParametersME;
class ControlParametersNoiseEst;
class ControlParametersRef;
class QGridLayout;
class QHBoxLayout;
class QScrollArea;
class TovixGuiSpinBox;
struct tTovixAlgCoreMedsigproMesigproSigproNoiseredControl;

class TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl(
        tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* psControl, TovixWidget* pParentTovixWidget,
        QWidget* pParent);

    // The channels' own noise-estimation editors, and per channel the
    // editors of its paths.
    const QList<ControlParametersNoiseEst*>& ownEditors() const { return m_own; }
    const QList<QList<ControlParametersNoiseEst*>>& refEditors() const { return m_ref; }
    const QList<ControlParametersNoiseEst*>& sigRefEditors() const { return m_sigRef; }
    const QList<ControlParametersME*>& channelBoxes() const { return m_channels; }
    const QList<ControlParametersRef*>& refBoxes() const { return m_refBoxes; }
    // 0 slow, 1 fast smoothing, 2 threshold.
    TovixGuiSpinBox* smoothingBox(int i) const { return i >= 0 && i < 3 ? m_apSmoothing[i] : nullptr; }
    // The rows of the three detail areas: ME, reference, noise estimation.
    QHBoxLayout* area(int i) const { return i >= 0 && i < 3 ? m_apAreas[i] : nullptr; }
    QGridLayout* channelGrid() const { return m_pChannelGrid; }

public slots:
    // From channel iMe's own editor (iRef < 0) or its path iRef's editor to
    // those of every other channel.
    void copy(int iMe, int iRef);
    // Hands the noise-estimation fields to the frames as one set.
    void publish();

private:
    tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* m_ps;  // not owned
    QList<ControlParametersNoiseEst*> m_own;
    QList<QList<ControlParametersNoiseEst*>> m_ref;
    QList<ControlParametersNoiseEst*> m_sigRef;
    QList<ControlParametersME*> m_channels;
    QList<ControlParametersRef*> m_refBoxes;
    TovixGuiSpinBox* m_apSmoothing[3] = {nullptr, nullptr, nullptr};
    QHBoxLayout* m_apAreas[3] = {nullptr, nullptr, nullptr};
    QGridLayout* m_pChannelGrid = nullptr;
};

#endif
