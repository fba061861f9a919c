#ifndef TOVIX_TESTS_CORE_SYSEVAL_COMSYS_CALL_SUPPORT_H
#define TOVIX_TESTS_CORE_SYSEVAL_COMSYS_CALL_SUPPORT_H
// What the tests of the communication evaluation share: the caller's keys
// as DTMF frames, the key held until the detector reports it, and the
// answering machine's writes when it acts on a request.

#include <cmath>

#include "core/runtime/shared_field.h"
#include "core/syseval/comsys.h"

// One frame of key `code` (0..12 as the detector numbers them) at rate fs,
// continuing the sample clock *pt; a negative code: silence.
inline void comsysKeyFrame(float* pf, int iLength, int code, long* pt, float fs)
{
    static const int low[4] = {697, 770, 852, 941}, high[4] = {1209, 1336, 1477, 1633};
    static const int row[13] = {3, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    static const int col[13] = {3, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2};
    const double kPi = 3.14159265358979323846;
    for (int n = 0; n < iLength; n++, (*pt)++)
    {
        const double t = double(*pt) / fs;
        pf[n] = code < 0 ? 0.0f
                         : float(0.3 * std::sin(2 * kPi * low[row[code]] * t) +
                                 0.3 * std::sin(2 * kPi * high[col[code]] * t));
    }
}

// Frames of a key (frame(code) runs one) until the detector reports it, at
// most 40.
template <typename Frame>
bool comsysPress(const tTovixAlgCoreSysevalComsys* ps, int code, Frame frame)
{
    for (int j = 0; j < 40; j++)
    {
        frame(code);
        if (ps->piDtmfOut[0] == code)
            return true;
    }
    return false;
}

inline void comsysMachineActs(tTovixAlgCoreSysevalComsys* ps, int state)
{
    TovixAlgCoreFieldStore(&ps->iCallState, state);
    TovixAlgCoreFieldStore(&ps->bRequestPending, 0);
    if (state == TOVIX_COMSYS_CALL_PICKED_UP || state == TOVIX_COMSYS_CALL_HUNG_UP)
        TovixAlgCoreFieldStore(&ps->bRinging, 0);
}

#endif
