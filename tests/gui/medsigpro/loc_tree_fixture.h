#ifndef TOVIX_TESTS_GUI_MEDSIGPRO_LOC_TREE_FIXTURE_H
#define TOVIX_TESTS_GUI_MEDSIGPRO_LOC_TREE_FIXTURE_H
// Shared set-up of the localisation GUI tests: whole localisation trees
// built by the real init from "localization.ini" and "arraygeometry.ini" of
// the temporary configuration folder (1 kHz, 100 samples per frame, four
// medical inputs, two coil excitation signals), freed at the end with
// nothing left in the memory manager.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/medsigpro/loc_top.h"
#include "core_root_fixture.h"

// Every switch of the tree on: selection, equaliser, conversion by 10
// (200 .. 240 Hz), analysis, Kalman filter, position estimation with every
// estimator; coils located by the sensors (type 0, so that the beamformer
// and MUSIC fit), a ring of four frames.
extern const char kLocAllOn[];
// The every-switch-on text with some keys set otherwise (the reader keeps
// the first of two equal keys, so keys of the base are replaced, others
// added).
std::string locIni(std::initializer_list<std::pair<const char*, const char*>> changes);
// A 10 x 10 x 10 grid from 0 to 10 on every axis and four known elements on
// the plane z = -2, below the grid, pointing up.
extern const char kLocGrid10[];

class LocTreeTest : public CoreRootTest
{
protected:
    void TearDown() override;
    // The tree from the two texts (null: no such file); null when the init
    // failed.
    tTovixAlgCoreMedsigproLoc* make(const char* pcLocIni, const char* pcGeometryIni = kLocGrid10);
    // One frame of sines (each row its own frequency, advancing with
    // iFrame) through the tree.
    void runFrame(tTovixAlgCoreMedsigproLoc* ps, int iFrame);

    static const int kF = 100;
    static constexpr float kFs = 1000.0f;
    static const int kMedIn = 4;
    static const int kExc = 2;
    std::vector<tTovixAlgCoreMedsigproLoc*> m_tops;
};

#endif
