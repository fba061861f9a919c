// Plotter file blocks of categories, scenarios and channels.

#include "plotter/plotter_file.h"
#include "ini/ini_line_break.h"

#include <cmath>

#include "core/runtime/config.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "ini/ini_text.h"
#include "plotter/plotter_scenario.h"

namespace
{

QString fileNameOf(const tTovixAlgCoreConfig* list)
{
    char pcName[TOVIX_CONFIG_TEXT_SIZE];
    if (TovixAlgCoreConfigGetString("", "FileName", pcName, list) == 0)
        return QString::fromUtf8(pcName);
    return QStringLiteral("Plotter file");
}

bool readText(const tTovixAlgCoreConfig* list, const QString& prefix, const char* key, QByteArray* text)
{
    char pcValue[TOVIX_CONFIG_TEXT_SIZE];
    if (TovixAlgCoreConfigGetString(prefix.toUtf8().constData(), key, pcValue, list) != 0)
        return false;
    *text = QByteArray(pcValue);
    return true;
}

QString rangeText(double minimum, double maximum, bool minimumExclusive)
{
    return (minimumExclusive ? QStringLiteral("above ") + QString::number(minimum) + QStringLiteral(" up to ")
                             : QString::number(minimum) + QStringLiteral("..")) +
           QString::number(maximum);
}
}  // namespace

// ----------------------------------------------------------------- helpers

QString plotterIniNumber(double value)
{
    return iniDoubleText(value).rightJustified(4, QLatin1Char(' '));
}

QString plotterIniNumber(int value)
{
    return QString::number(value).rightJustified(4, QLatin1Char(' '));
}

QString plotterIniLabel(const QString& label)
{
    QString text = label;
    bool replaced = false;
    for (QChar& c : text)
    {
        if (c == QLatin1Char(' '))
            c = QLatin1Char('_');
        else if (c == QLatin1Char('%') || c == QLatin1Char(';') || c == QLatin1Char('"') || c.unicode() < 0x20)
        {
            c = QLatin1Char('_');
            replaced = true;
        }
    }
    if (replaced)
    {
        const QString message = QStringLiteral("Plotter: The label \"") + text +
                                QStringLiteral("\" held characters a plotter file cannot keep; they were written as '_'.");
        TovixAlgCoreMessage(message.toUtf8().constData(), TOVIX_MESSAGE_WARNING);
    }
    return text;
}

void plotterRangeWarning(const tTovixAlgCoreConfig* list, const QString& key, const QString& read,
                         const QString& range, const QString& used)
{
    const QString message = fileNameOf(list) + QStringLiteral(": ") + key + QStringLiteral(" = ") + read +
                            QStringLiteral(" is out of range (") + range + QStringLiteral("), using ") + used +
                            QStringLiteral(".");
    TovixAlgCoreMessage(message.toUtf8().constData(), TOVIX_MESSAGE_WARNING);
}

bool plotterReadInt(const tTovixAlgCoreConfig* list, const QString& prefix, const char* key, int minimum,
                    int maximum, int* value)
{
    QByteArray text;
    if (!readText(list, prefix, key, &text))
        return false;
    double parsed = 0.0;
    const bool number = TovixAlgCoreParseFloat(text.constData(), &parsed) == 0;
    if (!number || !(parsed >= minimum && parsed <= maximum) || parsed != std::floor(parsed))
        plotterRangeWarning(list, prefix + QString::fromLatin1(key), QString::fromUtf8(text),
                            QString::number(minimum) + QStringLiteral("..") + QString::number(maximum),
                            QString::number(*value));
    else
        *value = static_cast<int>(parsed);
    return true;
}

bool plotterReadDouble(const tTovixAlgCoreConfig* list, const QString& prefix, const char* key, double minimum,
                       double maximum, bool minimumExclusive, double* value)
{
    QByteArray text;
    if (!readText(list, prefix, key, &text))
        return false;
    double parsed = 0.0;
    const bool number = TovixAlgCoreParseFloat(text.constData(), &parsed) == 0;
    const bool above = minimumExclusive ? parsed > minimum : parsed >= minimum;
    if (!number || !above || !(parsed <= maximum))
        plotterRangeWarning(list, prefix + QString::fromLatin1(key), QString::fromUtf8(text),
                            rangeText(minimum, maximum, minimumExclusive), iniDoubleText(*value));
    else
        *value = parsed;
    return true;
}

bool plotterReadFloat(const tTovixAlgCoreConfig* list, const QString& prefix, const char* key, double minimum,
                      double maximum, bool minimumExclusive, float* value)
{
    double d = *value;
    const bool found = plotterReadDouble(list, prefix, key, minimum, maximum, minimumExclusive, &d);
    *value = static_cast<float>(d);
    return found;
}

bool plotterReadBool(const tTovixAlgCoreConfig* list, const QString& prefix, const char* key, bool* value)
{
    T_BOOL b = 0;
    if (TovixAlgCoreConfigGetBool(prefix.toUtf8().constData(), key, &b, list) != 0)
        return false;
    *value = b != 0;
    return true;
}

bool plotterReadString(const tTovixAlgCoreConfig* list, const QString& prefix, const char* key, QString* value)
{
    QByteArray text;
    if (!readText(list, prefix, key, &text))
        return false;
    *value = QString::fromUtf8(text);
    return true;
}

// ---------------------------------------------------------------- category

QString TovixPlotterCategory::iniKeyPrefix() const
{
    QString prefix = getFullName();
    prefix.remove(QLatin1Char(' '));
    prefix.remove(QLatin1Char('\t'));
    return prefix;
}

QString TovixPlotterCategory::generateIniText() const
{
    return getFullName() + QStringLiteral(" Active               = ") + iniBoolText(m_active) + kCrLf;
}

void TovixPlotterCategory::readIni(const tTovixAlgCoreConfig* list)
{
    plotterReadBool(list, iniKeyPrefix(), "Active", &m_active);
}

// ---------------------------------------------------------------- scenario

namespace
{
struct PlotSettingName
{
    int kind;
    const char* text;
};
const PlotSettingName kPlotSettings[] = {
    {0, "none"},        {1, "timedomain"}, {2, "freqdomain"},  {3, "timedomain_and_freqdomain"},
    {4, "subbands"},    {6, "freqdomain_and_subbands"},        {8, "angular"},
    {16, "circular"},   {32, "colordomain"},                   {64, "spectrogram"},
};
}  // namespace

QString TovixPlotterScenario::plotSettingText(int kind)
{
    for (const PlotSettingName& entry : kPlotSettings)
        if (entry.kind == kind)
            return QString::fromLatin1(entry.text);
    return QStringLiteral("none");
}

int TovixPlotterScenario::parsePlotSetting(const QString& text, int* kind)
{
    for (const PlotSettingName& entry : kPlotSettings)
        if (text == QLatin1String(entry.text))
        {
            *kind = entry.kind;
            return 0;
        }
    return -1;
}

QString TovixPlotterScenario::generateIniText() const
{
    const QString P = getFullName();
    QString t;
    t += P + QStringLiteral(" Active               = ") + iniBoolText(isActive()) + kCrLf;
    t += P + QStringLiteral(" NumChannels          = ") + plotterIniNumber(m_numChannels) + kCrLf;
    t += P + QStringLiteral(" YAxisLinMax          = ") + plotterIniNumber(static_cast<double>(m_yAxisLinMax)) + kCrLf;
    t += P + QStringLiteral(" YAxisLinMin          = ") + plotterIniNumber(static_cast<double>(m_yAxisLinMin)) + kCrLf;
    t += P + QStringLiteral(" YAxisLogMax          = ") + plotterIniNumber(static_cast<double>(m_yAxisLogMax)) + kCrLf;
    t += P + QStringLiteral(" YAxisLogMin          = ") + plotterIniNumber(static_cast<double>(m_yAxisLogMin)) + kCrLf;
    t += P + QStringLiteral(" SelectedFreq         = ") + plotterIniNumber(m_selectedFreq) + kCrLf;
    t += P + QStringLiteral(" PlotSetting          = ") + plotSettingText(m_plotSetting) + kCrLf;
    t += P + QStringLiteral(" XLengthTime          = ") + plotterIniNumber(static_cast<double>(m_xLengthTime)) + kCrLf;
    t += P + QStringLiteral(" XLengthSubTime       = ") + plotterIniNumber(static_cast<double>(m_xLengthSubTime)) +
         kCrLf;
    t += P + QStringLiteral(" XLabel               = ") +
         (m_xLabel ? plotterIniLabel(*m_xLabel) : QStringLiteral("   0")) + kCrLf;
    t += P + QStringLiteral(" YLabel               = ") +
         (m_yLabel ? plotterIniLabel(*m_yLabel) : QStringLiteral("   0")) + kCrLf;
    const QString channelPrefix = P + QLatin1Char(' ');
    for (int c = 0; c < static_cast<int>(m_channels.size()); c++)
        t += m_channels[static_cast<size_t>(c)]->iniText(channelPrefix, c);
    return t;
}

void TovixPlotterScenario::readIni(const tTovixAlgCoreConfig* list)
{
    TovixPlotterCategory::readIni(list);
    const QString prefix = iniKeyPrefix();

    int numChannels = m_numChannels;
    if (plotterReadInt(list, prefix, "NumChannels", 0, MaxChannels, &numChannels))
    {
        m_numChannels = numChannels;
        createChannels();
    }

    // Spans and limits the capture reads are changed under the plot mutex;
    // read into locals first (reading may log).
    double selectedFreq = m_selectedFreq;
    float xLengthTime = m_xLengthTime, xLengthSubTime = m_xLengthSubTime;
    plotterReadDouble(list, prefix, "SelectedFreq", 0.0, 1.0e7, false, &selectedFreq);
    plotterReadFloat(list, prefix, "YAxisLinMax", -1.0e30, 1.0e30, false, &m_yAxisLinMax);
    plotterReadFloat(list, prefix, "YAxisLinMin", -1.0e30, 1.0e30, false, &m_yAxisLinMin);
    plotterReadFloat(list, prefix, "YAxisLogMax", -1.0e30, 1.0e30, false, &m_yAxisLogMax);
    plotterReadFloat(list, prefix, "YAxisLogMin", -1.0e30, 1.0e30, false, &m_yAxisLogMin);
    // Time spans: positive, at most one hour.
    plotterReadFloat(list, prefix, "XLengthTime", 0.0, 3600.0, true, &xLengthTime);
    plotterReadFloat(list, prefix, "XLengthSubTime", 0.0, 3600.0, true, &xLengthSubTime);
    {
        TovixPlotLock lock(*plotMutex());
        m_selectedFreq = selectedFreq;
        m_xLengthTime = xLengthTime;
        m_xLengthSubTime = xLengthSubTime;
    }

    QString text;
    if (plotterReadString(list, prefix, "PlotSetting", &text) && !m_shown)
    {
        int kind = m_plotSetting;
        // Only the value: kinds still derived are derived at the first
        // preparation whatever the file says.
        if (parsePlotSetting(text, &kind) == 0)
            m_plotSetting = kind;
        else
            plotterRangeWarning(list, prefix + QStringLiteral("PlotSetting"), text,
                                QStringLiteral("a plot setting name"), plotSettingText(m_plotSetting));
    }
    auto readLabel = [&](const char* key, QString*& label) {
        QString value;
        if (!plotterReadString(list, prefix, key, &value))
            return;
        delete label;
        label = nullptr;
        if (value != QLatin1String("0"))
            label = new QString(value.replace(QLatin1Char('_'), QLatin1Char(' ')));
    };
    readLabel("XLabel", m_xLabel);
    readLabel("YLabel", m_yLabel);
    readLabel("CLabel", m_zLabel);

    for (int c = 0; c < static_cast<int>(m_channels.size()); c++)
    {
        TovixPlotterChannel* channel = m_channels[static_cast<size_t>(c)];
        const QString channelPrefix = prefix + QStringLiteral("Channel") + QString::number(c);
        QByteArray raw;
        if (readText(list, channelPrefix, "SigID", &raw))
        {
            double parsed = 0.0;
            const bool number = TovixAlgCoreParseFloat(raw.constData(), &parsed) == 0;
            if (number && parsed >= 0.0 && parsed < getNumSignals() && parsed == std::floor(parsed))
            {
                const int s = static_cast<int>(parsed);
                channel->setSignal(s, m_signals[static_cast<size_t>(s)]);
            }
            else
            {
                if (!(number && parsed == -1.0))
                    plotterRangeWarning(list, channelPrefix + QStringLiteral("SigID"), QString::fromUtf8(raw),
                                        QStringLiteral("-1..") + QString::number(getNumSignals() - 1),
                                        QStringLiteral("-1 (no signal)"));
                channel->setSignal(-1, nullptr);
            }
        }
        channel->readIni(list, channelPrefix, c);
    }
}

// ----------------------------------------------------------------- channel

QString TovixPlotterChannel::iniText(const QString& prefix, int channel) const
{
    const QString p = prefix + QStringLiteral("Channel ") + QString::number(channel);
    QString t;
    t += p + QStringLiteral(" Active     = ") + iniBoolText(m_active) + kCrLf;
    t += p + QStringLiteral(" GaindB     = ") + plotterIniNumber(m_gainDb) + kCrLf;
    t += p + QStringLiteral(" Offset     = ") + plotterIniNumber(m_offset) + kCrLf;
    t += p + QStringLiteral(" ColorR     = ") + plotterIniNumber(m_color.red()) + kCrLf;
    t += p + QStringLiteral(" ColorG     = ") + plotterIniNumber(m_color.green()) + kCrLf;
    t += p + QStringLiteral(" ColorB     = ") + plotterIniNumber(m_color.blue()) + kCrLf;
    t += p + QStringLiteral(" Linefactor = ") + plotterIniNumber(static_cast<double>(m_lineFactor)) + kCrLf;
    t += p + QStringLiteral(" Label      = ") + iniQuotedText(m_label ? *m_label : QString()) + kCrLf;
    t += p + QStringLiteral(" SigID      = ") + plotterIniNumber(m_signalIndex) + kCrLf;
    if (m_signalIndex >= 0 && m_signal != nullptr)
    {
        for (int d = 0; d < m_numSelDims; d++)
            if (m_signal->getDimSize(d) > 1)
                t += p + QStringLiteral(" Dim ") + QString::number(d) + QStringLiteral(" Sel  = ") +
                     plotterIniNumber(m_selection[d]) + kCrLf;
    }
    return t;
}

void TovixPlotterChannel::readIni(const tTovixAlgCoreConfig* list, const QString& prefix, int channel)
{
    Q_UNUSED(channel);
    if (m_signal != nullptr)
    {
        for (int d = 0; d < m_numSelDims; d++)
        {
            const int size = m_signal->getDimSize(d);
            if (size <= 1)
                continue;
            int element = m_selection[d];
            if (plotterReadInt(list, prefix + QStringLiteral("Dim") + QString::number(d), "Sel", 0, size - 1,
                               &element))
                setDimSelection(d, element);
        }
    }
    bool active = m_active;
    if (plotterReadBool(list, prefix, "Active", &active))
        setActive(active);
    double gainDb = m_gainDb;
    if (plotterReadDouble(list, prefix, "GaindB", -200.0, 200.0, false, &gainDb))
        setGainDb(gainDb);
    double offset = m_offset;
    if (plotterReadDouble(list, prefix, "Offset", -1.0e30, 1.0e30, false, &offset))
        setOffset(offset);
    QString label;
    if (plotterReadString(list, prefix, "Label", &label))
        setLabel(label);
    int red = m_color.red(), green = m_color.green(), blue = m_color.blue();
    plotterReadInt(list, prefix, "ColorR", 0, 255, &red);
    plotterReadInt(list, prefix, "ColorG", 0, 255, &green);
    plotterReadInt(list, prefix, "ColorB", 0, 255, &blue);
    m_color.setRgb(red, green, blue, m_color.alpha());
    plotterReadFloat(list, prefix, "Linefactor", 0.0, 100.0, true, &m_lineFactor);
}
