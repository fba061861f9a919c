#ifndef TOVIX_TESTS_GUI_MEDSIGPRO_MEDSIGPRO_ROOT_FIXTURE_H
#define TOVIX_TESTS_GUI_MEDSIGPRO_MEDSIGPRO_ROOT_FIXTURE_H
// Shared set-up of the medical root's GUI tests: whole medical tops built
// by the real init from "medsigpro.ini", "opm_enhancement.ini" and the
// children's files in the temporary configuration folder (1 kHz, 100
// samples per frame, one auxiliary microphone, 24 medical inputs, two
// loudspeaker and 14 medical outputs), freed at the end with nothing left in
// the memory manager.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/medsigpro/medsigpro.h"
#include "core_root_fixture.h"

// Signal enhancement with its selections and the OPM enhancement: input
// selection, active shielding (two sensors of one input and six outputs)
// and QZFM enhancement; the ME chain off.
extern const char kMedsigproOpmOn[];
extern const char kOpmAllOn[];

class MedsigproRootTest : public CoreRootTest
{
protected:
    void TearDown() override;
    // The top from the texts of the files named (an absent name: no such
    // file); null when the init failed.
    tTovixAlgCoreMedsigpro* make(const std::map<std::string, std::string>& files);

    static const int kF = 100;
    static constexpr float kFs = 1000.0f;
    static const int kMedIn = 24;
    static const int kMedOut = 14;
    std::vector<tTovixAlgCoreMedsigpro*> m_tops;
    std::vector<std::string> m_written;
};

#endif
