/*
 * Hands buffers to the signal abstraction layer and builds plot scenarios from the entries that
 * come back. The registrar keeps one failure flag across its calls, so a rejected buffer turns the
 * later ones into skips. A skipped or rejected buffer yields an entry with a null address, which
 * the scenario helper passes over, so callers list optional buffers without branching.
 */
#include "gui/speechenh/icc/feedbackest/plot_registration.h"

#include <QString>

#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

void tovixShowFirstResponseByLag(TovixPlotterScenario* pScenario, int iLength)
{
    if (pScenario->getNumSignals() < 1)
        return;
    for (int c = 0; c < pScenario->getNumChannels(); ++c)
    {
        pScenario->setChannelSignal(c, 0);
        pScenario->setChannelDimSelectionByKind(c, TOVIX_SAL_AXIS_LAG, c);
        // With an iLength of 3, channels 0 to 2 show lags 0 to 2 and channel 3 is off.
        pScenario->setChannelActive(c, c < iLength);
    }
}

namespace tovix_plot_registration
{

tEntry tRegistrar::add(bool bCondition, void* pvData, tTovixAlgCoreMemManagement* psMem, const char* pcName,
                       const char* pcDescription, TovixAlgCoreSalKind eKind, TovixAlgCoreSalDataType eType,
                       TovixAlgCoreSalScale eScale, int iDomain, std::initializer_list<tTovixAlgCoreSalDim> dims)
{
    tEntry entry;
    // A null buffer is skipped without setting the failure flag.
    if (!bCondition || m_bFailed || pvData == nullptr)
        return entry;
    if (TovixAlgCoreSalAddSignal(pvData, psMem, pcName, pcDescription, m_fSampleRate, m_iFrameshift, eKind, eType,
                                 eScale, static_cast<TovixAlgCoreSalDomain>(iDomain), static_cast<int>(dims.size()),
                                 dims.begin()) != 0)
    {
        m_bFailed = true;
        return entry;
    }
    entry.pvData = pvData;
    entry.psMem = psMem;
    entry.bRegistered = true;
    return entry;
}

TovixPlotterScenario* tScenarios::make(const char* pcName)
{
    return new TovixPlotterScenario(QString::fromLatin1(pcName), m_pCategory, true, nullptr);
}

int tScenarios::add(TovixPlotterScenario* pScenario, const tEntry& entry, int iMode)
{
    if (entry.pvData == nullptr)
        return -1;
    const int s = pScenario->addSignal(entry.psMem, entry.pvData);
    if (s >= 0 && iMode >= 0)
        pScenario->setSignalDisplayMode(s, iMode);
    return s;
}

}  // namespace tovix_plot_registration
