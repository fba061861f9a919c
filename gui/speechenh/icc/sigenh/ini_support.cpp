/*
 * Turns numbers into INI text that keeps a fixed layout where it can and falls back to significant
 * digits where that layout would lose the value. The other floating-point helpers use fixedText
 * for the warning on non-finite values.
 */
#include "gui/speechenh/icc/sigenh/ini_support.h"

#include <cmath>

#include "core/runtime/message.h"
#include "ini/ini_text.h"

namespace sigenh_ini
{

QString fixedText(double value, int decimals, double fallback, const WarnKey& key, int width)
{
    if (!std::isfinite(value))
    {
        const QString text = QStringLiteral("Signal enhancement INI text: %1 is not a finite number (%2); its "
                                            "default %3 is written.")
                                 .arg(key.text().simplified(), QString::number(value), QString::number(fallback));
        TovixAlgCoreMessage(text.toUtf8().constData(), TOVIX_MESSAGE_WARNING);
        value = fallback;
    }
    // With two decimals the limit is 0.005: 0.004 is written as 0.004, while 0.006 keeps the fixed
    // layout. An exact zero is excluded, as its fixed text loses nothing.
    const double dHalfUnit = 0.5 * std::pow(10.0, -decimals);
    if (value != 0.0 && std::fabs(value) < dHalfUnit)
        return QStringLiteral("%1").arg(QString::number(value, 'g', 6), width);
    return iniFixedText(value, width, decimals);
}

QString exactText(double value, int decimals, double fallback, const WarnKey& key, int width)
{
    const QString fixed = fixedText(value, decimals, fallback, key, width);
    // fixedText replaced only its own copy, so value is still non-finite here and the text already
    // holds the default.
    if (!std::isfinite(value))
        return fixed;
    const float fValue = static_cast<float>(value);
    if (fixed.trimmed().toFloat() == fValue)
        return fixed;
    // Nine significant digits identify any float, so the search ends there at the latest.
    for (int digits = 6; digits <= 9; ++digits)
    {
        const QString text = QString::number(static_cast<double>(fValue), 'g', digits);
        if (text.toFloat() == fValue || digits == 9)
            return QStringLiteral("%1").arg(text, width);
    }
    return fixed;
}

QString generalText(T_FLOAT value, double fallback, const WarnKey& key)
{
    // Called for its warning only; the text is dropped.
    if (!std::isfinite(value))
    {
        (void)fixedText(value, 2, fallback, key);
        return QString::number(fallback, 'g', 6);
    }
    return QString::number(double(value), 'g', 6);
}

QString intText(int value, int width)
{
    return QStringLiteral("%1").arg(value, width);
}

QString crlf()
{
    return iniLineBreaks(1);
}

}  // namespace sigenh_ini
