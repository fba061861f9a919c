#ifndef TOVIX_GUI_MEDSIGPRO_LOGO_NPUZZLE_TAB_H
#define TOVIX_GUI_MEDSIGPRO_LOGO_NPUZZLE_TAB_H
// Tabs of the n-puzzle's vowel recognition: the module's block diagram with
// a page per sub-module that exists (blocks of switched-off modules
// disabled, their "On" boxes disabled), and the vowel recognition's page
// with its four thresholds and two live values.  A threshold edit is one
// float, stored as a relaxed atomic that the next frame reads.  The live
// values refresh once per analysis frame (rounded up to whole ms) while the
// speech-therapy tab has the update started.  GUI thread; the structs must
// outlive the tabs.
#include <QString>

#include "app/widgets/tovix_widget.h"

class QDoubleSpinBox;
class QLabel;
class QTimer;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonFilterbank;
class TabAlgoStructureTovixCommonMelFB;
class TabAlgoStructureTovixCommonNoiseest;
class TabAlgoStructureTovixCommonPitchest;
class TabAlgoStructureTovixSampleRateConversion2;
class TabAlgostructTovixCommonSpectralwgt;
struct tTovixAlgCoreLogoParkNpuzzleVowelrecognition;
struct tTovixAlgCoreLogoParkSpeechtherapyNpuzzle;

class TabAlgoStructureTovixParkNpuzzleVowelrecognition : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixParkNpuzzleVowelrecognition(tTovixAlgCoreLogoParkNpuzzleVowelrecognition* ps,
                                                     TovixWidget* pParentTovixWidget, QWidget* pParent);
    void startUpdateTimer();
    void stopUpdateTimer();
    int updateIntervalMs() const { return m_iUpdateIntervalMs; }
    bool updateRunning() const;
    // 0 duration, 1 relative, 2 minimum, 3 maximum threshold.
    QDoubleSpinBox* spinBox(int i) const { return m_apSpin[i]; }
    QLabel* noiseLevelLabel() const { return m_pNoise; }
    QLabel* thresholdLabel() const { return m_pThreshold; }

private slots:
    void onMinimumVowelDurationInSecondsChanged(double newDuration);
    void onRelativeSignalLevelThresholdInDbChanged(double newRelativeThresholdInDb);
    void onMinimumSignalLevelThresholdInDbChanged(double newMinimumThresholdInDb);
    void onMaximumSignalLevelThresholdInDbChanged(double newMaximumThresholdInDb);

public slots:
    void updateVowelRecognitionGui();

private:
    tTovixAlgCoreLogoParkNpuzzleVowelrecognition* m_ps;  // not owned
    float m_fFrameRate = 0.0f;
    int m_iUpdateIntervalMs = 1;
    QTimer* m_pTimer = nullptr;
    QDoubleSpinBox* m_apSpin[4] = {};
    QLabel* m_pNoise = nullptr;
    QLabel* m_pThreshold = nullptr;
};

class TabAlgoStructureTovixLogoParkSpeechtherapyNpuzzle : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixLogoParkSpeechtherapyNpuzzle(tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps,
                                                      TovixWidget* pParentTovixWidget, QWidget* pParent);
    void startUpdateTimer();
    void stopUpdateTimer();
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixParkNpuzzleVowelrecognition* vowelPage() const { return m_pVowel; }

private:
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixSampleRateConversion2* m_pSrc = nullptr;
    TabAlgoStructureTovixCommonNoiseest* m_pNoise = nullptr;
    TabAlgoStructureTovixCommonPitchest* m_pPitch = nullptr;
    TabAlgoStructureTovixCommonFilterbank* m_pFbAna = nullptr;
    TabAlgostructTovixCommonSpectralwgt* m_pSpectralwgt = nullptr;
    TabAlgoStructureTovixCommonMelFB* m_pMel = nullptr;
    TabAlgoStructureTovixParkNpuzzleVowelrecognition* m_pVowel = nullptr;
};

#endif
