/*
 * Reports each resize and, before it accepts a close, the window's last position by signals; the
 * fullscreen flag belongs to the host and is only read.
 */
#include "exo/exo_window.h"

#include <QCloseEvent>
#include <QResizeEvent>


TovixExoWindow::TovixExoWindow(const bool* pbFullscreen) : QWidget(nullptr), m_pbFullscreen(pbFullscreen)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TovixExoWindow::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    emit exoWindowResized();
}

void TovixExoWindow::closeEvent(QCloseEvent* pEvent)
{
    emit exoWindowClosed(x(), y());
    pEvent->accept();
}
