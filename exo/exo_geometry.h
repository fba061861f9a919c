#ifndef TOVIX_EXO_EXO_GEOMETRY_H
#define TOVIX_EXO_EXO_GEOMETRY_H
// Where the extra window goes: the screens it may use and the rules for its
// position and size ("window_settings_exo.cfg": x, y of the frame, width,
// height of the content, four little-endian int32).

#include <QRect>
#include <QVector>

#include <cstdint>

extern const char* const kTovixExoGeometryFile;  // "window_settings_exo.cfg"

// Where the screens are: the system's, or a test's.
class TovixExoScreenProvider
{
public:
    virtual ~TovixExoScreenProvider() = default;
    virtual QVector<QRect> screenRects() const;  // the system's screens
    virtual int primaryScreen() const;
};

// The screen the window opens on: the primary one when there is one screen,
// else number (count - primary - 1), with two screens the other one.
int exoChooseScreen(const QVector<QRect>& screens, int iPrimary);
// The default rectangle: 100 pixels into the chosen screen, 800 x 600.
QRect exoDefaultGeometry(const QVector<QRect>& screens, int iPrimary);
// The four numbers of the file as stored (any values a hand-made file holds).
struct TovixExoGeometryRecord
{
    int32_t x, y, iWidth, iHeight;
};

// The stored rectangle when it lies on the desktop (all screens together,
// starting at 0, 0) and has a size, else the default.
QRect exoCheckedGeometry(const TovixExoGeometryRecord& stored, const QVector<QRect>& screens, int iPrimary);
// The 16 bytes of the file and back.
void exoGeometryToBytes(const QRect& r, unsigned char acBytes[16]);
TovixExoGeometryRecord exoGeometryFromBytes(const unsigned char acBytes[16]);
// Reads the file: true and its numbers when it holds exactly 16 bytes.
bool exoReadGeometryFile(TovixExoGeometryRecord* psRecord);
// Writes the file whole; a failure is reported with the file's name.
bool exoWriteGeometryFile(const QRect& r);

#endif
