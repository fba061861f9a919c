#ifndef TOVIX_GUI_UWSIGPRO_UWSIGPRO_CHAIN_TABS_H
#define TOVIX_GUI_UWSIGPRO_UWSIGPRO_CHAIN_TABS_H
// The six thin sub-tabs of the underwater tab that host the common
// sample-rate conversion and signal selection pages of the family's three
// chains (target detection, hydrophone and microphone telephony).  A
// conversion sub-tab holds one page, a selection sub-tab an input and an
// output page; a page exists when its chain is on and the family made its
// converter or selection.  The telephony chains need the underwater
// communication, which is tested for before it is read.  GUI thread; the
// family must outlive the tabs.

#include "app/widgets/tovix_widget.h"

class TabAlgoStructureTovixCommonSigsel;
class TabAlgoStructureTovixSampleRateConversion;
class TovixTabWidget;
struct tTovixAlgCoreUwsigpro;

// The telephony chains run only with the underwater communication.
bool uwsigproSpeechCommOn(const tTovixAlgCoreUwsigpro* psUwsigpro);

// One chain's conversion: its page, or an empty tab widget.
class TovixUwsigproSrcPage : public TovixWidget
{
    Q_OBJECT
public:
    TovixUwsigproSrcPage(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget, QWidget* pParent,
                         int iPath, bool bGate, const QString& qPageText);
    TovixTabWidget* tabs() const { return qTabWidget; }
    TabAlgoStructureTovixSampleRateConversion* srcPage() const { return qTabSrc; }

public slots:
    void switchToTabSonarsigproSrc();

protected:
    tTovixAlgCoreUwsigpro* psUwsigpro;  // not owned
    TovixTabWidget* qTabWidget = nullptr;
    TabAlgoStructureTovixSampleRateConversion* qTabSrc = nullptr;
};

// One chain's input and output selections: the pages whose selections
// exist, input first.
class TovixUwsigproSigselPage : public TovixWidget
{
    Q_OBJECT
public:
    struct Side
    {
        int iSelection;  // TOVIX_UWSIGPRO_SEL_...
        bool bEnabled;   // the selection's enable byte
        const char* pcOutputTitle;
        const char* pcInputName;  // also the channels' label prefix
        const char* pcPageText;
    };
    TovixUwsigproSigselPage(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget, QWidget* pParent,
                            bool bGate, const Side& sInput, const Side& sOutput);
    TovixTabWidget* tabs() const { return qTabWidget; }
    TabAlgoStructureTovixCommonSigsel* inputPage() const { return qTabSigselInput; }
    TabAlgoStructureTovixCommonSigsel* outputPage() const { return qTabSigselOutput; }

protected:
    void showInput();
    void showOutput();

    tTovixAlgCoreUwsigpro* psUwsigpro;  // not owned
    TovixTabWidget* qTabWidget = nullptr;
    TabAlgoStructureTovixCommonSigsel* qTabSigselInput = nullptr;
    TabAlgoStructureTovixCommonSigsel* qTabSigselOutput = nullptr;
};

class TabAlgStructTovixUwsigproSrc : public TovixUwsigproSrcPage
{
    Q_OBJECT
public:
    TabAlgStructTovixUwsigproSrc(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                 QWidget* pParent = nullptr);
};

class TabAlgStructTovixUwsigproSrcHyd : public TovixUwsigproSrcPage
{
    Q_OBJECT
public:
    TabAlgStructTovixUwsigproSrcHyd(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                    QWidget* pParent = nullptr);
};

class TabAlgStructTovixUwsigproSrcMic : public TovixUwsigproSrcPage
{
    Q_OBJECT
public:
    TabAlgStructTovixUwsigproSrcMic(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                    QWidget* pParent = nullptr);
};

class TabAlgStructTovixUwsigproSigSel : public TovixUwsigproSigselPage
{
    Q_OBJECT
public:
    TabAlgStructTovixUwsigproSigSel(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                    QWidget* pParent = nullptr);
public slots:
    void switchToTabSonarsigproSigSelTarDetectInput() { showInput(); }
    void switchToTabSonarsigproSigSelTarDetectOutput() { showOutput(); }
};

class TabAlgStructTovixUwsigproSigSelHyd : public TovixUwsigproSigselPage
{
    Q_OBJECT
public:
    TabAlgStructTovixUwsigproSigSelHyd(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                       QWidget* pParent = nullptr);
public slots:
    void switchToTabSonarsigproSigSelUnderwaterTelephonyHydInput() { showInput(); }
    void switchToTabSonarsigproSigSelUnderwaterTelephonyHydOutput() { showOutput(); }
};

class TabAlgStructTovixUwsigproSigSelMic : public TovixUwsigproSigselPage
{
    Q_OBJECT
public:
    TabAlgStructTovixUwsigproSigSelMic(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                       QWidget* pParent = nullptr);
public slots:
    void switchToTabUwsigproSigSelUnderwaterTelephonyMicInput() { showInput(); }
    void switchToTabUwsigproSigSelUnderwaterTelephonyMicOutput() { showOutput(); }
};

#endif
