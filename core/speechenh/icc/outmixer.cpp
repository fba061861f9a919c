/*
 * Builds extra output spectra as gain-weighted sums of spectra picked from the ICC chain. At init
 * the selection reader fills the planes indexed by output and input: first a default, then the
 * configured value, then a test against the instance's counts. In each frame the mixing loop loads
 * the selections again and repeats the index tests before it touches a source, so it does not
 * depend on the values still being those accepted at init.
 */
#include "core/speechenh/icc/outmixer.h"

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccAddoutput tAo;
typedef tTovixAlgCoreComplex Cx;

// Gives the selection value at pi (element [n][j] of one plane) its default,
// then reads it through its entry of the module's selection table.
void readPlane(tAo* ps, const tTovixAlgCoreConfig* psConfig, T_INT* pi, T_INT iDefault)
{
    *pi = iDefault;
    // Without a configuration the default just written stays in force.
    if (psConfig == nullptr)
        return;
    const tTovixAlgCoreParamTable* psTable =
        TovixAlgCoreSpeechenhIccAddoutputGetType()->ppsTables[TOVIX_ADDOUT_SELECTION_TABLE];
    int iRow = 0;
    int iCol = 0;
    // The lookup turns the element's address into its table entry plus row and column, so one
    // reader serves all seven planes. If no entry is found, the default stays.
    const tTovixAlgCoreParam* psParam = TovixAlgCoreParamFindElement(psTable, ps, pi, &iRow, &iCol);
    if (psParam != nullptr)
        TovixAlgCoreParamReadElement(psParam, ps, "", psConfig, ps->iFrameshift, ps->fSampleRate, iRow, iCol);
}

// Replaces a value that failed its plane's test with 0 and the warning.
void check(T_INT* pi, bool bOk, const char* pcWhat, const char* pcKind, int iNumber, int j)
{
    if (bOk)
        return;
    // The message has to come before the reset because it prints the rejected value from *pi.
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                         "ICC additional outputs: %s %d for %s %d Input %d not available. Reset to 0. ", pcWhat, *pi,
                         pcKind, iNumber, j);
    *pi = 0;
}

bool inRange(T_INT i, T_INT iCount)
{
    // A count of 0 refuses every index, 0 included, so a source with no channels is never indexed.
    return i >= 0 && i < iCount;
}

}  // namespace

void TovixAlgCoreSpeechenhIccAddoutputMixerReadSelection(tTovixAlgCoreSpeechenhIccAddoutput* ps,
                                                         const tTovixAlgCoreConfig* psConfig, T_INT n, T_INT j)
{
    const char* pcKind = TovixAlgCoreSpeechenhIccAddoutputKind(ps, n);
    const int m = TovixAlgCoreSpeechenhIccAddoutputNumberInKind(ps, n);
    // Plane 0: on unless the file switches the input off.
    readPlane(ps, psConfig, &ps->ppiInputActive[n][j], 1);
    T_INT* piType = &ps->ppiInputType[n][j];
    readPlane(ps, psConfig, piType, 0);
    check(piType, *piType <= 3, "input type", pcKind, m, j);
    T_INT* piMode = &ps->ppiSelectionMode[n][j];
    readPlane(ps, psConfig, piMode, 0);
    check(piMode, *piMode <= 2, "selection mode", pcKind, m, j);
    T_INT* piMic = &ps->ppiSelectionMicNumber[n][j];
    readPlane(ps, psConfig, piMic, 0);
    // With no internal microphones even the default 0 fails: the warning is issued, the value
    // stays 0, and the mixing loop's own test then drops the input.
    check(piMic, inRange(*piMic, ps->iNumMicInternal), "microphone number", pcKind, m, j);
    T_INT* piRow = &ps->ppiSelectionTalkerRow[n][j];
    T_INT* piPos = &ps->ppiSelectionTalkerPos[n][j];
    readPlane(ps, psConfig, piRow, 0);
    readPlane(ps, psConfig, piPos, 0);
    check(piRow, inRange(*piRow, ps->iNumRows), "talker row", pcKind, m, j);
    // The row is already corrected here, so the position is judged against the row that will be
    // used: row 5 of 2 becomes 0, and the position must then fit row 0. The range test still
    // matters when iNumRows is 0, as it keeps piNumTalkersPerRow from being read and leaves no
    // valid position.
    const int iTalkers = inRange(*piRow, ps->iNumRows) ? ps->piNumTalkersPerRow[*piRow] : 0;
    check(piPos, inRange(*piPos, iTalkers), "talker position", pcKind, m, j);
    T_INT* piLsp = &ps->ppiSelectionLspNumber[n][j];
    readPlane(ps, psConfig, piLsp, 0);
    check(piLsp, inRange(*piLsp, ps->iNumLspOut), "loudspeaker number", pcKind, m, j);
}

void TovixAlgCoreSpeechenhIccAddoutputMixerProcess(tTovixAlgCoreSpeechenhIccAddoutput* ps, T_BOOL bPhone,
                                                   Cx** ppcMicInSpec, Cx** ppcMicFeedbackCancSpec,
                                                   Cx*** pppcTalkerSigEnhSpec, Cx** ppcLspOutUncorrSpec, Cx** ppcOut)
{
    const int K = ps->iNumSubbands;
    // Phone outputs come first in the common numbering, while ppcOut starts at 0 for either group.
    // With 2 phone outputs of 5 in all, the recognizer group runs n = 2 to 4 and writes ppcOut[0]
    // to ppcOut[2].
    const int n0 = bPhone ? 0 : ps->iNumPhoneOut;
    const int n1 = bPhone ? ps->iNumPhoneOut : ps->iNumOutputs;
    for (int n = n0; n < n1; ++n)
    {
        Cx* pcOut = ppcOut[n - n0];
        // Clearing comes before the switch test so that an inactive output delivers zeros rather
        // than the previous frame's spectrum; it is also the start value of the sum.
        TovixPalSet1DComplexToZero(pcOut, K);
        if (!TovixAlgCoreFieldLoad(&ps->pbOutputActive[n]))
            continue;
        for (int j = 0; j < ps->iNumMixerInputs; ++j)
        {
            if (TovixAlgCoreFieldLoad(&ps->ppiInputActive[n][j]) != 1)
                continue;
            const int iType = TovixAlgCoreFieldLoad(&ps->ppiInputType[n][j]);
            // The mode alone picks the number, whatever the type: type 3 in mode 0 indexes the
            // loudspeakers with the microphone number. The value is held in a local so that the
            // range test and the indexing see the same number.
            const int iNumber = TovixAlgCoreFieldLoad(&ps->ppiSelectionMode[n][j]) == 0
                                    ? TovixAlgCoreFieldLoad(&ps->ppiSelectionMicNumber[n][j])
                                    : TovixAlgCoreFieldLoad(&ps->ppiSelectionLspNumber[n][j]);
            const Cx* pcSource = nullptr;
            switch (iType)
            {
            case 0:
                pcSource = inRange(iNumber, ps->iNumMicInternal) ? ppcMicInSpec[iNumber] : nullptr;
                break;
            case 1:
                pcSource = inRange(iNumber, ps->iNumMicInternal) ? ppcMicFeedbackCancSpec[iNumber] : nullptr;
                break;
            case 2:
            {
                const int iRow = TovixAlgCoreFieldLoad(&ps->ppiSelectionTalkerRow[n][j]);
                const int iPos = TovixAlgCoreFieldLoad(&ps->ppiSelectionTalkerPos[n][j]);
                // The row test must come first, since the talker count is looked up with that row.
                if (inRange(iRow, ps->iNumRows) && inRange(iPos, ps->piNumTalkersPerRow[iRow]))
                    pcSource = pppcTalkerSigEnhSpec[iRow][iPos];
                break;
            }
            case 3:
                pcSource = inRange(iNumber, ps->iNumLspOut) ? ppcLspOutUncorrSpec[iNumber] : nullptr;
                break;
            default:
                break;
            }
            // Inputs accumulate, so the same source selected on two inputs enters with twice its
            // amplitude.
            if (pcSource != nullptr)
                TovixPalAdd1DComplexTo1DComplex(pcSource, pcOut, K);
        }
        TovixPalMult1DComplexWithScalar(pcOut, TovixAlgCoreFieldLoad(&ps->pfOutputGain[n]), K);
    }
}
