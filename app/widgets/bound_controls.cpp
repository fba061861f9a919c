#include "app/widgets/bound_controls.h"

#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

#include <algorithm>
#include <cmath>
#include <limits>

// ---------------------------------------------------------------------------
// Flag container

TovixAutoUpdateFlag::~TovixAutoUpdateFlag()
{
    if (m_pFlagEntry)
        m_pFlagEntry->removeListener(this);
}

void TovixFlagContainerEntry::removeListener(TovixAutoUpdateFlag* pListener)
{
    auto it = std::find(m_listeners.begin(), m_listeners.end(), pListener);
    if (it != m_listeners.end())
        m_listeners.erase(it);
}

void TovixFlagContainerEntry::notifyListeners(TovixAutoUpdateFlag* pExcept)
{
    // By index, re-reading the length: a refreshed control's other connections
    // may change the list while we walk it.
    for (size_t i = 0; i < m_listeners.size(); ++i)
    {
        TovixAutoUpdateFlag* pListener = m_listeners[i];
        if (pListener != pExcept)
            pListener->updateValue();
    }
}

TovixFlagContainer::~TovixFlagContainer()
{
    // Process exit: entries go without a report; controls still registered
    // (none in a normal run) are detached so their destructors stay safe.
    for (auto& item : m_entries)
        for (TovixAutoUpdateFlag* pListener : item.second->m_listeners)
            pListener->m_pFlagEntry = nullptr;
}

TovixFlagContainerEntry* TovixFlagContainer::addFlagListener(const void* pvFlag, TovixAutoUpdateFlag* pListener)
{
    std::unique_ptr<TovixFlagContainerEntry>& rEntry = m_entries[pvFlag];
    if (!rEntry)
        rEntry.reset(new TovixFlagContainerEntry(pvFlag));
    std::vector<TovixAutoUpdateFlag*>& listeners = rEntry->m_listeners;
    if (std::find(listeners.begin(), listeners.end(), pListener) == listeners.end())
        listeners.push_back(pListener);
    return rEntry.get();
}

void TovixFlagContainer::deinit()
{
    if (m_entries.empty())
        return;
    for (auto& item : m_entries)
    {
        TovixFlagContainerEntry* pEntry = item.second.get();
        if (!pEntry->m_listeners.empty())
        {
            TovixAlgCoreMessage("Tovix flag container still contains elements!", TOVIX_MESSAGE_ERROR);
            // A control that outlives the container must not reach its freed
            // entry from its destructor or its next user change.
            for (TovixAutoUpdateFlag* pListener : pEntry->m_listeners)
                pListener->m_pFlagEntry = nullptr;
        }
    }
    m_entries.clear();
    TovixAlgCoreMessage("Tovix flag container deinit successful!", TOVIX_MESSAGE_INFO);
}

int TovixFlagContainer::entryCount() const
{
    return static_cast<int>(m_entries.size());
}

bool TovixFlagContainer::isEmpty() const
{
    return m_entries.empty();
}

TovixFlagContainer& flagContainer()
{
    static TovixFlagContainer container;
    return container;
}

TovixFlagContainerEntry* addFlagListener(const void* pvFlag, TovixAutoUpdateFlag* pListener)
{
    return flagContainer().addFlagListener(pvFlag, pListener);
}

void deinitFlagContainer()
{
    flagContainer().deinit();
}

// ---------------------------------------------------------------------------
// Spin box

namespace
{

bool isIntScale(int iScale)
{
    return iScale == TOVIX_SCALE_INT || iScale == TOVIX_SCALE_FRAMES_AS_S || iScale == TOVIX_SCALE_POWER_OF_TWO ||
           iScale == TOVIX_SCALE_FRAMES_AS_MS;
}

bool needsFrameRate(int iScale)
{
    return iScale == TOVIX_SCALE_FACTOR_DB_PER_S || iScale == TOVIX_SCALE_SMOOTHING_DB_PER_S ||
           iScale == TOVIX_SCALE_FRAMES_AS_S || iScale == TOVIX_SCALE_FRAMES_AS_MS;
}

// Truncation toward zero, saturated to the int range (a frame count computed
// from a large shown value and a high rate must not overflow).
int truncateToInt(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (d <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

const int kMaxPowerOfTwoExponent = 30; // 2^30 is the largest power of two in an int

int largestPowerOfTwoAtMost(double d) // d >= 1
{
    int iPower = 1;
    for (int e = 0; e < kMaxPowerOfTwoExponent && 2.0 * iPower <= d; ++e)
        iPower *= 2;
    return iPower;
}

int smallestPowerOfTwoAtLeast(double d) // d > 0
{
    int iPower = 1;
    for (int e = 0; e < kMaxPowerOfTwoExponent && iPower < d; ++e)
        iPower *= 2;
    return iPower;
}

bool isPowerOfTwo(double d)
{
    if (d < 1.0 || d > static_cast<double>(1 << kMaxPowerOfTwoExponent) || d != std::floor(d))
        return false;
    const int i = static_cast<int>(d);
    return (i & (i - 1)) == 0;
}

} // namespace

TovixGuiSpinBox::TovixGuiSpinBox(int* piParameter, int iScale, int iFrameshift, float fSampleRate, int iMinimum,
                                 int iMaximum, float fSingleStep)
    : QDoubleSpinBox(nullptr)
{
    m_piParameter = piParameter;
    m_iScale = iScale;
    if (iScale != TOVIX_SCALE_FRAMES_AS_S)
        setDecimals(0);
    setMinimum(static_cast<double>(iMinimum));
    setMaximum(static_cast<double>(iMaximum));
    setSingleStep(static_cast<double>(fSingleStep));
    if (iScale < 0 || iScale > 8)
        TovixAlgCoreMessage("TovixGuiSpinBox: selected scale not supported.", TOVIX_MESSAGE_ERROR);
    else if (!isIntScale(iScale))
        TovixAlgCoreMessage("TovixGuiSpinBox: selected scale and parameter type does not match.", TOVIX_MESSAGE_ERROR);
    else if (needsFrameRate(iScale) && (iFrameshift == 0 || fSampleRate == 0.0f))
        TovixAlgCoreMessage("TovixGuiSpinBox needs frameshift and sample rate to display selected scale.",
                            TOVIX_MESSAGE_ERROR);
    finishConstruction(iFrameshift, fSampleRate);
}

TovixGuiSpinBox::TovixGuiSpinBox(float* pfParameter, int iScale, int iFrameshift, float fSampleRate, float fMinimum,
                                 float fMaximum, float fSingleStep)
    : QDoubleSpinBox(nullptr)
{
    m_pfParameter = pfParameter;
    m_iScale = iScale;
    setMinimum(static_cast<double>(fMinimum));
    setMaximum(static_cast<double>(fMaximum));
    setSingleStep(static_cast<double>(fSingleStep));
    if (iScale < 0 || iScale > 8)
        TovixAlgCoreMessage("TovixGuiSpinBox: selected scale not supported.", TOVIX_MESSAGE_ERROR);
    else if (isIntScale(iScale))
        TovixAlgCoreMessage("TovixGuiSpinBox: selected scale and parameter type does not match.", TOVIX_MESSAGE_ERROR);
    else if (needsFrameRate(iScale) && (iFrameshift == 0 || fSampleRate == 0.0f))
        TovixAlgCoreMessage("TovixGuiSpinBox needs frameshift and sample rate to display selected scale.",
                            TOVIX_MESSAGE_ERROR);
    finishConstruction(iFrameshift, fSampleRate);
}

void TovixGuiSpinBox::finishConstruction(int iFrameshift, float fSampleRate)
{
    m_iFrameshift = iFrameshift;
    m_fSampleRate = fSampleRate;
    // Typed powers of two are taken when the edit is finished (Enter, focus
    // out), not per keystroke: typing "64" must not snap at "6".  Arrow and
    // page steps walk the powers in stepBy().
    if (m_iScale == TOVIX_SCALE_POWER_OF_TWO)
        setKeyboardTracking(false);
    updateValue();
    connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &TovixGuiSpinBox::valueChanged2);
}

bool TovixGuiSpinBox::usesIntParameter() const
{
    return isIntScale(m_iScale);
}

bool TovixGuiSpinBox::hasFrameRate() const
{
    return m_iFrameshift > 0 && m_fSampleRate > 0.0f;
}

double TovixGuiSpinBox::shownFromBound(double dBound) const
{
    const float fX = static_cast<float>(dBound);
    switch (m_iScale)
    {
    case TOVIX_SCALE_AMPLITUDE_DB:
        return static_cast<double>(TovixAlgCoreMathLinearToDb(fX));
    case TOVIX_SCALE_POWER_DB:
        // Power ratio: 10 log10(x), half the amplitude decibels.
        return static_cast<double>(0.5f * TovixAlgCoreMathLinearToDb(fX));
    case TOVIX_SCALE_FACTOR_DB_PER_S:
        return static_cast<double>(TovixAlgCoreMathFactorToDbPerSecond(fX, m_fSampleRate, m_iFrameshift));
    case TOVIX_SCALE_SMOOTHING_DB_PER_S:
        return static_cast<double>(TovixAlgCoreMathSmoothingToDbPerSecond(fX, m_fSampleRate, m_iFrameshift));
    case TOVIX_SCALE_FRAMES_AS_S:
        return dBound * m_iFrameshift / static_cast<double>(m_fSampleRate);
    case TOVIX_SCALE_FRAMES_AS_MS:
        return 1000.0 * dBound * m_iFrameshift / static_cast<double>(m_fSampleRate);
    default: // 0, 1, 7 and unsupported values
        return dBound;
    }
}

double TovixGuiSpinBox::boundFromShown(double dShown) const
{
    // Gains from decibels in double precision, rounded once when stored as
    // float; the smoothing constant uses the core's single-precision form.
    switch (m_iScale)
    {
    case TOVIX_SCALE_AMPLITUDE_DB:
        return std::pow(10.0, dShown / 20.0);
    case TOVIX_SCALE_POWER_DB:
        return std::pow(10.0, dShown / 10.0);
    case TOVIX_SCALE_FACTOR_DB_PER_S:
        return std::pow(10.0, m_iFrameshift * (dShown / 20.0) / static_cast<double>(m_fSampleRate));
    case TOVIX_SCALE_SMOOTHING_DB_PER_S:
        return static_cast<double>(TovixAlgCoreMathDbPerSecondToSmoothing(static_cast<float>(dShown), m_fSampleRate,
                                                                          m_iFrameshift));
    case TOVIX_SCALE_FRAMES_AS_S:
        return dShown * static_cast<double>(m_fSampleRate) / m_iFrameshift;
    case TOVIX_SCALE_FRAMES_AS_MS:
        return dShown / 1000.0 * static_cast<double>(m_fSampleRate) / m_iFrameshift;
    default:
        return dShown;
    }
}

void TovixGuiSpinBox::updateValue()
{
    const bool bInt = usesIntParameter();
    if ((bInt && !m_piParameter) || (!bInt && !m_pfParameter))
        return; // scale of the other parameter type: nothing to show
    if (needsFrameRate(m_iScale) && !hasFrameRate())
        return; // the conversion would divide by zero
    const double dBound = bInt ? static_cast<double>(TovixAlgCoreFieldLoad(m_piParameter))
                               : static_cast<double>(TovixAlgCoreFieldLoad(m_pfParameter));
    double dShown = shownFromBound(dBound);
    if (std::isnan(dShown))
        dShown = minimum(); // dB of a negative value: show the bottom of the range
    m_bUpdating = true;
    setValue(dShown); // clamps to the range; the bound field stays as it is
    m_bUpdating = false;
}

void TovixGuiSpinBox::valueChanged2(double dValue)
{
    if (m_bUpdating)
        return;
    if (needsFrameRate(m_iScale) && !hasFrameRate())
        return;
    if (usesIntParameter())
    {
        if (!m_piParameter)
            return;
        if (m_iScale == TOVIX_SCALE_POWER_OF_TWO)
        {
            writePowerOfTwo(dValue);
            return;
        }
        TovixAlgCoreFieldStore(m_piParameter, truncateToInt(boundFromShown(dValue)));
    }
    else
    {
        if (!m_pfParameter)
            return;
        TovixAlgCoreFieldStore(m_pfParameter, static_cast<float>(boundFromShown(dValue)));
    }
}

// A typed power of two is stored as typed; any other positive value snaps to
// the neighbouring power in the direction of the change (down when the
// current value is above it, up otherwise).  0 stores 0, negatives nothing.
void TovixGuiSpinBox::writePowerOfTwo(double dValue)
{
    if (dValue == 0.0)
    {
        TovixAlgCoreFieldStore(m_piParameter, 0);
        updateValue();
        return;
    }
    if (dValue < 0.0 || std::isnan(dValue))
        return;
    int iPower;
    if (isPowerOfTwo(dValue))
        iPower = static_cast<int>(dValue);
    else if (static_cast<double>(TovixAlgCoreFieldLoad(m_piParameter)) > dValue)
        iPower = dValue < 1.0 ? 1 : largestPowerOfTwoAtMost(dValue);
    else
        iPower = smallestPowerOfTwoAtLeast(dValue);
    // Stay inside the control's range where a power of two fits in it.
    if (iPower > maximum() && maximum() >= 1.0)
        iPower = largestPowerOfTwoAtMost(maximum());
    else if (iPower < minimum() && smallestPowerOfTwoAtLeast(minimum()) <= maximum())
        iPower = smallestPowerOfTwoAtLeast(minimum());
    TovixAlgCoreFieldStore(m_piParameter, iPower);
    updateValue();
}

void TovixGuiSpinBox::stepBy(int iSteps)
{
    if (m_iScale != TOVIX_SCALE_POWER_OF_TWO || !m_piParameter)
    {
        QDoubleSpinBox::stepBy(iSteps);
        return;
    }
    // Each step doubles or halves: from 32 one step up is 64, one down 16.
    // The walk starts at what the control shows (the stored value, clamped).
    double dTarget = value();
    for (int i = 0; i < iSteps; ++i)
        dTarget = dTarget < 1.0 ? 1.0 : (isPowerOfTwo(dTarget) ? 2.0 * dTarget : smallestPowerOfTwoAtLeast(dTarget));
    for (int i = 0; i > iSteps; --i)
        dTarget = dTarget <= 1.0 ? 0.0 : (isPowerOfTwo(dTarget) ? 0.5 * dTarget : largestPowerOfTwoAtMost(dTarget));
    dTarget = std::min(std::max(dTarget, minimum()), maximum());
    if (isPowerOfTwo(dTarget) || dTarget == 0.0)
    {
        TovixAlgCoreFieldStore(m_piParameter, static_cast<int>(dTarget));
        updateValue();
    }
    selectAll();
}

// ---------------------------------------------------------------------------
// Check box and checkable group box: the same binding for both.

namespace
{

template <class Control>
void bindFlag(Control* pControl, T_BOOL*& rpbFlag, bool& rbUpdating, TovixFlagContainerEntry*& rpEntry, T_BOOL* pbFlag,
              TovixAutoUpdateFlag* pListener)
{
    if (rpEntry)
        rpEntry->removeListener(pListener);
    rpbFlag = pbFlag;
    rbUpdating = true;
    pControl->setChecked(pbFlag != nullptr && *pbFlag != 0);
    rbUpdating = false;
    if (pbFlag)
    {
        rpEntry = addFlagListener(pbFlag, pListener);
    }
    else
    {
        pControl->setEnabled(false);
        rpEntry = nullptr;
    }
}

} // namespace

TovixGuiCheckBox::TovixGuiCheckBox(const QString& qText, T_BOOL* pbFlag, QWidget* pParent) : QCheckBox(qText, pParent)
{
    setFlag(pbFlag);
    connect(this, &QCheckBox::toggled, this, &TovixGuiCheckBox::valueChanged2);
}

TovixGuiCheckBox::~TovixGuiCheckBox() = default;

void TovixGuiCheckBox::setFlag(T_BOOL* pbFlag)
{
    bindFlag(this, m_pbFlag, m_bUpdating, m_pFlagEntry, pbFlag, this);
}

void TovixGuiCheckBox::valueChanged2(bool bState)
{
    if (m_bUpdating || !m_pbFlag)
        return;
    TovixAlgCoreFieldStore(m_pbFlag, bState ? 1 : 0);
    if (m_pFlagEntry)
        m_pFlagEntry->notifyListeners(this);
}

void TovixGuiCheckBox::updateValue()
{
    m_bUpdating = true;
    setChecked(m_pbFlag != nullptr && TovixAlgCoreFieldLoad(m_pbFlag) != 0);
    m_bUpdating = false;
}

TovixGuiCheckableGroupBox::TovixGuiCheckableGroupBox(const QString& qTitle, T_BOOL* pbFlag, QWidget* pParent)
    : QGroupBox(qTitle, pParent)
{
    setCheckable(true);
    setFlag(pbFlag);
    connect(this, &QGroupBox::toggled, this, &TovixGuiCheckableGroupBox::valueChanged2);
}

TovixGuiCheckableGroupBox::~TovixGuiCheckableGroupBox() = default;

void TovixGuiCheckableGroupBox::setFlag(T_BOOL* pbFlag)
{
    bindFlag(this, m_pbFlag, m_bUpdating, m_pFlagEntry, pbFlag, this);
}

void TovixGuiCheckableGroupBox::valueChanged2(bool bState)
{
    if (m_bUpdating || !m_pbFlag)
        return;
    TovixAlgCoreFieldStore(m_pbFlag, bState ? 1 : 0);
    if (m_pFlagEntry)
        m_pFlagEntry->notifyListeners(this);
}

void TovixGuiCheckableGroupBox::updateValue()
{
    m_bUpdating = true;
    setChecked(m_pbFlag != nullptr && TovixAlgCoreFieldLoad(m_pbFlag) != 0);
    m_bUpdating = false;
}

// ---------------------------------------------------------------------------
// Radio button, push button, line

TovixGuiRadioButton::TovixGuiRadioButton(const QString& qText, T_BOOL* pbFlag, QWidget* pParent)
    : QRadioButton(qText, pParent), m_pbFlag(pbFlag)
{
    m_bUpdating = true;
    setChecked(TovixAlgCoreFieldLoad(m_pbFlag) != 0);
    m_bUpdating = false;
    connect(this, &QRadioButton::toggled, this, &TovixGuiRadioButton::valueChanged2);
}

void TovixGuiRadioButton::valueChanged2(bool bState)
{
    if (!m_bUpdating)
        TovixAlgCoreFieldStore(m_pbFlag, bState ? 1 : 0);
}

void TovixGuiRadioButton::updateValue()
{
    m_bUpdating = true;
    setChecked(TovixAlgCoreFieldLoad(m_pbFlag) != 0);
    m_bUpdating = false;
}

TovixGuiPushButton::TovixGuiPushButton(const QString& qText, int iValue, QWidget* pParent)
    : QPushButton(qText, pParent), m_iValue(iValue)
{
    connect(this, &QPushButton::clicked, this, &TovixGuiPushButton::clickedSlot);
}

void TovixGuiPushButton::clickedSlot()
{
    emit clickedValue(m_iValue);
}

TovixLine::TovixLine(QFrame::Shape eShape) : QFrame(nullptr)
{
    setLineWidth(0);
    setMidLineWidth(2);
    setFrameShape(eShape);
    setFrameShadow(QFrame::Raised);
}

// ---------------------------------------------------------------------------
// Dotted paths

QString firstNameSection(const QString& qPath)
{
    return qPath.section('.', 0, 0);
}

QString remainingNameSections(const QString& qPath)
{
    return qPath.section('.', 1, -1);
}

QDoubleSpinBox* tovixDoubleSpinBox(QWidget* pParent, double dMin, double dMax, double dStep, int iDecimals,
                                   double dValue)
{
    QDoubleSpinBox* p = new QDoubleSpinBox(pParent);
    p->setDecimals(iDecimals);
    p->setRange(dMin, dMax);
    p->setSingleStep(dStep);
    p->setValue(dValue);
    return p;
}
