/*
 * Shows and edits one GPS source at a time: the constructor builds the widgets, fills them from
 * source 0 and only then connects the click handlers. iSelectedGps ties the parts together, since
 * the parameter fields, the title and the visible listing all refer to it. Each edit goes straight
 * to the device under that index, while a connect or disconnect first sets the source's active
 * flag and then emits a request signal. Signals coming back from the device change the title, lock
 * or release the controls and feed the listing. After actions that touch several sources,
 * refresh() reads the device again and brings the widgets back in line.
 */
#include "gui/io/io_gps_async_gui.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTableView>
#include <QVBoxLayout>

#include "io/io_gps_async.h"

namespace
{
const char* const kGpsAsyncInfoPage = "qrc:/res/gui_pc_io_gps.html";

// The new item has no owner until appendRow() hands it to the model, which then deletes it.
// Editing is off because a changed cell would not reach the device.
QStandardItem* cell(const QString& text)
{
    QStandardItem* p = new QStandardItem(text);
    p->setTextAlignment(Qt::AlignCenter);
    p->setEditable(false);
    return p;
}
}  // namespace

IOGpsAsyncGui::IOGpsAsyncGui(IOGpsAsync* pDevice, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : IOAsyncAbstractGui(pDevice, pParentTovixWidget, pParent, QString::fromLatin1(kGpsAsyncInfoPage)), m_pGps(pDevice)
{
    const int N = pDevice->numSources();
    QGroupBox* pGroup = new QGroupBox(tr("GPS parameter"), parameterPage);
    QHBoxLayout* pGroupLayout = new QHBoxLayout(pGroup);
    QGridLayout* pLeft = new QGridLayout;
    pGroupLayout->addLayout(pLeft);

    m_pModel = new QStandardItemModel(0, 3, this);
    m_pModel->setHorizontalHeaderLabels({tr("ID"), tr("UID"), tr("Act.")});
    for (int i = 0; i < N; i++)
        m_pModel->appendRow({cell(QString::number(i)), cell(QString::number(pDevice->getUserId(i))),
                             cell(pDevice->isSourceActive(i) ? QStringLiteral("A") : QStringLiteral("I"))});
    m_pTable = new QTableView(pGroup);
    m_pTable->setModel(m_pModel);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setShowGrid(false);
    m_pTable->setMinimumWidth(150);
    m_pTable->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_pTable->verticalHeader()->hide();
    m_pTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int c = 0; c < 3; c++)
        m_pTable->setColumnWidth(c, 50);
    // Row 0 matches the initial iSelectedGps of 0. An empty table gets no current row.
    if (N > 0)
        m_pTable->setCurrentIndex(m_pModel->index(0, 0));
    pLeft->addWidget(m_pTable, 0, 0);
    m_pConnectAll = new QPushButton(tr("Disconnect all"), pGroup);
    m_pConnectAll->setMinimumSize(minButtonSize);
    pLeft->addWidget(m_pConnectAll, 1, 0);
    m_pReconnectActive = new QPushButton(tr("Reconnect active"), pGroup);
    m_pReconnectActive->setMinimumSize(minButtonSize);
    pLeft->addWidget(m_pReconnectActive, 2, 0);

    QScrollArea* pScroll = new QScrollArea(pGroup);
    pScroll->setWidgetResizable(true);
    // Created without a parent because setWidget() below hands it to the scroll area. The
    // placeholder title stays when there are no sources, since updateSelectedTitle() then returns
    // early.
    m_pSelected = new QGroupBox(tr("SELECTED: GPS - ID: xx | UID: yy"));
    m_pSelected->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pScroll->setWidget(m_pSelected);
    pGroupLayout->addWidget(pScroll);
    QHBoxLayout* pSelectedLayout = new QHBoxLayout(m_pSelected);
    QGridLayout* pParams = new QGridLayout;
    pParams->setContentsMargins(generalMargins);
    pSelectedLayout->addLayout(pParams);
    m_pActive = new QCheckBox(tr("GPS active/connected"), m_pSelected);
    pParams->addWidget(m_pActive, 0, 0);
    m_pAutoscroll = new QCheckBox(tr("Enable NMEA string autoscroll"), m_pSelected);
    pParams->addWidget(m_pAutoscroll, 0, 1);
    const char* const labels[] = {"User ID (UID): ", "Number of connection retries: ", "TCP-IP adress: ",
                                  "TCP port: "};
    // Holds the addresses of the member pointers so that the loop can create the edits and store
    // them in one go. The order must match labels: index 2 is the address in both, and it lands in
    // grid row 3.
    QLineEdit** edits[] = {&m_pUid, &m_pRetries, &m_pAddress, &m_pPort};
    for (int r = 0; r < 4; r++)
    {
        pParams->addWidget(new QLabel(tr(labels[r]), m_pSelected), r + 1, 0);
        *edits[r] = new QLineEdit(m_pSelected);
        pParams->addWidget(*edits[r], r + 1, 1);
    }
    // Validators restrict typing only. Intermediate input such as an empty field or "192.168."
    // still emits textChanged, so the update slots must cope with it, and setText() is not checked
    // at all.
    m_pUid->setValidator(new QIntValidator(0, 99999, m_pUid));
    m_pRetries->setValidator(new QIntValidator(0, 20, m_pRetries));
    m_pPort->setValidator(new QIntValidator(0, 65535, m_pPort));
    m_pAddress->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^(([0-9]){1,3}\\.){3}([0-9]){1,3}")), m_pAddress));
    m_pReconnectGps = new QPushButton(tr("Reconnect GPS"), m_pSelected);
    m_pReconnectGps->setMinimumSize(minButtonSize);
    pParams->addWidget(m_pReconnectGps, 5, 0, 1, 2);
    pParams->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 0);
    QVBoxLayout* pNmea = new QVBoxLayout;
    pSelectedLayout->addLayout(pNmea);
    m_pListing = new QCheckBox(tr("Enable NMEA string listing"), m_pSelected);
    pNmea->addWidget(m_pListing);
    m_pNmeaModel = new QStringListModel(this);
    m_pNmeaView = new QListView(m_pSelected);
    m_pNmeaView->setModel(m_pNmeaModel);
    m_pNmeaView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Matches bNmeaListing, which starts out false; changeNmeaStreamWidgetState() enables the view
    // together with the newInput connection.
    m_pNmeaView->setEnabled(false);
    pNmea->addWidget(m_pNmeaView);
    parameterLayout->addWidget(pGroup, 0, 1);

    // Table, parameter and listing set-up.
    updateGpsListingWidgetState();
    // stateChanged also fires for setChecked(), so the edits are locked or released both when the
    // user clicks and when another source is selected.
    connect(m_pActive, &QCheckBox::stateChanged, this, &IOGpsAsyncGui::updateParamWidgetState);
    connect(m_pUid, &QLineEdit::textChanged, this, &IOGpsAsyncGui::updateGpsParamsUid);
    connect(m_pRetries, &QLineEdit::textChanged, this, &IOGpsAsyncGui::updateGpsParamsNumRetries);
    connect(m_pAddress, &QLineEdit::textChanged, this, &IOGpsAsyncGui::updateGpsParamsTcpIpAdress);
    connect(m_pPort, &QLineEdit::textChanged, this, &IOGpsAsyncGui::updateGpsParamsTcpPort);
    // Needed explicitly: the box starts unchecked, so setChecked(false) for an inactive source 0
    // emits nothing and the reconnect button would stay enabled.
    updateParamWidgetState(0);
    if (N > 0)
        updateParamFields(0);
    // Both boxes are set before their stateChanged slots are connected, so these initial values do
    // not run the slots.
    m_pListing->setChecked(bNmeaListing);
    m_pAutoscroll->setChecked(bNmeaAutoscroll);
    // One list per source, sized once here. The listing slots test the index against this size
    // before they touch a list.
    m_nmeaLists.resize(N);
    showList(0);

    connect(m_pConnectAll, &QPushButton::clicked, this, &IOGpsAsyncGui::connectDisconnectAction);
    // The cast picks the overload without arguments; the name alone would be ambiguous for
    // connect().
    connect(m_pReconnectActive, &QPushButton::clicked, this,
            static_cast<void (IOGpsAsyncGui::*)()>(&IOGpsAsyncGui::reconnectButtonAction));
    connect(m_pTable, &QTableView::clicked, this, &IOGpsAsyncGui::showSelectedGpsUi);
    connect(m_pTable, &QTableView::activated, this, &IOGpsAsyncGui::showSelectedGpsUi);
    updateSelectedTitle(0);
    // These slots hang on clicked, which setChecked() does not emit, so selecting a row never
    // connects or disconnects a source. They run in connection order, and that order matters: the
    // second slot sets the active flag, which the title and button updates after it read back.
    connect(m_pActive, &QCheckBox::clicked, this, &IOGpsAsyncGui::updateGpsListingWidget);
    connect(m_pActive, &QCheckBox::clicked, this, &IOGpsAsyncGui::updateAsyncIoGpsParamsActiveState);
    connect(m_pActive, &QCheckBox::clicked, this, &IOGpsAsyncGui::updateRemainingWidgets);
    connect(m_pActive, &QCheckBox::clicked, this, &IOGpsAsyncGui::updateGpsListingWidgetState);
    // The lambda reads iSelectedGps at the time of the click, so the button follows the selection.
    connect(m_pReconnectGps, &QPushButton::clicked, this, [this] { reconnectButtonAction(iSelectedGps); });
    connect(m_pListing, &QCheckBox::stateChanged, this, &IOGpsAsyncGui::changeNmeaListingState);
    connect(m_pListing, &QCheckBox::stateChanged, this, &IOGpsAsyncGui::changeNmeaStreamWidgetState);
    connect(m_pAutoscroll, &QCheckBox::stateChanged, this, &IOGpsAsyncGui::changeNmeaAutoscrollState);
    // Across threads once the device runs in its own: queued both ways.
    connect(pDevice, &IOGpsAsync::connectionFailed, this, &IOGpsAsyncGui::connectionFailureDetected);
    connect(pDevice, &IOGpsAsync::connectionStarted, this, &IOGpsAsyncGui::disableUi);
    connect(pDevice, &IOGpsAsync::connectionFinished, this, &IOGpsAsyncGui::enableUi);
    connect(pDevice, &IOGpsAsync::connectionProgress, this, &IOGpsAsyncGui::showConnectionProgress);
    connect(this, &IOGpsAsyncGui::triggeringReconnect, pDevice, &IOGpsAsync::triggerReconnect);
    connect(this, &IOGpsAsyncGui::triggeringConnect, pDevice, &IOGpsAsync::triggerConnect);
    connect(this, &IOGpsAsyncGui::triggeringDisconnect, pDevice, &IOGpsAsync::triggerDisconnect);
}

bool IOGpsAsyncGui::anySourceActive() const
{
    for (int i = 0; i < m_pGps->numSources(); i++)
        if (m_pGps->isSourceActive(i))
            return true;
    return false;
}

void IOGpsAsyncGui::updateSourceRow(int i)
{
    if (i < 0 || i >= m_pModel->rowCount())
        return;
    m_pModel->item(i, 1)->setText(QString::number(m_pGps->getUserId(i)));
    m_pModel->item(i, 2)->setText(m_pGps->isSourceActive(i) ? QStringLiteral("A") : QStringLiteral("I"));
}

void IOGpsAsyncGui::updateSelectedTitle(int i)
{
    // Also covers an empty table, where the selected index is 0 but no source exists.
    if (i < 0 || i >= m_pGps->numSources())
        return;
    // arg() replaces the lowest numbered marker first, so i goes to %0 and the user ID to %1:
    // source 2 with user ID 17 gives "ID: 2 | UID: 17".
    QString title = tr("SELECTED: GPS - ID: %0 | UID: %1").arg(i).arg(m_pGps->getUserId(i));
    // A failure counts only while the source is active, so switching the source off returns the
    // title to black even if the failure flag is still set.
    if (m_pGps->hasConnectionFailed(i) && m_pGps->isSourceActive(i))
    {
        title += tr(" | Connection failure. Try to reconnect.");
        m_pSelected->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    }
    else
        m_pSelected->setStyleSheet(QStringLiteral("color: rgb(0, 0, 0);"));
    m_pSelected->setTitle(title);
}

// iSelectedGps must already be i when this is called. The text slots write to the selected source,
// not to i, so a different selection would be overwritten with the values of source i.
void IOGpsAsyncGui::updateParamFields(int i)
{
    if (i < 0 || i >= m_pGps->numSources())
        return;
    // Read all values first: each text set writes back to the source.
    const bool bActive = m_pGps->isSourceActive(i);
    const int iUid = m_pGps->getUserId(i);
    const int iRetries = m_pGps->getConnectionRetries(i);
    const QString address = m_pGps->getIpAddress(i);
    const int iPort = m_pGps->getPort(i);
    // Runs only the stateChanged slot, which locks or unlocks the edits; no connect request is
    // sent.
    m_pActive->setChecked(bActive);
    m_pUid->setText(QString::number(iUid));
    m_pRetries->setText(QString::number(iRetries));
    m_pAddress->setText(address);
    m_pPort->setText(QString::number(iPort));
}

// For actions that set active flags on the device directly instead of through the check box. The
// listing is left alone because it does not depend on those flags.
void IOGpsAsyncGui::refresh()
{
    for (int i = 0; i < m_pGps->numSources(); i++)
        updateSourceRow(i);
    updateSelectedTitle(iSelectedGps);
    updateParamFields(iSelectedGps);
    updateGpsListingWidgetState();
}

// nmeaList() returns an empty list for an index outside the table, so the view is cleared in that
// case.
void IOGpsAsyncGui::showList(int i)
{
    m_pNmeaModel->setStringList(nmeaList(i));
}

void IOGpsAsyncGui::showSelectedGpsUi(QModelIndex index)
{
    if (!index.isValid())
        return;
    // Rows were appended in source order, so the row number is the source index. It has to be
    // stored before updateParamFields(), whose text changes are written to iSelectedGps.
    iSelectedGps = index.row();
    updateSelectedTitle(iSelectedGps);
    updateParamFields(iSelectedGps);
    showList(iSelectedGps);
}

// iState is a Qt::CheckState, where unchecked is 0. The edits and the reconnect button are always
// opposite: parameters can change only while the source is inactive, and only an active source can
// be reconnected.
void IOGpsAsyncGui::updateParamWidgetState(int iState)
{
    for (QLineEdit* p : {m_pUid, m_pRetries, m_pAddress, m_pPort})
        p->setEnabled(iState <= 0);
    m_pReconnectGps->setEnabled(iState > 0);
}

void IOGpsAsyncGui::updateGpsListingWidget(bool bChecked)
{
    // Uses bChecked rather than the device's flag, because this slot runs before
    // updateAsyncIoGpsParamsActiveState() has set that flag.
    if (iSelectedGps < m_pModel->rowCount())
        m_pModel->item(iSelectedGps, 2)->setText(bChecked ? QStringLiteral("A") : QStringLiteral("I"));
}

void IOGpsAsyncGui::updateAsyncIoGpsParamsActiveState(bool bChecked)
{
    // The flag is set before the request is emitted, so the device finds the new state when it
    // handles the request.
    m_pGps->setSourceActive(iSelectedGps, bChecked);
    if (bChecked)
        emit triggeringConnect(iSelectedGps);
    else
        emit triggeringDisconnect(iSelectedGps);
}

void IOGpsAsyncGui::updateRemainingWidgets(bool bChecked)
{
    // Switching off removes a failure notice from the title at once. After switching on, the title
    // is left to the connection signals.
    if (!bChecked)
        updateSelectedTitle(iSelectedGps);
}

// Uses the same test as connectDisconnectAction(), so the button text names what the next click
// does: one active source out of four is enough for "Disconnect all".
void IOGpsAsyncGui::updateGpsListingWidgetState()
{
    const bool bAny = anySourceActive();
    m_pConnectAll->setText(bAny ? tr("Disconnect all") : tr("Connect all"));
    m_pReconnectActive->setEnabled(bAny);
}

void IOGpsAsyncGui::updateGpsParamsUid(QString qText)
{
    bool bOk = false;
    const int v = qText.toInt(&bOk, 10);
    // An empty field or other text that is not a number stores user ID 0. The table's UID cell
    // follows at the next refresh().
    m_pGps->setUserId(iSelectedGps, bOk ? v : 0);
}

void IOGpsAsyncGui::updateGpsParamsNumRetries(QString qText)
{
    // toInt() returns 0 for an empty field, so clearing the edit stores 0 retries.
    m_pGps->setConnectionRetries(iSelectedGps, qText.toInt());
}

void IOGpsAsyncGui::updateGpsParamsTcpIpAdress(QString qText)
{
    // Runs at each change of the text, so the source holds a partial address such as "192.168"
    // until typing is complete.
    m_pGps->setIpAddress(iSelectedGps, qText);
}

void IOGpsAsyncGui::updateGpsParamsTcpPort(QString qText)
{
    m_pGps->setPort(iSelectedGps, qText.toInt());
}

// One active source decides the direction for the whole table. With three sources and only source
// 1 active, the first click disconnects source 1 and the next one connects 0, 1 and 2.
void IOGpsAsyncGui::connectDisconnectAction()
{
    const int N = m_pGps->numSources();
    if (anySourceActive())
    {
        for (int i = 0; i < N; i++)
            if (m_pGps->isSourceActive(i))
            {
                m_pGps->setSourceActive(i, false);
                emit triggeringDisconnect(i);
            }
    }
    else
    {
        // No test per source is needed, since this branch is reached only when none is active.
        for (int i = 0; i < N; i++)
        {
            m_pGps->setSourceActive(i, true);
            emit triggeringConnect(i);
        }
    }
    refresh();
}

// Leaves the active flags as they are and sends a request for active sources only.
void IOGpsAsyncGui::reconnectButtonAction()
{
    for (int i = 0; i < m_pGps->numSources(); i++)
        if (m_pGps->isSourceActive(i))
            emit triggeringReconnect(i);
    refresh();
}

void IOGpsAsyncGui::reconnectButtonAction(int iGpsId)
{
    if (iGpsId >= 0 && iGpsId < m_pGps->numSources())
        emit triggeringReconnect(iGpsId);
    refresh();
}

// The index is ignored because the title describes the selected source only. The failure state is
// read again from the device, so a failure elsewhere leaves the title's content unchanged.
void IOGpsAsyncGui::connectionFailureDetected(int)
{
    updateSelectedTitle(iSelectedGps);
}

// Attempts of all sources are counted, so that an attempt of another source
// (the start-up pass, "Reconnect active") cannot leave the controls
// disabled: they are enabled once no attempt runs, or when the selected
// source's attempt ends.
void IOGpsAsyncGui::disableUi(int)
{
    m_iAttempts++;
    // Disabling the group box also disables the controls inside it. The table stays usable, so the
    // selection can change while an attempt runs.
    m_pSelected->setEnabled(false);
    m_pConnectAll->setEnabled(false);
}

void IOGpsAsyncGui::showConnectionProgress(int iGpsId, int iAttempt, int iRetries)
{
    if (iGpsId != iSelectedGps)
        return;
    // Rebuilds the plain title first; otherwise each attempt would add another suffix to the one
    // before.
    updateSelectedTitle(iGpsId);
    m_pSelected->setTitle(m_pSelected->title() +
                          tr(" | Connecting (attempt %1 of %2) ...").arg(iAttempt).arg(iRetries));
}

void IOGpsAsyncGui::enableUi(int iGpsId)
{
    // The guard keeps the count from going negative when an attempt that began before this page
    // was connected ends.
    if (m_iAttempts > 0)
        m_iAttempts--;
    // With source 0 selected and attempts of 0 and 1 running, the end of 1 lowers the count from 2
    // to 1 and the controls stay disabled; the end of 0 then enables them. If 0 ends first, they
    // are enabled although 1 still runs.
    if (iGpsId == iSelectedGps || m_iAttempts == 0)
    {
        m_pSelected->setEnabled(true);
        m_pConnectAll->setEnabled(true);
    }
    if (iGpsId == iSelectedGps)
        updateSelectedTitle(iGpsId);  // without the attempt counter
}

void IOGpsAsyncGui::changeNmeaListingState(int iState)
{
    bNmeaListing = iState > 0;
}

void IOGpsAsyncGui::changeNmeaStreamWidgetState(int iState)
{
    m_pNmeaView->setEnabled(iState > 0);
    // The flag allows one connection at a time; a second one would list each chunk twice. While
    // the listing is off, no chunks are collected, but the lists gathered so far remain.
    if (iState > 0 && !m_bListingConnected)
    {
        connect(m_pGps, &IOGpsAsync::newInput, this, &IOGpsAsyncGui::updateNmeaStringView);
        m_bListingConnected = true;
    }
    else if (iState <= 0 && m_bListingConnected)
    {
        disconnect(m_pGps, &IOGpsAsync::newInput, this, &IOGpsAsyncGui::updateNmeaStringView);
        m_bListingConnected = false;
    }
}

void IOGpsAsyncGui::changeNmeaAutoscrollState(int iState)
{
    bNmeaAutoscroll = iState > 0;
}

void IOGpsAsyncGui::updateNmeaStringView(int iGpsId)
{
    if (bNmeaBottomToTop)
        updateNmeaStringViewButtomToTop(iGpsId);
    else
        updateNmeaStringViewTopToButtom(iGpsId);
}

void IOGpsAsyncGui::updateNmeaStringViewTopToButtom(int iGpsId)
{
    if (iGpsId < 0 || iGpsId >= m_nmeaLists.size())
        return;
    QStringList& list = m_nmeaLists[iGpsId];
    list.append(m_pGps->getLastReceivedText(iGpsId));
    // Each call adds one entry, so removing one is enough to hold the limit: the 151st chunk
    // pushes out the oldest, which is at the front here.
    if (list.size() > iMaxNmeaLines)
        list.removeFirst();
    // Lists of other sources are filled as well and become visible when their row is selected.
    if (iGpsId == iSelectedGps)
    {
        showList(iGpsId);
        // Must follow showList(), so that the view scrolls to the row just added.
        if (bNmeaAutoscroll)
            m_pNmeaView->scrollToBottom();
    }
}

// Mirror image of the slot above: the newest chunk is at the front, so the oldest is dropped from
// the end and autoscroll goes to the top.
void IOGpsAsyncGui::updateNmeaStringViewButtomToTop(int iGpsId)
{
    if (iGpsId < 0 || iGpsId >= m_nmeaLists.size())
        return;
    QStringList& list = m_nmeaLists[iGpsId];
    list.prepend(m_pGps->getLastReceivedText(iGpsId));
    if (list.size() > iMaxNmeaLines)
        list.removeLast();
    if (iGpsId == iSelectedGps)
    {
        showList(iGpsId);
        if (bNmeaAutoscroll)
            m_pNmeaView->scrollToTop();
    }
}
