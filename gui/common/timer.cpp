/*
 * Turns an embedded timer into INI text that the timer's init can read back. writeTimerIniSection
 * writes the activation and then walks the linked event list, giving each event's keys by its
 * place in that list. Event times are not copied but rebuilt from the event's frame by
 * timerSecondsText, which tries ever longer decimal texts and puts each one through frameOf until
 * the text leads back to the same frame. Nothing here changes the timer.
 */
#include "gui/common/timer.h"

#include "core/common/timer.h"
#include "core/runtime/helpers.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

namespace
{

// The frame the timer's init gives the text.
int frameOf(const QString& text, int iFrameshift, float fSampleRate)
{
    double dSeconds = 0.0;
    TovixAlgCoreParseFloat(text.toLatin1().constData(), &dSeconds);
    // The cast to T_FLOAT belongs to the round trip: a text is judged by the rounded value, not by
    // the double that was parsed.
    return TovixAlgCoreCommonTimerSecondsToFrame(static_cast<T_FLOAT>(dSeconds), iFrameshift, fSampleRate);
}

}  // namespace

QString timerSecondsText(int iFrame, int iFrameshift, float fSampleRate)
{
    // Written as a negation so that a NaN rate is caught as well as zero and negative ones; the
    // rate is a divisor below.
    if (!(fSampleRate > 0.0f) || iFrameshift <= 0)
        return QStringLiteral("0");
    // The frame's start time, or (where rounding puts the start just below
    // the frame) the middle of the frame: init truncates toward zero.
    const double dStart = static_cast<double>(iFrame) * iFrameshift / fSampleRate;
    // The half frame points away from zero, to match the truncation: for frame -3 the middle is
    // -3.5, which truncates back to -3, while -2.5 would give -2.
    const double dMiddle = (static_cast<double>(iFrame) + (iFrame < 0 ? -0.5 : 0.5)) * iFrameshift / fSampleRate;
    // Frame 100 with a shift of 128 at 48000 Hz starts at 0.26667 s. Two digits give "0.27", which
    // is frame 101.25 and so 101, and is refused; three digits give "0.267", which is 100.125 and
    // so 100, and is returned.
    for (int iDigits = 2; iDigits <= 17; ++iDigits)
        for (double dSeconds : {dStart, dMiddle})
        {
            const QString text = QString::number(dSeconds, 'g', iDigits);
            if (frameOf(text, iFrameshift, fSampleRate) == iFrame)
                return text;
        }
    // Reached when no candidate led back to the frame; the middle is the value farthest from both
    // neighbouring frames.
    return QString::number(dMiddle, 'g', 17);
}

QString writeTimerIniSection(const tTovixAlgCoreCommonTimer* psTimer, const QString& indent, const QString& prefix)
{
    const QString lineEnd = iniLineBreaks(1);
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(psTimer->psMemManagement);
    QString p = prefix;
    if (!p.isEmpty())
        p += QLatin1Char(' ');
    // The module's own key wins; the type's key stands in when the module has none.
    p += QString::fromUtf8(pcKey != nullptr ? pcKey : TovixAlgCoreCommonTimerGetType()->pcKey);

    char pcParentPath[TOVIX_TEXT_SIZE];
    pcParentPath[0] = '\0';
    TovixAlgCoreMemmanGetModulePath(TovixAlgCoreMemmanGetParent(psTimer->psMemManagement), pcParentPath,
                                    sizeof(pcParentPath));
    // The dot is part of what is removed from each event's path, so "a.b.gain" under the parent
    // "a.b" is written as "gain".
    const QString parentPath = QString::fromUtf8(pcParentPath) + QLatin1Char('.');

    QString text = indent + QStringLiteral("% --- Module activation ") + lineEnd;
    text += IniParamWriter(TovixAlgCoreCommonTimerGetType()->ppsTables[0], psTimer, p).line(indent, &psTimer->bActive);
    text += lineEnd;
    // The events' keys, numbered by their place in the list.
    const IniParamWriter w(TovixAlgCoreCommonTimerGetType()->ppsTables[1], psTimer, p);
    // n must advance with the list, since it numbers both the comment line and the key of the new
    // value.
    int n = 0;
    for (const tTovixAlgCoreCommonTimerEvent* e = psTimer->psEventFirst; e != nullptr; e = e->psNext, ++n)
    {
        QString path = QString::fromUtf8(e->pcValueToBeChanged);
        path.remove(parentPath);
        text += indent + QStringLiteral("% --- Settings of event ") + QString::number(n) + lineEnd;
        text += indent + w.key(&e->bActive) + QStringLiteral("            = ") + iniBoolText(e->bActive != 0) + lineEnd;
        // The address of fTimeInSeconds only selects the key; the value comes from iFrame.
        text += indent + w.key(&e->fTimeInSeconds) + QStringLiteral("     = ") +
                timerSecondsText(e->iFrame, psTimer->iFrameshift, psTimer->fSampleRate) + lineEnd;
        text += indent + w.key(e->pcValueGiven) + QStringLiteral("  = ") + path + lineEnd;
        text += indent + w.key(&e->iDataType) + QStringLiteral("          = ") +
                QString::fromLatin1(TovixAlgCoreSalGetDataTypeShortName(e->iDataType)) + lineEnd;
        text += indent + w.key(&e->iScale) + QStringLiteral("             = ") +
                QString::fromLatin1(TovixAlgCoreSalGetScaleName(e->iScale)) + lineEnd;
        // The key of the new value depends on the data type, so it is looked up per event instead
        // of through the writer w.
        const tTovixAlgCoreParam* psValue = TovixAlgCoreCommonTimerNewValueParam(e->iDataType);
        const QString valueKey =
            psValue != nullptr ? iniParamWrittenKeyText(psValue, p, n, 0, nullptr, psTimer) : QString();
        // iDataType tells which member of uValue is valid, so only that member may be read. A type
        // without a case gets no value line.
        switch (e->iDataType)
        {
        case TOVIX_SAL_TYPE_CHAR:
            text +=
                indent + valueKey + QStringLiteral("          = ") + QString(QLatin1Char(e->uValue.cChar)) + lineEnd;
            break;
        case TOVIX_SAL_TYPE_INT:
            text += indent + valueKey + QStringLiteral("          = ") + QString::number(e->uValue.iInt) + lineEnd;
            break;
        case TOVIX_SAL_TYPE_FLOAT:
            text += indent + valueKey + QStringLiteral("          = ") + iniFloatText(e->uValue.fFloat) + lineEnd;
            break;
        case TOVIX_SAL_TYPE_BOOL:
            text += indent + valueKey + QStringLiteral("          = ") + iniBoolText(e->uValue.bBool != 0) + lineEnd;
            break;
        case TOVIX_SAL_TYPE_COMPLEX:
            text += indent + valueKey + QStringLiteral(".re       = ") + iniFloatText(e->uValue.cComplex.re) + lineEnd;
            text += indent + valueKey + QStringLiteral(".im       = ") + iniFloatText(e->uValue.cComplex.im) + lineEnd;
            break;
        default:
            break;
        }
    }
    return text;
}
