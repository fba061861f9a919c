/*
 * Holds a page taken out of its tab, draws the picture that stands in for it and fades a window
 * in. UndockedWidget takes over the page and answers its button with a signal carrying the holder
 * itself; it moves nothing back, but the receiver can ask it for source, index and placeholder.
 * FaderWidget makes its target transparent on construction, so start() has to follow or the window
 * stays invisible.
 */
#include "app/window/gui_pc_dock.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeLine>
#include <QVBoxLayout>

#include <algorithm>

UndockedWidget::UndockedWidget(const QString& qTitle, QTabWidget* pSource, int iIndex,
                               const QList<QVariant>& qTabPath, QWidget* pPage, QWidget* pParent)
    : QWidget(pParent), m_qTitle(qTitle), m_pSource(pSource), m_iIndex(iIndex), m_qTabPath(qTabPath), m_pPage(pPage)
{
    QVBoxLayout* pLayout = new QVBoxLayout(this);
    if (pPage)
    {
        // Reparenting hides a widget, hence the show() after the page is in the layout.
        pPage->setParent(this);
        pLayout->addWidget(pPage);
        pPage->show();
    }
    QPushButton* pRedock = new QPushButton(tr("Redock"), this);
    pLayout->addWidget(pRedock);
    connect(pRedock, &QPushButton::clicked, this, &UndockedWidget::onRedock);
}

void UndockedWidget::onRedock() { emit redock(this); }

PlaceholderWidget::PlaceholderWidget(QWidget* pParent) : QGroupBox(tr("Information"), pParent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QGridLayout* pLayout = new QGridLayout(this);
    QLabel* pPicture = new QLabel(this);
    pPicture->setPixmap(dockedOutPicture(200));
    pLayout->addWidget(pPicture, 0, 0, Qt::AlignCenter);
}

QPixmap PlaceholderWidget::dockedOutPicture(int iWidth)
{
    // A gray frame with an arrow leaving it to the upper right, and the words
    // under the arrow; drawn here so that it scales without a picture file.
    const int w = iWidth;
    const int h = iWidth * 3 / 4;
    QPixmap picture(w, h);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor gray(128, 128, 128);
    painter.setPen(QPen(gray, w / 40.0));
    // At a width of 200 the picture is 200 x 150, the frame spans x 20 to 130 and y 45 to 135, and
    // the arrow runs from (75, 90) to (180, 15).
    const QRectF frame(w * 0.1, h * 0.3, w * 0.55, h * 0.6);
    painter.drawRoundedRect(frame, w * 0.03, w * 0.03);
    painter.setPen(QPen(gray, w / 25.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF from = frame.center();
    const QPointF to(w * 0.9, h * 0.1);
    painter.drawLine(from, to);
    // Both strokes of the head are equally long because the height is 3/4 of the width: at 200,
    // 0.12 * 200 and 0.16 * 150 both give 24.
    painter.drawLine(to, to + QPointF(-w * 0.12, 0));
    painter.drawLine(to, to + QPointF(0, h * 0.16));
    QFont font = painter.font();
    font.setPixelSize(std::max(8, w / 12));
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(frame.left(), frame.top() + frame.height() * 0.45, frame.width(), frame.height() * 0.5),
                     Qt::AlignCenter, tr("Docked out"));
    return picture;
}

FaderWidget::FaderWidget(QWidget* pTarget, int iDurationMs) : QWidget(pTarget), m_pTarget(pTarget)
{
    m_pTimeLine = new QTimeLine(iDurationMs, this);
    // Counting down makes the frame the remaining transparency: 256 gives opacity 0, 64 gives 0.75
    // and 0 gives 1.
    m_pTimeLine->setFrameRange(256, 0);
    connect(m_pTimeLine, &QTimeLine::frameChanged, this, [this](int) { update(); });
    // A hidden fader gets no paint events: the end of the time line finishes
    // the fade as well.
    connect(m_pTimeLine, &QTimeLine::finished, this, [this]() {
        if (m_pTarget)
            m_pTarget->setWindowOpacity(1.0);
        close();
    });
    setAttribute(Qt::WA_DeleteOnClose);
    // It paints nothing itself: clicks go to the controls under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_pTarget)
        m_pTarget->setWindowOpacity(0.0);
}

void FaderWidget::start()
{
    m_pTimeLine->start();
    show();
}

void FaderWidget::paintEvent(QPaintEvent*)
{
    const int frame = m_pTimeLine->currentFrame();
    if (m_pTarget)
        m_pTarget->setWindowOpacity(1.0 - frame / 256.0);
    // Qt defers the deletion that close() triggers, so the fader outlives this handler.
    if (frame <= 0)
        close();
}
