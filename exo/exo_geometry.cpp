/*
 * Chooses where the extra window opens and keeps its rectangle as a 16-byte blob. The screen list,
 * from a provider or passed in, decides both the default position and the desktop bounds a stored
 * rectangle must fit. Reading only decodes the four numbers, so a record from the file has to go
 * through exoCheckedGeometry() before it is used as a window rectangle.
 */
#include "exo/exo_geometry.h"

#include <QGuiApplication>
#include <QScreen>

#include "core/runtime/config.h"

const char* const kTovixExoGeometryFile = "window_settings_exo.cfg";

QVector<QRect> TovixExoScreenProvider::screenRects() const
{
    QVector<QRect> rects;
    for (QScreen* pScreen : QGuiApplication::screens())
        rects.append(pScreen->geometry());
    return rects;
}

int TovixExoScreenProvider::primaryScreen() const
{
    const int i = QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen());
    // indexOf() gives -1 when the list does not hold the primary screen; index 0 then stands in.
    return i < 0 ? 0 : i;
}

int exoChooseScreen(const QVector<QRect>& screens, int iPrimary)
{
    const int n = screens.size();
    if (n <= 1)
        return 0;
    const int primary = iPrimary >= 0 && iPrimary < n ? iPrimary : 0;
    // Stays within 0..n-1: of three screens, primary 0 gives 2 and primary 2 gives 0.
    return n - primary - 1;
}

QRect exoDefaultGeometry(const QVector<QRect>& screens, int iPrimary)
{
    const QPoint corner = screens.isEmpty() ? QPoint(0, 0) : screens[exoChooseScreen(screens, iPrimary)].topLeft();
    return QRect(corner.x() + 100, corner.y() + 100, 800, 600);
}

QRect exoCheckedGeometry(const TovixExoGeometryRecord& stored, const QVector<QRect>& screens, int iPrimary)
{
    // Starts as a null rectangle. With no screens right and bottom stay 0, so x + w is at least 1
    // and the default is taken.
    QRect desktop;
    for (const QRect& r : screens)
        desktop |= r;
    // Sums in 64 bits, and a rectangle made only of numbers that fit.
    const long long x = stored.x, y = stored.y, w = stored.iWidth, h = stored.iHeight;
    // One past the last pixel, unlike QRect::right(): on a 1920 wide desktop x 1120 with width 800
    // just fits.
    const long long right = static_cast<long long>(desktop.x()) + desktop.width();
    const long long bottom = static_cast<long long>(desktop.y()) + desktop.height();
    if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > right || y + h > bottom)
        return exoDefaultGeometry(screens, iPrimary);
    return QRect(stored.x, stored.y, stored.iWidth, stored.iHeight);
}

namespace
{
void putInt32(unsigned char* p, int32_t v)
{
    // Shifting the unsigned value keeps negative numbers well defined; 258 becomes the bytes 2, 1,
    // 0, 0.
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(u >> (8 * i));
}

int32_t getInt32(const unsigned char* p)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(p[i]) << (8 * i);
    return static_cast<int32_t>(u);
}
}  // namespace

void exoGeometryToBytes(const QRect& r, unsigned char acBytes[16])
{
    putInt32(acBytes, r.x());
    putInt32(acBytes + 4, r.y());
    putInt32(acBytes + 8, r.width());
    putInt32(acBytes + 12, r.height());
}

TovixExoGeometryRecord exoGeometryFromBytes(const unsigned char acBytes[16])
{
    return {getInt32(acBytes), getInt32(acBytes + 4), getInt32(acBytes + 8), getInt32(acBytes + 12)};
}

bool exoReadGeometryFile(TovixExoGeometryRecord* psRecord)
{
    unsigned char acBytes[16];
    // On failure *psRecord is left as it was.
    if (TovixAlgCoreReadConfigBlob(kTovixExoGeometryFile, acBytes, sizeof acBytes) != 0)
        return false;
    *psRecord = exoGeometryFromBytes(acBytes);
    return true;
}

bool exoWriteGeometryFile(const QRect& r)
{
    unsigned char acBytes[16];
    exoGeometryToBytes(r, acBytes);
    return TovixAlgCoreWriteConfigBlob(kTovixExoGeometryFile, acBytes, sizeof acBytes) == 0;
}

