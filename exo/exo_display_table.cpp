// The displays the extra window can show: one row per display built into
// the program.  A kind without a row is offered disabled.
#include "exo/exo_displays.h"
#include "exo/exo_icc.h"
#include "exo/exo_levelmeter.h"
#include "exo/exo_settings.h"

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

template <class Display, void (Display::*pf)()>
void call(QWidget* pDisplay)
{
    (static_cast<Display*>(pDisplay)->*pf)();
}
}  // namespace

const TovixExoDisplayFactory kTovixExoDisplayFactories[] = {
    {TOVIX_EXO_KIND_LEVELMETER, &makeLevelMeter, &call<TovixExoLevelMeter, &TovixExoLevelMeter::onProcessingStarted>,
     &call<TovixExoLevelMeter, &TovixExoLevelMeter::onProcessingStopped>,
     &call<TovixExoLevelMeter, &TovixExoLevelMeter::applySettings>, nullptr, "Level meter", &makeLevelMeterTab},
    {TOVIX_EXO_KIND_ICC, &makeIcc, &call<TovixExoIcc, &TovixExoIcc::onProcessingStarted>,
     &call<TovixExoIcc, &TovixExoIcc::onProcessingStopped>, &call<TovixExoIcc, &TovixExoIcc::applySettings>, nullptr,
     "In-car communication", &makeIccTab},
};
const int iTovixExoNumDisplayFactories =
    static_cast<int>(sizeof(kTovixExoDisplayFactories) / sizeof(kTovixExoDisplayFactories[0]));
