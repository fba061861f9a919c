// Plotter file blocks of categories, scenarios and channels.

#include "plotter/plotter_file.h"
#include "ini/ini_line_break.h"

#include <cmath>

#include "core/runtime/config.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_scenario.h"

namespace
{

typedef tPlotterCategoryKeys tCat;
typedef tPlotterScenarioKeys tScn;
typedef tPlotterChannelKeys tChn;

const tTovixAlgCoreParam kCategory[] = {
    TOVIX_PARAM(tCat, bActive, "Active"),
};
const tTovixAlgCoreParam kScenario[] = {
    TOVIX_PARAM(tScn, iNumChannels, "NumChannels"),
    TOVIX_PARAM(tScn, dYAxisLinMax, "YAxisLinMax"),
    TOVIX_PARAM(tScn, dYAxisLinMin, "YAxisLinMin"),
    TOVIX_PARAM(tScn, dYAxisLogMax, "YAxisLogMax"),
    TOVIX_PARAM(tScn, dYAxisLogMin, "YAxisLogMin"),
    TOVIX_PARAM(tScn, dSelectedFreq, "SelectedFreq"),
    TOVIX_PARAM(tScn, pcPlotSetting, "PlotSetting").bare(),
    TOVIX_PARAM(tScn, dXLengthTime, "XLengthTime"),
    TOVIX_PARAM(tScn, dXLengthSubTime, "XLengthSubTime"),
    TOVIX_PARAM(tScn, pcXLabel, "XLabel").bare(),
    TOVIX_PARAM(tScn, pcYLabel, "YLabel").bare(),
    TOVIX_PARAM(tScn, pcCLabel, "CLabel").bare(),
};
const tTovixAlgCoreParam kChannel[] = {
    TOVIX_PARAM(tChn, bActive, "Active"),
    TOVIX_PARAM(tChn, dGainDb, "GaindB"),
    TOVIX_PARAM(tChn, dOffset, "Offset"),
    TOVIX_PARAM(tChn, iColorR, "ColorR"),
    TOVIX_PARAM(tChn, iColorG, "ColorG"),
    TOVIX_PARAM(tChn, iColorB, "ColorB"),
    TOVIX_PARAM(tChn, dLinefactor, "Linefactor"),
    TOVIX_PARAM(tChn, pcLabel, "Label"),
    TOVIX_PARAM(tChn, iSigID, "SigID"),
    TOVIX_PARAM_ARRAY(tChn, piDimSel, "Dim%dSel", ps->iNumDims).written("Dim %d Sel"),
};
const tTovixAlgCoreParamTable kCategoryTable = TOVIX_PARAM_TABLE("Plotter category", kCategory);
const tTovixAlgCoreParamTable kScenarioTable = TOVIX_PARAM_TABLE("Plotter scenario", kScenario);
const tTovixAlgCoreParamTable kChannelTable = TOVIX_PARAM_TABLE("Plotter channel", kChannel);

// The key of the entry holding the field at pvField of a record of the table
// (the table spells it; the readers below put the node's prefix in front).
const char* keyOf(const tTovixAlgCoreParamTable* psTable, const void* pvOwner, const void* pvField)
{
    const tTovixAlgCoreParam* p = TovixAlgCoreParamFindElement(psTable, pvOwner, pvField, nullptr, nullptr);
    return p != nullptr ? p->pcKey : "";
}

// Every value of a block starts at the same distance from the node's name
// (a category's and a scenario's 24 characters, a channel's 14).
QString blockLine(const IniParamWriter& w, const QString& name, int iDistance, const void* pvField,
                  const QString& value)
{
    return w.lineWithValue(QString(), pvField, value, name.length() + iDistance);
}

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

const tTovixAlgCoreParamTable* plotterCategoryKeys()
{
    return &kCategoryTable;
}

const tTovixAlgCoreParamTable* plotterScenarioKeys()
{
    return &kScenarioTable;
}

const tTovixAlgCoreParamTable* plotterChannelKeys()
{
    return &kChannelTable;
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
    const tCat k{m_active ? T_BOOL(1) : T_BOOL(0)};
    const QString name = getFullName();
    return blockLine(IniParamWriter(&kCategoryTable, &k, name), name, 24, &k.bActive, iniBoolText(m_active));
}

void TovixPlotterCategory::readIni(const tTovixAlgCoreConfig* list)
{
    const tCat k{};
    plotterReadBool(list, iniKeyPrefix(), keyOf(&kCategoryTable, &k, &k.bActive), &m_active);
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
    const tCat c{isActive() ? T_BOOL(1) : T_BOOL(0)};
    const tScn k{};
    const IniParamWriter w(&kScenarioTable, &k, P);
    auto line = [&](const void* pv, const QString& value) { return blockLine(w, P, 24, pv, value); };
    QString t;
    t += blockLine(IniParamWriter(&kCategoryTable, &c, P), P, 24, &c.bActive, iniBoolText(isActive()));
    t += line(&k.iNumChannels, plotterIniNumber(m_numChannels));
    t += line(&k.dYAxisLinMax, plotterIniNumber(static_cast<double>(m_yAxisLinMax)));
    t += line(&k.dYAxisLinMin, plotterIniNumber(static_cast<double>(m_yAxisLinMin)));
    t += line(&k.dYAxisLogMax, plotterIniNumber(static_cast<double>(m_yAxisLogMax)));
    t += line(&k.dYAxisLogMin, plotterIniNumber(static_cast<double>(m_yAxisLogMin)));
    t += line(&k.dSelectedFreq, plotterIniNumber(m_selectedFreq));
    t += line(k.pcPlotSetting, plotSettingText(m_plotSetting));
    t += line(&k.dXLengthTime, plotterIniNumber(static_cast<double>(m_xLengthTime)));
    t += line(&k.dXLengthSubTime, plotterIniNumber(static_cast<double>(m_xLengthSubTime)));
    t += line(k.pcXLabel, m_xLabel ? plotterIniLabel(*m_xLabel) : QStringLiteral("   0"));
    t += line(k.pcYLabel, m_yLabel ? plotterIniLabel(*m_yLabel) : QStringLiteral("   0"));
    const QString channelPrefix = P + QLatin1Char(' ');
    for (int c = 0; c < static_cast<int>(m_channels.size()); c++)
        t += m_channels[static_cast<size_t>(c)]->iniText(channelPrefix, c);
    return t;
}

void TovixPlotterScenario::readIni(const tTovixAlgCoreConfig* list)
{
    TovixPlotterCategory::readIni(list);
    const QString prefix = iniKeyPrefix();
    const tScn k{};
    auto key = [&k](const void* pv) { return keyOf(&kScenarioTable, &k, pv); };

    int numChannels = m_numChannels;
    if (plotterReadInt(list, prefix, key(&k.iNumChannels), 0, MaxChannels, &numChannels))
    {
        m_numChannels = numChannels;
        createChannels();
    }

    // Spans and limits the capture reads are changed under the plot mutex;
    // read into locals first (reading may log).
    double selectedFreq = m_selectedFreq;
    float xLengthTime = m_xLengthTime, xLengthSubTime = m_xLengthSubTime;
    plotterReadDouble(list, prefix, key(&k.dSelectedFreq), 0.0, 1.0e7, false, &selectedFreq);
    plotterReadFloat(list, prefix, key(&k.dYAxisLinMax), -1.0e30, 1.0e30, false, &m_yAxisLinMax);
    plotterReadFloat(list, prefix, key(&k.dYAxisLinMin), -1.0e30, 1.0e30, false, &m_yAxisLinMin);
    plotterReadFloat(list, prefix, key(&k.dYAxisLogMax), -1.0e30, 1.0e30, false, &m_yAxisLogMax);
    plotterReadFloat(list, prefix, key(&k.dYAxisLogMin), -1.0e30, 1.0e30, false, &m_yAxisLogMin);
    // Time spans: positive, at most one hour.
    plotterReadFloat(list, prefix, key(&k.dXLengthTime), 0.0, 3600.0, true, &xLengthTime);
    plotterReadFloat(list, prefix, key(&k.dXLengthSubTime), 0.0, 3600.0, true, &xLengthSubTime);
    {
        TovixPlotLock lock(*plotMutex());
        m_selectedFreq = selectedFreq;
        m_xLengthTime = xLengthTime;
        m_xLengthSubTime = xLengthSubTime;
    }

    QString text;
    if (plotterReadString(list, prefix, key(k.pcPlotSetting), &text) && !m_shown)
    {
        int kind = m_plotSetting;
        // Only the value: kinds still derived are derived at the first
        // preparation whatever the file says.
        if (parsePlotSetting(text, &kind) == 0)
            m_plotSetting = kind;
        else
            plotterRangeWarning(list, prefix + QString::fromLatin1(key(k.pcPlotSetting)), text,
                                QStringLiteral("a plot setting name"), plotSettingText(m_plotSetting));
    }
    auto readLabel = [&](const char* pcField, QString*& label) {
        QString value;
        if (!plotterReadString(list, prefix, key(pcField), &value))
            return;
        delete label;
        label = nullptr;
        if (value != QLatin1String("0"))
            label = new QString(value.replace(QLatin1Char('_'), QLatin1Char(' ')));
    };
    readLabel(k.pcXLabel, m_xLabel);
    readLabel(k.pcYLabel, m_yLabel);
    readLabel(k.pcCLabel, m_zLabel);

    for (int c = 0; c < static_cast<int>(m_channels.size()); c++)
    {
        TovixPlotterChannel* channel = m_channels[static_cast<size_t>(c)];
        const QString channelPrefix = prefix + QStringLiteral("Channel") + QString::number(c);
        const tChn n{};
        const char* pcSigID = keyOf(&kChannelTable, &n, &n.iSigID);
        QByteArray raw;
        if (readText(list, channelPrefix, pcSigID, &raw))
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
                    plotterRangeWarning(list, channelPrefix + QString::fromLatin1(pcSigID), QString::fromUtf8(raw),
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
    T_INT piDims[1] = {0};
    tChn k{};
    k.piDimSel = piDims;
    k.iNumDims = 1;
    const IniParamWriter w(&kChannelTable, &k, p);
    auto line = [&](const void* pv, const QString& value) { return blockLine(w, p, 14, pv, value); };
    QString t;
    t += line(&k.bActive, iniBoolText(m_active));
    t += line(&k.dGainDb, plotterIniNumber(m_gainDb));
    t += line(&k.dOffset, plotterIniNumber(m_offset));
    t += line(&k.iColorR, plotterIniNumber(m_color.red()));
    t += line(&k.iColorG, plotterIniNumber(m_color.green()));
    t += line(&k.iColorB, plotterIniNumber(m_color.blue()));
    t += line(&k.dLinefactor, plotterIniNumber(static_cast<double>(m_lineFactor)));
    t += line(k.pcLabel, iniQuotedText(m_label ? *m_label : QString()));
    t += line(&k.iSigID, plotterIniNumber(m_signalIndex));
    if (m_signalIndex >= 0 && m_signal != nullptr)
    {
        // One selection line per dimension with more than one element.
        const tTovixAlgCoreParam* psDim = w.entry(&piDims[0]);
        for (int d = 0; d < m_numSelDims; d++)
            if (m_signal->getDimSize(d) > 1)
                t += iniParamWrittenKeyText(psDim, p, d) + QStringLiteral("  = ") + plotterIniNumber(m_selection[d]) +
                     kCrLf;
    }
    return t;
}

void TovixPlotterChannel::readIni(const tTovixAlgCoreConfig* list, const QString& prefix, int channel)
{
    Q_UNUSED(channel);
    T_INT piDims[1] = {0};
    tChn k{};
    k.piDimSel = piDims;
    k.iNumDims = 1;
    auto key = [&k](const void* pv) { return keyOf(&kChannelTable, &k, pv); };
    if (m_signal != nullptr)
    {
        for (int d = 0; d < m_numSelDims; d++)
        {
            const int size = m_signal->getDimSize(d);
            if (size <= 1)
                continue;
            int element = m_selection[d];
            char pcKey[TOVIX_CONFIG_TEXT_SIZE];
            if (TovixAlgCoreParamFormatKey(TovixAlgCoreParamFindElement(&kChannelTable, &k, &piDims[0], nullptr,
                                                                         nullptr),
                                           "", d, 0, pcKey, static_cast<int>(sizeof(pcKey))) != 0)
                continue;
            if (plotterReadInt(list, prefix, pcKey, 0, size - 1, &element))
                setDimSelection(d, element);
        }
    }
    bool active = m_active;
    if (plotterReadBool(list, prefix, key(&k.bActive), &active))
        setActive(active);
    double gainDb = m_gainDb;
    if (plotterReadDouble(list, prefix, key(&k.dGainDb), -200.0, 200.0, false, &gainDb))
        setGainDb(gainDb);
    double offset = m_offset;
    if (plotterReadDouble(list, prefix, key(&k.dOffset), -1.0e30, 1.0e30, false, &offset))
        setOffset(offset);
    QString label;
    if (plotterReadString(list, prefix, key(k.pcLabel), &label))
        setLabel(label);
    int red = m_color.red(), green = m_color.green(), blue = m_color.blue();
    plotterReadInt(list, prefix, key(&k.iColorR), 0, 255, &red);
    plotterReadInt(list, prefix, key(&k.iColorG), 0, 255, &green);
    plotterReadInt(list, prefix, key(&k.iColorB), 0, 255, &blue);
    m_color.setRgb(red, green, blue, m_color.alpha());
    plotterReadFloat(list, prefix, key(&k.dLinefactor), 0.0, 100.0, true, &m_lineFactor);
}
