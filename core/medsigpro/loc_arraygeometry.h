#ifndef TOVIX_CORE_MEDSIGPRO_LOC_ARRAYGEOMETRY_H
#define TOVIX_CORE_MEDSIGPRO_LOC_ARRAYGEOMETRY_H
// Array geometry and lead field of the localisation.  Read once at init from
// "arraygeometry.ini" (keys without prefix): the search grid (limits
// "ppfLim<axis><0 min|1 max>", points "piResPoints<axis>", axes x, y, z) and
// the positions "ppfInPos<element><coordinate>" and directions
// "ppfInDir<element><coordinate>" of the elements of known geometry.  Every
// grid point carries three orthogonal unit dipoles (x, y, z); dipole index
// i = ((iz * Py + iy) * Px + ix) * 3 + m, x fastest.
//
// Lead field of a unit dipole m at s seen at p along n (r = p - s):
//   n . (3 (m . r) r - |r|^2 m) / |r|^5,
// computed in double precision, one row per known element, one column per
// grid dipole.  Target type 0 (coils located by sensors): the grid dipoles
// are the sources and the known sensors the field points; type 1 (sensors
// located by coils): the known coils are the sources, the grid dipoles'
// positions and directions the field points and sensing directions.  A
// source closer to a field point than kTovixLocMinDistance gives 0 and a
// warning naming the element and the grid point, so the matrix is always
// finite.  No process or reset: the owner copies the arrays after init.
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Distances below this (in the file's length unit) give a zero entry.
inline constexpr double kTovixLocMinDistance = 1e-6;
// Grid points per axis, at most; and grid dipoles in all, at most (a larger
// grid fails init with a message).
inline constexpr int kTovixLocMaxResPoints = 1000;
inline constexpr int kTovixLocMaxPotDip = 300000;

typedef struct tTovixAlgCoreMedsigproLocArraygeometry
{
    T_BOOL bActive;                  // set at init; nothing reads it
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT eTargetType;               // 0 coil, 1 sensor
    T_INT iNumPotDip;                // 3 x grid points
    T_INT iNumGiven;                 // known elements (lead-field rows)
    T_FLOAT** ppfLim;                // [3][2] per axis minimum, maximum
    T_INT* piResPoints;              // [3] grid points per axis
    T_FLOAT** ppfPotDip;             // [iNumPotDip][6] position x, y, z, unit direction x, y, z
    T_FLOAT** ppfDipPos;             // [iNumPotDip][3]
    T_FLOAT** ppfDipDir;             // [iNumPotDip][3]
    T_FLOAT** ppfInPos;              // [iNumGiven][3]
    T_FLOAT** ppfInDir;              // [iNumGiven][3]
    T_FLOAT** ppfLfMat;              // [iNumGiven][iNumPotDip]
    T_FLOAT* pfDistPos;              // [3] work vectors
    T_FLOAT* pfHelp1;
    T_FLOAT* pfHelp2;
} tTovixAlgCoreMedsigproLocArraygeometry;

// Key "Arraygeometry"; parameter sets: the grid, then the known elements.
const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocArraygeometryGetType();

// Null when an allocation fails or the grid is larger than
// kTovixLocMaxPotDip dipoles (with a message).
tTovixAlgCoreMedsigproLocArraygeometry* TovixAlgCoreMedsigproLocArraygeometryInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumGiven, T_INT eTargetType);
int TovixAlgCoreMedsigproLocArraygeometryFree(tTovixAlgCoreMedsigproLocArraygeometry* ps);

// One lead-field entry (see above), 0 when |p - s| < kTovixLocMinDistance or
// the entry is not finite.
double TovixAlgCoreMedsigproLocLeadField(const T_FLOAT* pfSource, const T_FLOAT* pfMoment, const T_FLOAT* pfPoint,
                                         const T_FLOAT* pfSensing);

#endif
