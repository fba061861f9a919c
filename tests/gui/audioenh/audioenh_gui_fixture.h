#ifndef TOVIX_TESTS_GUI_AUDIOENH_AUDIOENH_GUI_FIXTURE_H
#define TOVIX_TESTS_GUI_AUDIOENH_AUDIOENH_GUI_FIXTURE_H
// Shared set-up of the audio-enhancement GUI tests: a root memory context
// and profiler, a temporary configuration folder, and a family built from
// the INI texts written there.
#include "core_root_fixture.h"
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>

#include "core/audioenh/audioenh.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "test_support_gui.h"

class AudioenhGuiTest : public CoreRootTest
{
protected:
    void TearDown() override;
    // A family from the given texts (null text: no file) at fs and F.
    tTovixAlgCoreAudioenh* make(const char* pcAudioenh, const char* pcPanning, int iAudioIn = 4, int iMic = 1,
                                int iLsp = 4, float fs = 16000.0f, int F = 64);
    // Runs frames of silence through the family.
    void run(tTovixAlgCoreAudioenh* ps, int iFrames);

};

#endif
