#include "app/tabs/message_tab.h"

#include "core/runtime/message.h"
#include "core/runtime/message_list.h"

#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimerEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

MessageTab* currentMessageTab = nullptr;

namespace {

// The table of messages.  It sizes itself to its contents, and its last
// column ("Message") stretches over the width the window gives it.  The
// toolkit's own size hint counts the stretched column at its stretched width,
// so every layout pass would feed the window's width back into the hint and
// the window would grow by its frame on every refresh.  This hint counts the
// last column at the width of its text instead, and never asks for more than
// most of the screen (a very long message scrolls instead).
class MessageView : public QTreeWidget
{
public:
    explicit MessageView(QWidget* parent) : QTreeWidget(parent) {}

protected:
    QSize viewportSizeHint() const override
    {
        QSize hint = QTreeWidget::viewportSizeHint();
        const QHeaderView* h = header();
        if (topLevelItemCount() > 0 && h->stretchLastSection() && h->count() > 0)
        {
            // The tree's hint is the header's length in this case.
            int last = -1;
            for (int visual = h->count() - 1; visual >= 0 && last < 0; --visual)
                if (!h->isSectionHidden(h->logicalIndex(visual)))
                    last = h->logicalIndex(visual);
            if (last >= 0)
            {
                const int content = std::max(h->sectionSizeHint(last), sizeHintForColumn(last));
                hint.setWidth(hint.width() - h->sectionSize(last) + content);
            }
        }
        if (const QScreen* pScreen = screen())
        {
            // Room for the window's frame and margins beside the view.
            const int widest = pScreen->availableGeometry().width() * 9 / 10;
            if (widest > 0)
                hint.setWidth(std::min(hint.width(), widest));
        }
        return hint;
    }
};

} // namespace

MessageTab::MessageTab(QObject* mainWindow, QWidget* parent) : QWidget(parent)
{
    QVBoxLayout* layout = new QVBoxLayout(this);
    m_pView = new MessageView(this);
    layout->addWidget(m_pView);
    QHBoxLayout* row = new QHBoxLayout;
    row->addStretch();
    m_pDebug = new QCheckBox(QStringLiteral("Debug"), this);
    m_pInfos = new QCheckBox(QStringLiteral("Infos"), this);
    m_pWarnings = new QCheckBox(QStringLiteral("Warnings"), this);
    m_pErrors = new QCheckBox(QStringLiteral("Errors"), this);
    m_pClear = new QPushButton(QStringLiteral("Clear"), this);
    m_pShowAll = new QPushButton(QStringLiteral("Show all"), this);
    m_pInfos->setChecked(true);
    m_pWarnings->setChecked(true);
    m_pErrors->setChecked(true);
    m_pErrors->hide();  // errors are always shown
    m_pClear->hide();
    m_pShowAll->hide();
    for (QWidget* w : {static_cast<QWidget*>(m_pDebug), static_cast<QWidget*>(m_pInfos),
                       static_cast<QWidget*>(m_pWarnings), static_cast<QWidget*>(m_pErrors),
                       static_cast<QWidget*>(m_pClear), static_cast<QWidget*>(m_pShowAll)})
        row->addWidget(w);
    layout->addLayout(row);

    m_pView->setColumnCount(4);
    m_pView->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Type"),
                              QStringLiteral("Message")});
    for (int c = 0; c < 3; ++c)
        m_pView->setColumnWidth(c, 100);
    m_pView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pView->setAlternatingRowColors(true);
    m_pView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pView->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    m_pView->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_pView->setRootIsDecorated(false);

    for (QCheckBox* box : {m_pDebug, m_pInfos, m_pWarnings, m_pErrors})
        connect(box, &QCheckBox::stateChanged, this, &MessageTab::showAllMessages);
    connect(m_pShowAll, &QPushButton::clicked, this, &MessageTab::showAllMessages);
    connect(m_pClear, &QPushButton::clicked, this, &MessageTab::clearMessageTab);

    if (mainWindow && currentMessageTab)
        connect(this, SIGNAL(requestSwitchToMessageTab()), mainWindow, SLOT(switchToMessageTab()));
}

MessageTab::~MessageTab()
{
    if (currentMessageTab == this)
        currentMessageTab = nullptr;
}

bool MessageTab::isLevelShown(int level) const
{
    switch (level)
    {
    case 0: return m_pDebug->isChecked();
    case 1: return m_pInfos->isChecked();
    case 2: return m_pWarnings->isChecked();
    case 3: return m_pErrors->isChecked();
    default: return true;
    }
}

void MessageTab::clearMessageTab() { m_pView->clear(); }

void MessageTab::switchToMessageTab() { show(); }

void MessageTab::showAllMessages()
{
    // Rows always go to the current tab: another tab rebuilding would add
    // every message to it a second time, so the current tab rebuilds itself.
    if (currentMessageTab != nullptr && currentMessageTab != this)
    {
        currentMessageTab->showAllMessages();
        return;
    }
    if (!m_fillMutex.tryLock(100))
        return;
    QScrollBar* bar = m_pView->verticalScrollBar();
    const bool atBottom = bar->value() == bar->maximum();
    m_pView->clear();
    TovixMessage* last = nullptr;
    for (TovixMessage* m = messageListHead(); m; m = m->next.load(std::memory_order_acquire))
    {
        if (isLevelShown(m->level))
            addMessageItem(this, m);
        last = m;
    }
    m_pLastShown = last;
    m_pView->resizeColumnToContents(3);
    if (atBottom)
        m_pView->scrollToBottom();
    m_fillMutex.unlock();
}

void MessageTab::showNewMessages()
{
    // Only the current tab's cursor takes messages: a second tab walking its
    // own cursor (the splash window's timer while the main window's tab is
    // current) would add every new message to the current tab again.
    if (currentMessageTab != nullptr && currentMessageTab != this)
    {
        currentMessageTab->showNewMessages();
        return;
    }
    QScrollBar* bar = m_pView->verticalScrollBar();
    const bool atBottom = bar->value() == bar->maximum();
    if (!m_fillMutex.tryLock())
        return;
    bool took = false;
    if (!m_pLastShown)
    {
        m_pLastShown = messageListHead();
        if (m_pLastShown)
        {
            took = true;
            if (isLevelShown(m_pLastShown->level))
                addMessageItem(this, m_pLastShown);
        }
    }
    while (m_pLastShown)
    {
        TovixMessage* next = m_pLastShown->next.load(std::memory_order_acquire);
        if (!next)
            break;
        m_pLastShown = next;
        took = true;
        if (isLevelShown(next->level))
            addMessageItem(this, next);
        if (next->level == 3 && currentMessageTab)
            emit currentMessageTab->requestSwitchToMessageTab();
    }
    if (took)
    {
        m_pView->resizeColumnToContents(3);
        if (atBottom)
            m_pView->scrollToBottom();
    }
    m_fillMutex.unlock();
}

void MessageTab::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId)
    {
        QWidget::timerEvent(event);
        return;
    }
    // Messages posted from the processing thread enter the list here when
    // nothing else writes or reads it.
    takePostedMessages();
    if (isVisible() || tovixMessageList().errorSeen())
        showNewMessages();
}

void MessageTab::setAutoRefresh(bool on)
{
    if (on && m_timerId == -1)
    {
        showAllMessages();
        m_timerId = startTimer(250, Qt::CoarseTimer);
    }
    else if (!on && m_timerId != -1)
    {
        killTimer(m_timerId);
        m_timerId = -1;
    }
}

// -------------------------------------------------------- free functions

void addMessageItem(MessageTab*, const TovixMessage* message)
{
    if (!message || !currentMessageTab)
        return;
    QTreeWidgetItem* item = new QTreeWidgetItem(
        QStringList{message->date, message->time, QString::fromLatin1(messageLevelName(message->level)), message->text});
    QColor colour;
    if (message->level == 2)
        colour = QColor(QStringLiteral("#806000"));
    else if (message->level == 3)
        colour = QColor(QStringLiteral("#A00000"));
    if (colour.isValid())
        for (int c = 0; c < 4; ++c)
            item->setForeground(c, QBrush(colour));
    currentMessageTab->m_pView->addTopLevelItem(item);
}

void setCurrentMessageTab(MessageTab* tab) { currentMessageTab = tab; }

void refreshCurrentMessageTab()
{
    if (!currentMessageTab)
        return;
    currentMessageTab->showNewMessages();
    currentMessageTab->view()->repaint();
}

void scrollCurrentMessageTabToBottom()
{
    if (currentMessageTab)
        currentMessageTab->view()->scrollToBottom();
}

void showMessageImmediately(const char* text, int level)
{
    TovixAlgCoreMessage(text, level);
    if (currentMessageTab)
    {
        currentMessageTab->showNewMessages();
        currentMessageTab->view()->repaint();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
