// Route CSV files of the GPS map window: any text gives rows whose two
// coordinates are valid, and those rows written out read back unchanged.

#include "exo/exo_route.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QVector<TovixExoRouteRow> rows = exoRouteCsvRows(text);
    QString again;
    for (const TovixExoRouteRow& row : rows)
    {
        if (!exoRouteCoordIsValid(row.latitude) || !exoRouteCoordIsValid(row.longitude))
            std::abort();
        again += exoRouteCsvLine(row);
    }
    const QVector<TovixExoRouteRow> back = exoRouteCsvRows(again);
    if (back.size() != rows.size())
        std::abort();
    for (int i = 0; i < rows.size(); ++i)
        if (back[i].number != rows[i].number || back[i].latitude != rows[i].latitude ||
            back[i].longitude != rows[i].longitude || back[i].distance != rows[i].distance ||
            back[i].description != rows[i].description)
            std::abort();
    return 0;
}
