#ifndef TOVIX_CORE_TOP_EMPTY_FAMILIES_H
#define TOVIX_CORE_TOP_EMPTY_FAMILIES_H

// Entry points of the processing families that the algorithmic core calls
// (each in its own folder: the ambience simulation, speech and audio enhancement, CTC
// pre and post, the mixer, the medical family, the system simulation, the
// underwater family, the dialog system, the hardware test and the system
// evaluation).
//
// Every family is built; this header gathers their headers for the core
// and the application.  Tests that need a family to fail or to write
// something install a fake row in the family table (family.cpp).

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

#endif
