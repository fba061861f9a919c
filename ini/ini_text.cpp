#include "ini/ini_text.h"

#include "core/runtime/maths.h"
#include "core/runtime/message.h"

#include <QFile>
#include <QSaveFile>

#include <cmath>
#include <cstdint>

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// Width of a rule line after its indent and "%", and of the subsection line
// after its indent and name.
const int kRuleDashes = 113;
const int kSubsectionDashes = 108;

// The reader keeps at most 255 characters of a line.
const int kMaxLineBytes = 255;

void warn(const QString& text)
{
    TovixAlgCoreMessage(text.toUtf8().constData(), TOVIX_MESSAGE_WARNING);
}

// 'g' with six significant digits; NaN cannot be read back as anything
// meaningful and is written as 0.
QString numberText(double value)
{
    if (std::isnan(value))
    {
        warn(QStringLiteral("INI: A value that is not a number was written as 0."));
        return QStringLiteral("0");
    }
    return QString::number(value, 'g', 6);
}

QString floatText(float value)
{
    return numberText(static_cast<double>(value));
}

bool validTiming(float sampleRate, int frameShift, const char* what)
{
    if (sampleRate > 0.0f && frameShift > 0)
        return true;
    warn(QStringLiteral("INI: %1 cannot be converted with sample rate %2 and frame shift %3; written as 0.")
             .arg(QString::fromLatin1(what))
             .arg(static_cast<double>(sampleRate))
             .arg(frameShift));
    return false;
}

} // namespace

QString iniVersionText()
{
    return QStringLiteral("3.4.0");
}

QString iniBoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString iniLineBreaks(int n)
{
    return iniRepeatText(kLineEnd, n);
}

QString iniRepeatText(const QString& text, int n)
{
    return n > 0 ? text.repeated(n) : QString();
}

namespace {

// A rule line appended to the text (a file has hundreds: one allocation for
// the whole header).
void appendRuleLine(QString& text, const QString& indent)
{
    text += indent;
    text += QLatin1Char('%');
    const int dashes = kRuleDashes - indent.length();
    if (dashes > 0)
        text.resize(text.size() + dashes, QLatin1Char('-'));
    text += kLineEnd;
}

} // namespace

QString iniRuleLine(const QString& indent)
{
    QString text;
    text.reserve(indent.length() + kRuleDashes + 3);
    appendRuleLine(text, indent);
    return text;
}

QString iniSectionHeader(const QString& indent, const QString& title)
{
    QString text;
    text.reserve(3 * indent.length() + 2 * kRuleDashes + title.length() + 12);
    appendRuleLine(text, indent);
    text += indent;
    text += QLatin1String("% ");
    text += title;
    text += kLineEnd;
    appendRuleLine(text, indent);
    return text;
}

QString iniSubsectionLine(const QString& indent, const QString& name)
{
    return indent + QStringLiteral("% --- ") + name + QLatin1Char(' ') +
           iniRepeatText(QStringLiteral("-"), kSubsectionDashes - indent.length() - name.length()) + kLineEnd;
}

QString iniKeyPadding(const QString& key, int column)
{
    const int blanks = column - key.length() - 2;
    if (blanks <= 0)
        return key + QStringLiteral(" = ");
    return key + QString(blanks, QLatin1Char(' ')) + QStringLiteral("= ");
}

QString iniCommentBlock(const QString& text, int indentWidth)
{
    const int n = indentWidth < 0 ? 0 : (indentWidth > 110 ? 110 : indentWidth);
    const QString indent(n, QLatin1Char(' '));
    QString result = iniRuleLine(indent);
    if (text.length() <= 115)
    {
        result += indent + QStringLiteral("% ") + text + kLineEnd;
    }
    else
    {
        const int width = 111 - n;
        const int lines = text.length() / width + 1;
        QString rest = text;
        for (int i = 0; i < lines; ++i)
        {
            if (rest.startsWith(QLatin1Char(' ')))
                rest.remove(0, 1);
            const QString piece = rest.left(width);
            result += indent + QStringLiteral("% ") + piece;
            if (piece.length() >= width)
                result += piece.at(width - 1) == QLatin1Char(' ') ? kLineEnd : QStringLiteral("-") + kLineEnd;
            else
                result += kLineEnd;
            rest.remove(0, width);
        }
    }
    return result + iniRuleLine(indent);
}

QString iniFloatText(float value)
{
    return floatText(value);
}

QString iniDoubleText(double value)
{
    return numberText(value);
}

QString iniFixedText(double value, int width, int decimals)
{
    if (std::isnan(value))
    {
        warn(QStringLiteral("INI: A value that is not a number was written as 0."));
        value = 0.0;
    }
    // As QString::arg(value, width, 'f', decimals) formats it (blanks in
    // front for a positive width, behind for a negative one), without
    // parsing a "%1" text: writers write thousands of these.
    const QString number = std::isinf(value) ? QString::fromLatin1(value < 0 ? "-inf" : "inf")
                                             : QString::number(value, 'f', decimals);
    const int blanks = (width < 0 ? -width : width) - number.size();
    if (blanks <= 0)
        return number;
    QString text;
    text.reserve(number.size() + blanks);
    if (width < 0)
        text += number;
    text.resize(blanks + (width < 0 ? number.size() : 0), QLatin1Char(' '));
    if (width > 0)
        text += number;
    return text;
}

QString iniDbText(float linear)
{
    return floatText(TovixAlgCoreMathLinearToDb(linear)) + QStringLiteral(" % dB");
}

QString iniSmoothingConstantText(float smoothing, float sampleRate, int frameShift)
{
    // Inverse of the reader's dB/s-to-smoothing-constant conversion, in
    // single precision and in this order so the text stays the same
    // everywhere it is written.
    float rate = 0.0f;
    if (validTiming(sampleRate, frameShift, "A smoothing constant"))
        rate = std::log10(1.0f - smoothing) * ((sampleRate * -20.0f) / static_cast<float>(frameShift));
    return floatText(rate) + QStringLiteral(" % dB/s");
}

QString iniIncrementFactorText(float factor, float sampleRate, int frameShift)
{
    float rate = 0.0f;
    if (validTiming(sampleRate, frameShift, "An increment factor"))
        rate = std::log10(factor) * ((sampleRate * 20.0f) / static_cast<float>(frameShift));
    return floatText(rate) + QStringLiteral(" % dB/s");
}

QString iniSecondsText(int frames, float sampleRate, int frameShift)
{
    float seconds = 0.0f;
    if (validTiming(sampleRate, frameShift, "A frame count"))
    {
        // The sample count can exceed the int range for long times.
        const int64_t samples = static_cast<int64_t>(frames) * frameShift;
        seconds = static_cast<float>(samples) / sampleRate;
    }
    return floatText(seconds) + QStringLiteral(" % seconds");
}

namespace
{

bool keepableChar(QChar c)
{
    return c != QLatin1Char('%') && c != QLatin1Char('"') && c != QLatin1Char('\r') && c != QLatin1Char('\n');
}

}  // namespace

bool iniTextKeepable(const QString& text)
{
    for (QChar c : text)
        if (!keepableChar(c))
            return false;
    return true;
}

QString iniBareOrQuotedText(const QString& text)
{
    for (QChar c : text)
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char(';') || !keepableChar(c))
            return iniQuotedText(text);
    return text;
}

QString iniQuotedText(const QString& text)
{
    QString value = text;
    bool replaced = false;
    for (QChar& c : value)
    {
        if (!keepableChar(c))
        {
            c = QLatin1Char('_');
            replaced = true;
        }
    }
    if (replaced)
        warn(QStringLiteral("INI: The text \"%1\" holds characters a configuration file cannot keep "
                            "('%', '\"' or a line break); they were written as '_'.")
                 .arg(value));
    if (value.toUtf8().size() + 2 > kMaxLineBytes)
        warn(QStringLiteral("INI: The text \"%1\" is longer than a configuration line can hold; it will be cut when read.")
                 .arg(value));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

QString iniFileHeader(const QString& title, IniHeaderStyle style, const QDateTime& when)
{
    const QString spacer = style == IniHeaderStyle::BarePercent ? QStringLiteral("%") : QStringLiteral("% ");
    QString text = iniRuleLine(QString());
    text += QStringLiteral("% ToVIX configuration file --- ") + title + kLineEnd;
    text += spacer + kLineEnd;
    if (style != IniHeaderStyle::NoGenerationNote)
    {
        text += QStringLiteral("% This file was automatically generated using the ToVIX ini file generation mechanism.") +
                kLineEnd;
        text += spacer + kLineEnd;
    }
    text += QStringLiteral("% Date of generation: ") + when.toString(QStringLiteral("dd.MM.yyyy")) + kLineEnd;
    text += QStringLiteral("% Time of generation: ") + when.toString(QStringLiteral("hh:mm")) + QStringLiteral(" h") +
            kLineEnd;
    text += QStringLiteral("% ToVIX version:      ") + iniVersionText() + kLineEnd;
    text += iniRuleLine(QString());
    return text;
}

QByteArray iniFileBytes(const QString& text)
{
    return text.toUtf8();
}

bool writeIniFile(const QString& path, const QString& text)
{
    const QByteArray bytes = iniFileBytes(text);
    QSaveFile file(path);
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!ok)
    {
        const QString message = QStringLiteral("INI: Could not write %1!").arg(path);
        TovixAlgCoreMessage(message.toUtf8().constData(), TOVIX_MESSAGE_ERROR);
    }
    return ok;
}
