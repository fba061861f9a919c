#ifndef TOVIX_GUI_COMMON_GAIN_DELAY_H
#define TOVIX_GUI_COMMON_GAIN_DELAY_H

// GUI side of the gain and delay (core/common/gain_delay.h): the page that
// shows and edits each output channel's gain (dB), delay (ms) and, where the
// module has them, inversion switch while processing runs, and the section
// object that writes the module's INI text.
//
// Each control stores one field at once (a linear factor from dB; samples
// and ms together for a delay), which the processing reads once per frame.
// Without a delay line (a module built with "DelayEnabled" false) the delay
// controls are left out.

#include <QGroupBox>
#include <QList>
#include <QString>

#include "app/widgets/tovix_widget.h"

class QDoubleSpinBox;
class QLabel;
class QVBoxLayout;
class TovixGuiCheckBox;
struct tTovixAlgCoreCommonDelay;
struct tTovixAlgCoreCommonGain;
struct tTovixAlgCoreCommonGainDelay;

// Parameter object of one gain-and-delay module inside its owner's
// parameter object.
class TovixAlgstructCommonGainDelay
{
public:
    explicit TovixAlgstructCommonGainDelay(tTovixAlgCoreCommonGainDelay* psGainDelay) : m_psGainDelay(psGainDelay) {}

    tTovixAlgCoreCommonGainDelay* gainDelay() const { return m_psGainDelay; }

    // The module's section with the values in use now; every key is the
    // prefix, one blank and the module's key (the module key alone for an
    // empty prefix), read back by the module's init.  Lines end with CR LF.
    QString writeGainDelayIniSection(QString qIndent, QString qPrefix) const;

private:
    tTovixAlgCoreCommonGainDelay* m_psGainDelay;  // not owned
};

// One output channel: gain, delay and inversion.
class WidgetCommonGainDelay : public QGroupBox
{
    Q_OBJECT
public:
    // psDelay and pbInversion may be null (no delay or inversion controls).
    WidgetCommonGainDelay(int iChannel, float fSampleRate, tTovixAlgCoreCommonGain* psGain,
                          tTovixAlgCoreCommonDelay* psDelay, unsigned char* pbInversion, QWidget* pParent = nullptr);

    int channel() const { return m_iChannel; }
    QDoubleSpinBox* gainBox() const { return m_pGain; }
    QDoubleSpinBox* delayBox() const { return m_pDelay; }          // null without a delay line
    TovixGuiCheckBox* inversionBox() const { return m_pInversion; }  // null without inversion

    // Shows the module's values again; writes nothing.
    void refresh();

public slots:
    void updateGain(double dGainInDb);
    void updateDelay(double dDelayInMs);

private:
    int m_iChannel;
    float m_fSampleRate;
    tTovixAlgCoreCommonGain* m_psGain;    // not owned
    tTovixAlgCoreCommonDelay* m_psDelay;  // not owned, may be null
    QDoubleSpinBox* m_pGain;
    QDoubleSpinBox* m_pDelay = nullptr;
    TovixGuiCheckBox* m_pInversion = nullptr;
};

class TabAlgoStructureTovixCommonGainDelay : public TovixWidget
{
    Q_OBJECT
public:
    // A gain module with a separate delay line (no inversion controls).
    TabAlgoStructureTovixCommonGainDelay(tTovixAlgCoreCommonGain* psGain, tTovixAlgCoreCommonDelay* psDelay,
                                         TovixWidget* pParentTovixWidget, QWidget* pParent);
    // A gain-and-delay module.
    TabAlgoStructureTovixCommonGainDelay(tTovixAlgCoreCommonGainDelay* psGainDelay, TovixWidget* pParentTovixWidget,
                                         QWidget* pParent);

    const QList<WidgetCommonGainDelay*>& channelWidgets() const { return m_channels; }
    QLabel* noChannelsLabel() const { return m_pNoChannels; }

    // Re-reads every channel's gain and delay (the path is not used).
    void handleUpdateRequest(QString qModulePath);

private:
    void build();

    tTovixAlgCoreCommonGain* m_psGain;                // not owned
    tTovixAlgCoreCommonDelay* m_psDelay;              // not owned, may be null
    tTovixAlgCoreCommonGainDelay* m_psGainDelay;      // not owned, null for the first form
    float m_fSampleRate;
    bool m_bInversion;
    QVBoxLayout* m_pContentLayout = nullptr;
    QLabel* m_pNoChannels = nullptr;
    QList<WidgetCommonGainDelay*> m_channels;
};

#endif
