// Scenario preparation for showing, the per-frame capture and the window
// list that the processing thread walks.

#include <cmath>
#include <mutex>

#include "plotter/plotter_scenario.h"
#include "plotter/plotter_settings.h"

namespace
{

// Lengths from spans: never negative, never beyond what an int (or the
// decimation limit) holds, NaN as 0.
int boundedLength(double value, double limit)
{
    // Written as a negated comparison because NaN fails the comparison and so also ends here. The
    // limit is applied before the cast, as converting a double beyond the int range is undefined.
    if (!(value > 0.0))
        return 0;
    if (value > limit)
        value = limit;
    return static_cast<int>(value);
}

// Longest subband history, in frames.
const double kMaxHistoryFrames = 1 << 20;

int firstDimOfKind(const TovixPlotterScenarioSignal* signal, int axisKind)
{
    for (int d = 0; d < signal->getNumDims(); d++)
        if (signal->getAxisKind(d) == axisKind)
            return signal->getDimSize(d);
    return 0;
}

}  // namespace

// ------------------------------------------------------------ preparation

TovixPlotBufferLengths TovixPlotterScenario::bufferLengths() const
{
    TovixPlotBufferLengths lengths;
    lengths.time = m_timePoints;
    lengths.subband = m_subbandLength;
    lengths.frequency = m_frequencyBins;
    lengths.angular = m_angularPoints;
    lengths.circular = m_circularPoints;
    getColorDimensions(&lengths.colorRows, &lengths.colorColumns);
    return lengths;
}

// Sizes the buffers from the attached signals, allocates them in each channel and lets the capture
// in as the last step by setting m_shown. Returns false, with all buffers freed and the window's
// selection unchanged, when an allocation fails.
bool TovixPlotterScenario::preparePlot()
{
    if (m_shown)
        releasePlot();
    int F = 1;
    float R = 0.0f;
    int bins = 1, angular = 1, circular = 1;
    int colorRows = 0, colorColumns = 0, lastDimMax = 0;
    bool time = false, frequency = false, angles = false, tracks = false, color = false;
    for (int i = 0; i < 3; i++)
        m_linearCurves[i] = m_dbCurves[i] = false;
    auto markScale = [this](int index, int mode) {
        if (tovixPlotIsLinearMode(mode))
            m_linearCurves[index] = true;
        if (tovixPlotIsDbMode(mode))
            m_dbCurves[index] = true;
    };
    for (const TovixPlotterScenarioSignal* signal : m_signals)
    {
        if (signal->getFrameshift() > F)
            F = signal->getFrameshift();
        if (signal->getSampleRate() > R)
            R = signal->getSampleRate();
        const int dims = signal->getNumDims();
        if (dims > 0 && signal->getDimSize(dims - 1) > lastDimMax)
            lastDimMax = signal->getDimSize(dims - 1);
        switch (signal->getDomain())
        {
        case TOVIX_SAL_DOMAIN_TIME:
            time = true;
            markScale(0, signal->displayMode);
            break;
        case TOVIX_SAL_DOMAIN_FREQUENCY:
        case TOVIX_SAL_DOMAIN_SUBBAND:
        {
            frequency = true;
            markScale(1, signal->displayMode);
            const int n = firstDimOfKind(signal, TOVIX_SAL_AXIS_SUBBAND);
            bins = n > bins ? n : bins;
            break;
        }
        case TOVIX_SAL_DOMAIN_ANGULAR:
        {
            angles = true;
            markScale(2, signal->displayMode);
            const int n = firstDimOfKind(signal, TOVIX_SAL_AXIS_ANGLE);
            angular = n > angular ? n : angular;
            break;
        }
        case TOVIX_SAL_DOMAIN_CIRCULAR:
        {
            tracks = true;
            const int n = firstDimOfKind(signal, TOVIX_SAL_AXIS_POINT);
            circular = n > circular ? n : circular;
            break;
        }
        case TOVIX_SAL_DOMAIN_COLOR:
        {
            // A colour signal also counts as angular, so it gets curve points as well; with fewer
            // than two dimensions that is all it gets. The matrix size is that of the last such
            // signal, not the largest.
            angles = true;
            const int n = firstDimOfKind(signal, TOVIX_SAL_AXIS_ANGLE);
            angular = n > angular ? n : angular;
            if (dims >= 2)
            {
                color = true;
                colorRows = signal->getDimSize(dims - 2);
                colorColumns = signal->getDimSize(dims - 1);
            }
            break;
        }
        default: break;
        }
    }
    // The flag is cleared after a successful preparation, so a later call keeps the kinds found
    // now; after a failure they are derived again.
    if (m_derivePlotSetting)
        m_plotSetting = (time ? TOVIX_PLOT_KIND_TIME : 0) |
                        (frequency ? TOVIX_PLOT_KIND_SPECTRUM | TOVIX_PLOT_KIND_SUBBANDS : 0) |
                        (angles ? TOVIX_PLOT_KIND_ANGULAR : 0) | (tracks ? TOVIX_PLOT_KIND_CIRCULAR : 0) |
                        (color ? TOVIX_PLOT_KIND_COLOR : 0);

    // m_frameRatio, set below, is the number of window frames per signal frame. With a window of
    // 480 samples at 48000 Hz (10 ms) and signals of 320 at 16000 Hz (20 ms) it is (48000 / 16000)
    // * (320 / 480) = 2, so one window frame brings 320 / 2 = 160 samples at rate R.
    m_windowFrameshift = m_settings ? m_settings->getFrameshift() : 0;
    m_windowSampleRate = m_settings ? m_settings->getSampleRate() : 0.0f;
    m_largestFrameshift = F;
    m_largestSampleRate = R;
    // Guarded: a scenario without signals (R = 0) or a window without rate
    // keeps the ratio 1 instead of dividing by zero.
    if (R > 0.0f && m_windowFrameshift > 0 && m_windowSampleRate > 0.0f)
        m_frameRatio = (m_windowSampleRate / R) * (static_cast<float>(F) / static_cast<float>(m_windowFrameshift));
    else
        m_frameRatio = 1.0f;
    // A negative length is taken as not set and replaced by half the largest sample rate; the
    // result is stored, so later preparations keep it even if the signals change.
    if (m_xLengthFrequency < 0.0f)
        m_xLengthFrequency = R * 0.5f;

    // Samples at rate R that one window frame brings.
    const double samplesPerFrame = static_cast<double>(F) / m_frameRatio;
    const int kind = m_plotSetting;
    m_timePoints = 0;
    // Time curves hold one point per sample at rate R, the spectrogram one row per window frame:
    // 10 s at 16000 Hz and 160 samples a frame give 160000 points (before the limit) or 1000 rows.
    // With both kinds set the spectrogram's length wins, as it is assigned last.
    if (kind & TOVIX_PLOT_KIND_TIME)
        m_timePoints = boundedLength(static_cast<double>(R) * m_xLengthTime, MaxTimePoints);
    if (kind & TOVIX_PLOT_KIND_SPECTROGRAM)
        m_timePoints = boundedLength(static_cast<double>(R) * m_xLengthTime / samplesPerFrame, MaxTimePoints);
    m_subbandLength = (kind & TOVIX_PLOT_KIND_SUBBANDS)
                          ? boundedLength(static_cast<double>(R) * m_xLengthSubTime / samplesPerFrame,
                                          kMaxHistoryFrames)
                          : 0;
    m_frequencyBins = (kind & TOVIX_PLOT_KIND_SPECTRUM) ? bins : 0;
    m_angularPoints = (kind & TOVIX_PLOT_KIND_ANGULAR) ? angular : 0;
    m_circularPoints = (kind & TOVIX_PLOT_KIND_CIRCULAR) ? circular : 0;
    m_colorRows = (kind & TOVIX_PLOT_KIND_COLOR) ? colorRows : 0;
    m_colorColumns = (kind & TOVIX_PLOT_KIND_COLOR) ? colorColumns : 0;
    if (kind & TOVIX_PLOT_KIND_SPECTROGRAM)
        m_colorColumns = lastDimMax;

    const TovixPlotBufferLengths lengths = bufferLengths();
    bool ok = true;
    // The call stands before && ok, so each channel is tried even after one has failed; the
    // clean-up below then frees all of them alike.
    for (TovixPlotterChannel* channel : m_channels)
        ok = channel->allocateBuffers(lengths) && ok;
    if (m_subbandRow >= m_subbandLength)
        m_subbandRow = 0;
    if (!ok)
    {
        for (TovixPlotterChannel* channel : m_channels)
            channel->freeBuffers();
        return false;
    }
    if (m_settings != nullptr)
        m_settings->selectCurrentScenario(this);
    m_derivePlotSetting = false;
    {
        // Everything above happens-before the capture's first look.
        TovixPlotLock lock(*plotMutex());
        m_shown = true;
    }
    return true;
}

void TovixPlotterScenario::releasePlot()
{
    {
        // The capture holds the mutex during its whole pass, so once the lock is obtained no pass
        // is running and the next one sees the cleared flag. The buffers can then be freed outside
        // the lock, which keeps it short for the capture.
        TovixPlotLock lock(*plotMutex());
        m_shown = false;
    }
    // Not shown: the capture does not touch the channels any more.
    for (TovixPlotterChannel* channel : m_channels)
        channel->freeBuffers();
}

void TovixPlotterScenario::restartPlot()
{
    TovixPlotLock lock(*plotMutex());
    m_frameCounter = 0;
}

// ------------------------------------------------------------------ getters

int TovixPlotterScenario::getBufferLength(int kind) const
{
    switch (kind)
    {
    case TOVIX_PLOT_BUFFER_TIME: return m_timePoints;
    case TOVIX_PLOT_BUFFER_FREQUENCY: return m_frequencyBins;
    case TOVIX_PLOT_BUFFER_SUBBAND: return m_subbandLength;
    case TOVIX_PLOT_BUFFER_ANGULAR: return m_angularPoints;
    case TOVIX_PLOT_BUFFER_CIRCULAR: return m_circularPoints;
    case TOVIX_PLOT_BUFFER_COLOR_COLUMNS: return m_colorColumns;
    default: return 0;
    }
}

float TovixPlotterScenario::getXLength(int kind) const
{
    switch (kind)
    {
    case 0: return m_xLengthTime;
    case 1: return m_xLengthFrequency;
    case 2: return m_xLengthSubTime;
    case 3: return m_xLengthAngular;
    default: return 0.0f;
    }
}

float TovixPlotterScenario::getXStart(int kind) const
{
    return kind == 1 ? m_frequencyStart : (kind == 3 ? m_angleStart : 0.0f);
}

QString TovixPlotterScenario::defaultXLabel(int kind)
{
    switch (kind)
    {
    case 0:
    case 2: return QStringLiteral("Time in seconds");
    case 1: return QStringLiteral("Frequency in Hertz");
    case 3: return QStringLiteral("Angle in degrees");
    default: return QStringLiteral("Unknown x scale");
    }
}

QString TovixPlotterScenario::getXLabel(int kind) const
{
    if (m_xLabel != nullptr)
        return *m_xLabel;
    return defaultXLabel(kind);
}

bool TovixPlotterScenario::hasLinearCurves(int kind) const
{
    switch (kind)
    {
    case 0: return m_linearCurves[0];
    // Frequency and subband-time curves share slot 1, because preparePlot marks both signal
    // domains there.
    case 1:
    case 2: return m_linearCurves[1];
    case 3: return m_linearCurves[2];
    default: return false;
    }
}

bool TovixPlotterScenario::hasDbCurves(int kind) const
{
    switch (kind)
    {
    case 0: return m_dbCurves[0];
    case 1:
    case 2: return m_dbCurves[1];
    case 3: return m_dbCurves[2];
    default: return false;
    }
}

void TovixPlotterScenario::getColorDimensions(int* rows, int* columns) const
{
    int r = 0, c = 0;
    // The setting is compared as a whole, so a mix of kinds gives 0 x 0. For the spectrogram the
    // rows are the time points that preparePlot counted in frames.
    if (m_plotSetting == TOVIX_PLOT_KIND_COLOR)
    {
        r = m_colorRows;
        c = m_colorColumns;
    }
    else if (m_plotSetting == TOVIX_PLOT_KIND_SPECTROGRAM)
    {
        r = m_timePoints;
        c = m_colorColumns;
    }
    if (rows)
        *rows = r;
    if (columns)
        *columns = c;
}

// ------------------------------------------------------------------ capture

void TovixPlotterScenario::capture()
{
    // Does not wait: if another thread holds the mutex, this frame is dropped instead of stalling
    // the processing.
    if (!plotMutex()->tryLock())
        return;
    captureLocked();
    plotMutex()->unlock();
}

void TovixPlotterScenario::captureCurrent()
{
    if (!plotMutex()->tryLock())
        return;
    TovixPlotterScenario* current = m_settings ? m_settings->getCurrentScenario() : this;
    if (current != nullptr)
        current->captureLocked();
    plotMutex()->unlock();
}

// The plot mutex must be held by the caller, which keeps m_shown and the buffers valid for the
// whole pass. The kinds are bits, so several can be served in one frame.
void TovixPlotterScenario::captureLocked()
{
    if (!m_shown)
        return;
    TovixPlotterChannel* const* channels = m_channels.data();
    const int count = static_cast<int>(m_channels.size());
    const int kind = m_plotSetting;
    if (kind & TOVIX_PLOT_KIND_TIME)
    {
        const double span = static_cast<double>(m_largestSampleRate) * m_xLengthTime;
        // The number of samples in the whole x range, not cut to MaxTimePoints as m_timePoints is.
        // The range test also rejects NaN and keeps the cast within long long.
        const long long T = span > 0.0 && span < 9.0e18 ? static_cast<long long>(span) : 0;
        const int a = static_cast<int>(static_cast<float>(m_largestFrameshift) / m_frameRatio);
        for (int i = 0; i < count; i++)
            channels[i]->captureTime(a, m_timePoints, m_frameCounter, T);
        // Advanced after all channels, so they share one position within the sweep. The products
        // below are taken in double, as frameshift times frame count could exceed an int.
        m_frameCounter++;
        if (static_cast<double>(m_windowFrameshift) * (m_frameCounter + 1) >=
                static_cast<double>(m_windowSampleRate) * m_xLengthTime ||
            m_frameCounter < 0)
            m_frameCounter = 0;
    }
    if (kind & TOVIX_PLOT_KIND_SPECTRUM)
        for (int i = 0; i < count; i++)
            channels[i]->captureSpectrum(m_frequencyBins);
    if ((kind & TOVIX_PLOT_KIND_SUBBANDS) && m_subbandLength > 0)
    {
        // One ring row per frame, the same for all channels: with a length of 100, row 99 is
        // followed by row 0. A length of 0 is kept out, as there would be no row to write.
        for (int i = 0; i < count; i++)
            channels[i]->captureSubbandHistory(m_subbandRow, static_cast<float>(m_selectedFreq),
                                               m_xLengthFrequency);
        m_subbandRow++;
        if (m_subbandRow >= m_subbandLength)
            m_subbandRow = 0;
    }
    if (kind & TOVIX_PLOT_KIND_ANGULAR)
        for (int i = 0; i < count; i++)
            channels[i]->captureAngular(m_angularPoints);
    if (kind & TOVIX_PLOT_KIND_CIRCULAR)
        for (int i = 0; i < count; i++)
            channels[i]->captureCircular(m_circularPoints);
    if (kind & TOVIX_PLOT_KIND_COLOR)
        for (int r = 0; r < m_colorRows; r++)
            for (int i = 0; i < count; i++)
                channels[i]->captureMatrixRow(r, m_colorRows);
    if (kind & TOVIX_PLOT_KIND_SPECTROGRAM)
        for (int i = 0; i < count; i++)
            channels[i]->captureMatrixRow(-1, m_timePoints);
}

// -------------------------------------------------------------- window list

namespace
{

// An immutable array of windows; replaced whole, never changed in place.
struct WindowList
{
    int count;
    TovixPlotterSettings** items;
};

WindowList* g_windows = nullptr;  // read by the capture under the plot mutex
std::mutex g_windowBuilder;       // serialises the GUI-side builders

// Copies the old list without add and remove and puts add at the end, so registering a window
// twice leaves one entry: {A, B} plus A gives {B, A}. One slot more than before is therefore
// enough.
WindowList* makeList(const WindowList* old, TovixPlotterSettings* add, TovixPlotterSettings* remove)
{
    const int oldCount = old ? old->count : 0;
    WindowList* list = new WindowList;
    list->items = new TovixPlotterSettings*[static_cast<size_t>(oldCount + 1)];
    list->count = 0;
    for (int i = 0; i < oldCount; i++)
        if (old->items[i] != remove && old->items[i] != add)
            list->items[list->count++] = old->items[i];
    if (add != nullptr)
        list->items[list->count++] = add;
    return list;
}

void freeList(WindowList* list)
{
    if (list == nullptr)
        return;
    delete[] list->items;
    delete list;
}

void replaceWindows(TovixPlotterSettings* add, TovixPlotterSettings* remove)
{
    // g_windows changes only while this mutex is held, so the list can be read below without the
    // plot mutex. It is taken before the plot mutex; the opposite order elsewhere could deadlock.
    std::lock_guard<std::mutex> builder(g_windowBuilder);
    // Built off the capture; swapped in at a frame boundary; the old list
    // freed once the capture can no longer be walking it.
    WindowList* fresh = makeList(g_windows, add, remove);
    WindowList* old;
    {
        TovixPlotLock lock(*plotMutex());
        old = g_windows;
        g_windows = fresh;
    }
    freeList(old);
}

}  // namespace

void registerPlotterWindow(TovixPlotterSettings* settings)
{
    if (settings != nullptr)
        replaceWindows(settings, nullptr);
}

// When this returns, no capture pass is using the window any more and later ones do not find it,
// so it has to be called before the window's settings are destroyed.
void unregisterPlotterWindow(TovixPlotterSettings* settings)
{
    if (settings != nullptr)
        replaceWindows(nullptr, settings);
}

int getNumPlotterWindows()
{
    // The builder mutex is enough for reading and, unlike the plot mutex, does not make the
    // capture lose a frame.
    std::lock_guard<std::mutex> builder(g_windowBuilder);
    return g_windows ? g_windows->count : 0;
}

void capturePlotData()
{
    TovixPlotMutex* mutex = plotMutex();
    // One attempt covers all windows: when the mutex is taken, none of them gets this frame. The
    // list pointer is read under the lock, since replaceWindows frees the old list once it has
    // swapped.
    if (!mutex->tryLock())
        return;
    const WindowList* list = g_windows;
    if (list != nullptr)
    {
        for (int i = 0; i < list->count; i++)
        {
            TovixPlotterScenario* scenario = list->items[i]->getCurrentScenario();
            if (scenario != nullptr)
                scenario->captureLocked();
        }
    }
    mutex->unlock();
}
