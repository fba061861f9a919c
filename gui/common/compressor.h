#ifndef TOVIX_GUI_COMMON_COMPRESSOR_H
#define TOVIX_GUI_COMMON_COMPRESSOR_H
// Tabs of the time-domain and the frequency-domain compressor: one group of
// controls per channel.  Controls write the module struct directly from the
// GUI thread (one float or byte, or a whole threshold row in the frequency
// domain); the processing thread takes the values over on its next frame.
// Every control gets its starting value before it is connected, so building
// a tab writes nothing.
#include <QList>
#include <QWidget>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QDoubleSpinBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class TovixGuiCheckBox;
class TovixGuiSpinBox;
struct tTovixAlgCoreCommonCompressor;
struct tTovixAlgCoreCommonCompressorFd;

// What both channel groups share: attack, release and ratio (configured
// value and processing form written together), the automatic-threshold
// switch and the enabling of the threshold controls.
class WidgetCompressorChannelBase : public QWidget
{
    Q_OBJECT
public:
    QGroupBox* group() const { return m_pGroup; }
    QDoubleSpinBox* attackBox() const { return m_pAttack; }
    QDoubleSpinBox* releaseBox() const { return m_pRelease; }
    QDoubleSpinBox* ratioBox() const { return m_pRatio; }
    TovixGuiCheckBox* autoThresholdBox() const { return m_pAuto; }
    TovixGuiSpinBox* thresholdBox() const { return m_pThreshold; }
    TovixGuiSpinBox* offsetBox() const { return m_pOffset; }
    TovixGuiSpinBox* smoothingBox() const { return m_pSmoothing; }
    TovixGuiSpinBox* makeupBox() const { return m_pMakeup; }

public slots:
    void updateAttack(double dMs);
    void updateRelease(double dMs);
    void updateRatio(double dRatio);
    void onAutoThresholdClicked(bool bOn);

protected:
    // Per-channel fields of either compressor (they share names and units).
    struct Fields
    {
        float* pfAttack;
        float* pfAttackMs;
        float* pfRelease;
        float* pfReleaseMs;
        float* pfRatio;
        float* pfRatioX;
        float* pfSmooth;
        float* pfSmoothingdBps;
        float* pfThresholdOffset;
        float* pfMakeUpGain;
        float* pfThreshold;  // the bound threshold (frequency domain: the row's first subband)
        T_BOOL* pbAuto;
        float fMinimumLevel;
        int iFrameshift;
        float fSampleRate;
    };
    WidgetCompressorChannelBase(const Fields& sFields, QHBoxLayout* pRow, int iChannel);
    // Seeds the automatic threshold (on) or restores the manual one (off).
    virtual void autoThresholdSwitched(bool bOn) = 0;
    void enableThresholdControls(bool bAuto);
    int m_iChannel;
    Fields m_s;

private:
    QGroupBox* m_pGroup = nullptr;
    QDoubleSpinBox* m_pAttack = nullptr;
    QDoubleSpinBox* m_pRelease = nullptr;
    QDoubleSpinBox* m_pRatio = nullptr;
    TovixGuiCheckBox* m_pAuto = nullptr;
    QLabel* m_pOffsetLabel = nullptr;
    TovixGuiSpinBox* m_pOffset = nullptr;
    QLabel* m_pSmoothingLabel = nullptr;
    TovixGuiSpinBox* m_pSmoothing = nullptr;
    QLabel* m_pThresholdLabel = nullptr;
    TovixGuiSpinBox* m_pThreshold = nullptr;
    TovixGuiSpinBox* m_pMakeup = nullptr;
};

class WidgetCompressorChannel : public WidgetCompressorChannelBase
{
    Q_OBJECT
public:
    WidgetCompressorChannel(tTovixAlgCoreCommonCompressor* psCompressor, QHBoxLayout* pRow, int iChannel);

protected:
    void autoThresholdSwitched(bool bOn) override;

private:
    tTovixAlgCoreCommonCompressor* m_psCompressor;  // not owned
};

class WidgetCompressorFdChannel : public WidgetCompressorChannelBase
{
    Q_OBJECT
public:
    WidgetCompressorFdChannel(tTovixAlgCoreCommonCompressorFd* psCompressor, QHBoxLayout* pRow, int iChannel);

public slots:
    // Every subband of the channel's threshold row.
    void updateThreshold(double dThreshold);

protected:
    void autoThresholdSwitched(bool bOn) override;

private:
    tTovixAlgCoreCommonCompressorFd* m_psCompressor;  // not owned
};

class TabAlgoStructureTovixCommonAudioEffectsCompressor : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonAudioEffectsCompressor(tTovixAlgCoreCommonCompressor* psCompressor,
                                                      TovixWidget* pParentTovixWidget, QWidget* pParent);
    ~TabAlgoStructureTovixCommonAudioEffectsCompressor() override;
    const QList<WidgetCompressorChannel*>& channels() const { return m_channels; }

private:
    tTovixAlgCoreCommonCompressor* m_psCompressor;  // not owned
    QScrollArea* m_pScroll = nullptr;
    QList<WidgetCompressorChannel*> m_channels;     // owned, deleted with the tab
};

class TabAlgoStructureTovixCommonCompressor : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonCompressor(tTovixAlgCoreCommonCompressorFd* psCompressor,
                                          TovixWidget* pParentTovixWidget, QWidget* pParent);
    ~TabAlgoStructureTovixCommonCompressor() override;
    const QList<WidgetCompressorFdChannel*>& channels() const { return m_channels; }

private:
    tTovixAlgCoreCommonCompressorFd* m_psCompressor;  // not owned
    QScrollArea* m_pScroll = nullptr;
    QList<WidgetCompressorFdChannel*> m_channels;
};

#endif
