#ifndef TOVIX_EXO_EXO_WINDOW_H
#define TOVIX_EXO_EXO_WINDOW_H
// The extra window's top-level widget, the screens it may go to, and the
// rules for its position and size ("window_settings_exo.cfg": x, y of the
// frame, width, height of the content, four little-endian int32).

#include <QRect>
#include <QVector>
#include <QWidget>

#include <cstdint>

class QCloseEvent;
class QResizeEvent;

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
// The stored rectangle when it lies on the desktop (all screens together,
// starting at 0, 0) and has a size, else the default.
QRect exoCheckedGeometry(const QRect& stored, const QVector<QRect>& screens, int iPrimary);
// The 16 bytes of the file and back.
void exoGeometryToBytes(const QRect& r, unsigned char acBytes[16]);
QRect exoGeometryFromBytes(const unsigned char acBytes[16]);
// Reads the file: true and the rectangle when it holds exactly 16 bytes.
bool exoReadGeometryFile(QRect* pRect);
// Writes the file whole; a failure is reported with the file's name.
bool exoWriteGeometryFile(const QRect& r);

class TovixExoWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TovixExoWindow(const bool* pbFullscreen);
    // The host's fullscreen flag, for displays that label their own switch.
    bool isFullscreen() const { return m_pbFullscreen != nullptr && *m_pbFullscreen; }

signals:
    void exoWindowResized();
    void exoWindowClosed(int iXPos, int iYPos);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    const bool* m_pbFullscreen;
};

#endif
