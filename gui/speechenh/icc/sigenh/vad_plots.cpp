/*
 * Registers the voice scores and their threshold as signals, then gathers them in one scenario.
 * Registration comes first because the scenario refers to the signals by address or name within
 * the same memory context. The result is non-null even after a failure, so bScenario is what tells
 * whether the scenario exists.
 */
#include "gui/speechenh/icc/sigenh/vad_plots.h"

#include <QString>

#include <vector>

#include "core/runtime/sal.h"
#include "core/speechenh/icc/sigenh/vad.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

tVadPlotObject* registerVadPlotSignals(tTovixAlgCoreSpeechenhIccSigenhVad* V, TovixPlotterCategory* pParent)
{
    tVadPlotObject* pObject = new tVadPlotObject;
    pObject->psVad = V;
    pObject->pCategory = new TovixPlotterCategory(QStringLiteral("VAD details"), pParent, true, nullptr);
    std::vector<void*> rows;
    for (int r = 0; r < V->iNumRows; ++r)
    {
        // A row without seats is neither registered nor listed in rows, so the scenario below does
        // not ask for it.
        const int S = V->piNumTalkersPerRow[r];
        if (S <= 0)
            continue;
        // Named byte arrays keep the text alive for the pointers passed to the call.
        const QByteArray name = QString::asprintf("ppiVoiceActivityScore[%d]", r).toLatin1();
        const QByteArray description = QString::asprintf("Voice activity score row %d", r).toLatin1();
        const tTovixAlgCoreSalDim dim = {TOVIX_SAL_AXIS_SEAT, S};
        if (TovixAlgCoreSalAddSignal(V->ppiVoiceActivityScore[r], V->psMemManagement, name.constData(),
                                     description.constData(), V->fSampleRate, V->iFrameshift, TOVIX_SAL_KIND_SIGNAL,
                                     TOVIX_SAL_TYPE_INT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 1, &dim) != 0)
            return pObject;
        rows.push_back(V->ppiVoiceActivityScore[r]);
    }
    const tTovixAlgCoreSalDim one = {TOVIX_SAL_AXIS_NONE, 1};
    if (TovixAlgCoreSalAddSignal(&V->iVadThreshold, V->psMemManagement, "iVadThreshold", "VAD threshold",
                                 V->fSampleRate, V->iFrameshift, TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_INT,
                                 TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 1, &one) != 0)
        return pObject;
    TovixPlotterScenario* pScenario =
        new TovixPlotterScenario(QStringLiteral("VAD scores"), pObject->pCategory, true, nullptr);
    // Uses the addresses collected above, so the score curves follow row order and the threshold
    // comes last.
    for (void* pv : rows)
        pScenario->addSignal(V->psMemManagement, pv);
    pScenario->addSignalByName(V->psMemManagement, "iVadThreshold");
    pObject->bScenario = true;
    return pObject;
}
