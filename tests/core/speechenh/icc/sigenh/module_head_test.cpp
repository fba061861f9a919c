// The ICC modules that take their switch, memory context, profiler record
// and frame dimensions from tTovixAlgCoreSpeechenhIccModuleHead: those
// fields stay where the runtime reads them without the module's type (the
// shown switch, the 64-byte free), the module kit fills them through the
// derived type, and {} still zeroes all of them.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <type_traits>

#include "core/runtime/module.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/speechenh/icc/addout.h"
#include "core/speechenh/icc/calibration.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/icc/module_head.h"
#include "core/speechenh/icc/phonemixanddec.h"
#include "core/speechenh/icc/phonemixer.h"
#include "core/speechenh/icc/phonesigenh.h"
#include "core/speechenh/icc/phonespatialproc.h"
#include "core/speechenh/icc/phonestateana.h"
#include "core/speechenh/icc/phonestatedet.h"
#include "core/speechenh/icc/postproc.h"
#include "core/speechenh/icc/preproc.h"
#include "core/speechenh/icc/preproc_fixedbf.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/headori.h"
#include "core/speechenh/icc/sigenh/instatdet.h"
#include "core/speechenh/icc/sigenh/loc.h"
#include "core/speechenh/icc/sigenh/locadv.h"
#include "core/speechenh/icc/sigenh/miccomb.h"
#include "core/speechenh/icc/sigenh/miccomb_adaptc.h"
#include "core/speechenh/icc/sigenh/miccomb_beam.h"
#include "core/speechenh/icc/sigenh/miccomb_calib.h"
#include "core/speechenh/icc/sigenh/miccomb_gsc.h"
#include "core/speechenh/icc/sigenh/post.h"
#include "core/speechenh/icc/sigenh/sigenh.h"
#include "core/speechenh/icc/sigenh/snrcomb.h"
#include "core/speechenh/icc/sigenh/vad.h"
#include "core/speechenh/icc/spksep.h"

namespace
{

// Returns the distance in bytes from the start of a struct to one of its fields. The casts to
// unsigned char make the subtraction count bytes, and the result is signed like the offsetof
// values it is compared with. It works on a live object because offsetof is only guaranteed for
// standard-layout types, which a class with data members in both its base and itself is not.
ptrdiff_t iccHeadFieldPlace(const void* pvStruct, const void* pvField)
{
    return static_cast<const unsigned char*>(pvField) - static_cast<const unsigned char*>(pvStruct);
}

// Runs the whole check for one module type in three stages on the same object: zeroed, located,
// filled. The order matters, because the zero checks have to come before pfFill and the later
// values only prove something if the fields started at zero. T must be a complete type that can be
// value-initialised.
template <typename T>
void expectIccHeadInPlace(const char* pcName)
{
    // The template body is shared by every module type, so a failure would otherwise show the same
    // line for each of them; the trace adds the name of the type.
    SCOPED_TRACE(pcName);
    static_assert(std::is_base_of<tTovixAlgCoreSpeechenhIccModuleHead, T>::value, "derives from the ICC head");

    // Value-initialised: every field of the head and of the module is zero.
    std::unique_ptr<T> ps(new T{});
    // These reads go through T, so they also require that T does not hide a head field behind a
    // member of the same name but another type or value.
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_EQ(ps->psMemManagement, nullptr);
    EXPECT_EQ(ps->psProfiler, nullptr);
    EXPECT_EQ(ps->iNumSubbands, 0);
    EXPECT_EQ(ps->fSampleRate, 0.0f);
    EXPECT_EQ(ps->iFrameshift, 0);

    // Where the runtime's module head has them.
    EXPECT_EQ(iccHeadFieldPlace(ps.get(), &ps->bActive),
              static_cast<ptrdiff_t>(offsetof(tTovixAlgCoreModuleHead, bActive)));
    // Only bActive, psMemManagement and psProfiler are tied to an offset in the runtime's head.
    // The three dimension fields are checked by name alone, so this test does not pin their
    // position.
    EXPECT_EQ(iccHeadFieldPlace(ps.get(), &ps->psMemManagement),
              static_cast<ptrdiff_t>(offsetof(tTovixAlgCoreModuleHead, psMemManagement)));
    EXPECT_EQ(iccHeadFieldPlace(ps.get(), &ps->psProfiler),
              static_cast<ptrdiff_t>(offsetof(tTovixAlgCoreModuleHead, psProfiler)));

    // The shown switch (a table of tTovixAlgCoreModuleHead) reaches the
    // module's own bActive.
    const tTovixAlgCoreParamTable* psShown = TovixAlgCoreModuleShownSwitchTable();
    // An assertion rather than an expectation, since the next line indexes psParams[0] and must
    // not run on an empty table.
    ASSERT_EQ(psShown->iNumParams, 1);
    // Compares addresses, not values: at this point the whole object is zero, so a wrong field
    // would read the same as bActive.
    EXPECT_EQ(psShown->psParams[0].pfField(ps.get()), static_cast<void*>(&ps->bActive));

    // The module kit fills the head through the derived type.
    int iMem = 0, iProfiler = 0;
    // The addresses of two local ints serve as distinct, non-null marker pointers. The test only
    // compares them, and since they differ, a fill that swapped the memory context and the
    // profiler would fail.
    tTovixAlgCoreMemManagement* psMem = reinterpret_cast<tTovixAlgCoreMemManagement*>(&iMem);
    tTovixAlgCoreProfiler* psProfiler = reinterpret_cast<tTovixAlgCoreProfiler*>(&iProfiler);
    const tTovixAlgCoreModuleHeadAccess sAccess = TovixAlgCoreModuleHeadOf<T>();
    EXPECT_TRUE(sAccess.bHasProfiler);
    // The values differ from zero and from each other, so each one can be traced to its field: 96
    // has to arrive in iFrameshift and 24000 in fSampleRate. The fill also turns the module on,
    // which the next line checks.
    sAccess.pfFill(ps.get(), psMem, psProfiler, 96, 24000.0f);
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_EQ(ps->psMemManagement, psMem);
    EXPECT_EQ(ps->psProfiler, psProfiler);
    EXPECT_EQ(ps->iFrameshift, 96);
    EXPECT_EQ(ps->fSampleRate, 24000.0f);
    // The fill takes no number of subbands, so the zero from the value-initialisation has to
    // survive it; a module that needs the count sets it itself.
    EXPECT_EQ(ps->iNumSubbands, 0);
    // The accessors take the same pointer as pfFill and have to hand back what it stored.
    EXPECT_EQ(sAccess.pfMem(ps.get()), psMem);
    EXPECT_EQ(sAccess.pfProfiler(ps.get()), psProfiler);
    // Read through the runtime's head, as the free of a 64-byte module does.
    const tTovixAlgCoreModuleHead* psHead = reinterpret_cast<const tTovixAlgCoreModuleHead*>(ps.get());
    // The same three fields again, this time by value and through the other type, after the
    // derived type wrote them. A head whose fields were reordered would give a wrong pointer here.
    EXPECT_EQ(psHead->bActive, 1);
    EXPECT_EQ(psHead->psMemManagement, psMem);
    EXPECT_EQ(psHead->psProfiler, psProfiler);
}

// Every struct of the family that derives from the head.
TEST(IccModuleHead, EveryModuleKeepsTheHeadWhereTheRuntimeReadsIt)
{
// The # operator turns the type into the string for the trace, so the type and its printed name
// cannot drift apart.
#define TOVIX_EXPECT_HEAD(T) expectIccHeadInPlace<T>(#T)
    // The list is kept by hand: a struct that newly derives from the head is covered only once it
    // has a line here. A type that does not derive from it stops the build at the static_assert.
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIcc);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccAddoutput);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccCalibration);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccPreproc);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccFixedbf);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccPostprocPreproc);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccPostproc);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccPhonesigenh);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccPhonesigenhSpatialProc);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccPhonesigenhStatedetStateana);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVad);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVaana);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseana);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccPhonesigenhStatedet);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccSigenh);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccSigenhCombpf);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccSigenhLocadv);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelay);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbf);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalib);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccSigenhCombpfPost);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccSigenhVad);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccPhonesigenhMixanddec);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccPhonesigenhMixer);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationest);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccSigenhCombpfLoc);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptc);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfest);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlock);
    TOVIX_EXPECT_HEAD(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfc);
#undef TOVIX_EXPECT_HEAD
}

}  // namespace
