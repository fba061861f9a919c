#ifndef TOVIX_CORE_SYSSIM_MEDICAL_ME_BLOCKS_H
#define TOVIX_CORE_SYSSIM_MEDICAL_ME_BLOCKS_H
// Frame steps shared by the two magnetoelectric sensor models (delta-E and
// MFC): double-precision rows [sensor][sample], R sensors of F samples.
#include "core/common/siggen.h"
#include "core/runtime/shared_field.h"
#include "core/runtime/types.h"

// A block or generator runs while its enable flag (fixed at init) and its own
// bActive byte (switched by its tab at any time) are set.
template <typename T>
bool TovixAlgCoreSyssimBlockRuns(T_BOOL bEnabled, const T* psBlock)
{
    return bEnabled && psBlock != nullptr && TovixAlgCoreFieldLoad(&psBlock->bActive);
}

// Zeroes the generator's float rows, renders one frame into them and adds
// them, widened, to ppd.
void TovixAlgCoreSyssimAddNoise(tTovixAlgCoreCommonSiggen* psGen, T_FLOAT** ppf, double** ppd, int R, int F);

// ppdDst += ppdSrc.
void TovixAlgCoreSyssimAdd2D(double** ppdDst, double* const* ppdSrc, int R, int F);

// A charge amplifier's frame: ppdOut = g ppdIn (the rows may be the same);
// ppdInCopy and ppdOutCopy receive the input and the output.
void TovixAlgCoreSyssimGainFrame(double** ppdIn, double** ppdOut, double g, double** ppdInCopy, double** ppdOutCopy,
                                 int R, int F);

// The end of a model's frame.  On entry ppdOut holds the amplifier noise:
// ppdAmpOut (amplifier output) gains the amplifier noise, ppdOut becomes
// amplifier output + amplifier noise + the incoming coupled electric noise
// (ppdTmp is the work copy), and the coupled-noise rows leave holding
// ppdElecNoise and ppdMechNoise, this model's noise for the next routing.
void TovixAlgCoreSyssimFinishOutput(double** ppdAmpOut, double** ppdTmp, double* const* ppdElecNoise,
                                    double* const* ppdMechNoise, double** ppdOut, double** ppdCoupledElecNoise,
                                    double** ppdCoupledMechNoise, int R, int F);

#endif
