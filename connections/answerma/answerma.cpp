/*
 * Drives an answering machine over a serial module and mirrors the call's progress into an
 * optional evaluation record. Commands go out as text through m_pSerial, and the record's call
 * state is set right after sending, without waiting for the machine to confirm. The other
 * direction starts in newSerialInput, where a received line is parsed into a status that sets
 * m_sFlags and the record's ringing flag. The record's pvAnswerma points back to this object, so
 * every change of record and the destructor must keep that pointer right.
 */
#include "connections/answerma/answerma.h"

#include "connections/serial/serial_module.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/syseval/comsys.h"
#include "ini/ini_line_break.h"
#include "ini/ini_text.h"

#include <QByteArray>

namespace {
const char* const kAnswermaPrefix = "ANSWERMA";
}  // namespace

TovixConnectionsAnswerma::TovixConnectionsAnswerma(tTovixAlgCoreMemManagement* psMemParent,
                                                   tTovixAlgCoreSysevalComsys* psComsys, const char* pcIniFile)
    : m_psComsys(psComsys)
{
    psMemManagement = TovixAlgCoreMemmanInit(psMemParent, kAnswermaPrefix, "ANSWERMA module");
    if (m_psComsys != nullptr)
        m_psComsys->pvAnswerma = this;
    // Connecting comes last: a line may arrive from then on, and newSerialInput reads m_psComsys
    // and m_pSerial.
    m_pSerial = new TovixSerialModule(this, psMemManagement, kAnswermaPrefix, pcIniFile);
    m_pSerial->connectOnStartup();
}

TovixConnectionsAnswerma::~TovixConnectionsAnswerma()
{
    // The serial thread ends first: no line arrives after this.
    delete m_pSerial;
    m_pSerial = nullptr;
    // Cleared only while it still names this object, so a module that has since registered itself
    // in the record stays registered.
    if (m_psComsys != nullptr && m_psComsys->pvAnswerma == this)
        m_psComsys->pvAnswerma = nullptr;
    // Torn down after the serial module, which was constructed on this context.
    if (psMemManagement != nullptr)
        TovixAlgCoreMemmanDeinit(psMemManagement);
    psMemManagement = nullptr;
    TovixAlgCoreMessage("Answer machine module deinitialized.", TOVIX_MESSAGE_DEBUG);
}

void TovixConnectionsAnswerma::setEvaluationRecord(tTovixAlgCoreSysevalComsys* psComsys)
{
    // The old record lets go first, so it keeps no pointer to a module that no longer reports to
    // it. Passing the same record again clears the pointer and sets it anew.
    if (m_psComsys != nullptr && m_psComsys->pvAnswerma == this)
        m_psComsys->pvAnswerma = nullptr;
    m_psComsys = psComsys;
    if (m_psComsys != nullptr)
        m_psComsys->pvAnswerma = this;
}

void TovixConnectionsAnswerma::activate()
{
    if (!TovixAlgCoreFieldLoad(&bActive))
    {
        m_pSerial->sendCommand(QStringLiteral("RESET"));
        TovixAlgCoreFieldStore(&bActive, 1);
    }
    // Also when already active: an evaluation restarted while the machine
    // was on asks for activation again and must find the call state ready
    // and its request done, or it would wait for ever.
    if (m_psComsys != nullptr)
    {
        TovixAlgCoreFlagStore(&m_psComsys->iCallState, TOVIX_COMSYS_CALL_WAITING);
        TovixAlgCoreFieldStore(&m_psComsys->bRequestPending, 0);
    }
}

void TovixConnectionsAnswerma::deactivate()
{
    // An inactive machine leaves the record untouched, so a second call cannot overwrite a call
    // state set in the meantime.
    if (!TovixAlgCoreFieldLoad(&bActive))
        return;
    TovixAlgCoreFieldStore(&bActive, 0);
    if (m_psComsys != nullptr)
    {
        TovixAlgCoreFlagStore(&m_psComsys->iCallState, TOVIX_COMSYS_CALL_INACTIVE);
        TovixAlgCoreFieldStore(&m_psComsys->bRequestPending, 0);
    }
}

void TovixConnectionsAnswerma::callCommand(const char* pcCommand, int iCallState)
{
    m_pSerial->sendCommand(QString::fromLatin1(pcCommand));
    if (m_psComsys != nullptr)
    {
        // The call state follows the command, not the machine's answer: a later "PICKEDUP" line
        // changes flags only. m_sFlags.bRinging is not cleared here, so isRinging() can stay true
        // until the next recognised status line.
        TovixAlgCoreFlagStore(&m_psComsys->iCallState, iCallState);
        TovixAlgCoreFieldStore(&m_psComsys->bRinging, 0);
        TovixAlgCoreFieldStore(&m_psComsys->bRequestPending, 0);
    }
}

void TovixConnectionsAnswerma::pickUp() { callCommand("PICKUP", TOVIX_COMSYS_CALL_PICKED_UP); }
void TovixConnectionsAnswerma::hangUp() { callCommand("HANGUP", TOVIX_COMSYS_CALL_HUNG_UP); }

void TovixConnectionsAnswerma::reset()
{
    // Neither bActive nor the record changes, unlike the "RESET" sent by activate.
    m_pSerial->sendCommand(QStringLiteral("RESET"));
}

void TovixConnectionsAnswerma::newSerialInput()
{
    // The named array keeps the bytes alive while the parser reads them through constData().
    const QByteArray line = m_pSerial->lastReceivedLine().toUtf8();
    TovixConnectionsAnswermaApplyStatus(TovixConnectionsAnswermaParseLine(line.constData(), line.size()), &m_sFlags,
                                        m_psComsys);
}

void TovixConnectionsAnswerma::stopSerialThread()
{
    // Ended before it returns: no line and no status reaches this object
    // while its owner tears it down (the thread calls back into it).
    m_pSerial->requestStop();
    // requestStop alone does not wait; this call blocks until the thread has ended.
    m_pSerial->wait();
}

QString TovixConnectionsAnswerma::writeIniSection() const
{
    QString t = iniSectionHeader(QString(), QStringLiteral("ANSWERMA module"));
    t += kCrLf;
    t += m_pSerial->writeIniSection(QStringLiteral("   "), QString::fromLatin1(kAnswermaPrefix) + QLatin1Char(' '));
    return t;
}

bool TovixConnectionsAnswerma::isActive() const { return TovixAlgCoreFieldLoad(&bActive) != 0; }
bool TovixConnectionsAnswerma::isRinging() const { return TovixAlgCoreFieldLoad(&m_sFlags.bRinging) != 0; }
bool TovixConnectionsAnswerma::isPickedUp() const { return TovixAlgCoreFieldLoad(&m_sFlags.bPickedUp) != 0; }
bool TovixConnectionsAnswerma::isHungUp() const { return TovixAlgCoreFieldLoad(&m_sFlags.bHungUp) != 0; }
