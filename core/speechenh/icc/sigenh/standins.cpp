/*
 * Builds the module behind the advanced localisation entry points: one macro defines a type record
 * with a create and a destroy helper, and Init and Free forward to that pair so that both ends use
 * the same record.
 */
#include "core/speechenh/icc/sigenh/standins.h"

#include "core/runtime/module_type.h"

namespace
{

// Type, creation and release of one stand-in (key and long name as the
// module it stands for).
#define SIGENH_STANDIN(T, name, key, longName)                                                                  \
    const tTovixAlgCoreModuleType kType##name =                                                                 \
        TOVIX_MODULE_TYPE(T, key, longName, TOVIX_MODULE_PROFILER_UNDER_PARENT, nullptr, 0, nullptr, 0);       \
    T* create##name(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler, T_INT iFrameshift,   \
                    T_FLOAT fSampleRate)                                                                        \
    {                                                                                                           \
        return TovixAlgCoreModuleCreate<T>(&kType##name, psMem, psProfiler, iFrameshift, fSampleRate);         \
    }                                                                                                           \
    int destroy##name(T* ps)                                                                                    \
    {                                                                                                           \
        return TovixAlgCoreModuleDestroy(&kType##name, ps);                                                     \
    }

// The two null tables with count 0 declare no arrays and no parameters, so the struct's own fields
// are all the state there is.
SIGENH_STANDIN(tTovixAlgCoreSpeechenhIccSigenhLocadv, Locadv, "Locadv", "Advanced localization")

}  // namespace

tTovixAlgCoreSpeechenhIccSigenhLocadv* TovixAlgCoreSpeechenhIccSigenhLocadvInit(
    const tTovixAlgCoreConfig*, tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler, T_INT,
    T_INT, T_FLOAT fSampleRate, T_INT iFrameshift, T_INT)
{
    // The last two arguments change places here: Init receives the rate before the frameshift, the
    // helper takes the frameshift first. Both are numbers that convert silently, so a mix-up would
    // still compile.
    return createLocadv(psMem, psProfiler, iFrameshift, fSampleRate);
}
// Neither argument is dereferenced, so the call does not depend on a created module.
void TovixAlgCoreSpeechenhIccSigenhLocadvProcess(tTovixAlgCoreSpeechenhIccSigenhLocadv*, tTovixAlgCoreComplex**) {}
// No signal history is kept, which leaves nothing to clear.
int TovixAlgCoreSpeechenhIccSigenhLocadvReset(tTovixAlgCoreSpeechenhIccSigenhLocadv*) { return 0; }
int TovixAlgCoreSpeechenhIccSigenhLocadvFree(tTovixAlgCoreSpeechenhIccSigenhLocadv* ps) { return destroyLocadv(ps); }

