#ifndef TOVIX_GUI_SPEECHENH_PAS_PAS_TAB_H
#define TOVIX_GUI_SPEECHENH_PAS_PAS_TAB_H
// Tabs of the public-address system: the PAS page with its block diagram
// and one page per built part (pre-processing with analysis filterbank,
// signal enhancement, room effects, post-processing with synthesis
// filterbank); the part pages embed the common tabs of their filters,
// equalisers, limiter and noise estimation and the PAS's own
// noise-reduction and VAD pages.
//
// Every control writes the live structs with one store per field; where a
// value is shown in dB (or dB/s) and the core uses its factor, the dB field
// is written first and the factor last, which is the field the processing
// thread reads once per frame.  The VAD page takes dB and dB/s, converts
// them as the init does and clamps them (overestimation 0..40 dB, smoothing
// 1..10000 dB/s, so the smoothing factor stays in (0, 1); threshold 0..1),
// and the INI text keeps the edit.  GUI thread; the core structs must
// outlive the tabs.  No page reacts to update requests.

#include <QString>

#include "app/widgets/tovix_widget.h"
#include "core/speechenh/pas/pas.h"

struct tTovixAlgCoreSpeechenh;
class QCheckBox;
class QDoubleSpinBox;
class TabAlgoStructureCommonOverviewGui;
class TovixStaticPlotVector;

class TabAlgoStructureTovixSpeechEnhPasSigEnhNoisered : public TovixWidget
{
    Q_OBJECT
public:
    enum
    {
        kPlotPoints = 300
    };
    TabAlgoStructureTovixSpeechEnhPasSigEnhNoisered(tTovixAlgCoreSpeechenhPasSigenh* psSigenh,
                                                    TovixWidget* pParentTovixWidget, QWidget* pParent);
    QCheckBox* activeBox() const { return m_pActive; }
    QCheckBox* comfortNoiseBox() const { return m_pComfortNoise; }
    QCheckBox* plotControlBox() const { return m_pPlotControl; }
    QDoubleSpinBox* overestimationBox() const { return m_pOverest; }
    QDoubleSpinBox* floorBox() const { return m_pFloor; }
    TovixStaticPlotVector* plot() const { return m_pPlot; }

public slots:
    void updatePlot();
    void readSpinBoxOverestNoiseStat(double x);
    void readSpinBoxSpecFloor(double x);
    void readCheckBoxNoiseStat(int iState);
    void readCheckBoxComfortNoise(int iState);

private:
    tTovixAlgCoreSpeechenhPasSigenh* m_ps;  // not owned
    QCheckBox* m_pActive = nullptr;
    QCheckBox* m_pComfortNoise = nullptr;
    QCheckBox* m_pPlotControl = nullptr;
    QDoubleSpinBox* m_pOverest = nullptr;
    QDoubleSpinBox* m_pFloor = nullptr;
    TovixStaticPlotVector* m_pPlot = nullptr;
};

class TabAlgoStructureTovixSpeechEnhPasSigEnhVAD : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhPasSigEnhVAD(tTovixAlgCoreSpeechenhPasSigenh* psSigenh,
                                               TovixWidget* pParentTovixWidget, QWidget* pParent);
    QDoubleSpinBox* overestimationBox() const { return m_pOverest; }
    QDoubleSpinBox* smoothingBox() const { return m_pSmoothing; }
    QDoubleSpinBox* thresholdBox() const { return m_pThreshold; }

public slots:
    // dB: fOverestdB, then fOverest.
    void readSpinBoxOverrest(double x);
    // dB/s: fSmoothingdBps, then fSmoothing.
    void readSpinBoxSmoothing(double x);
    void readSpinBoxVadThreshold(double x);

private:
    tTovixAlgCoreSpeechenhPasSigenh* m_ps;  // not owned
    QDoubleSpinBox* m_pOverest = nullptr;
    QDoubleSpinBox* m_pSmoothing = nullptr;
    QDoubleSpinBox* m_pThreshold = nullptr;
};

// The frame of a part page: the tabs of the part's filters and pages, and
// the part's block diagram, which the derived page builds on makeOverview()
// and hands to finishOverview() as the first tab "Main".
class TabAlgoStructureTovixSpeechEnhPasPartPage : public TovixWidget
{
    Q_OBJECT
public:
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }

public slots:
    void handleUpdateRequest(QString qModulePath);

protected:
    TabAlgoStructureTovixSpeechEnhPasPartPage(TovixWidget* pParentTovixWidget, QWidget* pParent,
                                              const QString& qHelpUrl);
    // The diagram (iColumns x iRows blocks) that opens the pages of m_pTabs.
    TabAlgoStructureCommonOverviewGui* makeOverview(int iColumns, int iRows);
    // Connector junctions and geometry, then the diagram as the first tab, shown.
    void finishOverview();

    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
};

class TabAlgoStructureTovixSpeechEnhPasPreProAnaFb : public TabAlgoStructureTovixSpeechEnhPasPartPage
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhPasPreProAnaFb(tTovixAlgCoreSpeechenhPasPreproc* psPreproc,
                                                 TovixWidget* pParentTovixWidget, QWidget* pParent);

private:
    tTovixAlgCoreSpeechenhPasPreproc* m_ps;  // not owned
    QWidget* m_pHighpass = nullptr;
    QWidget* m_pAnaFb = nullptr;
};

class TabAlgoStructureTovixSpeechEnhPasSigenh : public TabAlgoStructureTovixSpeechEnhPasPartPage
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhPasSigenh(tTovixAlgCoreSpeechenhPasSigenh* psSigenh,
                                            TovixWidget* pParentTovixWidget, QWidget* pParent);
    TabAlgoStructureTovixSpeechEnhPasSigEnhNoisered* noiseReductionPage() const { return m_pNoiseRed; }
    TabAlgoStructureTovixSpeechEnhPasSigEnhVAD* vadPage() const { return m_pVad; }

private:
    tTovixAlgCoreSpeechenhPasSigenh* m_ps;  // not owned
    QWidget* m_pNoiseest = nullptr;
    TabAlgoStructureTovixSpeechEnhPasSigEnhNoisered* m_pNoiseRed = nullptr;
    TabAlgoStructureTovixSpeechEnhPasSigEnhVAD* m_pVad = nullptr;
};

class TabAlgoStructureTovixSpeechenhPasRoomEffects : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechenhPasRoomEffects(tTovixAlgCoreSpeechenhPasRoomEffects* psRoomEffects,
                                                 TovixWidget* pParentTovixWidget, QWidget* pParent);

private:
    tTovixAlgCoreSpeechenhPasRoomEffects* m_ps;  // not owned
};

class TabAlgoStructureTovixSpeechEnhPasSynFbPostPro : public TabAlgoStructureTovixSpeechEnhPasPartPage
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhPasSynFbPostPro(tTovixAlgCoreSpeechenhPasPostproc* psPostproc,
                                                  TovixWidget* pParentTovixWidget, QWidget* pParent);

private:
    tTovixAlgCoreSpeechenhPasPostproc* m_ps;  // not owned
    QWidget* m_pFreqEq = nullptr;
    QWidget* m_pSynFb = nullptr;
    QWidget* m_pEqualizer = nullptr;
    QWidget* m_pLimiter = nullptr;
};

class TabAlgoStructureTovixSpeechEnhPas : public TovixWidget
{
    Q_OBJECT
public:
    // Builds the part pages now, or on the first show or resize when the
    // layout settings defer page building.
    TabAlgoStructureTovixSpeechEnhPas(tTovixAlgCoreSpeechenhPas* psPas, TovixWidget* pParentTovixWidget,
                                      QWidget* pParent);
    bool isBuilt() const { return m_bBuilt; }
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixSpeechEnhPasPreProAnaFb* preprocPage() const { return m_pPreproc; }
    TabAlgoStructureTovixSpeechEnhPasSigenh* sigenhPage() const { return m_pSigenh; }
    TabAlgoStructureTovixSpeechenhPasRoomEffects* roomEffectsPage() const { return m_pRoomEffects; }
    TabAlgoStructureTovixSpeechEnhPasSynFbPostPro* postprocPage() const { return m_pPostproc; }
    // The part pages and the overview, once.
    void build();

signals:
    void switchToTovixCore();

protected:
    void showEvent(QShowEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void buildOverview();

    tTovixAlgCoreSpeechenhPas* m_ps;  // not owned
    bool m_bBuilt = false;
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixSpeechEnhPasPreProAnaFb* m_pPreproc = nullptr;
    TabAlgoStructureTovixSpeechEnhPasSigenh* m_pSigenh = nullptr;
    TabAlgoStructureTovixSpeechenhPasRoomEffects* m_pRoomEffects = nullptr;
    TabAlgoStructureTovixSpeechEnhPasSynFbPostPro* m_pPostproc = nullptr;
};

// The empty companion page of the PAS.
class TabAlgoStructureTovixSpeechEnhWorkbenchcomm : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhWorkbenchcomm(tTovixAlgCoreSpeechenhPas* psPas, TovixWidget* pParentTovixWidget,
                                                QWidget* pParent);

signals:
    void switchToTovixCore();

private:
    tTovixAlgCoreSpeechenhPas* m_ps;  // not owned
};

// The factories the speech-enhancement tab calls for the PAS and its
// companion page: null when the PAS was not built.
QWidget* makeSpeechenhPasTab(tTovixAlgCoreSpeechenh* psSpeechenh, TovixWidget* pOwner);
QWidget* makeSpeechenhWorkbenchcommTab(tTovixAlgCoreSpeechenh* psSpeechenh, TovixWidget* pOwner);

#endif
