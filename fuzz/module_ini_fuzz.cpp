// INI sections that common modules read key by key: the timer's events, the
// moving-source trajectories and the signal selection.  The input is one INI
// file; each module is created from it, runs a few frames and is freed.
//
// Checked: the timer writes only registered values below its parent module
// (a guard word after them and a value in a sibling module stay untouched;
// a value with limits stays within them), every event fires once when the
// frame count jumps to the end, trajectories give finite positions, steps
// and gains, the signal selection reads only the channels it has, and no
// input leaves memory of the memory manager behind.

#include "core/common/sigsel.h"
#include "core/common/timer.h"
#include "core/common/trajectory.h"
#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "core/runtime/sal_access.h"
#include "fuzz_support.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const uint32_t kGuard = 0xA5A5A5A5u;
const int kF = 64;
const float kFs = 44100.0f;

struct Fixture
{
    tTovixAlgCoreMemManagement* root;
    tTovixAlgCoreMemManagement* parent;  // "Tovix.Algcore.Syssim": the timer's parent
    tTovixAlgCoreMemManagement* child;   // "Tovix.Algcore.Syssim.Sub"
    tTovixAlgCoreMemManagement* other;   // "Tovix.Algcore.Other", out of the timer's reach
    T_BOOL bOn;
    T_INT iMode;
    T_FLOAT fGain;  // limits -4 .. 4
    tTovixAlgCoreComplex cWeight;
    char cLetter;
    T_FLOAT pfGains[4];
    uint32_t guard;
    T_FLOAT fSub;
    T_FLOAT fOther;
};

Fixture* g_fixture = nullptr;

void add(void* pv, tTovixAlgCoreMemManagement* m, const char* name, TovixAlgCoreSalDataType type, int size = 0)
{
    const tTovixAlgCoreSalDim dim{TOVIX_SAL_AXIS_CHANNEL, size};
    TovixAlgCoreSalAddSignal(pv, m, name, name, kFs, kF, TOVIX_SAL_KIND_PARAMETER, type, TOVIX_SAL_SCALE_LINEAR,
                             TOVIX_SAL_DOMAIN_TIME, size > 0 ? 1 : 0, size > 0 ? &dim : nullptr);
}

Fixture* fixture()
{
    if (!g_fixture)
    {
        tovixfuzz::quietMessages();
        static char folder[TOVIX_CONFIG_TEXT_SIZE];
        std::snprintf(folder, sizeof folder, "%s", tovixfuzz::workFolder().c_str());
        TovixAlgCoreGetGlobals()->pcConfigPath = folder;
        Fixture* f = new Fixture();
        f->root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "Root");
        tTovixAlgCoreMemManagement* algcore = TovixAlgCoreMemmanInit(f->root, "Algcore", "Core");
        f->other = TovixAlgCoreMemmanInit(algcore, "Other", "Other");
        f->parent = TovixAlgCoreMemmanInit(algcore, "Syssim", "System simulation");
        f->child = TovixAlgCoreMemmanInit(f->parent, "Sub", "Child");
        f->guard = kGuard;
        add(&f->bOn, f->parent, "bOn", TOVIX_SAL_TYPE_BOOL);
        add(&f->iMode, f->parent, "iMode", TOVIX_SAL_TYPE_INT);
        add(&f->fGain, f->parent, "fGain", TOVIX_SAL_TYPE_FLOAT);
        add(&f->cWeight, f->parent, "cWeight", TOVIX_SAL_TYPE_COMPLEX);
        add(&f->cLetter, f->parent, "cLetter", TOVIX_SAL_TYPE_CHAR);
        add(f->pfGains, f->parent, "pfGains", TOVIX_SAL_TYPE_FLOAT, 4);
        add(&f->fSub, f->child, "fSub", TOVIX_SAL_TYPE_FLOAT);
        add(&f->fOther, f->other, "fOther", TOVIX_SAL_TYPE_FLOAT);
        tTovixAlgCoreSalEntry* gain = TovixAlgCoreSalFindInContext(f->parent, "fGain");
        TovixAlgCoreSalSetMinValue(gain, -4.0f, TOVIX_SAL_SCALE_LINEAR);
        TovixAlgCoreSalSetMaxValue(gain, 4.0f, TOVIX_SAL_SCALE_LINEAR);
        g_fixture = f;
    }
    return g_fixture;
}

void runTimer(Fixture* f, const tTovixAlgCoreConfig* list)
{
    tTovixAlgCoreCommonTimer* timer = TovixAlgCoreCommonTimerInit(f->parent, nullptr, list, "", "", "", kF, kFs);
    if (!timer)
        std::abort();
    for (int n = 0; n < 8; ++n)
        TovixAlgCoreCommonTimerProcess(timer);
    // Every remaining event fires when the count reaches the largest frame.
    timer->iFrameCounter = INT_MAX;
    TovixAlgCoreCommonTimerProcess(timer);
    if (timer->psEventNext != nullptr || timer->iFrameCounter != INT_MAX)
        std::abort();
    if (f->guard != kGuard || f->fOther != 0.0f || !(f->fGain >= -4.0f && f->fGain <= 4.0f))
        std::abort();
    TovixAlgCoreCommonTimerReset(timer);
    TovixAlgCoreCommonTimerProcess(timer);
    if (TovixAlgCoreCommonTimerFree(timer) != 0)
        std::abort();
}

bool finite(const tTovixAlgCorePosition3D& p)
{
    return std::isfinite(p.fX) && std::isfinite(p.fY) && std::isfinite(p.fZ) && std::isfinite(p.fDistance) &&
           std::isfinite(p.fAzimuth) && std::isfinite(p.fPolarAngle);
}

void runTrajectory(Fixture* f, const tTovixAlgCoreConfig* list)
{
    const int sources = 3;
    tTovixAlgCoreCommonTrajectory* traj =
        TovixAlgCoreCommonTrajectoryInit(f->root, nullptr, list, "", "", "", kF, kFs, sources);
    if (!traj)
        return;  // positions that cannot be allocated
    tTovixAlgCorePosition3D pos[sources], step[sources];
    T_FLOAT gain[sources];
    for (int n = 0; n < 300; ++n)
    {
        if (n == 200)
            TovixAlgCoreCommonTrajectoryReset(traj);
        TovixAlgCoreCommonTrajectoryProcess(traj, pos, step, gain);
        for (int s = 0; s < traj->iNumSources; ++s)
            if (!finite(pos[s]) || !finite(step[s]) || !std::isfinite(gain[s]))
                std::abort();
    }
    if (TovixAlgCoreCommonTrajectoryFree(traj) != 0)
        std::abort();
}

void runSigsel(Fixture* f, const tTovixAlgCoreConfig* list)
{
    const int L = 8;
    const int in[] = {2, 0, 3};
    const int out[] = {2, 1, 0, 3};
    tTovixAlgCoreCommonSigsel* sel =
        TovixAlgCoreCommonSigselInit(f->root, nullptr, list, "Sel", "Fuzz", kF, kFs, L, 3, in, 4, out);
    if (!sel)
        std::abort();
    // Exactly the channels the module was given: a read of any other
    // channel would leave the vectors (the sanitizer build sees it).
    std::vector<std::vector<float>> inData(5, std::vector<float>(L, 0.5f)), outData(6, std::vector<float>(L));
    std::vector<std::vector<double>> inD(5, std::vector<double>(L, 0.5)), outD(6, std::vector<double>(L));
    std::vector<std::vector<tTovixAlgCoreComplex>> inC(5, std::vector<tTovixAlgCoreComplex>(L)),
        outC(6, std::vector<tTovixAlgCoreComplex>(L));
    float* inRows0[] = {inData[0].data(), inData[1].data()};
    float* inRows2[] = {inData[2].data(), inData[3].data(), inData[4].data()};
    float** inF[] = {inRows0, nullptr, inRows2};
    float* outRows0[] = {outData[0].data(), outData[1].data()};
    float* outRows1[] = {outData[2].data()};
    float* outRows3[] = {outData[3].data(), outData[4].data(), outData[5].data()};
    float** outF[] = {outRows0, outRows1, nullptr, outRows3};
    double* dIn0[] = {inD[0].data(), inD[1].data()};
    double* dIn2[] = {inD[2].data(), inD[3].data(), inD[4].data()};
    double** dIn[] = {dIn0, nullptr, dIn2};
    double* dOut0[] = {outD[0].data(), outD[1].data()};
    double* dOut1[] = {outD[2].data()};
    double* dOut3[] = {outD[3].data(), outD[4].data(), outD[5].data()};
    double** dOut[] = {dOut0, dOut1, nullptr, dOut3};
    tTovixAlgCoreComplex* cIn0[] = {inC[0].data(), inC[1].data()};
    tTovixAlgCoreComplex* cIn2[] = {inC[2].data(), inC[3].data(), inC[4].data()};
    tTovixAlgCoreComplex** cIn[] = {cIn0, nullptr, cIn2};
    tTovixAlgCoreComplex* cOut0[] = {outC[0].data(), outC[1].data()};
    tTovixAlgCoreComplex* cOut1[] = {outC[2].data()};
    tTovixAlgCoreComplex* cOut3[] = {outC[3].data(), outC[4].data(), outC[5].data()};
    tTovixAlgCoreComplex** cOut[] = {cOut0, cOut1, nullptr, cOut3};
    TovixAlgCoreCommonSigselProcess(sel, inF, outF);
    TovixAlgCoreCommonSigselProcessAdd(sel, inF, outF);
    TovixAlgCoreCommonSigselProcessDouble(sel, dIn, dOut);
    TovixAlgCoreCommonSigselProcessComplex(sel, cIn, cOut);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < out[i]; ++j)
        {
            const int m = sel->ppiSignalMapping[i][j];
            const int c = sel->ppiChannelMapping[i][j];
            if (m < -5 || m > 2 || (m >= 0 && (c < 0 || c >= in[m])))
                std::abort();
        }
    for (const auto& v : outData)
        for (float x : v)
            if (!std::isfinite(x))
                std::abort();
    if (TovixAlgCoreCommonSigselFree(sel) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fixture* f = fixture();
    const std::string path = tovixfuzz::writeInput("module.ini", data, size);
    tTovixAlgCoreConfig* list = TovixAlgCoreConfigLoad(path.c_str());
    if (!list)
        std::abort();
    const int64_t bytes = f->root->i64TotalBytes;
    runTimer(f, list);
    runTrajectory(f, list);
    runSigsel(f, list);
    TovixAlgCoreConfigFree(list);
    if (f->root->i64TotalBytes != bytes)
        std::abort();
    return 0;
}
