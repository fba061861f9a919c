#ifndef TOVIX_GUI_UWSIGPRO_SONAR_SIGGEN_TABS_H
#define TOVIX_GUI_UWSIGPRO_SONAR_SIGGEN_TABS_H
// The transmit side of the sonar tab:
// - "Signal generation": a block diagram of the signal prototype, the
//   signal file reader and the transmit beamformer with their switches; the
//   prototype and the file reader exclude each other (switching one on
//   switches the other off, in the core as well); the processing hooks and
//   the operator window's calls are passed on to the sub-tabs;
// - "Signal file reader": the common wave reader and signal selection tabs
//   under a block diagram.  At the start of processing it compares every
//   loaded file with the transmit pulse: a file shorter or longer than the
//   pulse is reported (once per start) and the file selection stays usable;
//   otherwise the selection is locked until processing stops.
// GUI thread; the switches write the modules' active bytes the processing
// thread reads per frame.

#include "gui/uwsigpro/sonar_tab_support.h"

class TabAlgStructTovixSonarTransmitBf;
class TabAlgoStructureTovixCommonSigsel;
class TabAlgoStructureTovixCommonWavreader;
class TovixGuiCommonOverviewCheckBox;

class TabAlgStructTovixSonarSignalFilereader : public TovixSonarStagePage
{
public:
    // psUwsigpro's sonar, its signal generation and file reader must exist
    // and outlive the tab.
    TabAlgStructTovixSonarSignalFilereader(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                           QWidget* pParent);
    void startProcessing() override;
    void stopProcessing() override;

    TabAlgoStructureTovixCommonWavreader* wavreaderTab() const { return qWavreader; }  // null when not built
    TabAlgoStructureTovixCommonSigsel* sigselTab() const { return qSigsel; }            // null when not built

private:
    void buildMainPage();

    TabAlgoStructureTovixCommonWavreader* qWavreader = nullptr;
    TabAlgoStructureTovixCommonSigsel* qSigsel = nullptr;
};

class TabAlgStructTovixSonarSiggen : public TovixSonarStagePage
{
public:
    // psUwsigpro's sonar and its signal generation must exist and outlive
    // the tab.
    TabAlgStructTovixSonarSiggen(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                 QWidget* pParent);
    void startProcessing() override;
    void stopProcessing() override;
    void connectExoSonarOperator(QWidget* pWindow) override;
    void disconnectExoSonarOperator() override;

    TabAlgStructTovixSonarTransmitBf* transmitBfTab() const { return qTransmitBf; }         // null when not built
    TabAlgStructTovixSonarSignalFilereader* filereaderTab() const { return qFilereader; }  // null when not built
    TovixGuiCommonOverviewCheckBox* prototypeBox() const { return qPrototypeBox; }
    TovixGuiCommonOverviewCheckBox* filereaderBox() const { return qFilereaderBox; }

private:
    void buildMainPage();

    TabAlgStructTovixSonarTransmitBf* qTransmitBf = nullptr;
    TabAlgStructTovixSonarSignalFilereader* qFilereader = nullptr;
    TovixGuiCommonOverviewCheckBox* qPrototypeBox = nullptr;
    TovixGuiCommonOverviewCheckBox* qFilereaderBox = nullptr;
};

#endif
