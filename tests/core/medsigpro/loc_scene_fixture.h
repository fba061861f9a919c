#ifndef TOVIX_TESTS_CORE_MEDSIGPRO_LOC_SCENE_FIXTURE_H
#define TOVIX_TESTS_CORE_MEDSIGPRO_LOC_SCENE_FIXTURE_H
// A simulated localisation scene shared by the position-estimation tests:
// 16 sensors on a 4 x 4 plane (2 cm apart, z = 0, sensing along z) under a
// grid of 5 x 5 x 3 points (x, y 0 .. 8 cm in steps of 2, z 2 .. 4 cm in steps
// of 1; 225 dipoles), coils
// (target type 0) placed exactly on grid dipoles and driven by sines with a
// whole number of periods per frame (orthogonal over a frame), and white
// noise at a given SNR.  The sensors see the closed-form lead field.
#include <random>
#include <string>
#include <vector>

#include "core/runtime/types.h"

// The two coils of the scene, both 2 cm above the sensor plane: an x
// dipole at (2, 4, 2) cm (grid point (1, 2, 0)) and a y dipole at (6, 2, 2)
// cm (grid point (3, 1, 0)).
inline std::vector<int> locSceneSources()
{
    return {3 * (2 * 5 + 1) + 0, 3 * (1 * 5 + 3) + 1};
}

// "arraygeometry.ini" of the scene.
std::string locSceneGeometryIni();

struct LocScene
{
    int iSensors = 16;
    int iFrameshift = 64;
    std::vector<int> sources;        // grid dipole of each coil
    std::vector<int> periods;        // periods per frame of each coil's sine
    double dSnrDb = 40.0;
    // Fills sensors [16][N] and coils [E][N] for frame f; ppfLfMat [16][Np]
    // is the lead field of the grid.  Noise from pGen.
    void frame(int f, T_FLOAT** ppfLfMat, T_FLOAT** ppfSensors, T_FLOAT** ppfCoils, std::mt19937* pGen) const;
};

// Index of the potential source whose first five values equal the row's
// (-1 when none does).
int locSourceIndex(T_FLOAT** ppfPotSrc, int iNumPotSrc, const T_FLOAT* pfRow);

#endif
