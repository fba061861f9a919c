#ifndef TOVIX_EXO_EXO_WINDOW_H
#define TOVIX_EXO_EXO_WINDOW_H
// The extra window's top-level widget.

#include <QWidget>

#include "exo/exo_geometry.h"

class QCloseEvent;
class QResizeEvent;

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
