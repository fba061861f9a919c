// Coordinate texts of the GPS route table: any text is judged and converted
// without harm, and a valid text converts to a finite number of degrees whose
// magnitude does not depend on the hemisphere letter.

#include "exo/exo_route.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const bool bValid = exoRouteCoordIsValid(text);
    const double dDegrees = exoRouteCoordToDegrees(text);
    if (bValid && !std::isfinite(dDegrees))
        std::abort();
    if (bValid && text.endsWith(QLatin1String(" N")))
    {
        QString south = text;
        south[south.size() - 1] = QLatin1Char('S');
        if (!exoRouteCoordIsValid(south) || exoRouteCoordToDegrees(south) != -dDegrees)
            std::abort();
    }
    return 0;
}
