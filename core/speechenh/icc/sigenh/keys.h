#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGENH_KEYS_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGENH_KEYS_H
// Reading the signal enhancement's keys: every key is formatted (seat row and
// position, band or array indices) and read with an empty prefix; a missing
// key leaves the value untouched.  Init only.
#include <cstdarg>
#include <cstdio>

#include "core/runtime/config.h"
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

inline void startProfiler(tTovixAlgCoreProfiler* ps)
{
    if (ps != nullptr)
        TovixAlgCoreProfilerStart(ps);
}
inline void stopProfiler(tTovixAlgCoreProfiler* ps)
{
    if (ps != nullptr)
        TovixAlgCoreProfilerStop(ps);
}
}  // namespace tovix_sigenh

#endif
