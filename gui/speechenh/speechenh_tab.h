#ifndef TOVIX_GUI_SPEECHENH_SPEECHENH_TAB_H
#define TOVIX_GUI_SPEECHENH_SPEECHENH_TAB_H
// Tab of the speech-enhancement top: the block diagram ("Main"), one
// sub-tab per enabled family, and the pages that gather the top's signal
// selections ("Signal selection") and rate converters ("Sample rate
// conversion").  Refresh paths whose first section is "Icc" go to the ICC
// tab without it; processing start and stop reach the ICC tab.
//
// The family tabs of the in-car communication, the breathing mask and the
// public-address system live in other libraries: each is built through the
// factory its library installs (none installed: the family has no sub-tab
// and its overview block opens nothing).  The ICC tab is reached through its
// slots handleUpdateRequest(QString), startProcessing(), stopProcessing() and
// its signal sigPassGlobalCorr(float,float) where it has them.
//
// The overview's check boxes write the selection switches and the stages'
// run bytes of the live structs; the family enables stay as init set them.
// GUI thread; the module must outlive the tab.

#include <QString>
#include <QStringList>

#include <functional>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreSpeechenh;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonSigsel;
class TabAlgoStructureTovixSampleRateConversion;

// A page that holds one tab widget and nothing else.
class TabAlgoStructureTovixSpeechEnhSubtab : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhSubtab(TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }

private:
    TovixTabWidget* m_pTabs;
};

class TabAlgoStructureTovixSpeechEnh : public TovixWidget
{
    Q_OBJECT
public:
    enum class Family
    {
        Icc,
        Breathmask,
        Pas,
        Workbenchcomm,
        Eventdetect
    };
    // Builds a family's tab on the top's struct with this tab as its owner.
    using FamilyFactory = std::function<QWidget*(tTovixAlgCoreSpeechenh* psSpeechenh, TovixWidget* pOwner)>;
    static void setFamilyFactory(Family eFamily, FamilyFactory factory);

    // Selection tabs in the order of the top's selections.
    enum Selection
    {
        SelReferenceToIcc,
        SelMicToIcc,
        SelPhoneToIcc,
        SelIccToOutputs,
        SelMicToBreathmask,
        SelRadioToBreathmask,
        SelTtsToBreathmask,
        SelBreathmaskToLsp,
        SelBreathmaskToRadio,
        SelBreathmaskToRecognizer,
        SelMicToPas,
        SelPasToLsp,
        SelMicToEvtDet,
        SelEventToOut,
        NumSelections
    };
    enum Converter
    {
        SrcIcc,
        SrcBreathmask,
        SrcPas,
        SrcEventdetectIn,
        SrcEventdetectOut,
        NumConverters
    };

    TabAlgoStructureTovixSpeechEnh(tTovixAlgCoreSpeechenh* psSpeechenh, TovixWidget* pParentTovixWidget,
                                   QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixSpeechEnhSubtab* sigselPage() const { return m_pSigselPage; }
    TabAlgoStructureTovixSpeechEnhSubtab* srcPage() const { return m_pSrcPage; }
    QWidget* familyTab(Family eFamily) const { return m_apFamily[int(eFamily)]; }
    TabAlgoStructureTovixCommonSigsel* sigselTab(int i) const { return m_apSigsel[i]; }
    TabAlgoStructureTovixSampleRateConversion* srcTab(int i) const { return m_apSrc[i]; }

signals:
    void activateIccMain(bool);
    void activateHandsFreeMain(bool);
    void activateBreathmaskMain(bool);
    void sigPassGlobalCorr(float fCorrGain, float fCorrNoise);

public slots:
    void switchToTabSpeechenhIcc();
    void switchToTabSpeechenhBreathmask();
    void switchToTabSpeechenhPas();
    void switchToTabSpeechenhEventdetect();
    void switchToTabSigSelIccInput();
    void switchToTabSigSelIccOutput();
    void switchToTabSigSelBreathmaskInput();
    void switchToTabSigSelBreathmaskOutput();
    void switchToTabSigSelPasInput();
    void switchToTabSigSelPasOutput();
    void switchToTabSigSelEventdetectInput();
    void switchToTabSigSelEventdetectOutput();
    void switchToTabSrcIcc();
    void switchToTabSrcBreathmask();
    void switchToTabSrcPas();
    void switchToTabSrcEventdetectIn();
    void switchToTabSrcEventdetectOut();
    void passGlobalCorrection(float fCorrGain, float fCorrNoise);
    // qModulePath: the path after "Speechenh" ("Icc.Postproc.Gaindelay.Mute").
    void handleUpdateRequest(const QString& qModulePath);
    void startProcessing();
    void stopProcessing();

private:
    void buildFamilyTabs();
    void buildSelectionTabs();
    void buildOverview();
    void showSelection(int i);
    void showConverter(int i);

    tTovixAlgCoreSpeechenh* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureTovixSpeechEnhSubtab* m_pSigselPage = nullptr;
    TabAlgoStructureTovixSpeechEnhSubtab* m_pSrcPage = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    QWidget* m_apFamily[5] = {};
    TabAlgoStructureTovixCommonSigsel* m_apSigsel[NumSelections] = {};
    TabAlgoStructureTovixSampleRateConversion* m_apSrc[NumConverters] = {};
};

#endif
