#ifndef TOVIX_APP_TABS_MESSAGE_TAB_H
#define TOVIX_APP_TABS_MESSAGE_TAB_H

// Message tab: the message list as a table (date, time, level, text) with
// level filters.  At most one tab is current (the splash window's or the
// main window's); new rows always go to it.  A 250 ms timer takes new
// messages while the tab is visible, or always once an Error was stored; an
// Error taken into the view asks the main window to bring the tab forward.
// GUI thread only; the message list is walked without its mutex (it only
// grows and publishes complete records).

#include <QMutex>
#include <QWidget>

class QCheckBox;
class QPushButton;
class QTreeWidget;
struct TovixMessage;

class MessageTab : public QWidget
{
    Q_OBJECT

public:
    MessageTab(QObject* mainWindow, QWidget* parent);
    ~MessageTab() override;

    void setAutoRefresh(bool on);
    bool isAutoRefreshOn() const { return m_timerId != -1; }
    void showNewMessages();
    bool isLevelShown(int level) const;

    QTreeWidget* view() const { return m_pView; }
    QCheckBox* debugBox() const { return m_pDebug; }
    QCheckBox* infosBox() const { return m_pInfos; }
    QCheckBox* warningsBox() const { return m_pWarnings; }
    QCheckBox* errorsBox() const { return m_pErrors; }

signals:
    void requestSwitchToMessageTab();

public slots:
    void clearMessageTab();
    void showAllMessages();
    void switchToMessageTab();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    friend void addMessageItem(MessageTab* tab, const TovixMessage* message);

    QTreeWidget* m_pView;
    QCheckBox* m_pDebug;
    QCheckBox* m_pInfos;
    QCheckBox* m_pWarnings;
    QCheckBox* m_pErrors;
    QPushButton* m_pClear;
    QPushButton* m_pShowAll;
    int m_timerId = -1;
    TovixMessage* m_pLastShown = nullptr;
    QMutex m_fillMutex;
};

// The current tab, or null.
extern MessageTab* currentMessageTab;

// Appends a row for the message to the current tab (whatever tab calls).
void addMessageItem(MessageTab* tab, const TovixMessage* message);
void setCurrentMessageTab(MessageTab* tab);
void refreshCurrentMessageTab();
void scrollCurrentMessageTabToBottom();
// Stores the message and shows it at once (progress while the GUI thread is
// busy); processes pending events once.
void showMessageImmediately(const char* text, int level);

#endif
