#ifndef TOVIX_CORE_UWSIGPRO_COMMON_PROPAGATION_H
#define TOVIX_CORE_UWSIGPRO_COMMON_PROPAGATION_H
// Propagation formulas of the underwater channel: sea-water absorption
// (Thorp, dB per km), bottom reflection by bottom type (fluid-fluid
// interface) and surface reflection by surface model.  Pure functions.  A
// frequency is given as FFT bin k of length L at rate fs: f = k / L * fs.
// Angles are grazing angles in radians.
#include "core/runtime/types.h"

enum TovixUwsigproBottomType
{
    TOVIX_UWSIGPRO_BOTTOM_CLAY = 0,
    TOVIX_UWSIGPRO_BOTTOM_SILT = 1,
    TOVIX_UWSIGPRO_BOTTOM_SAND = 2,
    TOVIX_UWSIGPRO_BOTTOM_GRAVEL = 3,
    TOVIX_UWSIGPRO_BOTTOM_MORAINE = 4,
    TOVIX_UWSIGPRO_BOTTOM_CHALK = 5,
    TOVIX_UWSIGPRO_BOTTOM_LIMESTONE = 6,
    TOVIX_UWSIGPRO_BOTTOM_BASALT = 7,
    TOVIX_UWSIGPRO_BOTTOM_CALCAREOUS_OOZE = 8
};

enum TovixUwsigproSurfaceModel
{
    TOVIX_UWSIGPRO_SURFACE_RAYLEIGH = 0,
    TOVIX_UWSIGPRO_SURFACE_MODIFIED_ECKHART = 1,
    TOVIX_UWSIGPRO_SURFACE_SCHULKIN_MARSH = 2,
    TOVIX_UWSIGPRO_SURFACE_BECKMANN_SPIZZICHINO = 3
};

// Amplitude factor over fDistance metres at bin k.
T_FLOAT TovixAlgCoreUwsigproCommonSeaWaterAbsorption(T_FLOAT fDistance, T_INT k, T_FLOAT fSampleRate,
                                                     T_INT iFftLength);
// Reflection coefficient of a fluid interface: (x - sqrt(y)) / (x + sqrt(y))
// for y >= 0; total reflection for y < 0, (x - j sqrt(-y)) / (x + j sqrt(-y))
// (magnitude 1).  Where both x and sqrt(y) are 0 (grazing incidence on a
// bottom with the water's sound speed) the limit of grazing incidence, -1.
tTovixAlgCoreComplex TovixAlgCoreUwsigproCommonFluidReflectionCoefficient(T_FLOAT x, T_FLOAT y);
// Bottom types 0 .. 7 by their density ratio and sound-speed ratio; any
// other type reflects fully (1).
tTovixAlgCoreComplex TovixAlgCoreUwsigproCommonBottomReflection(T_FLOAT fGrazingAngle, int eBottomType);
// Amplitude factor of the sea surface: wind speed fWindSpeed m/s, rms
// roughness fSigma m, mean roughness fMeanRoughness m, sound speed fSoundSpeed.
T_FLOAT TovixAlgCoreUwsigproCommonSurfaceReflection(T_FLOAT fGrazingAngle, T_FLOAT fWindSpeed, T_FLOAT fSigma,
                                                    T_FLOAT fMeanRoughness, T_FLOAT fSoundSpeed, T_INT k,
                                                    T_FLOAT fSampleRate, T_INT iFftLength, int eModel);

#endif
