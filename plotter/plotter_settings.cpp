// Settings of one plotter window and its plotter file.

#include "plotter/plotter_settings.h"

#include <QMetaObject>
#include <QWidget>

#include "core/runtime/config.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_scenario.h"
#include "plotter/plotter_file.h"

namespace
{
// Counts every settings object made; GUI thread only.
int g_plotterCounter = 0;

// Ends the lines that generateIniText writes itself, as CR LF on every platform, so the text does
// not change with the system it is made on.
const QString kSettingsCrLf = QStringLiteral("\r\n");

// Builds the default file name from the window number: 0 gives plotter_0.ini. The constructor
// registers this name and getFileName returns it for loading, so both must come from here, or a
// window would read another file than the one it registered.
QString numberedFileName(int n)
{
    return QStringLiteral("plotter_") + QString::number(n) + QStringLiteral(".ini");
}
}  // namespace

// The number is taken before the file name is looked at, so a window with its own file uses one up
// too: a default window, one with its own file and another default window get the numbers 0, 1 and
// 2, and the third reads plotter_2.ini. Numbers are not given back when a settings object is
// destroyed.
TovixPlotterSettings::TovixPlotterSettings(const QString& fileName) : m_number(g_plotterCounter++), m_fileName(fileName)
{
    if (fileName.isEmpty())
        registerIniFile(this, QStringLiteral("Plotter settings ") + QString::number(m_number),
                        numberedFileName(m_number));
    // Only the two window-wide values are read here, because no scenario tree is attached yet; the
    // tree's values follow in loadIniFile. A file that does not load is no error: the member
    // defaults, 1 for the line width and 1.1 for the gain, stay in force.
    tTovixAlgCoreConfig* list = TovixAlgCoreConfigLoad(getFileName().toUtf8().constData());
    if (list != nullptr)
    {
        plotterReadInt(list, QString(), "iLineWidth", 1, 100, &m_lineWidth);
        plotterReadFloat(list, QString(), "fGainAutoscale", 0.0, 100.0, true, &m_gainAutoscale);
        TovixAlgCoreConfigFree(list);
    }
    // Keeps the same lower bound as setLineWidth, so that getLineWidth returns at least 1
    // whichever way the value came in.
    if (m_lineWidth < 1)
        m_lineWidth = 1;
}

TovixPlotterSettings::~TovixPlotterSettings()
{
    // A window unregisters before it destroys its settings; this keeps a
    // forgotten registration from leaving a dangling pointer to the capture.
    unregisterPlotterWindow(this);
}

// A name given to the constructor wins; otherwise the name follows from the number, which does not
// change after construction.
QString TovixPlotterSettings::getFileName() const
{
    return m_fileName.isEmpty() ? numberedFileName(m_number) : m_fileName;
}

// Binds the settings to their window and returns them to the idle state: plotting is off until
// setPlottingEnabled turns it on, and there is no current scenario. The pointer is just cleared,
// without releasePlot, so a prepared scenario has to be released through
// setCurrentScenario(nullptr) first.
void TovixPlotterSettings::setup(QWidget* window, int frameshift, float sampleRate)
{
    m_window = window;
    m_frameshift = frameshift;
    m_sampleRate = sampleRate;
    m_plottingEnabled = 0;
    selectCurrentScenario(nullptr);
}

void TovixPlotterSettings::selectCurrentScenario(TovixPlotterScenario* scenario)
{
    // The capture reads m_current under this same mutex, so it sees either the old pointer or the
    // new one. The lock covers the store alone and is gone when the function returns.
    TovixPlotLock lock(*plotMutex());
    m_current = scenario;
}

// The order is release, switch, prepare. Passing the scenario that is already current runs all
// three steps on it again, which rebuilds its plot. When preparation fails the new scenario
// nevertheless stays current; the caller learns of it only through the return value.
bool TovixPlotterSettings::setCurrentScenario(TovixPlotterScenario* scenario)
{
    if (m_current != nullptr)
        m_current->releasePlot();
    // The plot mutex is taken inside this call just for the pointer; this method does not hold it
    // around releasePlot or preparePlot.
    selectCurrentScenario(scenario);
    if (scenario == nullptr)
        return true;
    // The scenario has to point back to these settings before preparePlot runs, so this comes
    // first.
    if (scenario->getSettings() != this)
        scenario->setSettings(this);
    return scenario->preparePlot();
}

// Works in two passes over the tree: the first finds the scenario the file names as current, the
// second lets every node read its own entries. Line width and gain are not read again here; the
// constructor did that.
bool TovixPlotterSettings::loadIniFile(const QString& fileName)
{
    const QString name = fileName.isEmpty() ? getFileName() : fileName;
    tTovixAlgCoreConfig* list = TovixAlgCoreConfigLoad(name.toUtf8().constData());
    if (list == nullptr)
        return false;
    // The tree is reached through the current scenario. Without one there is no root, both passes
    // are skipped, and the result is still true because the file itself did load.
    TovixPlotterCategory* root = m_current ? m_current->getRoot() : nullptr;
    QString current;
    if (root != nullptr && plotterReadString(list, QString(), "CurrentScenarioName", &current))
    {
        // The first scenario whose full name equals the stored one is taken. If none matches, for
        // instance after a scenario was renamed, the current one stays as it was.
        for (TovixPlotterCategory* node = root; node != nullptr; node = node->getNext())
            if (node->isScenario() && node->getFullName() == current)
            {
                // isScenario() was checked just before, which is what the static_cast relies on.
                // Neither releasePlot nor preparePlot runs here.
                selectCurrentScenario(static_cast<TovixPlotterScenario*>(node));
                break;
            }
    }
    // The walk starts at the root saved above, so it covers the whole tree whether or not the
    // current scenario has just changed.
    for (TovixPlotterCategory* node = root; node != nullptr; node = node->getNext())
        node->readIni(list);
    TovixAlgCoreConfigFree(list);
    return true;
}

// Writes the window's own values first, then a block of example lines, then the entries of all
// tree nodes. The keys iLineWidth and fGainAutoscale must stay spelled as the constructor reads
// them, or a saved value would no longer be found.
QString TovixPlotterSettings::generateIniText() const
{
    const QString R = iniRuleLine(QString());
    QString t = iniFileHeader(QStringLiteral("Settings of the plotter"));
    t += kSettingsCrLf + R + QStringLiteral("% Line style") + kSettingsCrLf + R;
    t += QStringLiteral("% --- Line width (default: 1)") + kSettingsCrLf;
    t += QStringLiteral("iLineWidth      = ") + QString::number(m_lineWidth) + kSettingsCrLf;
    t += QStringLiteral("fGainAutoscale  = ") + iniFloatText(m_gainAutoscale) + kSettingsCrLf;
    t += kSettingsCrLf;
    t += R + QStringLiteral("% Current scenario") + kSettingsCrLf + R;
    t += QStringLiteral("CurrentScenario Name  = ") +
         iniQuotedText(m_current ? m_current->getFullName() : QString()) + kSettingsCrLf;
    t += kSettingsCrLf;
    t += R + QStringLiteral("% Plot settings") + kSettingsCrLf + QStringLiteral("%") + kSettingsCrLf + QStringLiteral("% Example:") +
         kSettingsCrLf + QStringLiteral("%") + kSettingsCrLf;
    // The prefix starts with % like the headings, so the examples are help text beside the real
    // entries. The first one comes out as this prefix followed by "Active               = true".
    const QString e = QStringLiteral("%   Tovix main signals.Input signals ");
    static const char* const kExample[] = {
        "Active               = true", "YAxisLinMax          =  0.2", "YAxisLinMin          = -0.2",
        "YAxisLogMax          =   20",   "YAxisLogMin          =  -60", "PlotSetting          = freqdomain_and_subbands",
        "XLengthTime          =    5",   "XLengthSubTime       =    5", "XLengthFrequency     =   -1",
        "XLengthAngular       =  360"};
    for (const char* line : kExample)
        t += e + QString::fromLatin1(line) + kSettingsCrLf;
    t += QStringLiteral("%   %XLabel = 0: no specific label, otherwise: text (replace spaces by _) ") + kSettingsCrLf;
    t += e + QStringLiteral("XLabel               =    0 ") + kSettingsCrLf;
    t += QStringLiteral("%   %YLabel = 0: no specific label, otherwise: text (replace spaces by _) ") + kSettingsCrLf;
    t += e + QStringLiteral("YLabel               =    Amplitude_in_pT ") + kSettingsCrLf;
    static const char* const kChannelExample[] = {
        "Channel 0 Active     = true", "Channel 0 GaindB     =    0", "Channel 0 Offset     =    0",
        "Channel 0 SigID      =    0", "Channel 0 Dim 0 Sel  =    0", "Channel 1 Active     = true",
        "Channel 1 GaindB     =    0", "Channel 1 Offset     =    0", "Channel 1 SigID      =    0",
        "Channel 1 Dim 0 Sel  =    1"};
    for (const char* line : kChannelExample)
        t += e + QString::fromLatin1(line) + kSettingsCrLf;
    t += R;
    // Without a current scenario the tree cannot be reached, and the text ends after the examples
    // with the window's values alone.
    if (m_current != nullptr)
    {
        // Starts at the root and not at the current scenario, so the settings of scenarios that
        // are not on show are saved as well.
        for (const TovixPlotterCategory* node = m_current->getRoot(); node != nullptr; node = node->getNext())
            t += node->generateIniText() + kSettingsCrLf;
    }
    return t;
}

// ------------------------------------------------------- panel changes

void TovixPlotterSettings::setChannelSignal(int c, int s)
{
    // Like the other panel setters below, this passes its arguments on unchanged and takes neither
    // the settings mutex nor the plot mutex itself.
    if (m_current)
        m_current->setChannelSignal(c, s);
}

void TovixPlotterSettings::setChannelDimSelectionByKind(int c, int axisKind, int e)
{
    if (m_current)
        m_current->setChannelDimSelectionByKind(c, axisKind, e);
}

void TovixPlotterSettings::setChannelActive(int c, bool active)
{
    if (m_current)
        m_current->setChannelActive(c, active);
}

void TovixPlotterSettings::setChannelLabel(int c, const QString& label)
{
    if (m_current)
        m_current->setChannelLabel(c, label);
}

void TovixPlotterSettings::setChannelColor(int c, const QColor& color)
{
    if (m_current)
        m_current->setChannelColor(c, color);
}

void TovixPlotterSettings::setChannelFrozen(int c, bool frozen)
{
    if (m_current)
        m_current->setChannelFrozen(c, frozen);
}

void TovixPlotterSettings::setChannelLineFactor(int c, float factor)
{
    if (m_current)
        m_current->setChannelLineFactor(c, factor);
}

void TovixPlotterSettings::setYAxisLinMax(float value)
{
    if (m_current)
        m_current->setYAxisLinMax(value);
}

void TovixPlotterSettings::setYAxisLinMin(float value)
{
    if (m_current)
        m_current->setYAxisLinMin(value);
}

void TovixPlotterSettings::setYAxisLogMax(float value)
{
    if (m_current)
        m_current->setYAxisLogMax(value);
}

void TovixPlotterSettings::setYAxisLogMin(float value)
{
    if (m_current)
        m_current->setYAxisLogMin(value);
}

void TovixPlotterSettings::addChannel()
{
    if (m_current)
        m_current->addChannel();
}

void TovixPlotterSettings::removeChannel(int index)
{
    if (m_current)
        m_current->removeChannel(index);
}

namespace
{
// The window offers these as slots; calling them by name keeps the settings
// free of the window's header.
void callWindow(QWidget* window, const char* slot)
{
    // The direct connection runs the slot in the calling thread before invokeMethod returns, so
    // callers must be on the GUI thread. The slot is looked up by its name at run time: after
    // renaming it in the window the code here still builds, but the call fails and its result is
    // not looked at.
    if (window != nullptr)
        QMetaObject::invokeMethod(window, slot, Qt::DirectConnection);
}
}  // namespace

void TovixPlotterSettings::updateAxes()
{
    callWindow(m_window, "updateAxes");
}

void TovixPlotterSettings::updateVisibility()
{
    callWindow(m_window, "updateVisibility");
}

void TovixPlotterSettings::updateLabels()
{
    callWindow(m_window, "updateLabels");
}

// --------------------------------------------------------------- reading

int TovixPlotterSettings::plotKindToXType(int kind)
{
    if (kind & TOVIX_PLOT_KIND_TIME)
        return 0;
    if (kind & TOVIX_PLOT_KIND_SPECTRUM)
        return 1;
    if (kind & TOVIX_PLOT_KIND_SUBBANDS)
        return 2;
    if (kind & (TOVIX_PLOT_KIND_ANGULAR | TOVIX_PLOT_KIND_CIRCULAR))
        return 3;
    // A value with none of the known bits is treated like time.
    return 0;
}

int TovixPlotterSettings::getPlotSetting() const
{
    // The fallback 6 has the bits 2 and 4 set, so without a scenario hasPlotKind(2) and
    // hasPlotKind(4) are true and hasPlotKind(1) is false.
    return m_current ? m_current->getPlotSetting() : 6;
}

bool TovixPlotterSettings::hasPlotKind(int kind) const
{
    // One shared bit is enough; a mask of several kinds asks whether at least one of them is
    // shown.
    return (kind & getPlotSetting()) != 0;
}

int TovixPlotterSettings::getNumChannels() const
{
    return m_current ? m_current->getNumChannels() : 0;
}

int TovixPlotterSettings::getNumSignals() const
{
    return m_current ? m_current->getNumSignals() : 0;
}

QString TovixPlotterSettings::getSignalDescription(int i) const
{
    return m_current ? m_current->getSignalDescription(i) : QString();
}

int TovixPlotterSettings::getBufferLength(int kind) const
{
    return m_current ? m_current->getBufferLength(kind) : 0;
}

void TovixPlotterSettings::getColorDimensions(int* rows, int* columns) const
{
    if (m_current)
        m_current->getColorDimensions(rows, columns);
    else
    {
        // In this branch either pointer may be null when the caller wants just one of the sizes.
        if (rows)
            *rows = 0;
        if (columns)
            *columns = 0;
    }
}

float TovixPlotterSettings::getXLength(int kind) const
{
    return m_current ? m_current->getXLength(kind) : 0.0f;
}

float TovixPlotterSettings::getXStart(int kind) const
{
    return m_current ? m_current->getXStart(kind) : 0.0f;
}

QString TovixPlotterSettings::getXLabel(int kind) const
{
    return m_current ? m_current->getXLabel(kind) : QString();
}

float TovixPlotterSettings::getXLengthTime() const
{
    return m_current ? m_current->getXLengthTime() : 20.0f;
}

float TovixPlotterSettings::getFrequencyLength() const
{
    return m_current ? m_current->getXLengthFrequency() : 0.0f;
}

double TovixPlotterSettings::getSelectedFrequency() const
{
    return m_current ? m_current->getSelectedFrequency() : 0.0;
}

float TovixPlotterSettings::getYAxisLinMax() const
{
    // This fallback and the three after it are the same axis limits that generateIniText prints as
    // examples: 0.2, -0.2, 20 and -60.
    return m_current ? m_current->getYAxisLinMax() : 0.2f;
}

float TovixPlotterSettings::getYAxisLinMin() const
{
    return m_current ? m_current->getYAxisLinMin() : -0.2f;
}

float TovixPlotterSettings::getYAxisLogMax() const
{
    return m_current ? m_current->getYAxisLogMax() : 20.0f;
}

float TovixPlotterSettings::getYAxisLogMin() const
{
    return m_current ? m_current->getYAxisLogMin() : -60.0f;
}

bool TovixPlotterSettings::hasLinearCurves(int kind) const
{
    return m_current ? m_current->hasLinearCurves(kind) : false;
}

bool TovixPlotterSettings::hasDbCurves(int kind) const
{
    return m_current ? m_current->hasDbCurves(kind) : false;
}

QString TovixPlotterSettings::getYLabel() const
{
    return m_current ? m_current->getYLabel() : QString();
}

QString TovixPlotterSettings::getZLabel() const
{
    return m_current ? m_current->getZLabel() : QString();
}

int TovixPlotterSettings::getColorMap() const
{
    return m_current ? m_current->getColorMap() : 0;
}

double* TovixPlotterSettings::getChannelBuffer(int kind, int c) const
{
    // This and the next two getters hand out the channel's own buffer, not a copy. The window
    // rebuilds buffers under the settings mutex, so a view must hold that mutex while it uses the
    // pointer and must not keep it after unlocking.
    TovixPlotterChannel* channel = m_current ? m_current->getChannel(c) : nullptr;
    return channel ? channel->getBuffer(kind) : nullptr;
}

double* TovixPlotterSettings::getChannelMatrix(int c) const
{
    TovixPlotterChannel* channel = m_current ? m_current->getChannel(c) : nullptr;
    return channel ? channel->getMatrix() : nullptr;
}

TovixPlotCircularRecord* TovixPlotterSettings::getChannelRecords(int c) const
{
    TovixPlotterChannel* channel = m_current ? m_current->getChannel(c) : nullptr;
    return channel ? channel->getCircularBuffer() : nullptr;
}

int TovixPlotterSettings::getChannelSignalId(int c) const
{
    const TovixPlotterChannel* channel = m_current ? m_current->getChannel(c) : nullptr;
    // Signal indices start at 0, so a missing channel needs -1 to be told apart from the first
    // signal.
    return channel ? channel->getSignalIndex() : -1;
}

bool TovixPlotterSettings::isChannelActive(int c) const
{
    const TovixPlotterChannel* channel = m_current ? m_current->getChannel(c) : nullptr;
    return channel ? channel->isActive() : false;
}

bool TovixPlotterSettings::isChannelFrozen(int c) const
{
    const TovixPlotterChannel* channel = m_current ? m_current->getChannel(c) : nullptr;
    return channel ? channel->isFrozen() : false;
}

QString TovixPlotterSettings::getChannelLabel(int c) const
{
    const TovixPlotterChannel* channel = m_current ? m_current->getChannel(c) : nullptr;
    return channel ? channel->getLabel() : QString();
}

int TovixPlotterSettings::getChannelDisplayMode(int c) const
{
    const TovixPlotterChannel* channel = m_current ? m_current->getChannel(c) : nullptr;
    return channel ? channel->getDisplayMode() : 0;
}

int TovixPlotterSettings::getChannelDomain(int c) const
{
    const TovixPlotterChannel* channel = m_current ? m_current->getChannel(c) : nullptr;
    return channel ? channel->getDomain() : 0;
}

int TovixPlotterSettings::getChannelNumDims(int c) const
{
    const TovixPlotterChannel* channel = m_current ? m_current->getChannel(c) : nullptr;
    return channel ? channel->getNumDims() : 0;
}

QColor TovixPlotterSettings::getChannelColor(int c) const
{
    const TovixPlotterChannel* channel = m_current ? m_current->getChannel(c) : nullptr;
    // A default QColor is invalid, so isValid() tells a missing channel from one that is really
    // black.
    return channel ? channel->getColor() : QColor();
}

double TovixPlotterSettings::getChannelGainDb(int c) const
{
    const TovixPlotterChannel* channel = m_current ? m_current->getChannel(c) : nullptr;
    return channel ? channel->getGainDb() : 0.0;
}

double TovixPlotterSettings::getChannelOffset(int c) const
{
    const TovixPlotterChannel* channel = m_current ? m_current->getChannel(c) : nullptr;
    return channel ? channel->getOffset() : 0.0;
}

float TovixPlotterSettings::getChannelLineFactor(int c) const
{
    const TovixPlotterChannel* channel = m_current ? m_current->getChannel(c) : nullptr;
    return channel ? channel->getLineFactor() : 0.0f;
}

int TovixPlotterSettings::getChannelDimSize(int c, int d) const
{
    if (m_current == nullptr)
        return 0;
    const TovixPlotterChannel* channel = m_current->getChannel(c);
    return channel ? channel->getDimSize(d) : static_cast<int>(TOVIX_SAL_AXIS_NONE);
}

int TovixPlotterSettings::getChannelAxisKind(int c, int d) const
{
    const TovixPlotterChannel* channel = m_current ? m_current->getChannel(c) : nullptr;
    // A missing scenario and a missing channel both read as an axis of no kind.
    return channel ? channel->getAxisKind(d) : static_cast<int>(TOVIX_SAL_AXIS_NONE);
}

int* TovixPlotterSettings::getChannelDimSelection(int c, int d) const
{
    // The pointer is not const: a caller can change the selection in place through it, and has to
    // test it for null first.
    TovixPlotterChannel* channel = m_current ? m_current->getChannel(c) : nullptr;
    return channel ? channel->getDimSelection(d) : nullptr;
}
