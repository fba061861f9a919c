#ifndef TOVIX_TESTS_GUI_SPEECHENH_SPEECHENH_GUI_FIXTURE_H
#define TOVIX_TESTS_GUI_SPEECHENH_SPEECHENH_GUI_FIXTURE_H
// Shared set-up of the speech-enhancement parameter-object and tab tests: a
// root memory context and profiler (the teardown checks that nothing
// leaked), a temporary configuration folder for real INI files, and the
// speech-enhancement top built from the texts written there, with its main
// rows for running frames.
#include "core_root_fixture.h"
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/speechenh/speechenh.h"
#include "test_support_gui.h"

class SpeechenhGuiTest : public CoreRootTest
{
protected:
    void TearDown() override;
    // The top at 16 kHz / 64 with 3 microphones, 1 phone, 1 TTS, 2
    // references, 4 loudspeakers, 1 phone and 1 recognizer output, from the
    // INI files written so far.  Freed by the teardown.
    tTovixAlgCoreSpeechenh* make(float fs = 16000.0f);
    void freeTop();
    // One frame of the rows below through the top.
    void process();

    tTovixAlgCoreSpeechenh* psTop = nullptr;
    TestRows<T_FLOAT> mic{3, 64}, phone{1, 64}, tts{1, 64}, ref{2, 64}, lsp{4, 64}, phoneOut{1, 64},
        recognizer{1, 64};
};

// The ICC file with only the post-processing (its gain and delay) enabled,
// plus the given lines.
std::string iccPostprocIni(const std::string& extraLines = std::string());
// The text without the two lines that carry the moment of generation.
QString withoutGenerationTime(const QString& text);

#endif
