#include "gui/medsigpro/mesigpro_subsel_algstruct.h"

#include "core/medsigpro/mesigpro_subsel.h"
#include "core/runtime/memman.h"
#include "core/runtime/shared_field.h"
#include "gui/medsigpro/mesigpro_ini_keys.h"
#include "ini/ini_line_break.h"
#include "ini/ini_text.h"

namespace
{

// Width of the key text behind the module key (with its leading blank).
const int kSubselKeyWidth = 20;
// Width of the right-justified values.
const int kSubselValueWidth = 5;

// The key of a channel's element as the file lays it out: the name padded
// to the key width, then the channel, two blanks (the reader drops the
// blanks and reads the key the table names).
QString subselChannelKey(const IniParamWriter& w, const QString& moduleKey, const void* pv, int iChannel)
{
    const QString index = QString::number(iChannel);
    QString name = w.key(pv).mid(moduleKey.size());
    name.chop(index.size());
    return moduleKey + name.leftJustified(kSubselKeyWidth, QLatin1Char(' ')) + index + QStringLiteral("  = ");
}

}  // namespace

TovixAlgstructMedsigproMesigproSigproSubsel::TovixAlgstructMedsigproMesigproSigproSubsel(
    tTovixAlgCoreMedsigproMesigproSigproSubsel* psSubsel, TovixPlotterCategory* /*pParent*/)
    : m_psSubsel(psSubsel)
{
}

QString TovixAlgstructMedsigproMesigproSigproSubsel::generateIniText() const
{
    const tTovixAlgCoreMedsigproMesigproSigproSubsel* ps = m_psSubsel;
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    const QString K = QString::fromUtf8(pcKey != nullptr ? pcKey : "");
    const IniParamWriter w(TovixAlgCoreMedsigproMesigproSigproSubselGetType()->ppsTables[0], ps, K);
    const QString I8 = mesigproIndent() + mesigproIndent();
    const QString activeKey = w.key(&ps->bActive);
    QString text = I8 + K + activeKey.mid(K.size()).leftJustified(kSubselKeyWidth, QLatin1Char(' ')) +
                   QStringLiteral("= ") + w.value(&ps->bActive) + kCrLf;
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        const int iOffset = TovixAlgCoreFieldLoad(&ps->piSubbandOffsetMeg[c]);
        const int iDirection = TovixAlgCoreFieldLoad(&ps->peSubbandDirection[c]);
        text += I8 + subselChannelKey(w, K, &ps->piSubbandOffsetMeg[c], c) +
                QStringLiteral("%1").arg(iOffset, kSubselValueWidth) + kCrLf;
        text += I8 + subselChannelKey(w, K, &ps->peSubbandDirection[c], c) +
                QStringLiteral("%1").arg(iDirection, kSubselValueWidth) +
                QStringLiteral(" % 0: LOWER_SUB, 1: UPPER_SUB") + kCrLf;
    }
    return text;
}
