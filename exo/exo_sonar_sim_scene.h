#ifndef TOVIX_EXO_EXO_SONAR_SIM_SCENE_H
#define TOVIX_EXO_EXO_SONAR_SIM_SCENE_H

// The simulated hydrophones and targets that the sonar windows' plan
// position indicators draw over the sonar picture, copied from the sonar
// simulation's channel simulation on the GUI thread.

#include "plotter/plot_polar_spectrogram.h"

struct tTovixAlgCore;
struct tTovixAlgCoreSyssimSonarChannelSim;

// The channel simulation of the core's sonar simulation when the system
// simulation, its sonar simulation and that one's channel simulation all
// run (null otherwise).
const tTovixAlgCoreSyssimSonarChannelSim* exoSonarChannelSim(const tTovixAlgCore* psCore);

// Fills the scene from the channel simulation: its receiving hydrophones
// and the targets of the GUI's list with their way points, positions,
// directions and first speeds (each value read whole; the positions move
// on the processing thread).
void exoFillSonarSimScene(const tTovixAlgCoreSyssimSonarChannelSim* psChanSim, TovixSonarSimScene* psScene);

#endif
