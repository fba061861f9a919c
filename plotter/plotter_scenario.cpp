// Plot scenario: registration of signals, template settings, channel
// distribution and the channel list.

#include "plotter/plotter_scenario.h"

#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/sal.h"

// Keeps a plot scenario's signals and channels consistent while a running capture may be reading
// them. Adding a signal finds its registered entry, wraps it in an owned record and hands it to
// the channel of the same index if there is one; the distribute methods can spread the signals
// differently afterwards. Per-channel setters resolve an index and forward to the channel object,
// doing nothing when it is out of range. Changes to the channel list are prepared on a separate
// vector and swapped in under the plot mutex, so the lock is held briefly and the channel count
// always changes together with the list.
TovixPlotterScenario::TovixPlotterScenario(const QString& name, TovixPlotterCategory* parent, bool insert,
                                           TovixPlotterCategory* root)
    : TovixPlotterCategory(name, parent, insert, root)
{
    m_isScenario = 1;
    // No settings are attached yet, so these channels get a null pointer that setSettings later
    // replaces.
    m_channels = makeChannels(m_numChannels);
}

TovixPlotterScenario::TovixPlotterScenario(const TovixPlotterScenario& source, const QString& name,
                                           TovixPlotterCategory* parent, bool insert, TovixPlotterCategory* root)
    : TovixPlotterScenario(name, parent, insert, root)
{
    m_xLengthTime = source.m_xLengthTime;
    m_plotSetting = source.m_plotSetting;
    m_derivePlotSetting = source.m_derivePlotSetting;
    m_yAxisLinMin = source.m_yAxisLinMin;
    m_yAxisLinMax = source.m_yAxisLinMax;
    m_yAxisLogMin = source.m_yAxisLogMin;
    m_yAxisLogMax = source.m_yAxisLogMax;
    // The variant gets its own records around the same entries. Passing false leaves the channels
    // unassigned, so a variant starts without the channel layout of its source.
    for (const TovixPlotterScenarioSignal* signal : source.m_signals)
        appendSignal(signal->entry, signal->displayMode, false);
}

TovixPlotterScenario::~TovixPlotterScenario()
{
    // A window destroys its copy only after it left the capture's window
    // list; this lock only fences a capture that is still running.
    {
        TovixPlotLock lock(*plotMutex());
        m_shown = false;
    }
    // Channels go before the signal records because they may still point at them.
    for (TovixPlotterChannel* channel : m_channels)
        delete channel;
    for (TovixPlotterScenarioSignal* signal : m_signals)
        delete signal;
    delete m_xLabel;
    delete m_yLabel;
    delete m_zLabel;
}

std::vector<TovixPlotterChannel*> TovixPlotterScenario::makeChannels(int count) const
{
    std::vector<TovixPlotterChannel*> channels;
    channels.reserve(static_cast<size_t>(count > 0 ? count : 0));
    // The second argument spreads the channels evenly over 0 to just below 1: three channels get
    // 0, 1/3 and 2/3. The casts matter, since integer division would give 0 for all of them.
    for (int i = 0; i < count; i++)
        channels.push_back(new TovixPlotterChannel(m_settings, static_cast<float>(i) / static_cast<float>(count)));
    return channels;
}

// Puts a new channel list in place at a frame boundary: the swap under the
// plot mutex, the old channels destroyed after it.  fresh receives the old
// list.
void TovixPlotterScenario::replaceChannels(std::vector<TovixPlotterChannel*>& fresh)
{
    {
        TovixPlotLock lock(*plotMutex());
        m_channels.swap(fresh);
        // m_numChannels mirrors the vector's size and is updated under the same lock, so the two
        // never disagree for a reader holding the mutex.
        m_numChannels = static_cast<int>(m_channels.size());
    }
    for (TovixPlotterChannel* channel : fresh)
        delete channel;
    fresh.clear();
}

// Returns -1 so that both registration methods can pass its result straight on as their own
// failure value.
int TovixPlotterScenario::reportMissingSignal(tTovixAlgCoreMemManagement* psMem, const char* pcName)
{
    char pcPath[TOVIX_TEXT_SIZE];
    // Keeps the text terminated even if the path lookup writes nothing.
    pcPath[0] = '\0';
    TovixAlgCoreMemmanGetModulePath(psMem, pcPath, sizeof(pcPath));
    char pcText[TOVIX_TEXT_SIZE];
    TovixAlgCoreFormatString(pcText, sizeof(pcText), "Plotter: Could not find signal %s in module %s.",
                             pcName ? pcName : "", pcPath);
    TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_ERROR);
    return -1;
}

int TovixPlotterScenario::addSignal(tTovixAlgCoreMemManagement* psMem, void* pvData)
{
    tTovixAlgCoreSalEntry* entry = TovixAlgCoreSalFindSignalByData(psMem, pvData);
    if (entry == nullptr)
        return reportMissingSignal(psMem, TovixAlgCoreMemmanGetVariableName(psMem, pvData));
    const int domain = entry->iDomain;
    // Frequency, subband and angular signals start in display mode 2, all other domains in mode 0;
    // setSignalDisplayMode can change this later.
    const bool logarithmic = domain == TOVIX_SAL_DOMAIN_FREQUENCY || domain == TOVIX_SAL_DOMAIN_SUBBAND ||
                             domain == TOVIX_SAL_DOMAIN_ANGULAR;
    return appendSignal(entry, logarithmic ? 2 : 0, true);
}

int TovixPlotterScenario::addSignalByName(tTovixAlgCoreMemManagement* psMem, const char* pcName)
{
    // A null name skips the lookup and ends in the same error path as an unknown one.
    tTovixAlgCoreSalEntry* entry = pcName ? TovixAlgCoreSalFindInContext(psMem, pcName) : nullptr;
    if (entry == nullptr)
        return reportMissingSignal(psMem, pcName);
    const int domain = entry->iDomain;
    const bool logarithmic = domain == TOVIX_SAL_DOMAIN_FREQUENCY || domain == TOVIX_SAL_DOMAIN_SUBBAND ||
                             domain == TOVIX_SAL_DOMAIN_ANGULAR;
    return appendSignal(entry, logarithmic ? 2 : 0, true);
}

int TovixPlotterScenario::appendSignal(tTovixAlgCoreSalEntry* entry, int displayMode, bool assignChannel)
{
    // Records never move once made, so channels may point at them; the list
    // itself is read only on the GUI side.
    m_signals.push_back(new TovixPlotterScenarioSignal{entry, displayMode});
    const int index = static_cast<int>(m_signals.size()) - 1;
    // With the default three channels, the first three signals land on channels 0 to 2. A fourth
    // is still registered and returns index 3, but no channel shows it until one is assigned. The
    // record must already be in the list here, because setChannelSignal rejects indices beyond it.
    if (assignChannel && index < m_numChannels)
    {
        setChannelSignal(index, index);
        setChannelActive(index, true);
    }
    return index;
}

const TovixPlotterScenarioSignal* TovixPlotterScenario::getSignal(int s) const
{
    return s >= 0 && s < getNumSignals() ? m_signals[static_cast<size_t>(s)] : nullptr;
}

QString TovixPlotterScenario::getSignalDescription(int s) const
{
    const TovixPlotterScenarioSignal* signal = getSignal(s);
    return signal ? QString::fromUtf8(signal->getDescription()) : QString();
}

// Null for any index outside the list; the per-channel setters rely on this as their only range
// check.
TovixPlotterChannel* TovixPlotterScenario::getChannel(int c)
{
    return c >= 0 && c < static_cast<int>(m_channels.size()) ? m_channels[static_cast<size_t>(c)] : nullptr;
}

const TovixPlotterChannel* TovixPlotterScenario::getChannel(int c) const
{
    return c >= 0 && c < static_cast<int>(m_channels.size()) ? m_channels[static_cast<size_t>(c)] : nullptr;
}

// ------------------------------------------------------ template settings

void TovixPlotterScenario::setPlotSetting(int kind)
{
    if (m_shown)
        return;
    m_plotSetting = kind;
    // An explicitly chosen kind ends the derived state, which a variant copies along with the
    // kind.
    m_derivePlotSetting = false;
}

void TovixPlotterScenario::setSignalDisplayMode(int s, int mode)
{
    if (s < 0 || s >= getNumSignals())
        return;
    // Channels can share a signal's record, so the mode changes for each channel that points at
    // it, and the capture must not read it halfway.
    TovixPlotLock lock(*plotMutex());
    m_signals[static_cast<size_t>(s)]->displayMode = mode;
}

void TovixPlotterScenario::setXLength(float seconds)
{
    if (!m_shown)
        applyXLength(seconds);
}

void TovixPlotterScenario::applyXLength(float seconds)
{
    TovixPlotLock lock(*plotMutex());
    // The time and subband windows are set together, so both plots span the same number of
    // seconds.
    m_xLengthTime = seconds;
    m_xLengthSubTime = seconds;
}

void TovixPlotterScenario::setXLengthFrequency(float hertz)
{
    TovixPlotLock lock(*plotMutex());
    m_xLengthFrequency = hertz;
    // Setting a length alone starts the axis at 0 Hz again, so a minimum given earlier through
    // setFrequencyRange is lost.
    m_frequencyStart = 0.0f;
}

void TovixPlotterScenario::setFrequencyRange(float minimum, float maximum)
{
    TovixPlotLock lock(*plotMutex());
    m_frequencyStart = minimum;
    // The range is stored as start and span: 200 to 8200 Hz becomes start 200 and length 8000.
    m_xLengthFrequency = maximum - minimum;
}

void TovixPlotterScenario::setAngleRange(float minimum, float maximum)
{
    if (m_shown)
        return;
    m_angleStart = minimum;
    m_xLengthAngular = maximum - minimum;
}

void TovixPlotterScenario::setSelectedFrequency(double hertz)
{
    TovixPlotLock lock(*plotMutex());
    m_selectedFreq = hertz;
}

// Takes the pointer by reference so the member itself is replaced. An empty text still leaves a
// non-null label, which hasXLabel and hasYLabel report as present.
void TovixPlotterScenario::replaceLabel(QString*& label, const QString& text)
{
    delete label;
    label = new QString(text);
}

void TovixPlotterScenario::setXLabel(const QString& label)
{
    replaceLabel(m_xLabel, label);
    m_xLabelSet = true;
}

void TovixPlotterScenario::setYLabel(const QString& label)
{
    replaceLabel(m_yLabel, label);
    m_yLabelSet = true;
}

void TovixPlotterScenario::setZLabel(const QString& label)
{
    replaceLabel(m_zLabel, label);
    m_zLabelSet = true;
}

// A negative s detaches the signal, while an s beyond the list leaves the channel untouched.
// Before showing, assigning or detaching also switches the channel on or off; once shown, the
// active state is left alone and changes only through setChannelActive.
void TovixPlotterScenario::setChannelSignal(int c, int s)
{
    TovixPlotterChannel* channel = getChannel(c);
    if (channel == nullptr || s >= getNumSignals())
        return;
    if (s < 0)
    {
        channel->setSignal(-1, nullptr);
        if (!m_shown)
            channel->setActive(false);
        return;
    }
    channel->setSignal(s, m_signals[static_cast<size_t>(s)]);
    if (!m_shown)
        channel->setActive(true);
}

void TovixPlotterScenario::setChannelActive(int c, bool active)
{
    if (TovixPlotterChannel* channel = getChannel(c))
        channel->setActive(active);
}

void TovixPlotterScenario::setChannelDimSelection(int c, int d, int e)
{
    if (TovixPlotterChannel* channel = getChannel(c))
        channel->setDimSelection(d, e);
}

void TovixPlotterScenario::setChannelDimSelectionByKind(int c, int axisKind, int e)
{
    if (TovixPlotterChannel* channel = getChannel(c))
        channel->setDimSelectionByKind(axisKind, e);
}

void TovixPlotterScenario::setChannelGainDb(int c, double gainDb)
{
    if (TovixPlotterChannel* channel = getChannel(c))
        channel->setGainDb(gainDb);
}

void TovixPlotterScenario::setChannelOffset(int c, double offset)
{
    if (TovixPlotterChannel* channel = getChannel(c))
        channel->setOffset(offset);
}

void TovixPlotterScenario::setChannelLabel(int c, const QString& label)
{
    if (TovixPlotterChannel* channel = getChannel(c))
        channel->setLabel(label);
}

void TovixPlotterScenario::setChannelColor(int c, const QColor& color)
{
    if (TovixPlotterChannel* channel = getChannel(c))
        channel->setColor(color);
}

void TovixPlotterScenario::setChannelFrozen(int c, bool frozen)
{
    if (TovixPlotterChannel* channel = getChannel(c))
        channel->setFrozen(frozen);
}

void TovixPlotterScenario::setChannelLineFactor(int c, float factor)
{
    if (TovixPlotterChannel* channel = getChannel(c))
        channel->setLineFactor(factor);
}

// Deals the non-negative slots round-robin, stepping dimension 0 by one after each full round, for
// n rounds or until the channels run out. With n = 2, slots 4, -1, 7 and three channels, channel 0
// gets signal 4 element 0, channel 1 signal 7 element 0 and channel 2 signal 4 element 1.
void TovixPlotterScenario::distributeSignals(int n, int s0, int s1, int s2, int s3, int s4, int s5)
{
    const int slotTable[6] = {s0, s1, s2, s3, s4, s5};
    int valid = 0;
    for (int slot : slotTable)
        if (slot >= 0)
            valid++;
    // Besides leaving the channels as they were, this return protects the division by valid and
    // the skip loop, which would never end without a usable slot.
    if (valid == 0)
        return;
    // The product is formed in 64 bits so a huge n cannot overflow before it is limited to the
    // channel count.
    const long long wanted = static_cast<long long>(n > 0 ? n : 0) * valid;
    const int filled = wanted < m_numChannels ? static_cast<int>(wanted) : m_numChannels;
    int cursor = 0;
    for (int i = 0; i < filled; i++)
    {
        while (slotTable[cursor] < 0)
            cursor = (cursor + 1) % 6;
        setChannelSignal(i, slotTable[cursor]);
        setChannelDimSelection(i, 0, i / valid);
        cursor = (cursor + 1) % 6;
    }
    // Leftover channels are cleared; with n of 0 or less that is every channel. The explicit
    // deactivation is needed because detaching a signal does not switch off a channel of a shown
    // scenario.
    for (int i = filled; i < m_numChannels; i++)
    {
        setChannelSignal(i, -1);
        setChannelActive(i, false);
    }
}

// Same dealing for a list of any length, but without a round limit: each channel is filled. The
// list 0, 1 on three channels gives signal 0 element 0, signal 1 element 0, then signal 0 element
// 1.
void TovixPlotterScenario::distributeSignalList(int count, const int* s)
{
    if (s == nullptr || count <= 0)
        return;
    int valid = 0;
    for (int i = 0; i < count; i++)
        if (s[i] >= 0)
            valid++;
    if (valid == 0)
        return;
    int cursor = 0;
    for (int j = 0; j < m_numChannels; j++)
    {
        while (s[cursor] < 0)
            cursor = (cursor + 1) % count;
        setChannelSignal(j, s[cursor]);
        setChannelDimSelection(j, 0, j / valid);
        cursor = (cursor + 1) % count;
    }
}

// --------------------------------------------------------------- channels

void TovixPlotterScenario::setSettings(TovixPlotterSettings* settings)
{
    // Stored here as well as in the channels, since channels made later take the pointer from this
    // member.
    m_settings = settings;
    for (TovixPlotterChannel* channel : m_channels)
        channel->setSettings(settings);
}

void TovixPlotterScenario::createChannels()
{
    std::vector<TovixPlotterChannel*> fresh = makeChannels(m_numChannels);
    // While shown, the new channels need buffers before the swap, because the capture can reach
    // them as soon as the lock is released.
    if (m_shown)
    {
        const TovixPlotBufferLengths lengths = bufferLengths();
        for (TovixPlotterChannel* channel : fresh)
            channel->allocateBuffers(lengths);
    }
    replaceChannels(fresh);
}

void TovixPlotterScenario::addChannel()
{
    // Built and given its buffers off the capture, linked in under the lock.
    TovixPlotterChannel* channel = new TovixPlotterChannel(m_settings, 0.0f);
    if (m_shown)
        channel->allocateBuffers(bufferLengths());
    // Copying and growing the vector happens before the lock, so any reallocation does not delay
    // the capture.
    std::vector<TovixPlotterChannel*> fresh = m_channels;
    fresh.push_back(channel);
    {
        TovixPlotLock lock(*plotMutex());
        m_channels.swap(fresh);
        m_numChannels = static_cast<int>(m_channels.size());
    }
    // fresh holds the old list of pointers only: nothing to free.
}

void TovixPlotterScenario::removeChannel(int index)
{
    if (index < 0 || index >= static_cast<int>(m_channels.size()))
        return;
    TovixPlotterChannel* removed = m_channels[static_cast<size_t>(index)];
    std::vector<TovixPlotterChannel*> fresh = m_channels;
    // Channels behind the removed one move down by one, so indices held elsewhere must be
    // refreshed: after removing channel 1, the former channel 2 answers to index 1.
    fresh.erase(fresh.begin() + index);
    {
        TovixPlotLock lock(*plotMutex());
        m_channels.swap(fresh);
        m_numChannels = static_cast<int>(m_channels.size());
    }
    // Out of the capture's reach now.
    delete removed;
}
