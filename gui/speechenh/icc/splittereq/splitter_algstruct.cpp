/*
 * Publishes the splitter's loss-control attenuation factors, one signal per seat row, and wraps
 * its loss control; all of the work happens in the constructor, and the accessors report the
 * outcome.
 */
#include "gui/speechenh/icc/splittereq/splitter_algstruct.h"

#include <cstdio>

#include "core/runtime/sal.h"
#include "core/speechenh/icc/splittereq/splitter.h"

TovixAlgstructSpeechenhIccSplittereqSplitter::TovixAlgstructSpeechenhIccSplittereqSplitter(
    tTovixAlgCoreSpeechenhIccSplitterEqSplitter* ps)
    : m_ps(ps)
{
    // Done before the registrations, so lossControl() is already filled when a failed row ends the
    // constructor early.
    if (ps->bEnabledLossControl && ps->psLosscontrol != nullptr)
        m_pLosscontrol.reset(new TovixAlgstructSpeechenhIccSplittereqSplitterLosscontrol(ps->psLosscontrol));
    char pcName[256];
    char pcText[256];
    for (int r = 0; r < ps->iNumRows; ++r)
    {
        const int T = ps->piNumTalkersPerRow[r];
        if (T < 1)
            continue;
        // Row 1 with three talkers becomes ppfLossControlAtt_row1 with a Seat axis of length 3.
        std::snprintf(pcName, sizeof pcName, "ppfLossControlAtt_row%d", r);
        std::snprintf(pcText, sizeof pcText, "Loss control attenuation factor row %d", r);
        const tTovixAlgCoreSalDim asDims[1] = {{TOVIX_SAL_AXIS_SEAT, T}};
        if (TovixAlgCoreSalAddSignal(static_cast<void*>(ps->ppfLossControlAtt[r]), ps->psMemManagement, pcName,
                                     pcText, ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_PARAMETER,
                                     TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 1,
                                     asDims) != 0)
        {
            // Nothing is undone here for the rows before this one; the caller learns of the
            // failure through registrationFailed().
            m_bFailed = true;
            return;
        }
    }
}

TovixAlgstructSpeechenhIccSplittereqSplitter::~TovixAlgstructSpeechenhIccSplittereqSplitter() = default;
