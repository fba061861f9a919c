/*
 * Ties the MAD telephony node to the ini registry and the plotter. The constructor registers the
 * ini file first and the signals second, so the settings are still written when the signals cannot
 * be registered; the destructor takes back the ini registration.
 */
#include "gui/uwsigpro/communication/uwc_mad_comm_algstruct.h"

#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/communication/uwc_mad_comm.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

TovixAlgstructUwcSpeechMadComm::TovixAlgstructUwcSpeechMadComm(tTovixAlgCoreUwcMadComm* ps) : m_ps(ps)
{
    registerIniFile(this, QStringLiteral("MAD telephony"), QStringLiteral("sonar_processing_mad_telephony.ini"));
    m_pCategory = new TovixPlotterCategory(QStringLiteral("MAD Telephony Signals"), nullptr, true, nullptr);
    // At least one row is described even without transmit channels: 2 channels and a frame shift
    // of 256 give 2 by 256, 0 channels give 1 by 256. Both buffers use these dimensions, so the
    // receive buffer is also described by the transmit channel count.
    const int iRows = ps->iNumTxChannels > 0 ? ps->iNumTxChannels : 1;
    const tTovixAlgCoreSalDim asDims[] = {{TOVIX_SAL_AXIS_CHANNEL, iRows}, {TOVIX_SAL_AXIS_CHANNEL, ps->iFrameshift}};
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    // A nonzero result means failure. The receive buffer is not tried when the transmit buffer
    // fails, and on either failure the root category stays without a scenario and
    // signalsRegistered() stays false.
    if (TovixAlgCoreSalAddSignal(ps->ppfEnergyRedTX, psMem, "ppfEnergyRedTX", "Dynamic Reduced TX Signal",
                                 ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                                 TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, asDims) != 0 ||
        TovixAlgCoreSalAddSignal(ps->ppfEnergyRedRX, psMem, "ppfEnergyRedRX", "Dynamic Enhanced RX Signal",
                                 ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                                 TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, asDims) != 0)
        return;
    m_bSignals = true;
    auto* pCategory = new TovixPlotterCategory(QStringLiteral("MAD Telephony"), m_pCategory, true, nullptr);
    // With no transmit channels the signals are registered but no scenario is offered.
    if (ps->iNumTxChannels > 0)
    {
        auto* pScenario = new TovixPlotterScenario(QStringLiteral("Energy Module Outputs"), pCategory, true, nullptr);
        pScenario->addSignal(psMem, ps->ppfEnergyRedTX);
        pScenario->addSignal(psMem, ps->ppfEnergyRedRX);
    }
}

TovixAlgstructUwcSpeechMadComm::~TovixAlgstructUwcSpeechMadComm()
{
    unregisterIniFile(this);
}

QString TovixAlgstructUwcSpeechMadComm::generateIniText() const
{
    return iniText(QDateTime::currentDateTime());
}

QString TovixAlgstructUwcSpeechMadComm::iniText(const QDateTime& when) const
{
    // The writer pairs the parameter table with this node, and the address passed to lineWithValue
    // must therefore be a field of m_ps.
    const IniParamWriter w(TovixAlgCoreUwcMadCommTable(), m_ps);
    QString text = iniFileHeader(QStringLiteral("Settings of the MAD module"), IniHeaderStyle::Standard, when);
    text += kCrLf;
    text += iniSectionHeader(QString(), QStringLiteral("Module activation"));
    text += w.lineWithValue(QString(), &m_ps->bMadCommActive,
                            iniBoolText(TovixAlgCoreFieldLoad(&m_ps->bMadCommActive) != 0));
    text += kCrLf;
    return text;
}
