/*
 * Registers three float buffers of one postfilter as frequency-domain signals by walking a local
 * table of data pointer, name pattern, description and shape. The table is filled from the nested
 * noise-estimation and noise-reduction structs, with a null pointer where such a struct is absent,
 * and one loop hands its rows to the signal registry.
 */
#include "gui/speechenh/icc/sigenh/post_plots.h"

#include <QString>

#include "core/common/noiseest.h"
#include "core/common/noisered.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/sigenh/post.h"

tCombpfPostPlotObject* registerCombpfPostPlotSignals(tCombpfPostPlotObject* pObject,
                                                     tTovixAlgCoreSpeechenhIccSigenhCombpfPost* P,
                                                     TovixPlotterCategory*, int r, int p)
{
    // Set before the registrations, so the holder knows its postfilter even when the loop ends
    // early.
    pObject->psPost = P;
    const int K = P->iNumSubbands;
    // The leading axes have length 1, which describes the estimator's three-level pointers as 1 x
    // 1 x K.
    const tTovixAlgCoreSalDim three[3] = {{TOVIX_SAL_AXIS_NONE, 1}, {TOVIX_SAL_AXIS_NONE, 1},
                                          {TOVIX_SAL_AXIS_SUBBAND, K}};
    const tTovixAlgCoreSalDim one[1] = {{TOVIX_SAL_AXIS_SUBBAND, K}};
    const struct
    {
        void* pvData;
        const char* pcName;
        const char* pcDescription;
        int iNumDims;
        const tTovixAlgCoreSalDim* psDims;
    } regs[] = {
        {P->psNoiseest != nullptr ? P->psNoiseest->pppfSmoothedMag : nullptr, "pppfSmoothedMag_post_row%d_pos%d",
         "Smoothed talker signal magnitude", 3, three},
        {P->psNoiseest != nullptr ? P->psNoiseest->pppfNoiseEstMag : nullptr, "pppfNoiseEstMag_post_row%d_pos%d",
         "Noise estimate magnitude", 3, three},
        {P->psNoisered != nullptr && P->psNoisered->ppfAttFactor != nullptr ? P->psNoisered->ppfAttFactor[0]
                                                                             : nullptr,
         "ppfAttFactor_post_row%d_pos%d", "Attenuation factor", 1, one},
    };
    // Row order counts: if the noise estimate fails, the smoothed magnitude stays registered and
    // the attenuation factor is not tried.
    for (const auto& g : regs)
    {
        const QByteArray name = QString::asprintf(g.pcName, r, p).toLatin1();
        if (TovixAlgCoreSalAddSignal(g.pvData, P->psMemManagement, name.constData(), g.pcDescription,
                                     P->fSampleRate, P->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                                     TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY, g.iNumDims, g.psDims) != 0)
            break;
    }
    return pObject;
}
