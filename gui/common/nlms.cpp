/*
 * Describes the buffers of an NLMS module in one table and registers them row by row in the
 * module's memory context. The constructor does all the work: it builds the axis lists from the
 * module's sizes, pairs them with the buffer pointers, and passes the rows on until one fails.
 */
#include "gui/common/nlms.h"

#include "core/common/nlms.h"
#include "core/runtime/sal.h"
#include "gui/common/sal_signal_row.h"

// A null module is accepted: nothing is registered and nlms() returns null.
TovixAlgstructCommonNlms::TovixAlgstructCommonNlms(tTovixAlgCoreCommonNlms* ps) : m_psNlms(ps)
{
    if (ps == nullptr)
        return;
    const int O = ps->iNumOutputs, I = ps->iNumInputs, K = ps->iNumBins;
    // The axis lists run from the outermost index to the innermost, in the order in which the
    // pointer arrays are indexed. asFilters with 2 outputs, 3 inputs, 4 partitions and 129 bins
    // describes 2 * 3 * 4 * 129 = 3096 values.
    const tTovixAlgCoreSalDim asOutIn[2] = {{TOVIX_SAL_AXIS_MICROPHONE, O}, {TOVIX_SAL_AXIS_LOUDSPEAKER, I}};
    const tTovixAlgCoreSalDim asIn[1] = {{TOVIX_SAL_AXIS_LOUDSPEAKER, I}};
    // The input history and the filters both use the frame axis but have separate partition
    // counts, so the two lists must not be exchanged.
    const tTovixAlgCoreSalDim asHistory[3] = {
        {TOVIX_SAL_AXIS_LOUDSPEAKER, I}, {TOVIX_SAL_AXIS_FRAME, ps->iNumSignalPartitions}, {TOVIX_SAL_AXIS_SUBBAND, K}};
    const tTovixAlgCoreSalDim asFilters[4] = {{TOVIX_SAL_AXIS_MICROPHONE, O},
                                              {TOVIX_SAL_AXIS_LOUDSPEAKER, I},
                                              {TOVIX_SAL_AXIS_FRAME, ps->iNumFilterPartitions},
                                              {TOVIX_SAL_AXIS_SUBBAND, K}};
    const tTovixAlgCoreSalDim asOutBins[2] = {{TOVIX_SAL_AXIS_MICROPHONE, O}, {TOVIX_SAL_AXIS_SUBBAND, K}};
    const tTovixAlgCoreSalDim asNorm[3] = {
        {TOVIX_SAL_AXIS_MICROPHONE, O}, {TOVIX_SAL_AXIS_LOUDSPEAKER, I}, {TOVIX_SAL_AXIS_SUBBAND, K}};
    const tTovixAlgCoreSalDim asBins[1] = {{TOVIX_SAL_AXIS_SUBBAND, K}};
    typedef tTovixSalSignalRow tEntry;
    const TovixAlgCoreSalKind P = TOVIX_SAL_KIND_PARAMETER, S = TOVIX_SAL_KIND_SIGNAL;
    // The pointers are read here once, so the module must have allocated its buffers before this
    // object is made. The number in a row has to equal the length of the axis list after it, for
    // example 3 with asHistory; nothing here checks that.
    const tEntry entries[] = {
        {ps->ppiFilterlength, "ppiFilterlength", "Filter lengths", P, TOVIX_SAL_TYPE_INT, 2, asOutIn},
        {ps->piCurrentIndex, "piCurrentIndex", "Current input signal offset", P, TOVIX_SAL_TYPE_INT, 1, asIn},
        {ps->piSignalLength, "piSignalLength", "Input signal buffer lengths", P, TOVIX_SAL_TYPE_INT, 1, asIn},
        {ps->ppbActive, "ppbActive", "NLMS update activations", P, TOVIX_SAL_TYPE_BOOL, 2, asOutIn},
        {ps->pppcInputSignalMatrix, "pppcInputSignalMatrix", "Input signal matrix", S, TOVIX_SAL_TYPE_COMPLEX, 3,
         asHistory},
        {ps->ppppcFilterMatrix, "ppppcFilterMatrix", "Filter matrix", S, TOVIX_SAL_TYPE_COMPLEX, 4, asFilters},
        {ps->ppcFilteredSignalMatrix, "ppcFilteredSignalMatrix", "Filtered signal matrix", S,
         TOVIX_SAL_TYPE_COMPLEX, 2, asOutBins},
        {ps->ppcErrorSignalMatrix, "ppcErrorSignalMatrix", "Error signal matrix", S, TOVIX_SAL_TYPE_COMPLEX, 2,
         asOutBins},
        {ps->ppfStepSizeMatrix, "ppfStepSizeMatrix", "Step size matrix", S, TOVIX_SAL_TYPE_FLOAT, 2, asOutBins},
        {ps->pppfInputSignalNorm, "pppfInputSignalNorm", "Input signal norm matrix", S, TOVIX_SAL_TYPE_FLOAT, 3,
         asNorm},
        {ps->pcTempInputWeighting, "pcTempInputWeighting", "Input weighting", S, TOVIX_SAL_TYPE_COMPLEX, 1, asBins},
        {ps->pfTempErrorWeighting, "pfTempErrorWeighting", "Error weighting", S, TOVIX_SAL_TYPE_FLOAT, 1, asBins},
    };
    // Leaving at the first failure does not undo earlier rows: if the third one fails, the first
    // two calls stand and the remaining nine are not made.
    for (const tEntry& e : entries)
        if (tovixAddSalSignalRow(e, ps->psMemManagement, ps->fSampleRate, ps->iFrameshift,
                                 TOVIX_SAL_DOMAIN_SUBBAND) != 0)
            return;
}
