#ifndef TOVIX_GUI_UWSIGPRO_COMMUNICATION_UWD_TAB_H
#define TOVIX_GUI_UWSIGPRO_COMMUNICATION_UWD_TAB_H
// The data modem's tab: a messenger that turns typed Latin-1 text into bits
// for the sender and the received bits back into text, the package
// counters, and read-only pages of the two parameter sets.
//
// GUI thread.  It writes the coder's source ring and reads the decoder's
// sink while the modem runs, without a lock: the source write index and the
// sink read index are its own; it reads what the modem published (the sink
// write index and the count of packages written).  The sink holds B
// packages; the tab reads every pending package each tick and counts a sink
// that ran over (its unread packages overwritten) as lost.  Received text is
// shown as plain text only.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "app/widgets/tovix_widget.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TabAlgoStructureCommonOverviewGui;
class TovixTabWidget;
struct tTovixAlgCoreUwd;
struct tTovixAlgCoreUwdGenerator;
struct tTovixAlgCoreUwsigpro;

class TabAlgStructTovixUwcUwd : public TovixWidget
{
    Q_OBJECT
public:
    // psUwsigpro's communication node and its data modem must outlive the tab.
    TabAlgStructTovixUwcUwd(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget, QWidget* pParent);

    // Processing start: the display timer with one tick per package duration
    // of the receiving set.  Stop (only after the processing thread has
    // stopped): timer off, labels to 0, the modem reset.
    // The first start also sends the modem's "pcMessageOnStart" text, when
    // it has one, as the Send button sends the typed text (the input stays),
    // at the first timer tick after the modem ran a frame since its reset.
    void startProcessing();
    void stopProcessing();

    // The timer's interval in ms for the receiving set: the package's
    // duration (S L + N) / fs, at least 1.
    static int displayIntervalMs(const tTovixAlgCoreUwdGenerator* psGen);
    // Latin-1 text to bits, 8 a character, least significant first
    // (characters outside Latin-1 give 0).
    static QByteArray latin1Codes(const QString& text);

    // For tests.
    QPlainTextEdit* messageInput() const { return qMessageInput; }
    QPlainTextEdit* receivedText() const { return qReceivedText; }
    QPushButton* sendButton() const { return qSendButton; }
    QPushButton* clearButton() const { return qClearButton; }
    QLabel* sentLabel() const { return qSentLabel; }
    QLabel* codedLabel() const { return qCodedLabel; }
    QLabel* receivedLabel() const { return qReceivedLabel; }
    QLabel* lostLabel() const { return qLostLabel; }
    QTimer* displayTimer() const { return qDisplayTimer; }
    TovixTabWidget* pages() const { return qPages; }
    TabAlgoStructureCommonOverviewGui* mainPage() const { return qMain; }
    int overruns() const { return iOverruns; }

public slots:
    void clearReceivedText();
    void writeMessageToSender();
    void displayReceivedMessages();

private:
    tTovixAlgCoreUwd* modem() const;
    void buildMainPage(tTovixAlgCoreUwd* ps, QWidget* pReceiverPage, QWidget* pSenderPage, QWidget* pMessengerPage);
    void showLost();
    // One package of payload at the sink's read position into text.
    void readPackage(tTovixAlgCoreUwd* ps);
    // Bits of the text to the sender; false when the message was refused.
    bool sendText(tTovixAlgCoreUwd* ps, const QString& text);
    // The start message, once the modem ran a frame since its reset.
    void sendStartMessage(tTovixAlgCoreUwd* ps);

    tTovixAlgCoreUwsigpro* psUwsigpro;  // not owned
    bool bConstructed = false;
    int iCarryBits = 0;
    int iCarryValue = 0;    // the bits carried, already weighted
    int iLastLost = -1, iLastCoded = -1, iLastSent = -1, iLastReceived = -1;
    int iPackagesRead = 0;  // packages taken from the sink since the modem's reset
    int iOverruns = 0;      // packages the sink lost before they were read
    bool bStartMessageSent = false;
    bool bStartMessagePending = false;
    // Text of the message being received; said at info level ("Data modem
    // received: ...") when its last package came.
    QString qMessage;
    QPlainTextEdit* qMessageInput = nullptr;
    QPlainTextEdit* qReceivedText = nullptr;
    QPushButton* qSendButton = nullptr;
    QPushButton* qClearButton = nullptr;
    QLabel* qSentLabel = nullptr;
    QLabel* qCodedLabel = nullptr;
    QLabel* qReceivedLabel = nullptr;
    QLabel* qLostLabel = nullptr;
    QTimer* qDisplayTimer = nullptr;
    TovixTabWidget* qPages = nullptr;
    TabAlgoStructureCommonOverviewGui* qMain = nullptr;
};

// Read-only page of one parameter set (the receiving or the sending
// generator), read once at construction.
class TabAlgStructTovixUwcUwdParameters : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgStructTovixUwcUwdParameters(const tTovixAlgCoreUwdGenerator* psGen, TovixWidget* pParentTovixWidget,
                                      QWidget* pParent);
    // The twelve label texts, in their rows.
    static QStringList texts(const tTovixAlgCoreUwdGenerator* psGen);
};

// The pages of the receiving and the sending set.
class TabAlgStructTovixUwcUwdReceiver : public TabAlgStructTovixUwcUwdParameters
{
    Q_OBJECT
public:
    TabAlgStructTovixUwcUwdReceiver(const tTovixAlgCoreUwd* psModem, TovixWidget* pParentTovixWidget,
                                    QWidget* pParent);
};

class TabAlgStructTovixUwcUwdSender : public TabAlgStructTovixUwcUwdParameters
{
    Q_OBJECT
public:
    TabAlgStructTovixUwcUwdSender(const tTovixAlgCoreUwd* psModem, TovixWidget* pParentTovixWidget, QWidget* pParent);
};

#endif
