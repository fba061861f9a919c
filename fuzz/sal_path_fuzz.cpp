// Paths of the signal abstraction layer ("Tovix.Algcore.Mod.pfGain[3]"), as
// the GUI and remote control send them: lookup through the context tree,
// index parsing against entries of zero to four dimensions, reads and writes
// with type and scale conversion and limits, and the scale and type names.
//
// Input: byte 0 picks the caller's data type, byte 1 the caller's scale,
// bytes 2..9 the value written; the rest is the path text.  Every write
// lands in the buffers below, whose guard cells must stay untouched.

#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "core/runtime/sal_access.h"
#include "fuzz_support.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const uint32_t kGuard = 0xA5A5A5A5u;

struct Fixture
{
    tTovixAlgCoreMemManagement* root;
    tTovixAlgCoreMemManagement* module;
    T_FLOAT fGain;
    T_BOOL bOn;
    T_INT iMode;
    tTovixAlgCoreComplex cWeight;
    float* pfGains;        // 8 from the allocator
    T_INT** ppiMatrix;     // 3 x 4
    float**** ppppfCube;   // 2 x 2 x 2 x 3
    uint32_t guard;        // next to the scalars
};

Fixture* g_fixture = nullptr;

void registerAll(Fixture* f)
{
    tTovixAlgCoreMemManagement* m = f->module;
    const TovixAlgCoreSalAxis a = TOVIX_SAL_AXIS_CHANNEL;
    const TovixAlgCoreSalKind kind = TOVIX_SAL_KIND_PARAMETER;
    TovixAlgCoreSalAddSignal(&f->fGain, m, "fGain", "Gain", 16000.0f, 64, kind, TOVIX_SAL_TYPE_FLOAT,
                             TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 0, nullptr);
    TovixAlgCoreSalAddSignal(&f->bOn, m, "bOn", "Switch", 16000.0f, 64, kind, TOVIX_SAL_TYPE_BOOL,
                             TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 0, nullptr);
    TovixAlgCoreSalAddSignal(&f->iMode, m, "iMode", "Mode", 16000.0f, 64, kind, TOVIX_SAL_TYPE_INT,
                             TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 0, nullptr);
    TovixAlgCoreSalAddSignal(&f->cWeight, m, "cWeight", "Weight", 16000.0f, 64, kind, TOVIX_SAL_TYPE_COMPLEX,
                             TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 0, nullptr);
    TovixAlgCoreMemmanAlloc1D(&f->pfGains, 8, sizeof(float), "pfGains", m);
    TovixAlgCoreSalAddSignal(f->pfGains, m, "pfGains", "Gains", 16000.0f, 64, kind, TOVIX_SAL_TYPE_FLOAT,
                             TOVIX_SAL_SCALE_DB, TOVIX_SAL_DOMAIN_TIME, {{a, 8}});
    TovixAlgCoreMemmanAlloc2D(&f->ppiMatrix, 3, 4, sizeof(T_INT), "ppiMatrix", m);
    TovixAlgCoreSalAddSignal(f->ppiMatrix, m, "ppiMatrix", "Matrix", 16000.0f, 64, kind, TOVIX_SAL_TYPE_INT,
                             TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, {{a, 3}, {a, 4}});
    TovixAlgCoreMemmanAlloc4D(&f->ppppfCube, 2, 2, 2, 3, sizeof(float), "ppppfCube", m);
    TovixAlgCoreSalAddSignal(f->ppppfCube, m, "ppppfCube", "Cube", 16000.0f, 64, kind, TOVIX_SAL_TYPE_FLOAT,
                             TOVIX_SAL_SCALE_DBPS, TOVIX_SAL_DOMAIN_TIME, {{a, 2}, {a, 2}, {a, 2}, {a, 3}});
    tTovixAlgCoreSalEntry* gain = TovixAlgCoreSalFindInContext(m, "fGain");
    TovixAlgCoreSalSetMinValue(gain, -4.0f, TOVIX_SAL_SCALE_LINEAR);
    TovixAlgCoreSalSetMaxValue(gain, 4.0f, TOVIX_SAL_SCALE_LINEAR);
}

Fixture* fixture()
{
    if (!g_fixture)
    {
        tovixfuzz::quietMessages();
        Fixture* f = new Fixture();
        f->root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "Root");
        tTovixAlgCoreMemManagement* algcore = TovixAlgCoreMemmanInit(f->root, "Algcore", "Core");
        f->module = TovixAlgCoreMemmanInit(algcore, "Mod", "Module");
        f->guard = kGuard;
        registerAll(f);
        g_fixture = f;
    }
    return g_fixture;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fixture* f = fixture();
    if (size < 10)
        return 0;
    const int type = data[0] % 9;         // 8: not a type
    const int scale = data[1] % 6;        // 5: not a scale
    unsigned char value[16] = {0};
    std::memcpy(value, data + 2, 8);
    const std::string path(reinterpret_cast<const char*>(data + 10), size - 10);
    const char* p = path.c_str();          // up to the first NUL, as a C caller sends it

    unsigned char out[16] = {0};
    TovixAlgCoreSalGetValueByPath(f->module, p, out, scale, type);
    TovixAlgCoreSalGetValueByPath(f->root, p, out, scale, type);
    TovixAlgCoreSalSetValueByPath(f->root, p, value, scale, type);
    T_FLOAT x = 0;
    TovixAlgCoreSalGetFloat(f->root, p, &x, scale);
    TovixAlgCoreSalFindSignal(f->module, p);

    int indices[TOVIX_SAL_MAX_INDICES + 1];
    const int n = TovixAlgCoreSalParseIndexList(p, indices, TOVIX_SAL_MAX_INDICES);
    if (n > TOVIX_SAL_MAX_INDICES)
        std::abort();
    for (tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(f->module); e; e = TovixAlgCoreSalGetNext(e))
    {
        void* element = nullptr;
        if (TovixAlgCoreSalParseIndices(e, p, TovixAlgCoreSalGetDataType(e), &element) == 0 && !element)
            std::abort();
    }

    int code = 0;
    TovixAlgCoreSalParseScale(p, &code);
    TovixAlgCoreSalParseDataType(p, &code);
    TovixAlgCoreSalConvertValue(value, out, type, data[0] % 8, scale, data[1] % 5, 64, 16000.0f);
    TovixAlgCoreSalGetErrorText(-(data[0] % 12));
    if (f->guard != kGuard)
        std::abort();
    return 0;
}
