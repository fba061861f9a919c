// Device parameters from device_parameters.ini.

#include "core/runtime/deviceparameters.h"

#include <atomic>

#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"

namespace
{

std::atomic<tTovixAlgCoreDeviceparameters*> g_psDeviceparameters{nullptr};

const char* const kFileName = "device_parameters.ini";

// Reads a count key; a negative value or one above the limit is refused with
// a message and the count keeps its value.
void readCount(const char* pcKey, T_INT* piCount, const tTovixAlgCoreConfig* psList)
{
    T_INT iValue = 0;
    if (TovixAlgCoreConfigGetInt("", pcKey, &iValue, psList) != 0)
        return;
    if (iValue < 0 || iValue > TOVIX_DEVPARAMS_MAX_COUNT)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: %s = %d is out of range (0..%d), keeping %d.", kFileName,
                             pcKey, static_cast<int>(iValue), static_cast<int>(TOVIX_DEVPARAMS_MAX_COUNT),
                             static_cast<int>(*piCount));
        return;
    }
    *piCount = iValue;
}

// Key made of a printf pattern and one or two indices.
void readIndexedFloat(const char* pcPattern, int i, int j, T_FLOAT* pfOut, const tTovixAlgCoreConfig* psList)
{
    char pcKey[TOVIX_TEXT_SIZE];
    TovixAlgCoreFormatString(pcKey, sizeof(pcKey), pcPattern, i, j);
    TovixAlgCoreConfigGetFloat("", pcKey, pfOut, psList);
}

// x, y and z of positions [0, iCount) from "<stem>%dPosX/Y/Z".
void readPositions(const char* pcPatternX, const char* pcPatternY, const char* pcPatternZ,
                   tTovixAlgCorePosition3D* psPos, int iCount, const tTovixAlgCoreConfig* psList, bool bSpherical)
{
    for (int i = 0; i < iCount; i++)
    {
        readIndexedFloat(pcPatternX, i, 0, &psPos[i].fX, psList);
        readIndexedFloat(pcPatternY, i, 0, &psPos[i].fY, psList);
        readIndexedFloat(pcPatternZ, i, 0, &psPos[i].fZ, psList);
        if (bSpherical)
            TovixAlgCoreMathPosition3DToSpherical(&psPos[i]);
    }
}

int clampCount(T_INT i)
{
    if (i < 0)
        return 0;
    return i > TOVIX_DEVPARAMS_MAX_COUNT ? TOVIX_DEVPARAMS_MAX_COUNT : i;
}

int minInt(int a, int b)
{
    return a < b ? a : b;
}

}  // namespace

tTovixAlgCoreDeviceparameters* TovixAlgCoreGetDeviceparameters()
{
    return g_psDeviceparameters.load(std::memory_order_acquire);
}

tTovixAlgCoreDeviceparameters* TovixAlgCoreDeviceparametersInit(tTovixAlgCoreMemManagement* psParentMem,
                                                                T_INT iNumStdMic, T_INT iNumAuxMic, T_INT iNumStdLsp,
                                                                T_INT iNumAuxLsp, T_INT iNumLspIn, T_INT iNumMicOut)
{
    TovixAlgCoreMessage("Initialization of the device parameters...", TOVIX_MESSAGE_DEBUG);

    tTovixAlgCoreDeviceparameters* ps = nullptr;
    tTovixAlgCoreMemManagement* psMem = nullptr;
    if (TovixAlgCoreModuleInit(&ps, &psMem, psParentMem, nullptr, nullptr,
                               static_cast<int>(sizeof(tTovixAlgCoreDeviceparameters)), "Deviceparameters",
                               "Device parameters", 1, 1.0f) != 0 ||
        ps == nullptr)
        return nullptr;

    ps->psMemManagement = psMem;
    ps->iNumStdMic = clampCount(iNumStdMic);
    ps->iNumAuxMic = clampCount(iNumAuxMic);
    ps->iNumMicOut = clampCount(iNumMicOut);
    ps->iNumStdLsp = clampCount(iNumStdLsp);
    ps->iNumAuxLsp = clampCount(iNumAuxLsp);
    ps->iNumLspIn = clampCount(iNumLspIn);
    ps->iNumRows = 1;
    ps->iNumSeats = 2;

    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    if (psList != nullptr)
    {
        readCount("iNumStdMic", &ps->iNumStdMic, psList);
        readCount("iNumAuxMic", &ps->iNumAuxMic, psList);
        readCount("iNumMicOut", &ps->iNumMicOut, psList);
        readCount("iNumStdLsp", &ps->iNumStdLsp, psList);
        readCount("iNumAuxLsp", &ps->iNumAuxLsp, psList);
        // The loudspeaker inputs are the standard loudspeakers' records, so
        // this key sets the standard loudspeaker count (it wins over
        // iNumStdLsp); the loudspeaker-input count keeps its default.
        readCount("iNumLspIn", &ps->iNumStdLsp, psList);
        readCount("iNumRows", &ps->iNumRows, psList);
        readCount("iNumSeats", &ps->iNumSeats, psList);
    }

    ps->iNumAllMic = ps->iNumStdMic + ps->iNumAuxMic + ps->iNumMicOut;
    ps->iNumAllLsp = ps->iNumStdLsp + ps->iNumAuxLsp + ps->iNumLspIn;

    int iResult = 0;
    if (ps->iNumRows > 0)
        iResult |= TovixAlgCoreMemmanAlloc1D(&ps->piNumSeatsPerRow, ps->iNumRows, sizeof(T_INT), "piNumSeatsPerRow", psMem);
    if (ps->iNumSeats > 0)
        iResult |= TovixAlgCoreMemmanAlloc1D(&ps->psSeat, ps->iNumSeats, sizeof(tTovixAlgCoreSeat), "psSeat", psMem);
    if (ps->iNumAllMic > 0 &&
        TovixAlgCoreMemmanAlloc1D(&ps->psAllMic, ps->iNumAllMic, sizeof(tTovixAlgCorePosition3D), "psAllMic", psMem) == 0)
    {
        ps->psStdMic = ps->iNumStdMic > 0 ? ps->psAllMic : nullptr;
        ps->psAuxMic = ps->iNumAuxMic > 0 ? ps->psAllMic + ps->iNumStdMic : nullptr;
        ps->psMicOut = ps->iNumMicOut > 0 ? ps->psAllMic : nullptr;
    }
    else if (ps->iNumAllMic > 0)
        iResult = -1;
    if (ps->iNumAllLsp > 0 &&
        TovixAlgCoreMemmanAlloc1D(&ps->psAllLsp, ps->iNumAllLsp, sizeof(tTovixAlgCorePosition3D), "psAllLsp", psMem) == 0)
    {
        ps->psStdLsp = ps->iNumStdLsp > 0 ? ps->psAllLsp : nullptr;
        ps->psAuxLsp = ps->iNumAuxLsp > 0 ? ps->psAllLsp + ps->iNumStdLsp : nullptr;
        ps->psLspIn = ps->iNumLspIn > 0 ? ps->psAllLsp : nullptr;
    }
    else if (ps->iNumAllLsp > 0)
        iResult = -1;

    if (iResult == 0 && psList != nullptr)
    {
        int iSum = 0;
        for (int j = 0; j < ps->iNumRows; j++)
        {
            char pcKey[TOVIX_TEXT_SIZE];
            TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "iNumSeatsInRow%d", j);
            T_INT iCount = 0;
            TovixAlgCoreConfigGetInt("", pcKey, &iCount, psList);
            if (iCount < 0)
                iCount = 0;
            if (iCount > TOVIX_DEVPARAMS_MAX_COUNT)
                iCount = TOVIX_DEVPARAMS_MAX_COUNT + 1;  // more than any iNumSeats: refused below
            ps->piNumSeatsPerRow[j] = iCount;
            iSum += iCount;
        }
        if (iSum > ps->iNumSeats)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "%s: the rows hold %d seats, but iNumSeats is %d.", kFileName,
                                 iSum, static_cast<int>(ps->iNumSeats));
            iResult = -1;
        }
        else
        {
            int s = 0;
            for (int j = 0; j < ps->iNumRows; j++)
            {
                for (int k = 0; k < ps->piNumSeatsPerRow[j] && s < ps->iNumSeats; k++, s++)
                {
                    tTovixAlgCoreSeat* psSeat = &ps->psSeat[s];
                    psSeat->iRow = j;
                    psSeat->iIndexInRow = k;
                    readIndexedFloat("fSeatRow%dPos%dPosX", j, k, &psSeat->fX, psList);
                    readIndexedFloat("fSeatRow%dPos%dPosY", j, k, &psSeat->fY, psList);
                    readIndexedFloat("fSeatRow%dPos%dPosZ", j, k, &psSeat->fZ, psList);
                    readIndexedFloat("fSeatRow%dPos%dDirAzim", j, k, &psSeat->fDirAzimuth, psList);
                    readIndexedFloat("fSeatRow%dPos%dDirElev", j, k, &psSeat->fDirElevation, psList);
                }
            }

            // Microphone outputs and loudspeaker inputs share the standard
            // records: never read more of them than there are standard ones.
            readPositions("fStdMic%dPosX", "fStdMic%dPosY", "fStdMic%dPosZ", ps->psStdMic, ps->iNumStdMic, psList,
                          false);
            readPositions("fAuxMic%dPosX", "fAuxMic%dPosY", "fAuxMic%dPosZ", ps->psAuxMic, ps->iNumAuxMic, psList,
                          false);
            readPositions("fStdMicOut%dPosX", "fStdMicOut%dPosY", "fStdMicOut%dPosZ", ps->psMicOut,
                          minInt(ps->iNumMicOut, ps->iNumStdMic), psList, false);
            readPositions("fStdLsp%dPosX", "fStdLsp%dPosY", "fStdLsp%dPosZ", ps->psStdLsp, ps->iNumStdLsp, psList,
                          false);
            readPositions("fAuxLsp%dPosX", "fAuxLsp%dPosY", "fAuxLsp%dPosZ", ps->psAuxLsp, ps->iNumAuxLsp, psList,
                          true);
            readPositions("fStdLspIn%dPosX", "fStdLspIn%dPosY", "fStdLspIn%dPosZ", ps->psLspIn,
                          minInt(ps->iNumLspIn, ps->iNumStdLsp), psList, false);
        }
    }
    else if (iResult == 0 && ps->iNumRows > 0)
    {
        // Without a file every seat sits in the first row; positions stay 0.
        ps->piNumSeatsPerRow[0] = ps->iNumSeats;
        for (int s = 0; s < ps->iNumSeats; s++)
        {
            ps->psSeat[s].iRow = 0;
            ps->psSeat[s].iIndexInRow = s;
        }
    }

    TovixAlgCoreConfigFree(psList);
    if (iResult != 0)
    {
        TovixAlgCoreDeviceparametersFree(ps);
        return nullptr;
    }
    g_psDeviceparameters.store(ps, std::memory_order_release);
    return ps;
}

int TovixAlgCoreDeviceparametersFree(tTovixAlgCoreDeviceparameters* ps)
{
    if (ps == nullptr)
        return 0;
    tTovixAlgCoreDeviceparameters* psExpected = ps;
    g_psDeviceparameters.compare_exchange_strong(psExpected, nullptr);

    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    if (ps->piNumSeatsPerRow != nullptr)
        TovixAlgCoreMemmanFree1D(&ps->piNumSeatsPerRow, ps->iNumRows, sizeof(T_INT), psMem);
    if (ps->psSeat != nullptr)
        TovixAlgCoreMemmanFree1D(&ps->psSeat, ps->iNumSeats, sizeof(tTovixAlgCoreSeat), psMem);
    if (ps->psAllMic != nullptr)
        TovixAlgCoreMemmanFree1D(&ps->psAllMic, ps->iNumAllMic, sizeof(tTovixAlgCorePosition3D), psMem);
    if (ps->psAllLsp != nullptr)
        TovixAlgCoreMemmanFree1D(&ps->psAllLsp, ps->iNumAllLsp, sizeof(tTovixAlgCorePosition3D), psMem);
    // The size given here must be the size allocated at init.
    return TovixAlgCoreModuleDeinit(&ps, static_cast<int>(sizeof(tTovixAlgCoreDeviceparameters)), psMem, nullptr);
}
