// The extra window's geometry file: any bytes give a rectangle that lies on
// the desktop (one or two screens, the first input byte chooses), the stored
// one or the default.

#include "core/runtime/globals.h"
#include "exo/exo_geometry.h"
#include "fuzz_support.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool bInit = false;
    static char folder[256];
    if (!bInit)
    {
        tovixfuzz::quietMessages();
        std::snprintf(folder, sizeof folder, "%s", tovixfuzz::workFolder().c_str());
        TovixAlgCoreGetGlobals()->pcConfigPath = folder;
        bInit = true;
    }
    QVector<QRect> screens{QRect(0, 0, 1920, 1080)};
    int iPrimary = 0;
    if (size > 0 && (data[0] & 1) != 0)
    {
        screens.append(QRect(1920, 0, 1280, 1024));
        iPrimary = (data[0] >> 1) & 1;
    }
    tovixfuzz::writeInput("window_settings_exo.cfg", data, size);
    TovixExoGeometryRecord stored{-1, -1, 0, 0};
    const bool bRead = exoReadGeometryFile(&stored);
    if (bRead != (size == 16))
        std::abort();
    const QRect r = exoCheckedGeometry(stored, screens, iPrimary);
    const QRect desktop = screens.size() == 1 ? screens[0] : (screens[0] | screens[1]);
    if (r.width() < 1 || r.height() < 1 || r.x() < 0 || r.y() < 0 || r.right() > desktop.right() ||
        r.bottom() > desktop.bottom())
        std::abort();
    const bool bStored = r.x() == stored.x && r.y() == stored.y && r.width() == stored.iWidth &&
                         r.height() == stored.iHeight;
    if (!bStored && r != exoDefaultGeometry(screens, iPrimary))
        std::abort();
    return 0;
}
