#ifndef TOVIX_APP_WINDOW_GUI_PC_DOCK_H
#define TOVIX_APP_WINDOW_GUI_PC_DOCK_H

// Pieces of the main window's docking and fade-in: the holder of an undocked
// page, the page that stands in its tab meanwhile, and the fader that raises
// the window's opacity when the GUI starts.  GUI thread only.

#include <QGroupBox>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

class QTabWidget;
class QTimeLine;

// One page taken out of its tab widget, inside a dock widget of the dock
// area, with a "Redock" button under it.
class UndockedWidget : public QWidget
{
    Q_OBJECT

public:
    // The page becomes a child of this holder.  qTabPath: the tab index at
    // each level, from the algorithmic tab widget down to the page.
    UndockedWidget(const QString& qTitle, QTabWidget* pSource, int iIndex, const QList<QVariant>& qTabPath,
                   QWidget* pPage, QWidget* pParent);

    const QString& title() const { return m_qTitle; }
    const QList<QVariant>& tabPath() const { return m_qTabPath; }
    QTabWidget* sourceTabWidget() const { return m_pSource; }
    int sourceIndex() const { return m_iIndex; }
    QWidget* page() const { return m_pPage; }
    // The page standing in the tab meanwhile (owned by the tab widget).
    void setPlaceholder(QWidget* pPlaceholder) { m_pPlaceholder = pPlaceholder; }
    QWidget* placeholder() const { return m_pPlaceholder.data(); }

signals:
    void redock(UndockedWidget* pHolder);

public slots:
    void onRedock();

private:
    QString m_qTitle;
    QPointer<QTabWidget> m_pSource;
    int m_iIndex;
    QList<QVariant> m_qTabPath;
    QWidget* m_pPage;
    QPointer<QWidget> m_pPlaceholder;
};

// Stands in the tab of an undocked page: an "Information" frame with the
// "Docked out" picture.
class PlaceholderWidget : public QGroupBox
{
    Q_OBJECT

public:
    explicit PlaceholderWidget(QWidget* pParent);
    static QPixmap dockedOutPicture(int iWidth);
};

// Fades the target window in over the duration: the window's opacity goes
// from 0 to 1 while a time line counts from 256 down to 0; the fader deletes
// itself at the end (or when closed earlier).
class FaderWidget : public QWidget
{
    Q_OBJECT

public:
    FaderWidget(QWidget* pTarget, int iDurationMs);
    void start();
    QTimeLine* timeLine() const { return m_pTimeLine; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QTimeLine* m_pTimeLine;
    QWidget* m_pTarget;
};

#endif
