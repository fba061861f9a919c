#ifndef TOVIX_GUI_SPEECHENH_ICC_PHONESIGENH_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_PHONESIGENH_TAB_H
// Tabs of the ICC phone signal enhancement: the top tab with its block
// diagram ("Main") and the pages of the enabled parts, the spatial
// processing, the state detection with its VAD, voice-activity analysis and
// noise analysis pages, and the mixer and decorrelation.  Controls write
// straight into the core structs (one word each; derived values last).
// GUI thread; the structs must outlive the tabs.

#include <vector>

#include "app/widgets/tovix_widget.h"

class QDoubleSpinBox;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonNoiseest;
class TabAlgoStructureTovixCommonSigsel;
class TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer;
class TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetStateana;
class TovixCheckSpinBoxMatrix;
class TovixGuiCheckBox;
class TovixGuiSpinBox;
class TovixStaticPlotVector;
struct tTovixAlgCoreSpeechenhIccPhonesigenh;
struct tTovixAlgCoreSpeechenhIccPhonesigenhMixanddec;
struct tTovixAlgCoreSpeechenhIccPhonesigenhSpatialProc;
struct tTovixAlgCoreSpeechenhIccPhonesigenhStatedet;
struct tTovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseana;
struct tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVad;

class TabAlgoStructureTovixSpeechenhIccPhonesigenhMixanddec : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechenhIccPhonesigenhMixanddec(tTovixAlgCoreSpeechenhIccPhonesigenhMixanddec* ps,
                                                          TovixWidget* pParentTovixWidget, QWidget* pParent);
    ~TabAlgoStructureTovixSpeechenhIccPhonesigenhMixanddec() override;
    TovixCheckSpinBoxMatrix* matrix() const { return m_pMatrix; }
    TovixGuiCheckBox* decorrelationBox() const { return m_pDecorrelation; }

private:
    TovixCheckSpinBoxMatrix* m_pMatrix;
    TovixGuiCheckBox* m_pDecorrelation;
};

class TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetVad : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetVad(
        tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVad* ps, TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixGuiSpinBox* thresholdBox() const { return m_pThreshold; }
    QDoubleSpinBox* overestBox() const { return m_pOverest; }
    QDoubleSpinBox* smoothingBox() const { return m_pSmoothing; }
    TovixGuiSpinBox* graceBox() const { return m_pGrace; }
    QDoubleSpinBox* maxFreqBox() const { return m_pMaxFreq; }

public slots:
    void onOverestChanged(double dValue);
    void onSmoothingChanged(double dValue);
    void onMaxVADFreqChanged(double dValue);

private:
    tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVad* m_ps;  // not owned
    TovixGuiSpinBox* m_pThreshold;
    QDoubleSpinBox* m_pOverest;
    QDoubleSpinBox* m_pSmoothing;
    TovixGuiSpinBox* m_pGrace;
    QDoubleSpinBox* m_pMaxFreq;
};

class TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetNoiseana : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetNoiseana(
        tTovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseana* ps, TovixWidget* pParentTovixWidget, QWidget* pParent);
    QDoubleSpinBox* smoothingMagBox() const { return m_pSmoothingMag; }
    QDoubleSpinBox* smoothingPhaseBox() const { return m_pSmoothingPhase; }
    TovixStaticPlotVector* melPlot() const { return m_pMelPlot; }
    // The curves' data: even and odd bands' weights per filterbank bin.
    const std::vector<float>& evenWeights() const { return m_melEven; }
    const std::vector<float>& oddWeights() const { return m_melOdd; }

public slots:
    void onSmoothingMagChanged(double fValue);
    void onSmoothingPhaseChanged(double fValue);

private:
    tTovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseana* m_ps;  // not owned
    QDoubleSpinBox* m_pSmoothingMag;
    QDoubleSpinBox* m_pSmoothingPhase;
    TovixStaticPlotVector* m_pMelPlot;
    std::vector<float> m_melX, m_melEven, m_melOdd;
};

// A page whose sub-pages sit in a tab widget, the block diagram "Main" first
// and current.  An update request goes to the sub-page its path's first
// section names; the start and stop of processing go to every sub-page
// listed, in the order listed (a sub-page without the slot passes).
class TovixPhonesigenhTabbedPage : public TovixWidget
{
    Q_OBJECT
public:
    TovixPhonesigenhTabbedPage(TovixWidget* pParentTovixWidget, QWidget* pParent, const QString& qInfoPage);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* mainPage() const { return m_pMain; }

public slots:
    void handleUpdateRequest(QString qModulePath);
    void startProcessing();
    void stopProcessing();

protected:
    // Lists a sub-page (null accepted) under its path section.
    void addSubPage(const char* pcSection, QObject* pPage);
    // The diagram of columns x rows, kept as m_pMain.
    TabAlgoStructureCommonOverviewGui* makeMainPage(int iColumns, int iRows);
    // Puts m_pMain first and makes it current.
    void showMainPage();

    TovixTabWidget* m_pTabs;
    TabAlgoStructureCommonOverviewGui* m_pMain = nullptr;

private:
    struct SubPage
    {
        const char* pcSection;
        QObject* pPage;
    };
    std::vector<SubPage> m_subPages;
};

class TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedet : public TovixPhonesigenhTabbedPage
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedet(tTovixAlgCoreSpeechenhIccPhonesigenhStatedet* ps,
                                                                    TovixWidget* pParentTovixWidget,
                                                                    QWidget* pParent);
    TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetStateana* stateanaPage() const
    {
        return m_pStateana;
    }

private:
    void buildMainPage();

    tTovixAlgCoreSpeechenhIccPhonesigenhStatedet* m_ps;  // not owned
    QWidget* m_pVad = nullptr;
    QWidget* m_pVaana = nullptr;
    QWidget* m_pNoiseana = nullptr;
    TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetStateana* m_pStateana = nullptr;
};

class TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProc : public TovixPhonesigenhTabbedPage
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProc(tTovixAlgCoreSpeechenhIccPhonesigenhSpatialProc* ps,
                                                            TovixWidget* pParentTovixWidget, QWidget* pParent);
    TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer* mixerPage() const { return m_pMixer; }
    TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedet* statedetPage() const { return m_pStatedet; }

private:
    void buildMainPage();

    tTovixAlgCoreSpeechenhIccPhonesigenhSpatialProc* m_ps;  // not owned
    TabAlgoStructureTovixCommonSigsel* m_pSigsel = nullptr;
    TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedet* m_pStatedet = nullptr;
    TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer* m_pMixer = nullptr;
};

class TabAlgoStructureTovixSpeechEnhIccPhoneSigEnh : public TovixPhonesigenhTabbedPage
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccPhoneSigEnh(tTovixAlgCoreSpeechenhIccPhonesigenh* ps,
                                                 TovixWidget* pParentTovixWidget, QWidget* pParent);
    TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProc* spatialPage() const { return m_pSpatial; }

private:
    void buildMainPage();

    tTovixAlgCoreSpeechenhIccPhonesigenh* m_ps;  // not owned
    TabAlgoStructureTovixCommonNoiseest* m_pNoiseest = nullptr;
    TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProc* m_pSpatial = nullptr;
    TabAlgoStructureTovixSpeechenhIccPhonesigenhMixanddec* m_pMixanddec = nullptr;
};

#endif
