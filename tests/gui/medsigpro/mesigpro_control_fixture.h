#ifndef TOVIX_TESTS_GUI_MEDSIGPRO_MESIGPRO_CONTROL_FIXTURE_H
#define TOVIX_TESTS_GUI_MEDSIGPRO_MESIGPRO_CONTROL_FIXTURE_H
// Modules of the ME control branch built by their real inits from a
// "medsigpro_mesigpro.ini" in the temporary configuration folder: the carrier
// compensation at 22.05 kHz, 64 samples per frame, FFT 1024 (513 subbands),
// two analysis and two compensation channels; the DC anti-field control at
// 22.05 kHz, 64 samples per frame, FFT 4096, two channels; the whole branch
// with two ME channels.  Everything is freed at the end with nothing left
// in the memory manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/medsigpro/mesigpro_control.h"
#include "core/medsigpro/mesigpro_control_carcan.h"
#include "core/medsigpro/mesigpro_control_dcantifield.h"
#include "core_root_fixture.h"

class MesigproControlTest : public CoreRootTest
{
protected:
    void TearDown() override;
    // The file's text (null: no file), then the module; null when the init
    // failed.
    tTovixAlgCoreMedsigproMesigproControlCarcan* makeCarcan(const char* pcIni);
    tTovixAlgCoreMedsigproMesigproControlDcantifield* makeDc(const char* pcIni);
    tTovixAlgCoreMedsigproMesigproControl* makeControl(const char* pcIni);

    static constexpr int kF = 64;
    static constexpr float kFs = 22050.0f;
    static constexpr int kFft = 1024;
    static constexpr int kSubbands = kFft / 2 + 1;
    static constexpr int kChannels = 2;
    static constexpr int kFftDc = 4096;

private:
    void writeIni(const char* pcIni);

    std::vector<tTovixAlgCoreMedsigproMesigproControlCarcan*> m_carcans;
    std::vector<tTovixAlgCoreMedsigproMesigproControlDcantifield*> m_dcs;
    std::vector<tTovixAlgCoreMedsigproMesigproControl*> m_controls;
};

#endif
