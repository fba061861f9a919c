// The start-tile arithmetic of the sonar maps: any zoom, position and plot
// size give indices inside the (clamped) tile grid and a bounded list of
// well-formed names, or a refusal.

#include "exo/exo_map_tiles.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    double adValues[3] = {0.0, 0.0, 0.0};
    int32_t aiSides[2] = {0, 0};
    uint8_t aBytes[sizeof adValues + sizeof aiSides + 1] = {};
    if (size > 0)  // the replay of an empty file hands over no buffer
        std::memcpy(aBytes, data, size < sizeof aBytes ? size : sizeof aBytes);
    std::memcpy(adValues, aBytes, sizeof adValues);
    std::memcpy(aiSides, aBytes + sizeof adValues, sizeof aiSides);
    const bool bHigh = (aBytes[sizeof aBytes - 1] & 1) != 0;
    TovixExoMapTileArea s;
    if (!exoMapTileArea(adValues[0], adValues[1], adValues[2], aiSides[0], aiSides[1], &s))
        return 0;
    if (s.iZoomField < 0 || s.iZoomField > TOVIX_EXO_MAP_TILE_MAX_ZOOM || s.iGridSize != (1 << s.iZoomField))
        std::abort();
    // The position lies in the grid; only longitude 180 reaches one past it.
    if (s.iX0 < 0 || s.iX0 > s.iGridSize || s.iY0 < 0 || s.iY0 >= s.iGridSize)
        std::abort();
    if (s.iNx < 0 || s.iNy < 0 || s.iNx > TOVIX_EXO_MAP_TILE_MAX_PLOT_SIDE / 512 ||
        s.iNy > TOVIX_EXO_MAP_TILE_MAX_PLOT_SIDE / 512)
        std::abort();
    const QStringList names = exoMapTileNames(s, bHigh, 1);
    if (names.size() != (2 * s.iNx + 2) * (2 * s.iNy + 2))
        std::abort();
    for (const QString& n : names)
        if (!n.startsWith(bHigh ? QLatin1String("osm_100-h-1-") : QLatin1String("osm_100-l-1-")) ||
            !n.endsWith(QLatin1String(".png")) || n.contains(QLatin1Char('/')) || n.contains(QLatin1String("nan")) ||
            n.contains(QLatin1String("inf")))
            std::abort();
    return 0;
}
