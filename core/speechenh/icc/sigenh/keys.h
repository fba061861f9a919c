#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGENH_KEYS_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGENH_KEYS_H
// Reading the signal enhancement's keys: every key is formatted (seat row and
// position, band or array indices) and read with an empty prefix; a missing
// key leaves the value untouched.  Init only.
#include <cstdarg>
#include <cstdio>

#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

namespace tovix_sigenh
{

struct Key
{
    char pc[256];
    explicit Key(const char* pcFormat, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, pcFormat);
        std::vsnprintf(pc, sizeof(pc), pcFormat, args);
        va_end(args);
    }
};

// True when the key was present.
inline bool readBool(const tTovixAlgCoreConfig* psConfig, const Key& key, T_BOOL* pb)
{
    return psConfig != nullptr && TovixAlgCoreConfigGetBool("", key.pc, pb, psConfig) == 0;
}
inline bool readInt(const tTovixAlgCoreConfig* psConfig, const Key& key, T_INT* pi)
{
    return psConfig != nullptr && TovixAlgCoreConfigGetInt("", key.pc, pi, psConfig) == 0;
}
inline bool readFloat(const tTovixAlgCoreConfig* psConfig, const Key& key, T_FLOAT* pf)
{
    return psConfig != nullptr && TovixAlgCoreConfigGetFloat("", key.pc, pf, psConfig) == 0;
}

// Reads one float key; a value outside [fLow, fHigh] (or NaN) is refused:
// *pf keeps its value and *pfRefused gets the read one.  True when refused.
inline bool readFloatRefused(const tTovixAlgCoreConfig* psConfig, const Key& key, T_FLOAT* pf, T_FLOAT fLow,
                             T_FLOAT fHigh, T_FLOAT* pfRefused)
{
    T_FLOAT f = *pf;
    if (!readFloat(psConfig, key, &f))
        return false;
    if (!(f >= fLow && f <= fHigh))
    {
        *pfRefused = f;
        return true;
    }
    *pf = f;
    return false;
}
// As readFloatRefused, warning on a refused value with (read value, kept value).
inline void readFloatChecked(const tTovixAlgCoreConfig* psConfig, const Key& key, T_FLOAT* pf, T_FLOAT fLow,
                             T_FLOAT fHigh, const char* pcWarning)
{
    T_FLOAT f = 0.0f;
    if (readFloatRefused(psConfig, key, pf, fLow, fHigh, &f))
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, pcWarning, double(f), double(*pf));
}
}  // namespace tovix_sigenh

#endif
