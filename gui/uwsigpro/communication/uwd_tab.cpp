/*
 * Runs the data modem's messenger: typed text goes to the coder as bits, and each timer tick turns
 * the packages waiting in the decoder's sink back into text. A tick compares the decoder's count
 * of packages written with the tab's own count of packages read, then reads or drops the
 * difference and refreshes the count labels. Bits that fill no whole character are carried to the
 * next package. stopProcessing zeroes the tab's counts together with a modem reset, so that both
 * sides count from the same point. Further pages list the parameters of the receiving and the
 * sending set.
 */
#include "gui/uwsigpro/communication/uwd_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/communication/underwater_communication.h"
#include "core/uwsigpro/communication/uwd.h"
#include "core/uwsigpro/uwsigpro.h"

namespace
{

QString uwdCountText(const char* pcWhat, int n)
{
    return QStringLiteral("Data packages %1: %2").arg(QLatin1String(pcWhat)).arg(n);
}

// Shortest general format of a float.
QString uwdNumber(T_FLOAT f)
{
    // Seven significant digits hide the error of the widening to double: 0.1f shows as 0.1 and not
    // as 0.1000000015.
    return QString::number(static_cast<double>(f), 'g', 7);
}

}  // namespace

// ------------------------------------------------------------- parameters

QStringList TabAlgStructTovixUwcUwdParameters::texts(const tTovixAlgCoreUwdGenerator* g)
{
    return {QStringLiteral("Frameshift: %1 samples").arg(g->iFrameshift),
            QStringLiteral("Samplerate: %1 Hz").arg(uwdNumber(g->fSampleRate)),
            QStringLiteral("Signal frequency band Start: %1 Hz").arg(uwdNumber(g->fBandStart)),
            QStringLiteral("Signal frequency band End: %1 Hz").arg(uwdNumber(g->fBandEnd)),
            QStringLiteral("Hopping: %1").arg(g->iHopping),
            QStringLiteral("Data rate: %1 Bit/s").arg(g->iDatarate),
            QStringLiteral("Chirp length: %1 samples").arg(g->iChirpLength),
            QStringLiteral("Chirp frequency band Start: %1 Hz").arg(uwdNumber(g->fChirpStart)),
            QStringLiteral("Chirp frequency band End: %1 Hz").arg(uwdNumber(g->fChirpEnd)),
            QStringLiteral("Bits per package: %1 Bit").arg(g->iPackageDataLength),
            QStringLiteral("Packages in source buffer: %1").arg(g->iSourceBufferPackageLength),
            g->bParityCheck ? QStringLiteral("Parity Check: yes") : QStringLiteral("Parity Check: no")};
}

TabAlgStructTovixUwcUwdParameters::TabAlgStructTovixUwcUwdParameters(const tTovixAlgCoreUwdGenerator* psGen,
                                                                     TovixWidget* pParentTovixWidget,
                                                                     QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    auto* pLayout = new QVBoxLayout(this);
    auto* pTabs = new TovixTabWidget(this);
    pTabs->setStyleSheet(QStringLiteral("QTabWidget::pane { border: 0; }"));
    auto* pPage = new QWidget(pTabs);
    auto* pPageLayout = new QVBoxLayout(pPage);
    auto* pBox = new QGroupBox(QStringLiteral("Parameters"), pPage);
    pBox->setFixedWidth(400);
    auto* pGrid = new QGridLayout(pBox);
    const QStringList lines = texts(psGen);
    for (int i = 0; i < lines.size(); ++i)
        pGrid->addWidget(new QLabel(lines[i], pBox), i, 0);
    pPageLayout->addWidget(pBox);
    pPageLayout->addStretch(1);
    pTabs->addTab(pPage, QStringLiteral("Parameters"));
    pLayout->addWidget(pTabs);
}

// This page and the sender's differ only in the generator they hand to the base. psModem is
// dereferenced in the initialiser, so it must not be null; the tab makes these pages only when it
// has a modem.
TabAlgStructTovixUwcUwdReceiver::TabAlgStructTovixUwcUwdReceiver(const tTovixAlgCoreUwd* psModem,
                                                                 TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgStructTovixUwcUwdParameters(psModem->psGeneratorReceiving, pParentTovixWidget, pParent)
{
}

TabAlgStructTovixUwcUwdSender::TabAlgStructTovixUwcUwdSender(const tTovixAlgCoreUwd* psModem,
                                                             TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgStructTovixUwcUwdParameters(psModem->psGeneratorSending, pParentTovixWidget, pParent)
{
}

// -------------------------------------------------------------- messenger

int TabAlgStructTovixUwcUwd::displayIntervalMs(const tTovixAlgCoreUwdGenerator* psGen)
{
    // The negated comparison also catches a NaN rate, which a test for <= 0 would let through to
    // the division.
    if (psGen == nullptr || !(psGen->fSampleRate > 0.0f))
        return 1000;
    // Rounding down keeps the ticks at least as frequent as the packages: 1000 samples at 44100 Hz
    // last 22.68 ms and give 22. A result of 0 is avoided because a QTimer with interval 0 fires
    // whenever the event loop is idle.
    const double dMs = 1000.0 * static_cast<double>(psGen->iPackageLength) / static_cast<double>(psGen->fSampleRate);
    return dMs < 1.0 ? 1 : static_cast<int>(std::floor(dMs));
}

QByteArray TabAlgStructTovixUwcUwd::latin1Codes(const QString& text)
{
    QByteArray codes;
    codes.reserve(text.size());
    // One byte for each UTF-16 unit, so the result is as long as the text: U+00E9 gives 0xE9,
    // U+20AC gives 0, and a character stored as a surrogate pair gives two zero bytes.
    for (const QChar c : text)
        codes.append(static_cast<char>(c.unicode() <= 0xFF ? c.unicode() : 0));
    return codes;
}

TabAlgStructTovixUwcUwd::TabAlgStructTovixUwcUwd(tTovixAlgCoreUwsigpro* psUwsigproIn, TovixWidget* pParentTovixWidget,
                                                 QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), psUwsigpro(psUwsigproIn)
{
    // May be null; the messenger is still built then, but without the diagram and the parameter
    // pages, and the whole tab is disabled at the end.
    tTovixAlgCoreUwd* ps = modem();
    auto* pLayout = new QVBoxLayout(this);
    qPages = new TovixTabWidget(this);
    pLayout->addWidget(qPages);

    auto* pMessenger = new TovixTabWidget(qPages);
    pMessenger->setStyleSheet(QStringLiteral("QTabWidget::pane { border: 0; }"));
    auto* pPage = new QWidget(pMessenger);
    auto* pGrid = new QGridLayout(pPage);
    qMessageInput = new QPlainTextEdit(QStringLiteral("Hello World!"), pPage);
    // Received bytes come from the channel: plain text, never markup.
    qReceivedText = new QPlainTextEdit(pPage);
    qReceivedText->setReadOnly(true);
    qSendButton = new QPushButton(QStringLiteral("Send"), pPage);
    qClearButton = new QPushButton(QStringLiteral("Clear"), pPage);
    qSentLabel = new QLabel(uwdCountText("sent", 0), pPage);
    qReceivedLabel = new QLabel(uwdCountText("received", 0), pPage);
    qCodedLabel = new QLabel(uwdCountText("coded", 0), pPage);
    qLostLabel = new QLabel(uwdCountText("lost", 0), pPage);
    for (QLabel* p : {qSentLabel, qReceivedLabel, qCodedLabel, qLostLabel})
    {
        p->setAlignment(Qt::AlignCenter);
        p->setTextFormat(Qt::PlainText);
    }
    pGrid->addWidget(qMessageInput, 0, 0);
    pGrid->addWidget(qReceivedText, 0, 1);
    pGrid->addWidget(qSendButton, 1, 0);
    pGrid->addWidget(qClearButton, 1, 1);
    pGrid->addWidget(qSentLabel, 2, 0);
    pGrid->addWidget(qReceivedLabel, 2, 1);
    pGrid->addWidget(qCodedLabel, 3, 0);
    pGrid->addWidget(qLostLabel, 3, 1);
    pMessenger->addTab(pPage, QStringLiteral("Messenger"));

    qDisplayTimer = new QTimer(this);
    connect(qDisplayTimer, &QTimer::timeout, this, &TabAlgStructTovixUwcUwd::displayReceivedMessages);
    connect(qClearButton, &QPushButton::clicked, this, &TabAlgStructTovixUwcUwd::clearReceivedText);
    connect(qSendButton, &QPushButton::clicked, this, &TabAlgStructTovixUwcUwd::writeMessageToSender);

    // These stay null for a part that is not enabled, and its block in the diagram then opens
    // nothing.
    QWidget* pReceiverPage = nullptr;
    QWidget* pSenderPage = nullptr;
    if (ps != nullptr && ps->bReceiverEnabled)
    {
        pReceiverPage = new TabAlgStructTovixUwcUwdReceiver(ps, this, nullptr);
        qPages->addTab(pReceiverPage, QStringLiteral("Receiver"));
    }
    if (ps != nullptr && ps->bSenderEnabled)
    {
        pSenderPage = new TabAlgStructTovixUwcUwdSender(ps, this, nullptr);
        qPages->addTab(pSenderPage, QStringLiteral("Sender"));
    }
    if (ps != nullptr)
    {
        // Comes after the receiver, sender and messenger pages, as the diagram's blocks link to
        // them. It dereferences the modem, hence the null test around it.
        buildMainPage(ps, pReceiverPage, pSenderPage, pMessenger);
        qPages->insertTab(0, qMain, QStringLiteral("Main"));
    }
    // The final order is Main, Messenger, Receiver, Sender, less the parts not enabled; without a
    // modem the messenger is the only tab, at index 0.
    qPages->insertTab(ps != nullptr ? 1 : 0, pMessenger, QStringLiteral("Messenger"));
    qPages->setCurrentIndex(0);
    if (ps == nullptr)
        setEnabled(false);
    iCarryBits = 0;
    // Set last: the start and stop hooks and the display slot return at once until all widgets and
    // the timer exist.
    bConstructed = true;
}

void TabAlgStructTovixUwcUwd::buildMainPage(tTovixAlgCoreUwd* ps, QWidget* pReceiverPage, QWidget* pSenderPage,
                                            QWidget* pMessengerPage)
{
    auto* o = new TabAlgoStructureCommonOverviewGui(4, 3, qPages, QString(), this, this);
    qMain = o;
    auto block = [o](const QString& wide, const QString& narrow, bool bEnabled, QWidget* pPage, double x, double y,
                     double w) { o->addPushButton(o, wide, narrow, bEnabled, bEnabled ? pPage : nullptr, x, y, 0, 0, w, 1); };
    // Sink and source have no switch of their own: the sink's box is bound to the decoder's switch
    // and the source's box to the coder's, so two boxes share one byte in each row.
    auto box = [o](T_BOOL* pb, double x, double y) { o->addCheckBox(o, pb, x, y, 0, 0, tr("On"), QString()); };
    // The boxes take the addresses of the switches in the receiver, decoder, coder and sender
    // whatever the enable flags say, so the modem must come with all four.
    block(tr("Receiver"), tr("Rec."), ps->bReceiverEnabled && pReceiverPage != nullptr, pReceiverPage, 2, 0, 1);
    box(&ps->psReceiver->bActive, 3, 0);
    block(tr("Decoder"), tr("Dec."), false, nullptr, 4, 0, 1);
    box(&ps->psDecoder->bActive, 5, 0);
    block(tr("Sink"), tr("Sink"), false, nullptr, 6, 0, 1);
    box(&ps->psDecoder->bActive, 7, 0);
    block(tr("Source"), tr("Src."), false, nullptr, 2, 2, 1);
    box(&ps->psCoder->bActive, 3, 2);
    block(tr("Coder"), tr("Cod."), false, nullptr, 4, 2, 1);
    box(&ps->psCoder->bActive, 5, 2);
    block(tr("Sender"), tr("Sender"), ps->bSenderEnabled && pSenderPage != nullptr, pSenderPage, 6, 2, 1);
    box(&ps->psSender->bActive, 7, 2);
    // The third row: the messenger below the two signal rows.
    block(tr("Messenger"), tr("Messenger"), ps->bActive != 0, pMessengerPage, 3, 4, 3);
    box(&ps->bActive, 6, 4);

    const int kTopLeft = Qt::AlignTop | Qt::AlignLeft, kBottomLeft = Qt::AlignBottom | Qt::AlignLeft;
    const int kTopRight = Qt::AlignTop | Qt::AlignRight, kBottomRight = Qt::AlignBottom | Qt::AlignRight;
    o->addLabel(tr("Hydrophone"), tr("Hyd."), kTopLeft, -1, 0.5, 0, 0);
    o->addLabel(tr("signals"), tr("signals"), kBottomLeft, -1, 0.5, 0, 0);
    o->addLabel(tr("Data"), tr("Dat."), kTopLeft, -1, 2.5, 0, 0);
    o->addLabel(tr("input"), tr("input"), kBottomLeft, -1, 2.5, 0, 0);
    o->addLabel(tr("Data    "), tr("Dat.    "), kTopRight, 8, 0.5, -10, 0);
    o->addLabel(tr("output    "), tr("output    "), kBottomRight, 8, 0.5, -10, 0);
    o->addLabel(tr("Projector    "), tr("Proj.    "), kTopRight, 8, 2.5, -10, 0);
    o->addLabel(tr("signals    "), tr("signals    "), kBottomRight, 8, 2.5, -10, 0);

    const int kRight = 6, kUp = 0, kLeft = 4, kNone = 8;
    auto line = [o](int iKind, double x1, double y1, double x2, double y2) {
        o->addConnector(0, iKind, x1, y1, 0, 0, x2, y2, 0, 0, true);
    };
    auto vertical = [o](int iKind, double x, double y1, double y2) {
        o->addConnector(1, iKind, x, y1, 0, 0, x, y2, 0, 0, true);
    };
    // The upper row at y 0.5 is the receiving path and the lower one at 2.5 the sending path. The
    // blocks stand at x 2, 4 and 6, so the lines starting at 3, 5 and 7 pass through the boxes.
    for (double y : {0.5, 2.5})
    {
        line(kRight, -1, y, 2, y);
        line(kRight, 3, y, 4, y);
        line(kRight, 5, y, 6, y);
        line(kRight, 7, y, 8, y);
    }
    // The messenger writes into the source and reads behind the sink.
    line(kNone, 3, 4.5, 2.5, 4.5);
    // Ends at y 3, the lower edge of the source block (row 2, height 1). The way back leaves the
    // receiving row at x 7.5, behind the sink, and ends at x 6, the right edge of the messenger
    // block (column 3, width 3).
    vertical(kUp, 2.5, 4.5, 3);
    vertical(kNone, 7.5, 0.5, 4.5);
    line(kLeft, 7.5, 4.5, 6, 4.5);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

tTovixAlgCoreUwd* TabAlgStructTovixUwcUwd::modem() const
{
    // The chain is followed anew on each call and gives null when the top, the communication node
    // or the data modem is missing, so callers that may run without a modem test the result.
    if (psUwsigpro == nullptr || psUwsigpro->psUnderwaterCommunication == nullptr)
        return nullptr;
    return psUwsigpro->psUnderwaterCommunication->psDataComm;
}

bool TabAlgStructTovixUwcUwd::sendText(tTovixAlgCoreUwd* ps, const QString& text)
{
    const QByteArray codes = latin1Codes(text);
    // Empty text counts as not sent, so no message without bits reaches the coder.
    if (codes.isEmpty())
        return false;
    // One T_INT for each bit, least significant bit first, the order in which readPackage puts
    // them together: 'H' is 72 = 64 + 8 and becomes 0 0 0 1 0 0 1 0.
    std::vector<T_INT> bits(static_cast<size_t>(codes.size()) * 8);
    for (int k = 0; k < codes.size(); ++k)
        for (int j = 0; j < 8; ++j)
            bits[static_cast<size_t>(8 * k + j)] = (static_cast<unsigned char>(codes[k]) >> j) & 1;
    // The coder answers -1 when it refuses the message; any other result counts as accepted.
    return TovixAlgCoreUwdWriteMessage(ps->psCoder, ps->psGeneratorSending, bits.data(),
                                       static_cast<T_INT>(bits.size())) != -1;
}

void TabAlgStructTovixUwcUwd::writeMessageToSender()
{
    tTovixAlgCoreUwd* ps = modem();
    if (ps == nullptr)
        return;
    // The input is emptied only once the message was accepted; a refused text stays there for
    // another try.
    if (sendText(ps, qMessageInput->toPlainText()))
        qMessageInput->clear();
}

void TabAlgStructTovixUwcUwd::readPackage(tTovixAlgCoreUwd* ps)
{
    tTovixAlgCoreUwdDecoder* d = ps->psDecoder;
    const tTovixAlgCoreUwdGenerator* g = ps->psGeneratorReceiving;
    const int D = g->iPayloadLength;
    const int Ls = d->iSinkLength;
    const int iRead = d->iSinkReadIndex;  // this tab is its only writer
    QString text;
    // Goes on with the character the previous package left unfinished. With 12 payload bits, the
    // first package gives one character and carries 4 bits; the second adds 12 to make 16, which
    // gives two characters and carries none.
    int iValue = iCarryValue;
    int iBit = iCarryBits;
    for (int i = 0; i < D; ++i)
    {
        int iPos = (iRead + i) % Ls;
        if (iPos < 0)
            iPos += Ls;
        // Any nonzero sink entry counts as a 1. The bit is put at its final weight at once, so a
        // carried value needs no shift when the next package continues it.
        iValue |= (d->pbSinkBuffer[iPos] != 0 ? 1 : 0) << iBit;
        if (++iBit == 8)
        {
            // Latin-1 codes equal the first 256 Unicode code points, so the value needs no
            // conversion table.
            text += QChar(static_cast<ushort>(iValue));
            iValue = 0;
            iBit = 0;
        }
    }
    // There is one end mark for each package, not for each bit: with a payload of 16 bits, read
    // index 48 belongs to mark 3. This relies on the read index being a multiple of the payload
    // length.
    if (d->pbSinkMessageEnd[iRead / D] != 0)
    {
        // The message ends here: its padding is dropped, the bits left
        // over and the characters of zero bits the padding made (typed
        // text holds no NUL).
        while (text.endsWith(QChar(0)))
            text.chop(1);
        iCarryBits = 0;
        iCarryValue = 0;
        // What came, said once per message; characters that are no
        // printable Latin-1 are shown as '?'.
        QString said = qMessage + text;
        // Line breaks are replaced too, which keeps the report on one line; the text box below
        // gets the text without this replacement.
        for (QChar& c : said)
            if (c.unicode() < 32 || (c.unicode() >= 127 && c.unicode() < 160))
                c = QLatin1Char('?');
        qMessage.clear();
        const QByteArray line = QStringLiteral("Data modem received: \"%1\"").arg(said).toUtf8();
        TovixAlgCoreMessage(line.constData(), TOVIX_MESSAGE_INFO);
    }
    else
    {
        // Without end marks a message never ends: only its last 4096
        // characters are kept for the line.
        qMessage += text;
        // The oldest characters go first: 4090 kept and 10 new ones make 4100, so the first 4 are
        // removed.
        if (qMessage.size() > 4096)
            qMessage.remove(0, qMessage.size() - 4096);
        iCarryBits = iBit;
        iCarryValue = iValue;
    }
    if (!text.isEmpty())
    {
        // The user may have clicked or selected somewhere in the box; moving the cursor to the end
        // drops the selection and makes the text follow what came before. insertPlainText starts
        // no new paragraph, so a message spread over several packages stays in one piece.
        qReceivedText->moveCursor(QTextCursor::End);
        qReceivedText->insertPlainText(text);
    }
    int iNext = iRead + D;
    if (iNext >= Ls)
        iNext = 0;
    // Stored only after the bits and the end mark of this package have been read, together with
    // the count that displayReceivedMessages compares with the decoder's.
    TovixAlgCoreFlagStore(&d->iSinkReadIndex, iNext);
    ++iPackagesRead;
}

void TabAlgStructTovixUwcUwd::displayReceivedMessages()
{
    if (!bConstructed)
        return;
    tTovixAlgCoreUwd* ps = modem();
    if (ps == nullptr)
        return;
    // Tried before the sink is looked at, so a pending start message goes out even when nothing
    // has been received.
    sendStartMessage(ps);
    tTovixAlgCoreUwdDecoder* d = ps->psDecoder;
    const int iSinkPackages = d->iSinkLength / ps->psGeneratorReceiving->iPayloadLength;
    // Every package counted here is published in the sink.
    const int iWritten = TovixAlgCoreFlagLoad(&d->iNumPackagesWritten);
    // Both counts run from the modem's reset, so their difference is the number of unread
    // packages: 19 written and 16 read leave 3.
    int iPending = iWritten - iPackagesRead;
    if (iPending < 0)
        iPending = 0;  // the modem was reset meanwhile
    // The decoder may be writing the next package into the slot B - 1
    // packages ahead of the read position: with that many or more unread,
    // the oldest are (or are being) overwritten.  They are dropped and
    // counted as lost, and reading restarts at the decoder's position.
    if (iPending >= iSinkPackages - 1 && iPending > 0)
    {
        // In a sink of 8 packages, 6 unread ones are still read, while 7 are dropped. The test for
        // more than 0 matters for a sink of one package, where the limit is 0 and would be met
        // with nothing pending.
        iOverruns += iPending;
        iPackagesRead = iWritten;
        // The carried bits belong to a package before the gap; joined to bits from after it they
        // would make a false character and shift the following ones.
        iCarryBits = 0;
        iCarryValue = 0;
        const int D = ps->psGeneratorReceiving->iPayloadLength;
        // Where package iWritten goes (the write index moves by D from 0
        // and wraps at B x D).
        const int iAt = static_cast<int>((static_cast<long long>(iWritten) % iSinkPackages) * D);
        TovixAlgCoreFlagStore(&d->iSinkReadIndex, iAt);
        iPending = 0;
    }
    // The number is fixed before the loop; packages the decoder publishes meanwhile wait for the
    // next tick.
    for (int i = 0; i < iPending; ++i)
        readPackage(ps);
    // The labels are set only when a count changed, which spares a repaint at each tick. The
    // remembered values start at -1, so the first tick sets them all.
    const int iReceived = TovixAlgCoreFieldLoad(&d->iNumPackagesReceived);
    if (iReceived != iLastReceived)
    {
        qReceivedLabel->setText(uwdCountText("received", iReceived));
        iLastReceived = iReceived;
    }
    showLost();
    const int iCoded = TovixAlgCoreFieldLoad(&ps->psCoder->iNumPackagesCoded);
    if (iCoded != iLastCoded)
    {
        qCodedLabel->setText(uwdCountText("coded", iCoded));
        iLastCoded = iCoded;
    }
    const int iSent = TovixAlgCoreFieldLoad(&ps->psCoder->iNumPackagesSent);
    if (iSent != iLastSent)
    {
        qSentLabel->setText(uwdCountText("sent", iSent));
        iLastSent = iSent;
    }
}

void TabAlgStructTovixUwcUwd::showLost()
{
    // Used without a null test: the only caller, displayReceivedMessages, has already made sure
    // that there is a modem.
    tTovixAlgCoreUwd* ps = modem();
    // Adds two kinds of loss: packages the decoder counts as lost and packages that this tab
    // dropped unread from the sink.
    const int iLost = TovixAlgCoreFieldLoad(&ps->psDecoder->iNumPackagesLost) + iOverruns;
    if (iLost != iLastLost)
    {
        qLostLabel->setText(uwdCountText("lost", iLost));
        iLastLost = iLost;
    }
}

void TabAlgStructTovixUwcUwd::clearReceivedText()
{
    tTovixAlgCoreUwd* ps = modem();
    qReceivedText->clear();
    // Clearing touches the text box, the overrun count and two labels, but not the read count, the
    // carried bits or the message collected so far. The sent and coded labels follow the modem at
    // the next tick.
    iOverruns = 0;
    if (ps != nullptr)
        TovixAlgCoreUwdRequestClear(ps);  // the modem clears its counters at the next frame
    qLostLabel->setText(uwdCountText("lost", 0));
    qReceivedLabel->setText(uwdCountText("received", 0));
    // Must match the labels just set to 0, or a later count equal to the old remembered value
    // would not be shown.
    iLastLost = 0;
    iLastReceived = 0;
}

void TabAlgStructTovixUwcUwd::startProcessing()
{
    if (!bConstructed)
        return;
    tTovixAlgCoreUwd* ps = modem();
    if (ps == nullptr)
        return;
    // The interval is worked out at each start, so a changed receiving set takes effect at the
    // next one.
    qDisplayTimer->start(displayIntervalMs(ps->psGeneratorReceiving));
    // Sent at the first tick after the start's reset (at start-up the
    // hooks run before the core is reset).
    if (!bStartMessageSent && ps->pcMessageOnStart[0] != '\0')
        bStartMessagePending = true;
}

void TabAlgStructTovixUwcUwd::sendStartMessage(tTovixAlgCoreUwd* ps)
{
    // Called at each tick; until the modem has run a frame the message stays pending and is tried
    // again at the next tick.
    if (!bStartMessagePending || TovixAlgCoreFieldLoad(&ps->iFramesSinceReset) <= 0)
        return;
    // Both flags are set before the attempt and whatever its result: a refused message gives one
    // warning and is not repeated, not even after a later stop and start.
    bStartMessagePending = false;
    bStartMessageSent = true;
    if (!sendText(ps, QString::fromUtf8(ps->pcMessageOnStart)))
        TovixAlgCoreMessage("Data modem: the message of \"pcMessageOnStart\" does not fit the sender's free "
                            "packages and is not sent.",
                            TOVIX_MESSAGE_WARNING);
}

void TabAlgStructTovixUwcUwd::stopProcessing()
{
    if (!bConstructed)
        return;
    qDisplayTimer->stop();
    // A message still pending has not been marked as sent, so the next start arms it again.
    bStartMessagePending = false;
    iCarryBits = 0;
    iCarryValue = 0;
    // Has to return to 0 along with the modem's own count. An old value of 50 against 3 packages
    // written after the reset would give -47 pending, which is taken as 0, and the new packages
    // would stay unread.
    iPackagesRead = 0;
    iOverruns = 0;
    qMessage.clear();
    qReceivedLabel->setText(uwdCountText("received", 0));
    qLostLabel->setText(uwdCountText("lost", 0));
    qSentLabel->setText(uwdCountText("sent", 0));
    qCodedLabel->setText(uwdCountText("coded", 0));
    // Kept equal to the zeros now in the labels, so that the first changed count after the next
    // start is shown.
    iLastLost = iLastCoded = iLastSent = iLastReceived = 0;
    // The main window calls this hook once no frame runs the core any more
    // (the devices deactivated and the frames in flight done, or the rest
    // held off while the hooks run): the reset is the only writer of the
    // modem then.
    if (tTovixAlgCoreUwd* ps = modem())
        TovixAlgCoreUwdReset(ps);
}
