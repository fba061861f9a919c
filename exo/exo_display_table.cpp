// The displays the extra window can show: one row per display built into
// the program.  A kind without a row is offered disabled.
#include "exo/exo_displays.h"
#include "exo/exo_gps.h"
#include "exo/exo_icc.h"
#include "exo/exo_levelmeter.h"
#include "exo/exo_settings.h"
#include "exo/exo_sonar_operator.h"
#include "exo/exo_sonar_operator_tab.h"
#include "exo/exo_video_player.h"
#include "exo/exo_webpage.h"
#include "exo/exo_window.h"
#include "exo/exo_sonar_settings.h"
#include "exo/medical/exo_cardio.h"
#include "exo/medical/exo_me.h"
#include "exo/sonarsimulator/exo_sonar_simulator.h"
#include "exo/sonarsimulator/exo_sonar_simulator_tab.h"
#include "exo/medical/exo_parkinson.h"
#include "exo/medical/exo_tremor.h"
#include "exo/medical/exo_me_localization.h"
#include "exo/medical/exo_npuzzle.h"

#include "core/runtime/message.h"

namespace
{
QWidget* makeLevelMeter(tTovixAlgCore* psCore, void* pvSettings, bool*, TovixExoWindow* pWindow)
{
    return new TovixExoLevelMeter(psCore, static_cast<TovixExoLevelMeterSettings*>(pvSettings), pWindow);
}

QWidget* makeLevelMeterTab(void* pvSettings, TovixWidget* pParent)
{
    return new TabTovixExoLevelMeter(static_cast<TovixExoLevelMeterSettings*>(pvSettings), pParent);
}

QWidget* makeIcc(tTovixAlgCore* psCore, void* pvSettings, bool*, TovixExoWindow* pWindow)
{
    return new TovixExoIcc(psCore, static_cast<TovixExoIccSettings*>(pvSettings), pWindow);
}

QWidget* makeIccTab(void* pvSettings, TovixWidget* pParent)
{
    return new TabTovixExoIcc(&static_cast<TovixExoIccSettings*>(pvSettings)->ShowControls, pParent);
}

// The operator window needs the running sonar and its top tab: without them
// it is not built, and the reason is reported.
QWidget* makeSonarOperator(tTovixAlgCore* psCore, void* pvSettings, bool*, TovixExoWindow* pWindow)
{
    if (const char* pcWhy = exoSonarOperatorRefusal(psCore))
    {
        TovixAlgCoreMessage(pcWhy, 2);
        return nullptr;
    }
    return new TovixExoSonarOperator(psCore, static_cast<TovixExoSonarSettings*>(pvSettings), pWindow);
}

QWidget* makeSonarOperatorTab(void* pvSettings, TovixWidget* pParent)
{
    return new TabTovixExoSonarOperator(static_cast<TovixExoSonarSettings*>(pvSettings), pParent);
}

// The simulator window needs the running sonar simulation with its channel
// simulation and environment (and the environment's tab and parameter
// object): without them it is not built, and the reason is reported.
QWidget* makeSonarSimulator(tTovixAlgCore* psCore, void* pvSettings, bool*, TovixExoWindow* pWindow)
{
    if (const char* pcWhy = exoSonarSimulatorRefusal(psCore))
    {
        TovixAlgCoreMessage(pcWhy, 2);
        return nullptr;
    }
    return new TovixExoSonarSimulator(psCore, static_cast<TovixExoSonarSimulatorSettings*>(pvSettings), pWindow);
}

QWidget* makeSonarSimulatorTab(void* pvSettings, TovixWidget* pParent)
{
    return new TabTovixExoSonarSimulator(static_cast<TovixExoSonarSimulatorSettings*>(pvSettings), pParent);
}

QWidget* makeWebpage(tTovixAlgCore*, void* pvSettings, bool*, TovixExoWindow* pWindow)
{
    return new TovixExoWebpage(static_cast<TovixExoWebpageSettings*>(pvSettings), pWindow);
}

QWidget* makeWebpageTab(void* pvSettings, TovixWidget* pParent)
{
    return new TabTovixExoWebpage(&static_cast<TovixExoWebpageSettings*>(pvSettings)->ShowControls, pParent);
}

QWidget* makeVideoPlayer(tTovixAlgCore* psCore, void* pvSettings, bool* pbFullscreen, TovixExoWindow* pWindow)
{
    return new TovixExoVideoPlayer(psCore, static_cast<TovixExoVideoSettings*>(pvSettings), pbFullscreen, pWindow);
}

QWidget* makeVideoPlayerTab(void* pvSettings, TovixWidget* pParent)
{
    return new TabTovixExoVideoPlayer(static_cast<TovixExoVideoSettings*>(pvSettings), pParent);
}

// The ME window reads the cardiology averaging (without it the window is
// built empty); its settings record is the slot for its exo.ini text.
QWidget* makeMe(tTovixAlgCore* psCore, void* pvSettings, bool*, TovixExoWindow* pWindow)
{
    return new TovixExoMe(psCore, static_cast<TovixAlgstructConfigIni**>(pvSettings), pWindow);
}

QWidget* makeMeTab(void* pvSettings, TovixWidget* pParent)
{
    return new TabTovixExoMe(pvSettings, pParent);
}

// The GPS window has no settings record; its tab gets none either.
QWidget* makeGps(tTovixAlgCore* psCore, void* pvSettings, bool*, TovixExoWindow* pWindow)
{
    return new TovixExoGps(psCore, pvSettings, pWindow);
}

QWidget* makeGpsTab(void* pvSettings, TovixWidget* pParent)
{
    return new TabTovixExoGps(static_cast<float*>(pvSettings), pParent);
}

// The Parkinson task window binds to the test manager of the Parkinson
// chain; without it the window is built empty.
QWidget* makeParkinson(tTovixAlgCore* psCore, void* pvSettings, bool*, TovixExoWindow* pWindow)
{
    return new TovixExoParkinson(psCore, static_cast<TovixExoParkinsonValue*>(pvSettings), pWindow);
}

QWidget* makeParkinsonTab(void* pvSettings, TovixWidget* pParent)
{
    return new TabTovixExoParkinson(static_cast<TovixExoParkinsonValue*>(pvSettings), pParent);
}

// The tremor window reads the tremor analysis of the neurology (without it
// the window is built empty).
QWidget* makeTremor(tTovixAlgCore* psCore, void* pvSettings, bool*, TovixExoWindow* pWindow)
{
    return new TovixExoTremor(psCore, static_cast<TovixExoTremorSettings*>(pvSettings), pWindow);
}

QWidget* makeTremorTab(void* pvSettings, TovixWidget* pParent)
{
    return new TabTovixExoTremor(static_cast<TovixExoTremorSettings*>(pvSettings), pParent);
}

// The cardio window reads the R-wave analysis of the cardiology chain
// (without it the window is built empty); its settings record is the slot
// for its exo.ini text.
QWidget* makeCardio(tTovixAlgCore* psCore, void* pvSettings, bool*, TovixExoWindow* pWindow)
{
    return new TovixExoCardio(psCore, static_cast<TovixAlgstructConfigIni**>(pvSettings), pWindow);
}

QWidget* makeCardioTab(void* pvSettings, TovixWidget* pParent)
{
    return new TabTovixExoCardio(pvSettings, pParent);
}

// The localisation window reads the module of the medical family (without
// it the window is built empty) with its 3-D object folder and rate.
QWidget* makeLocalization(tTovixAlgCore* psCore, void* pvSettings, bool*, TovixExoWindow* pWindow)
{
    return new TovixExoMeLocalization(psCore, static_cast<TovixExoLocalizationSettings*>(pvSettings), pWindow);
}

QWidget* makeLocalizationTab(void* pvSettings, TovixWidget* pParent)
{
    return new TabTovixExoMeLocalization(static_cast<TovixExoLocalizationSettings*>(pvSettings), pParent);
}

// The puzzle game window reads the n-puzzle module (without it: a message
// page); its settings record holds its preference value and web address.
QWidget* makeNpuzzle(tTovixAlgCore* psCore, void* pvSettings, bool*, TovixExoWindow* pWindow)
{
    return new TovixExoNpuzzle(psCore, static_cast<TovixExoNpuzzleSettings*>(pvSettings), pWindow);
}

QWidget* makeNpuzzleTab(void* pvSettings, TovixWidget* pParent)
{
    auto* psSettings = static_cast<TovixExoNpuzzleSettings*>(pvSettings);
    return new TabTovixExoNpuzzle(psSettings != nullptr ? &psSettings->fPreference : nullptr, pParent);
}

template <class Display, void (Display::*pf)()>
void call(QWidget* pDisplay)
{
    (static_cast<Display*>(pDisplay)->*pf)();
}
}  // namespace

const TovixExoDisplayFactory kTovixExoDisplayFactories[] = {
    {TOVIX_EXO_KIND_VIDEO, &makeVideoPlayer, &call<TovixExoVideoPlayer, &TovixExoVideoPlayer::onProcessingStarted>,
     &call<TovixExoVideoPlayer, &TovixExoVideoPlayer::onProcessingStopped>,
     &call<TovixExoVideoPlayer, &TovixExoVideoPlayer::updateParams>, nullptr, "Video player", &makeVideoPlayerTab},
    {TOVIX_EXO_KIND_WEBPAGE, &makeWebpage, nullptr, nullptr, &call<TovixExoWebpage, &TovixExoWebpage::applySettings>,
     nullptr, "Webpage", &makeWebpageTab},
    {TOVIX_EXO_KIND_LEVELMETER, &makeLevelMeter, &call<TovixExoLevelMeter, &TovixExoLevelMeter::onProcessingStarted>,
     &call<TovixExoLevelMeter, &TovixExoLevelMeter::onProcessingStopped>,
     &call<TovixExoLevelMeter, &TovixExoLevelMeter::applySettings>, nullptr, "Level meter", &makeLevelMeterTab},
    {TOVIX_EXO_KIND_ICC, &makeIcc, &call<TovixExoIcc, &TovixExoIcc::onProcessingStarted>,
     &call<TovixExoIcc, &TovixExoIcc::onProcessingStopped>, &call<TovixExoIcc, &TovixExoIcc::applySettings>, nullptr,
     "In-car communication", &makeIccTab},
    {TOVIX_EXO_KIND_SONAR_OPERATOR, &makeSonarOperator,
     &call<TovixExoSonarOperator, &TovixExoSonarOperator::onProcessingStarted>,
     &call<TovixExoSonarOperator, &TovixExoSonarOperator::onProcessingStopped>,
     &call<TovixExoSonarOperator, &TovixExoSonarOperator::applySettings>, nullptr, "Sonar operator",
     &makeSonarOperatorTab},
    {TOVIX_EXO_KIND_SONAR_SIMULATOR, &makeSonarSimulator,
     &call<TovixExoSonarSimulator, &TovixExoSonarSimulator::onProcessingStarted>,
     &call<TovixExoSonarSimulator, &TovixExoSonarSimulator::onProcessingStopped>,
     &call<TovixExoSonarSimulator, &TovixExoSonarSimulator::applySettings>, nullptr, "Sonar simulator",
     &makeSonarSimulatorTab},
    {TOVIX_EXO_KIND_PARKINSON, &makeParkinson, nullptr,
     &call<TovixExoParkinson, &TovixExoParkinson::onProcessingStopped>,
     &call<TovixExoParkinson, &TovixExoParkinson::applySettings>, nullptr, "Parkinson", &makeParkinsonTab},
    {TOVIX_EXO_KIND_ME, &makeMe, &call<TovixExoMe, &TovixExoMe::onProcessingStarted>,
     &call<TovixExoMe, &TovixExoMe::onProcessingStopped>, nullptr, nullptr, "ME sensor", &makeMeTab},
    {TOVIX_EXO_KIND_GPS, &makeGps, &call<TovixExoGps, &TovixExoGps::onProcessingStarted>,
     &call<TovixExoGps, &TovixExoGps::onProcessingStopped>, &call<TovixExoGps, &TovixExoGps::applySettings>, nullptr,
     "GPS", &makeGpsTab},
    {TOVIX_EXO_KIND_TREMOR, &makeTremor, &call<TovixExoTremor, &TovixExoTremor::onProcessingStarted>,
     &call<TovixExoTremor, &TovixExoTremor::onProcessingStopped>, nullptr, nullptr, "Tremor", &makeTremorTab},
    {TOVIX_EXO_KIND_LOCALIZATION, &makeLocalization,
     &call<TovixExoMeLocalization, &TovixExoMeLocalization::onProcessingStarted>,
     &call<TovixExoMeLocalization, &TovixExoMeLocalization::onProcessingStopped>, nullptr, nullptr, "Localization",
     &makeLocalizationTab},
    {TOVIX_EXO_KIND_CARDIO, &makeCardio, &call<TovixExoCardio, &TovixExoCardio::onProcessingStarted>,
     &call<TovixExoCardio, &TovixExoCardio::onProcessingStopped>, nullptr,
     &call<TovixExoCardio, &TovixExoCardio::restoreDockLocations>, "HRV analysis", &makeCardioTab},
    {TOVIX_EXO_KIND_NPUZZLE, &makeNpuzzle, &call<TovixExoNpuzzle, &TovixExoNpuzzle::onProcessingStarted>,
     &call<TovixExoNpuzzle, &TovixExoNpuzzle::onProcessingStopped>,
     &call<TovixExoNpuzzle, &TovixExoNpuzzle::applySettings>, nullptr, "Parkinson game", &makeNpuzzleTab},
};
const int iTovixExoNumDisplayFactories =
    static_cast<int>(sizeof(kTovixExoDisplayFactories) / sizeof(kTovixExoDisplayFactories[0]));
