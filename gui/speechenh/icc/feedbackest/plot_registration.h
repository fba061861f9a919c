#ifndef TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_PLOT_REGISTRATION_H
#define TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_PLOT_REGISTRATION_H

// Helpers of the feedback-estimation plot objects: a registration run that
// stops at its first failure, and scenario building by buffer address.

#include <initializer_list>

#include "core/runtime/sal.h"

class TovixPlotterCategory;
class TovixPlotterScenario;

// Every plot channel c of the scenario shows its signal 0 (a per-pair
// response [lag][subband]) at lag c, switched off where c is not below
// iLength, the pair's number of lags.
void tovixShowFirstResponseByLag(TovixPlotterScenario* pScenario, int iLength);

namespace tovix_plot_registration
{

// One registered buffer: its address and memory context.
struct tEntry
{
    void* pvData = nullptr;
    tTovixAlgCoreMemManagement* psMem = nullptr;
    bool bRegistered = false;
};

class tRegistrar
{
public:
    tRegistrar(T_FLOAT fSampleRate, int iFrameshift) : m_fSampleRate(fSampleRate), m_iFrameshift(iFrameshift) {}
    // Registers the buffer when bCondition holds, the buffer exists and no
    // earlier registration failed.
    tEntry add(bool bCondition, void* pvData, tTovixAlgCoreMemManagement* psMem, const char* pcName,
               const char* pcDescription, TovixAlgCoreSalKind eKind, TovixAlgCoreSalDataType eType,
               TovixAlgCoreSalScale eScale, int iDomain, std::initializer_list<tTovixAlgCoreSalDim> dims);
    // A float signal on a linear scale, the kind of most rows.
    tEntry addSignal(bool bCondition, void* pvData, tTovixAlgCoreMemManagement* psMem, const char* pcName,
                     const char* pcDescription, int iDomain, std::initializer_list<tTovixAlgCoreSalDim> dims)
    {
        return add(bCondition, pvData, psMem, pcName, pcDescription, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                   TOVIX_SAL_SCALE_LINEAR, iDomain, dims);
    }
    bool failed() const { return m_bFailed; }

private:
    T_FLOAT m_fSampleRate;
    int m_iFrameshift;
    bool m_bFailed = false;
};

// Scenarios inserted under one category (owned by the plot tree).
class tScenarios
{
public:
    explicit tScenarios(TovixPlotterCategory* pCategory) : m_pCategory(pCategory) {}
    TovixPlotterScenario* make(const char* pcName);
    // Adds a registered buffer (found by its address in its context), with
    // a display mode when iMode >= 0; the scenario's signal index or -1.
    int add(TovixPlotterScenario* pScenario, const tEntry& entry, int iMode = -1);

private:
    TovixPlotterCategory* m_pCategory;
};

}  // namespace tovix_plot_registration

#endif
