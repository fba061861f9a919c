#ifndef TOVIX_GUI_IO_IO_GPS_ASYNC_GUI_H
#define TOVIX_GUI_IO_IO_GPS_ASYNC_GUI_H

// Page of the asynchronous GPS device: the table of the GPS sources, the
// connection parameters of the selected source (editable while it is
// inactive), buttons that connect, disconnect and reconnect sources, a red
// title while the selected active source's connection has failed, and an
// optional listing of the text each source sent (at most 150 chunks per
// source).  It works on the device's live source table through its
// accessors by index; the device's signals arrive as queued calls and the
// page's connect requests reach the device thread as queued calls.  Nothing
// is saved by the page: io.ini is written from the device's values.  GUI
// thread only; the device outlives the page.

#include <QModelIndex>
#include <QSize>
#include <QStringList>
#include <QVector>

#include "gui/io/io_async_abstract_gui.h"

class IOGpsAsync;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListView;
class QPushButton;
class QStandardItemModel;
class QStringListModel;
class QTableView;

class IOGpsAsyncGui : public IOAsyncAbstractGui
{
    Q_OBJECT
public:
    IOGpsAsyncGui(IOGpsAsync* pDevice, TovixWidget* pParentTovixWidget, QWidget* pParent);

    int selectedGps() const { return iSelectedGps; }
    QTableView* sourceTable() const { return m_pTable; }
    QStandardItemModel* sourceModel() const { return m_pModel; }
    QPushButton* connectAllButton() const { return m_pConnectAll; }
    QPushButton* reconnectActiveButton() const { return m_pReconnectActive; }
    QPushButton* reconnectGpsButton() const { return m_pReconnectGps; }
    QGroupBox* selectedBox() const { return m_pSelected; }
    QCheckBox* activeBox() const { return m_pActive; }
    QCheckBox* autoscrollBox() const { return m_pAutoscroll; }
    QCheckBox* listingBox() const { return m_pListing; }
    QLineEdit* userIdEdit() const { return m_pUid; }
    QLineEdit* retriesEdit() const { return m_pRetries; }
    QLineEdit* addressEdit() const { return m_pAddress; }
    QLineEdit* portEdit() const { return m_pPort; }
    QListView* nmeaView() const { return m_pNmeaView; }
    // The chunks listed for source i (empty outside the table).
    QStringList nmeaList(int i) const { return i >= 0 && i < m_nmeaLists.size() ? m_nmeaLists[i] : QStringList(); }

    static constexpr int iMaxNmeaLines = 150;

signals:
    void triggeringReconnect(int i);
    void triggeringConnect(int i);
    void triggeringDisconnect(int i);

public slots:
    void showSelectedGpsUi(QModelIndex index);
    void updateNmeaStringView(int iGpsId);
    void updateNmeaStringViewTopToButtom(int iGpsId);
    void updateNmeaStringViewButtomToTop(int iGpsId);
    void changeNmeaAutoscrollState(int iState);
    void changeNmeaListingState(int iState);
    void changeNmeaStreamWidgetState(int iState);
    void connectionFailureDetected(int iGpsId);
    void disableUi(int iGpsId);
    void enableUi(int iGpsId);
    // "Connecting (attempt a of n) ..." in the selected source's title while
    // the device thread tries it.
    void showConnectionProgress(int iGpsId, int iAttempt, int iRetries);

protected slots:
    void updateParamWidgetState(int iState);
    void updateGpsListingWidgetState();
    void updateGpsListingWidget(bool bChecked);
    void updateRemainingWidgets(bool bChecked);
    void updateAsyncIoGpsParamsActiveState(bool bChecked);
    void updateGpsParamsUid(QString qText);
    void updateGpsParamsNumRetries(QString qText);
    void updateGpsParamsTcpIpAdress(QString qText);
    void updateGpsParamsTcpPort(QString qText);
    void reconnectButtonAction();
    void reconnectButtonAction(int iGpsId);
    void connectDisconnectAction();

private:
    void refresh();
    void updateSourceRow(int i);
    void updateSelectedTitle(int i);
    void updateParamFields(int i);
    bool anySourceActive() const;
    void showList(int i);

    IOGpsAsync* m_pGps;  // not owned
    int iSelectedGps = 0;
    bool bNmeaBottomToTop = false;
    bool bNmeaListing = false;
    bool bNmeaAutoscroll = true;
    QSize minButtonSize{25, 35};
    QVector<QStringList> m_nmeaLists;
    QStandardItemModel* m_pModel;
    QStringListModel* m_pNmeaModel;
    QTableView* m_pTable;
    QPushButton* m_pConnectAll;
    QPushButton* m_pReconnectActive;
    QPushButton* m_pReconnectGps;
    QGroupBox* m_pSelected;
    QCheckBox* m_pActive;
    QCheckBox* m_pAutoscroll;
    QCheckBox* m_pListing;
    QLineEdit* m_pUid;
    QLineEdit* m_pRetries;
    QLineEdit* m_pAddress;
    QLineEdit* m_pPort;
    QListView* m_pNmeaView;
    bool m_bListingConnected = false;
    // Connection attempts running (disableUi .. enableUi), any source.
    int m_iAttempts = 0;
};

#endif
