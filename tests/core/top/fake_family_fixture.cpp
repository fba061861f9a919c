/*
 * Puts a recording wrapper around the functions of every row of the family table, so that tests
 * can see and steer what the core does with its families. Installation saves each real row in
 * g_asReal and registers a copy whose functions are template instances for that family's index.
 * When the core calls one, it notes the call in g_asFakes and in the shared log g_calls, then
 * normally forwards to the saved function. The state is global, so a test installs the fakes
 * before it builds a core and reads the records before they are removed.
 */
#include "fake_family_fixture.h"

#include <utility>

#include "core/top/algcore.h"

namespace
{

// One call as the log records it.
struct FakeFamilyCall
{
    int iWalk;  // TOVIX_FAMILY_WALK_
    int iFamily;
};

FakeFamily g_asFakes[TOVIX_FAMILY_COUNT];
tTovixAlgCoreFamily g_asReal[TOVIX_FAMILY_COUNT];
std::vector<FakeFamilyCall> g_calls;
// Shared by all families, so the numbers compare across them: if family 3 is initialised first and
// family 0 next, they record 1 and 2.
int g_iInitSequence = 0;

typedef tTovixAlgCoreMainSignals S;
typedef tTovixAlgCoreMainParams P;

// The rows each family writes, where a fake puts its constant: the group and
// its row count (none for the dialog system and the measurements).
struct OutputRows
{
    T_FLOAT** S::*pppf;
    T_INT P::*piRows;
};
// Indexed by family number, so the order of the entries must follow the TOVIX_FAMILY_ numbering.
// The entries are member pointers, resolved against the core at hand in each frame.
const OutputRows kOutputs[TOVIX_FAMILY_COUNT] = {
    {&S::ppfSpeechenhToMixerInternal, &P::iNumStdLspOut},   // speech enhancement
    {&S::ppfAudioenhToMixerInternal, &P::iNumStdLspOut},    // audio enhancement
    {&S::ppfStdLspOut, &P::iNumStdLspOut},                  // mixer
    {&S::ppfAmbsimToAuxLspInternal, &P::iNumAuxLspOut},     // ambience simulation
    {&S::ppfSysevalToAuxLspInternal, &P::iNumAuxLspOut},    // system evaluation
    {&S::ppfMedsigproToAuxLspInternal, &P::iNumAuxLspOut},  // medical signal processing
    {&S::ppfUwToMixerInternalLspOut, &P::iNumStdLspOut},    // underwater signal processing
    {&S::ppfStdMicAndSyssimInternal, &P::iNumStdMicIn},     // system simulation
    {nullptr, nullptr},                                     // dialog system
    {&S::ppfPhoneToSpeechenhInternal, &P::iNumPhoneIn},     // CTC pre
    {&S::ppfPhoneOut, &P::iNumPhoneFromCtcPost},            // CTC post
    {&S::ppfStdLspOut, &P::iNumStdLspOut},                  // hardware test
    {nullptr, nullptr},                                     // measurements and recordings
};

// The table's functions receive only the core, so the family's index has to be part of the
// function itself, hence one instance per family. The attempt is counted, numbered and logged
// before the failure switch is looked at, so a forced failure still shows up in the records.
template <int F>
int fakeInit(tTovixAlgCore* psCore)
{
    FakeFamily& s = g_asFakes[F];
    s.iInitCalls++;
    s.iInitSequence = ++g_iInitSequence;
    g_calls.push_back({TOVIX_FAMILY_WALK_INIT, F});
    if (s.bFailInit)
        return -1;
    return g_asReal[F].sInit.pfInit(psCore);
}

template <int F>
bool fakeProcess(tTovixAlgCore* psCore)
{
    // The real function runs first, and a frame it declines with false leaves no count, no log
    // entry and no constant.
    if (!g_asReal[F].sProcess.pfProcess(psCore))
        return false;
    FakeFamily& s = g_asFakes[F];
    s.iProcessCalls++;
    g_calls.push_back({TOVIX_FAMILY_WALK_PROCESS, F});
    if (s.pfAfterProcess != nullptr)
        s.pfAfterProcess(psCore);
    // Zero means no filling, so a fake cannot be asked to fill with zeros. The filling comes after
    // the hook, so the constant overwrites whatever the hook put in the same rows.
    if (s.fOutputValue == 0.0f || kOutputs[F].pppf == nullptr)
        return true;
    T_FLOAT** ppf = psCore->sMainSignals.*kOutputs[F].pppf;
    const int iRows = psCore->sMainParams.*kOutputs[F].piRows;
    for (int r = 0; r < iRows; r++)
        for (int k = 0; k < psCore->sMainParams.iFrameshift; k++)
            ppf[r][k] = s.fOutputValue;
    return true;
}

template <int F>
int fakeReset(tTovixAlgCore* psCore)
{
    FakeFamily& s = g_asFakes[F];
    s.iResetCalls++;
    g_calls.push_back({TOVIX_FAMILY_WALK_RESET, F});
    // The real reset runs even when a failure is to be reported; only the returned value is
    // replaced.
    const int iResult = g_asReal[F].sReset.pfReset(psCore);
    return s.iResetResult != 0 ? s.iResetResult : iResult;
}

template <int F>
int fakeFree(tTovixAlgCore* psCore)
{
    FakeFamily& s = g_asFakes[F];
    s.iFreeCalls++;
    g_calls.push_back({TOVIX_FAMILY_WALK_FREE, F});
    const int iResult = g_asReal[F].sFree.pfFree(psCore);
    return s.iFreeResult != 0 ? s.iFreeResult : iResult;
}

template <int F>
bool installFake()
{
    // The row must be the real one here. Saving a fake in its place would make the wrapper forward
    // to itself without end.
    g_asReal[F] = *TovixAlgCoreFamilyGet(F);
    tTovixAlgCoreFamily sRow = g_asReal[F];
    // A function the real row leaves null stays null, so the core sees the same gaps as before.
    if (sRow.sInit.pfInit != nullptr)
        sRow.sInit.pfInit = fakeInit<F>;
    if (sRow.sProcess.pfProcess != nullptr)
        sRow.sProcess.pfProcess = fakeProcess<F>;
    if (sRow.sReset.pfReset != nullptr)
        sRow.sReset.pfReset = fakeReset<F>;
    if (sRow.sFree.pfFree != nullptr)
        sRow.sFree.pfFree = fakeFree<F>;
    return TovixAlgCoreFamilyReplace(F, &sRow) == 0;
}

template <int... F>
bool installAll(std::integer_sequence<int, F...>)
{
    // The fold goes through the families in ascending order and stops at the first refused row;
    // the rows before it are then already replaced.
    return (installFake<F>() && ...);
}

}  // namespace

bool installFakeFamilies()
{
    TovixAlgCoreFamilyRestoreAll();
    clearFakeFamilies();
    return installAll(std::make_integer_sequence<int, TOVIX_FAMILY_COUNT>());
}

void removeFakeFamilies()
{
    TovixAlgCoreFamilyRestoreAll();
    clearFakeFamilies();
}

void clearFakeFamilies()
{
    // Puts back the settings too, such as bFailInit and fOutputValue, so a test sets them after
    // this call. The saved real rows are kept because installed fakes still forward to them.
    for (FakeFamily& s : g_asFakes)
        s = FakeFamily();
    g_calls.clear();
    g_iInitSequence = 0;
}

FakeFamily* fakeFamily(int iFamily)
{
    return iFamily >= 0 && iFamily < TOVIX_FAMILY_COUNT ? &g_asFakes[iFamily] : nullptr;
}

std::vector<int> fakeFamilyCalls(int iWalk)
{
    std::vector<int> families;
    for (const FakeFamilyCall& c : g_calls)
        if (c.iWalk == iWalk)
            families.push_back(c.iFamily);
    return families;
}
