/*
 * Answers the text requests of the remote control. A request ends at '|' and holds commands
 * separated by '%', each split at ':' into verb, path, kind and value; the commands run in order
 * and their replies are joined the same way. Login state lives in the caller's session, so a Pw
 * command opens the way for the Get and Set commands after it. Paths lead to start and stop
 * notifications, the self-test counter, or the gain mapping and correction sums of the
 * noise-dependent gain control. Finished replies go to the owner's queue and back to the caller.
 */
#include "connections/tcpip/remote_command_interpreter.h"

#include "connections/tcpip/tcpip.h"
#include "core/hwtest/hwtest.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/icc/splittereq/ndgc.h"
#include "core/speechenh/icc/splittereq/splittereq.h"
#include "core/speechenh/speechenh.h"
#include "core/top/algcore.h"

#include <QList>
#include <QVarLengthArray>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{

typedef tTovixAlgCoreSpeechenhIccSplitterEqNDGC tNd;

const char kRemoteInfo[] = "Info:";
const char kRemoteErrorPath[] = "Error:Path";
const char kRemoteErrorValue[] = "Error:Value";
// Longest reply text a warning quotes.
const int kRemoteLoggedReplyBytes = 300;
// Longest dimension of a mapping kind, in digits.
const int kRemoteMaxDimensionDigits = 6;

// The noise-dependent gain control of the ICC's splitter and equaliser, or
// null when a record on the way does not exist.
tNd* remoteNdgcOf(tTovixAlgCore* psCore)
{
    // Each level needs its enable flag and its record before the next pointer is followed. The
    // last pointer is returned unchecked, so callers test the result for null.
    if (psCore == nullptr || !psCore->sMainParams.bSpeechenhEnabled || psCore->psSpeechenh == nullptr)
        return nullptr;
    tTovixAlgCoreSpeechenh* psSe = psCore->psSpeechenh;
    if (!psSe->bIccEnabled || psSe->psIcc == nullptr || psSe->psIcc->psSplitterEq == nullptr)
        return nullptr;
    return psSe->psIcc->psSplitterEq->psNdgc;
}

// Loudspeakers of listener seat iPos of row 0; -1 when the seat does not
// exist.
int remoteLoudspeakersOfRow0(const tNd* ps, int iPos)
{
    // Only the upper bound of iPos is checked; callers pass 0 or 1. A result of -1 means there is
    // no such seat, while 0 means a seat without loudspeakers, and mapping() treats the two
    // differently.
    if (ps->iNumRows < 1 || ps->piNumListenersPerRow == nullptr || iPos >= ps->piNumListenersPerRow[0] ||
        ps->ppsLspsForListener == nullptr || ps->ppsLspsForListener[0] == nullptr)
        return -1;
    const int n = ps->ppsLspsForListener[0][iPos].iNumLsps;
    return n > 0 ? n : 0;
}

QByteArray remoteNumberText(double d)
{
    // Six significant digits in the shortest form, independent of the locale.
    return QByteArray::number(d, 'g', 6);
}

// The first six sections joined by '.' (the path a reply names).
QByteArray remoteSixSections(const QList<QByteArray>& sections)
{
    // Sections beyond the sixth are accepted by the path tests but do not appear in the reply.
    QByteArray path;
    for (int i = 0; i < sections.size() && i < 6; ++i)
    {
        if (i > 0)
            path += '.';
        path += sections[i];
    }
    return path;
}

// The four bracketed numbers after the first '[' of a mapping kind
// ("T_FLOAT[2][8][5][3]"); false when the kind holds anything else.
bool remoteParseDimensions(const QByteArray& kind, int aiDims[4])
{
    // Text before the first bracket is not examined, so the type name does not matter here.
    int i = kind.indexOf('[');
    if (i < 0)
        return false;
    for (int d = 0; d < 4; ++d)
    {
        if (d > 0)
        {
            if (i >= kind.size() || kind[i] != '[')
                return false;
        }
        ++i;  // past '['
        int iValue = 0, iDigits = 0;
        while (i < kind.size() && kind[i] >= '0' && kind[i] <= '9')
        {
            // Counting digits before multiplying keeps iValue at 999999 or less, which cannot
            // overflow an int.
            if (++iDigits > kRemoteMaxDimensionDigits)
                return false;
            iValue = iValue * 10 + (kind[i] - '0');
            ++i;
        }
        if (iDigits == 0 || i >= kind.size() || kind[i] != ']')
            return false;
        ++i;  // past ']'
        aiDims[d] = iValue;
    }
    // Anything after the fourth ']' makes the kind invalid, including a fifth dimension.
    return i == kind.size();
}

// A number of a mapping value: a text that is no number gives 0; false for
// a number that is not finite as a float ("nan", "inf", 1e39).
bool remoteParseNumber(const QByteArray& text, float* pfValue)
{
    // An empty entry between two separators is no number either and therefore counts as 0.
    bool bOk = false;
    const double d = text.toDouble(&bOk);
    if (!bOk)
    {
        // Qt says "not ok" for an overflow too, and hands back infinity.
        if (std::isinf(d))
            return false;
        *pfValue = 0.0f;
        return true;
    }
    const float f = static_cast<float>(d);
    if (!std::isfinite(f))
        return false;
    *pfValue = f;
    return true;
}

// Printable ASCII of a text for the log (other bytes as '?'), cut.
QByteArray remoteLoggable(const QByteArray& text)
{
    QByteArray out = text.left(kRemoteLoggedReplyBytes);
    // Line breaks become '?' too, so a reply stays on one log line; a character of several UTF-8
    // bytes gives several '?'.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
            c = '?';
    if (text.size() > kRemoteLoggedReplyBytes)
        out += "...";
    return out;
}

// One parsed number with its place in the mapping. iType is its position within the point: 0 gain,
// 1 noise level, 2 increase rate, 3 decrease rate.
struct RemoteMappingWrite
{
    int iType;
    float fValue;
    int iTalker;
    int iBand;
    int iPoint;
};

}  // namespace

RemoteCommandInterpreter::RemoteCommandInterpreter(tTovixAlgCore* psCore, TovixConnectionsTcpip* pOwner)
    : m_psCore(psCore), m_pOwner(pOwner)
{
}

bool RemoteCommandInterpreter::passwordMatches(const QByteArray& given, const QByteArray& expected)
{
    // Every byte of the longer text is visited whatever the contents.
    const int n = given.size() > expected.size() ? given.size() : expected.size();
    // Starting from the length difference is needed because the shorter text is padded with zero
    // bytes below: "ab" and "ab" plus a zero byte would otherwise compare equal.
    unsigned int uDiff = static_cast<unsigned int>(given.size() ^ expected.size());
    for (int i = 0; i < n; ++i)
    {
        const unsigned char a = i < given.size() ? static_cast<unsigned char>(given[i]) : 0u;
        const unsigned char b = i < expected.size() ? static_cast<unsigned char>(expected[i]) : 0u;
        uDiff |= static_cast<unsigned int>(a ^ b);
    }
    return uDiff == 0;
}

QByteArray RemoteCommandInterpreter::handleRequest(const QByteArray& request, const QString& password,
                                                   Session* psSession)
{
    const QByteArray reply = interpret(request, password, psSession);
    if (m_pOwner != nullptr)
        m_pOwner->queueText(reply);
    // The whole joined reply is searched, so one failed command among several raises a single
    // warning that quotes the reply of all of them.
    if (reply.contains("Error"))
    {
        // Outside input can raise these at will: limited, and only the reply
        // (never the request, which may hold a password).
        const QByteArray text = "TCP/IP connection: " + remoteLoggable(reply);
        TovixAlgCoreMessageLimited(&m_sErrorLimiter, text.constData(), TOVIX_MESSAGE_WARNING);
    }
    return reply;
}

QByteArray RemoteCommandInterpreter::interpret(const QByteArray& request, const QString& password, Session* psSession)
{
    // Whatever follows the first '|' is ignored. A request without one runs no command, and its
    // error reply carries no closing '|'.
    const int iBar = request.indexOf('|');
    if (iBar < 0)
        return QByteArrayLiteral("Error:Transmission");
    QByteArray body = request.left(iBar);
    // With '#' present only the text between the first and second '#' counts: "x#Get:a:b#y|" is
    // handled as "Get:a:b".
    if (body.contains('#'))
        body = body.split('#').at(1);
    // Without a session of the caller, a login holds for the commands of this one request only.
    Session sLocal;
    if (psSession == nullptr)
        psSession = &sLocal;
    psSession->bFailedInRequest = false;
    const QByteArray expected = password.toUtf8();
    QByteArray reply;
    // split() returns at least one element, so an empty body still gets one reply,
    // "Error:Command", and command() can read fields[0] unchecked.
    const QList<QByteArray> commands = body.split('%');
    for (int c = 0; c < commands.size(); ++c)
    {
        if (c > 0)
            reply += '%';
        reply += command(commands[c].split(':'), expected, psSession);
    }
    reply += '|';
    return reply;
}

QByteArray RemoteCommandInterpreter::command(const QList<QByteArray>& fields, const QByteArray& password,
                                             Session* psSession)
{
    const QByteArray& verb = fields[0];
    if (verb == "Pw")
    {
        // After the first wrong password of a request, later ones are refused without being
        // compared. "Pw:a%Pw:b%Pw:c" with a wrong first entry thus tests one password and counts
        // one failure, even if b or c would match.
        const bool bMatch =
            !psSession->bFailedInRequest && passwordMatches(fields.size() > 1 ? fields[1] : QByteArray(), password);
        // A failed Pw also ends an earlier login of the session.
        psSession->bLoggedIn = bMatch;
        if (bMatch)
            ++psSession->iSucceededLogins;
        else if (!psSession->bFailedInRequest)
        {
            ++psSession->iFailedLogins;
            psSession->bFailedInRequest = true;
        }
        return bMatch ? QByteArrayLiteral("Pw:Success") : QByteArrayLiteral("Pw:Failed");
    }
    // Only the reply is made here, and no login is needed for it.
    if (verb == "Disco")
        return QByteArrayLiteral("Disconnected");
    const bool bGet = verb == "Get", bSet = verb == "Set";
    if (!bGet && !bSet)
        return QByteArrayLiteral("Error:Command");
    // An empty configured password turns the login check off for Get and Set.
    if (!password.isEmpty() && !psSession->bLoggedIn)
        return QByteArrayLiteral("Error:Login");
    // Verb, path and kind at least.
    if (fields.size() < 3)
        return QByteArrayLiteral("Error:Command");
    return path(bSet, fields);
}

QByteArray RemoteCommandInterpreter::path(bool bSet, const QList<QByteArray>& fields)
{
    const QList<QByteArray> s = fields[1].split('.');
    // The bounds test makes a path that is too short fail to match instead of reading past the
    // list.
    auto is = [&s](int i, const char* pcName) { return i < s.size() && s[i] == pcName; };
    if (is(0, "Gui"))
    {
        if (!is(1, "Pc"))
            return kRemoteErrorPath;
        if (is(2, "startAudioProcessing"))
        {
            if (bSet)
            {
                TovixAlgCoreNotifyGui("Tovix.System.Start");
                return QByteArrayLiteral("Info:Gui.Pc.startAudioProcessing:SIGNAL");
            }
            // Get changes nothing: it names the start path while processing runs, and the stop
            // path when it does not or when there is no core.
            const bool bRunning = m_psCore != nullptr && m_psCore->bRun.load() != 0;
            return bRunning ? QByteArrayLiteral("Info:Gui.Pc.startAudioProcessing:SIGNAL")
                            : QByteArrayLiteral("Info:Gui.Pc.stopAudioProcessing:SIGNAL");
        }
        if (is(2, "stopAudioProcessing"))
        {
            // Either verb stops.
            TovixAlgCoreNotifyGui("Tovix.System.Stop");
            return QByteArrayLiteral("Info:Gui.Pc.stopAudioProcessing:SIGNAL");
        }
        return kRemoteErrorPath;
    }
    if (is(0, "AlgCore"))
    {
        if (!is(1, "Speechenh") || !is(2, "Icc"))
            return kRemoteErrorPath;
        // The verb is not passed on, so Get starts or stops the self-test just as Set does.
        if (is(3, "startSelftest"))
            return selftest(true);
        if (is(3, "stopSelftest"))
            return selftest(false);
        if (is(3, "SplitterEq") && is(4, "NDGC") && is(5, "MappingNoiseGain"))
            return mapping(bSet, s, fields);
        return kRemoteErrorPath;
    }
    if (is(0, "AlgStruct"))
    {
        // The correction is read-only: a Set gets the same answer as a Get and writes nothing.
        if (is(1, "Speechenh") && is(2, "Icc") && is(3, "SplitterEq") && is(4, "NDGC") && is(5, "GlobalCorrection"))
            return globalCorrection(s, fields);
        return kRemoteErrorPath;
    }
    return kRemoteErrorPath;
}

QByteArray RemoteCommandInterpreter::selftest(bool bStart)
{
    if (m_psCore == nullptr || !m_psCore->sMainParams.bHwTestEnabled || m_psCore->psHwtest == nullptr)
        return QByteArrayLiteral("Info:AlgCore.startSelftest:NOT_ENABLED");
    // 0 starts a test run, -1 ends it; the processing thread reads the
    // counter once per frame.
    TovixAlgCoreFieldStore(&m_psCore->psHwtest->iFrameCounter, bStart ? 0 : -1);
    return QByteArrayLiteral("Info:AlgCore.startSelftest:SIGNAL");
}

QByteArray RemoteCommandInterpreter::mapping(bool bSet, const QList<QByteArray>& sections,
                                             const QList<QByteArray>& fields)
{
    tNd* ps = remoteNdgcOf(m_psCore);
    if (ps == nullptr)
        return kRemoteErrorPath;
    // Listener seat 0 of row 0 gives the talker dimension, both for the Get reply and for the
    // limits of a Set.
    const int L0 = remoteLoudspeakersOfRow0(ps, 0);
    if (L0 < 0)
        return kRemoteErrorPath;
    const QByteArray head = kRemoteInfo + remoteSixSections(sections) + ':';
    if (!bSet)
    {
        const int M = ps->iNumMelBands, P = ps->iNumMappingPoints;
        // With 2 loudspeakers, 8 bands and 5 points the kind reads "T_FLOAT[2][8][5][3]". In the
        // value, '_' separates talkers, ';' bands, ',' points and '/' the three numbers of a
        // point.
        QByteArray reply = head + "T_FLOAT[" + QByteArray::number(L0) + "][" + QByteArray::number(M) + "][" +
                           QByteArray::number(P) + "][3]:";
        QVarLengthArray<tTovixNdgcPoint, 64> points(P > 0 ? P : 1);
        for (int l = 0; l < L0; ++l)
        {
            if (l > 0)
                reply += '_';
            for (int m = 0; m < M; ++m)
            {
                if (m > 0)
                    reply += ';';
                const int n = TovixAlgCoreSpeechenhIccSplitterEqNDGCGetPoints(ps, 0, 0, l, 0, m, points.data(), P);
                for (int k = 0; k < P; ++k)
                {
                    if (k > 0)
                        reply += ',';
                    // Points beyond the n delivered are written as zeros, so the value always has
                    // as many points as the kind announces.
                    const tTovixNdgcPoint p = k < n ? points[k] : tTovixNdgcPoint{0.0f, 0.0f, 0.0f};
                    reply += remoteNumberText(p.fGaindB) + '/' + remoteNumberText(p.fNoisedB) + '/' + remoteNumberText(p.fSlope);
                }
            }
        }
        return reply;
    }

    const QByteArray& kind = fields[2];
    int aiDims[4] = {0, 0, 0, 0};
    if (!remoteParseDimensions(kind, aiDims))
        return QByteArrayLiteral("Error:Setup:Kind");
    // Sizes may be smaller than the real table; then only the leading talkers, bands and points
    // are written.
    const int T = aiDims[0], B = aiDims[1], Q = aiDims[2], V = aiDims[3];
    // Seat position 1 of row 0 takes the mirrored talkers where it exists.
    const int L1 = remoteLoudspeakersOfRow0(ps, 1);
    if (T > L0 || (L1 >= 0 && T > L1))
        return QByteArrayLiteral("Error:Setup:Talker");
    if (B > ps->iNumMelBands)
        return QByteArrayLiteral("Error:Setup:Sbb");
    if (Q > ps->iNumMappingPoints)
        return QByteArrayLiteral("Error:Setup:MappingPoints");
    // Checked after the dimensions, so a request with a wrong size and no value reports the size.
    if (fields.size() < 4)
        return kRemoteErrorValue;
    const QByteArray& value = fields[3];

    // Every number is checked before the first one is written.
    std::vector<RemoteMappingWrite> writes;
    // The dimensions are upper limits, not required counts: missing entries leave the stored
    // values alone and surplus ones are skipped. For "T_FLOAT[1][1][2][2]" and "3/40,6/50" four
    // writes result: gain 3 and noise 40 for point 0, gain 6 and noise 50 for point 1.
    const QList<QByteArray> talkers = value.split('_');
    for (int t = 0; t < T && t < talkers.size(); ++t)
    {
        const QList<QByteArray> bands = talkers[t].split(';');
        for (int b = 0; b < B && b < bands.size(); ++b)
        {
            const QList<QByteArray> points = bands[b].split(',');
            for (int q = 0; q < Q && q < points.size(); ++q)
            {
                const QList<QByteArray> numbers = points[q].split('/');
                // Gain, noise level, increase and decrease rate; any further
                // number is ignored.
                for (int v = 0; v < V && v < numbers.size() && v < 4; ++v)
                {
                    float f = 0.0f;
                    // Returning here leaves the mapping untouched, even if many numbers before
                    // this one were valid.
                    if (!remoteParseNumber(numbers[v], &f))
                        return kRemoteErrorValue;
                    writes.push_back(RemoteMappingWrite{v, f, t, b, q});
                }
            }
        }
    }
    // When seat 1 exists, each number is written twice, once per seat.
    const int iPositions = L1 >= 0 ? 2 : 1;
    for (const RemoteMappingWrite& w : writes)
        for (int s = 0; s < iPositions; ++s)
        {
            // Seat 1 takes the talker index as it is, while seat 0 swaps the first two: talker 0
            // goes to slot 1 and talker 1 to slot 0.
            const int iSlot = std::abs(w.iTalker + s - 1);
            // An index the setter refuses is reported by its own warning.
            TovixAlgCoreSpeechenhIccSplitterEqNDGCParam(ps, w.iType, w.fValue, 0, s, iSlot, 0, w.iBand, w.iPoint);
        }
    // Kind and value are echoed from the request, not read back, so ignored entries and texts that
    // counted as 0 appear unchanged.
    return head + kind + ':' + value;
}

QByteArray RemoteCommandInterpreter::globalCorrection(const QList<QByteArray>& sections,
                                                      const QList<QByteArray>& fields)
{
    tNd* ps = remoteNdgcOf(m_psCore);
    if (ps == nullptr)
        return kRemoteErrorPath;
    const tTovixAlgCoreSpeechenhIccSplitterEqNDGCCorrection c =
        TovixAlgCoreSpeechenhIccSplitterEqNDGCGlobalCorrectionSums(ps);
    // fields[2] exists because command() refuses a Get or Set with fewer than three fields. The
    // kind is echoed without being checked, followed by the gain and noise sums joined by '_'.
    return kRemoteInfo + remoteSixSections(sections) + ':' + fields[2] + ':' + remoteNumberText(c.fGain) + '_' + remoteNumberText(c.fNoise);
}

// Hands the owner a text that answers no request; without an owner it does nothing.
void RemoteCommandInterpreter::notifyProcessingStarted()
{
    if (m_pOwner != nullptr)
        m_pOwner->queueText(QByteArray(startedNotification()));
}

// Counterpart for the end of processing, with the same handling of a null owner.
void RemoteCommandInterpreter::notifyProcessingStopped()
{
    if (m_pOwner != nullptr)
        m_pOwner->queueText(QByteArray(stoppedNotification()));
}
