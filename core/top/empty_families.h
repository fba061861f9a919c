#ifndef TOVIX_CORE_TOP_EMPTY_FAMILIES_H
#define TOVIX_CORE_TOP_EMPTY_FAMILIES_H

// Entry points of the processing families that the algorithmic core calls
// (the ambience simulation, speech and audio enhancement, CTC
// pre and post, the mixer, the medical family, the system simulation, the
// underwater family, the dialog system, the hardware test and the system
// evaluation have their own folders).
//
// Until a family is built, it is stood in here by an empty family with the
// family's own signature: its init creates the module (memory context,
// profiler record, zeroed struct beginning with bActive = 1), its process
// writes nothing, its reset returns 0 and its free releases everything.
// When a family arrives, its functions and struct replace the ones here and
// its row in the family table (family.cpp) takes the family's header instead.
// Tests that need a family to fail or to write something install a fake row
// in the family table.

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/ambsim/ambsim.h"          // the ambience simulation family
#include "core/ctc/post.h"            // channel transmission after processing (CTC post)
#include "core/ctc/pre.h"             // channel transmission before processing (CTC pre)
#include "core/dialog/dialog.h"
#include "core/hwtest/hwtest.h"
#include "core/mixer/mixer.h"
#include "core/speechenh/speechenh.h"  // the speech-enhancement family
#include "core/syssim/syssim.h"        // the system simulation family
#include "core/syseval/syseval.h"      // the system evaluation family
#include "core/top/measrec_top.h"  // the measurements and recordings, created by the start-up job

struct tTovixAlgCore;
struct tTovixAlgCoreDeviceparameters;
struct tTovixAlgCoreSpeechRecognitionResult;

// Leading fields shared by the empty families' structs: bActive, context,
// profiler record, frame shift.
#define TOVIX_EMPTY_FAMILY_FIELDS                   \
    T_BOOL bActive;                                 \
    tTovixAlgCoreMemManagement* psMemManagement;    \
    tTovixAlgCoreProfiler* psProfiler;              \
    T_INT iFrameshift

#endif
