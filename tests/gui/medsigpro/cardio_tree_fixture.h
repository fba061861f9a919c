#ifndef TOVIX_TESTS_GUI_MEDSIGPRO_CARDIO_TREE_FIXTURE_H
#define TOVIX_TESTS_GUI_MEDSIGPRO_CARDIO_TREE_FIXTURE_H
// Shared set-up of the cardiology GUI tests: whole cardiology trees built by
// the real init from a "medsigpro_cardio.ini" of the temporary configuration
// folder (1 kHz, 64 samples per frame, one microphone, 24 medical inputs),
// freed at the end with nothing left in the memory manager.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/medsigpro/cardio.h"
#include "core_root_fixture.h"

// Every switch of the tree on (the defaults leave the container's children,
// the fixed-threshold detector, the detection's output selection and the
// converters off).
extern const char kCardioAllOn[];
// The every-switch-on text with some keys set otherwise (a key given twice
// counts once in the reader, so the keys of the base are replaced, others
// added).
std::string cardioIni(std::initializer_list<std::pair<const char*, const char*>> changes);
// The tree that detects beats: every switch on but the fixed-threshold
// detector and the detection's output selection (the adaptive detector's
// markers are the output).
std::string cardioBeatsIni(const char* pcMore = "");

class CardioTreeTest : public CoreRootTest
{
protected:
    void TearDown() override;
    // The tree from the text (null: no file); null when the init failed.
    tTovixAlgCoreCardio* make(const char* pcIni);
    // Runs frames through the tree: the medical rows carry the given rows
    // (row r of ppfMed, or zeros), the other inputs zeros.
    void runFrames(tTovixAlgCoreCardio* ps, int iFrames);
    // One frame with an ECG beat train on medical row 0 (R waves of height 1,
    // the next one iBeatSamples after the last; llSample counts the samples
    // from 0, where the train starts).
    void runEcgFrame(tTovixAlgCoreCardio* ps, long long& llSample, int iBeatSamples);

    static const int kF = 64;
    static constexpr float kFs = 1000.0f;
    static const int kMic = 1;
    static const int kMedIn = 24;
    static const int kLsp = 2;
    static const int kMedOut = 2;
    std::vector<tTovixAlgCoreCardio*> m_tops;
    long long m_llLastBeat = 0;
    long long m_llNextBeat = 0;
};

#endif
