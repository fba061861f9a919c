// Depth of the bottom and the sea surface at a horizontal position.
#include "core/pal/grid_interpolation.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/surface.h"

// The selector picks the boundary: 'B' for the bottom, 'S' for the surface, upper case only.
T_FLOAT TovixAlgCoreSyssimSonarEnvironmentGetBoundaryDepth(const struct tTovixAlgCoreSyssimSonarEnvironment* ps,
                                                           T_FLOAT fX, T_FLOAT fY, char cSelector)
{
    if (cSelector == 'B')
    {
        // A bottom that is off or has no relief counts as flat at the full depth of the
        // environment, or at 0 if no size is set.
        const T_FLOAT fSizeZ = ps->pfEnvSize != nullptr ? ps->pfEnvSize[2] : 0.0f;
        if (!TovixAlgCoreFieldLoad(&ps->sFrame.bBottom) || ps->ppfBottomReliefZ == nullptr ||
            ps->piBottomRes == nullptr)
            return fSizeZ;
        return TovixPalInterpolateBilinear2DFloat(ps->ppfBottomReliefZ, ps->fBottomGridStepX, ps->fBottomGridStepY,
                                                  ps->piBottomRes[0], ps->piBottomRes[1], fX, fY);
    }
    if (cSelector == 'S')
    {
        const struct tTovixAlgCoreSyssimSonarSurface* psSurface = ps->psSurface;
        // Without a current surface the water is flat at depth 0, so callers get a usable value.
        if (!TovixAlgCoreFieldLoad(&ps->sFrame.bSurface) || psSurface == nullptr ||
            psSurface->ppfCurrentSurface == nullptr)
            return 0.0f;
        return TovixPalInterpolateBilinear2DFloat(psSurface->ppfCurrentSurface, ps->fSurfaceGridStepX,
                                                  ps->fSurfaceGridStepY, psSurface->iRx, psSurface->iRy, fX, fY);
    }
    // Any other selector gives -1, for example 'b'.
    return -1.0f;
}
