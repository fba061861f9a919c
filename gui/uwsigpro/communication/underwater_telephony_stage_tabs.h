#ifndef TOVIX_GUI_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_STAGE_TABS_H
#define TOVIX_GUI_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_STAGE_TABS_H
// Pages of four stages of the analog telephony: the near-end listening
// enhancement, the post-processing of the projector signal, the speech
// enhancement and, inside it, the noise suppression.  Each is a "Main" block
// diagram of the stage's inner modules, each block with an "On" box on the
// module's switch, and one page per inner module that has a common page
// (AGC, synthesis filterbank, limiter, noise estimation).  A module that was
// not built has a grey block and box and no page; the noise-dependent gain
// and the Wiener filter have no page.  GUI thread; the boxes write the
// switches (single bytes) while frames run.

#include "app/widgets/tovix_widget.h"

class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixAgc;
class TabAlgoStructureTovixCommonFilterbank;
class TabAlgoStructureTovixCommonLimiter;
class TabAlgoStructureTovixCommonNoiseestAdvancedRobust;
class TovixTabWidget;
struct tTovixAlgCoreUnderwaterTelephonyNele;
struct tTovixAlgCoreUnderwaterTelephonyPostproc;
struct tTovixAlgCoreUnderwaterTelephonySpeechEnh;
struct tTovixAlgCoreUnderwaterTelephonyNoiseSup;

class TabAlgoStructureTovixSonarsigproUnderwaterTelephonyNele : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSonarsigproUnderwaterTelephonyNele(tTovixAlgCoreUnderwaterTelephonyNele* ps,
                                                           TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* pages() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pMain; }

private:
    tTovixAlgCoreUnderwaterTelephonyNele* m_ps;  // not owned
    TabAlgoStructureCommonOverviewGui* m_pMain = nullptr;
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureTovixAgc* m_pAgc = nullptr;
};

class TabAlgoStructureTovixUwtPostproc : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixUwtPostproc(tTovixAlgCoreUnderwaterTelephonyPostproc* ps, TovixWidget* pParentTovixWidget,
                                     QWidget* pParent);
    TovixTabWidget* pages() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pMain; }

private:
    tTovixAlgCoreUnderwaterTelephonyPostproc* m_ps;  // not owned
    TabAlgoStructureCommonOverviewGui* m_pMain = nullptr;
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureTovixCommonFilterbank* m_pFbSyn = nullptr;
    TabAlgoStructureTovixCommonLimiter* m_pLimiter = nullptr;
};

class TabAlgoStructureTovixSonarsigproUnderwaterTelephonySpeechEnhNoiseSup : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSonarsigproUnderwaterTelephonySpeechEnhNoiseSup(tTovixAlgCoreUnderwaterTelephonyNoiseSup* ps,
                                                                        TovixWidget* pParentTovixWidget,
                                                                        QWidget* pParent);
    TovixTabWidget* pages() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pMain; }

private:
    tTovixAlgCoreUnderwaterTelephonyNoiseSup* m_ps;  // not owned
    TabAlgoStructureCommonOverviewGui* m_pMain = nullptr;
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureTovixCommonNoiseestAdvancedRobust* m_pNoiseEst = nullptr;
};

class TabAlgoStructureTovixSonarsigproUnderwaterTelephonySpeechEnh : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSonarsigproUnderwaterTelephonySpeechEnh(tTovixAlgCoreUnderwaterTelephonySpeechEnh* ps,
                                                                TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* pages() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pMain; }
    TabAlgoStructureTovixSonarsigproUnderwaterTelephonySpeechEnhNoiseSup* noiseSuppression() const { return m_pNoiseSup; }

private:
    tTovixAlgCoreUnderwaterTelephonySpeechEnh* m_ps;  // not owned
    TabAlgoStructureCommonOverviewGui* m_pMain = nullptr;
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureTovixSonarsigproUnderwaterTelephonySpeechEnhNoiseSup* m_pNoiseSup = nullptr;
};

#endif
