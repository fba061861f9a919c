#ifndef TOVIX_GUI_SPEECHENH_ICC_POSTPROC_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_POSTPROC_TAB_H
// Tabs of the ICC post-processing: the block diagram of its stages with
// their run switches, the common tabs of the stages that are built, and the
// gain-and-delay page, on which every loudspeaker has its mute box, gain
// (dB) and delay (ms).  Refresh paths "Gaindelay.Mute" and "Gaindelay.Gain"
// (posted by fades and buttons) make the gain-and-delay page re-read the
// mute-all box or the gains.  The ICC tab creates these pages when the
// post-processing is enabled.
//
// Every control writes the live struct: flags and gains through the bound
// controls, a delay as its sample count and milliseconds, each one store
// that the processing thread reads once per frame.  GUI thread; the core
// struct must outlive the tabs.

#include <QList>
#include <QString>
#include <QWidget>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreSpeechenhIccPostproc;
struct tTovixAlgCoreCommonDelay;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QPushButton;
class TabAlgoStructureCommonOverviewGui;
class TovixGuiCheckBox;
class TovixGuiSpinBox;
class TovixStaticPlotVector;

// One loudspeaker's row on the gain-and-delay page.
class WidgetGainDelay : public QWidget
{
    Q_OBJECT
public:
    WidgetGainDelay(tTovixAlgCoreSpeechenhIccPostproc* psPostproc, TovixStaticPlotVector* pPlot, int iChannel,
                    QGridLayout* pGrid, int iRow, QWidget* pParent);
    TovixGuiCheckBox* muteBox() const { return m_pMute; }
    TovixGuiSpinBox* gainBox() const { return m_pGain; }
    QDoubleSpinBox* delayBox() const { return m_pDelay; }

public slots:
    void updateGain(double x);
    void updateDelay(double x);

private:
    tTovixAlgCoreSpeechenhIccPostproc* m_ps;  // not owned
    tTovixAlgCoreCommonDelay* m_psDelay;      // null without the delay line
    TovixStaticPlotVector* m_pPlot;
    int m_iChannel;
    QLabel* m_pIndex;
    TovixGuiCheckBox* m_pMute;
    TovixGuiSpinBox* m_pGain;
    QDoubleSpinBox* m_pDelay;
};

class TabAlgoStructureTovixSpeechEnhIccSynFbPostProGainDelay : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSynFbPostProGainDelay(tTovixAlgCoreSpeechenhIccPostproc* psPostproc,
                                                           TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixGuiCheckBox* muteAllBox() const { return m_pMuteAll; }
    TovixGuiCheckBox* gainActiveBox() const { return m_pGainActive; }
    TovixGuiCheckBox* delayActiveBox() const { return m_pDelayActive; }
    QPushButton* correctButton() const { return m_pCorrect; }
    QDoubleSpinBox* gainOffsetBox() const { return m_pGainOffset; }
    QDoubleSpinBox* delayOffsetBox() const { return m_pDelayOffset; }
    const QList<WidgetGainDelay*>& channels() const { return m_channels; }
    TovixStaticPlotVector* plot() const { return m_pPlot; }
    QLabel* maxDelayLabel() const { return m_pMaxDelay; }
    // The delay line's maximum in ms (0 without it).
    double maxDelayMs() const;

public slots:
    // "Mute": the mute-all box re-reads its flag; "Gain": every gain box
    // re-reads its gain; other paths are ignored.
    void handleUpdateRequest(const QString& qModulePath);
    void clickedPushButtonAllChannels();
    void activateDelay(bool bOn);

private:
    tTovixAlgCoreSpeechenhIccPostproc* m_ps;  // not owned
    tTovixAlgCoreCommonDelay* m_psDelay;      // null without the delay line
    TovixStaticPlotVector* m_pPlot = nullptr;
    TovixGuiCheckBox* m_pMuteAll = nullptr;
    TovixGuiCheckBox* m_pGainActive = nullptr;
    TovixGuiCheckBox* m_pDelayActive = nullptr;
    QPushButton* m_pCorrect = nullptr;
    QDoubleSpinBox* m_pGainOffset = nullptr;
    QDoubleSpinBox* m_pDelayOffset = nullptr;
    QList<WidgetGainDelay*> m_channels;
    QLabel* m_pMaxDelay = nullptr;
};

class TabAlgoStructureTovixSpeechEnhIccSynFbPostPro : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSynFbPostPro(tTovixAlgCoreSpeechenhIccPostproc* psPostproc,
                                                  TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixSpeechEnhIccSynFbPostProGainDelay* gainDelayPage() const { return m_pGainDelay; }

public slots:
    // First section "Gaindelay": the rest goes to the gain-and-delay page.
    void handleUpdateRequest(const QString& qModulePath);

private:
    void buildOverview();

    tTovixAlgCoreSpeechenhIccPostproc* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    QWidget* m_pEqualizer = nullptr;
    TabAlgoStructureTovixSpeechEnhIccSynFbPostProGainDelay* m_pGainDelay = nullptr;
    QWidget* m_pAudioEffects = nullptr;
    QWidget* m_pLimiter = nullptr;
    QWidget* m_pSynFB = nullptr;
};

#endif
