// Plot channel: element selection over N-D buffers, conversion to display
// values and the capture routines.

#include "plotter/plot_channel.h"

#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>
#include <cstdint>

#include "core/pal/pal_primitives.h"
#include "plotter/plot_mutex.h"

// ---------------------------------------------------------------- signal

bool tovixPlotIsLinearMode(int displayMode)
{
    return displayMode == 0 || displayMode == 1 || displayMode == 4;
}

bool tovixPlotIsDbMode(int displayMode)
{
    return displayMode == 2 || displayMode == 3;
}

// ------------------------------------------------------------ conversion

TovixPlotConversion tovixPlotConversion(int displayMode, int scale, bool timePlot)
{
    if (tovixPlotIsDbMode(displayMode))
    {
        switch (scale)
        {
        case TOVIX_SAL_SCALE_LINEAR: return TOVIX_PLOT_CONVERT_DB20;
        case TOVIX_SAL_SCALE_POWER: return TOVIX_PLOT_CONVERT_DB10;
        case TOVIX_SAL_SCALE_DB:
        case TOVIX_SAL_SCALE_DBPS: return TOVIX_PLOT_CONVERT_LINEAR;
        default: return TOVIX_PLOT_CONVERT_NONE;
        }
    }
    if (tovixPlotIsLinearMode(displayMode))
    {
        switch (scale)
        {
        case TOVIX_SAL_SCALE_LINEAR: return TOVIX_PLOT_CONVERT_LINEAR;
        case TOVIX_SAL_SCALE_POWER: return timePlot ? TOVIX_PLOT_CONVERT_SQRT_EPS : TOVIX_PLOT_CONVERT_SQRT;
        case TOVIX_SAL_SCALE_DB:
        case TOVIX_SAL_SCALE_DBPS: return TOVIX_PLOT_CONVERT_FROM_DB;
        default: return TOVIX_PLOT_CONVERT_NONE;
        }
    }
    return TOVIX_PLOT_CONVERT_NONE;
}

namespace
{

// Raw element as a number; complex values by their magnitude (single
// precision).
template <typename T>
inline double rawValue(const T& v)
{
    return static_cast<double>(v);
}
template <>
inline double rawValue<tTovixAlgCoreComplex>(const tTovixAlgCoreComplex& v)
{
    return static_cast<double>(std::sqrt(v.re * v.re + v.im * v.im));
}

template <TovixPlotConversion C>
inline double apply(double x, double g, double o)
{
    switch (C)
    {
    case TOVIX_PLOT_CONVERT_LINEAR: return g * x + o;
    case TOVIX_PLOT_CONVERT_SQRT: return g * static_cast<double>(std::sqrt(static_cast<float>(x))) + o;
    case TOVIX_PLOT_CONVERT_SQRT_EPS:
        return g * static_cast<double>(std::sqrt(static_cast<float>(x + 1e-15))) + o;
    case TOVIX_PLOT_CONVERT_FROM_DB: return g * std::pow(10.0, 0.05 * x) + o;
    case TOVIX_PLOT_CONVERT_DB20:
        return 20.0 * g * static_cast<double>(std::log10(static_cast<float>(x + 1e-15))) + o;
    case TOVIX_PLOT_CONVERT_DB10:
        return 10.0 * g * static_cast<double>(std::log10(static_cast<float>(x + 1e-15))) + o;
    default: return 0.0;
    }
}

// log10 of a positive normal float to within a few float ulps: x = m 2^e
// with m folded into [sqrt(1/2), sqrt(2)), ln m = 2 atanh(s) with
// s = (m - 1) / (m + 1), |s| < 0.172, as the series 2 s + 2 s^3 / 3 + ...
// + 2 s^9 / 9 (the first term left out is below 3e-9).  Written without
// branches so that the compiler vectorises the dB loops: the capture
// converts thousands of bins per frame.  The fold is done in the integer
// domain (halving a normal float is an exponent decrement).  Values that are
// not positive normal floats give garbage here; the callers send them
// through std::log10 afterwards.
inline float fastLog10(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const uint32_t mantissa = bits & 0x7FFFFFu;
    // 1 when 1.mantissa > sqrt(2) (0x3504F3 is the mantissa of 1.41421356f).
    const uint32_t high = (0x3504F3u - mantissa) >> 31;
    const int e = static_cast<int>((bits >> 23) & 0xFFu) - 127 + static_cast<int>(high);
    bits = mantissa | (0x3F800000u - (high << 23));
    float m;
    std::memcpy(&m, &bits, sizeof m);
    const float s = (m - 1.0f) / (m + 1.0f);
    const float t = s * s;
    float y = 2.0f / 9.0f;
    y = y * t + 2.0f / 7.0f;
    y = y * t + 2.0f / 5.0f;
    y = y * t + 2.0f / 3.0f;
    const float lnM = 2.0f * s + s * t * y;
    return lnM * 0.434294481903252f + static_cast<float>(e) * 0.301029995663981f;
}

// 1 unless x is a positive normal float (NaN included); bitwise, not
// short-circuit, so that the loops stay free of branches.
inline int notPositiveNormal(float x)
{
    return static_cast<int>(!(x >= 1.17549435e-38f)) | static_cast<int>(!(x <= 3.40282347e38f));
}

// Smallest power re^2 + im^2 whose magnitude m = sqrt(power) >= 2^-24 takes
// 1e-15 without change in single precision (half an ulp of m is at least
// 2^-48 > 1e-15): there 20 log10(m + 1e-15) = 10 log10(power) up to the
// rounding of the square root (below 1e-6 dB).
const float kPowerWithoutEpsilon = 3.5527137e-15f;  // 2^-48

inline int notPlainPower(float power)
{
    return static_cast<int>(!(power >= kPowerWithoutEpsilon)) | static_cast<int>(!(power <= 3.40282347e38f));
}

template <typename T>
inline float rawFloat(const T& v)
{
    return static_cast<float>(v);
}
template <>
inline float rawFloat<tTovixAlgCoreComplex>(const tTovixAlgCoreComplex& v)
{
    return std::sqrt(v.re * v.re + v.im * v.im);
}

#define TOVIX_PLOT_KERNEL inline __attribute__((always_inline))

// The branch-free main loops of the dB conversions.  Each returns non-zero
// when some element needs the exact formula afterwards.
//
// factor log10(x + 1e-15) + o over float data or complex magnitudes.
template <typename T>
TOVIX_PLOT_KERNEL int dbLoop(const T* __restrict p, int count, double factor, double o, double* __restrict destination)
{
    int fallback = 0;
    for (int i = 0; i < count; i++)
    {
        const float v = rawFloat(p[i]) + 1e-15f;
        fallback |= notPositiveNormal(v);
        destination[i] = factor * static_cast<double>(fastLog10(v)) + o;
    }
    return fallback;
}

// 20 g log10(|z| + 1e-15) + o as 10 g log10(power) + o: one logarithm per
// bin and no square root.  factor10 = 10 g.
TOVIX_PLOT_KERNEL int powerDbLoop(const tTovixAlgCoreComplex* __restrict p, int count, double factor10, double o,
                                  double* __restrict destination)
{
    int fallback = 0;
    for (int i = 0; i < count; i++)
    {
        const float power = p[i].re * p[i].re + p[i].im * p[i].im;
        fallback |= notPlainPower(power);
        destination[i] = factor10 * static_cast<double>(fastLog10(power)) + o;
    }
    return fallback;
}

// The same loops built once for every x86-64 CPU (SSE2) and once for AVX2,
// chosen by the instruction set the vector layer has in force (which tests
// can limit).  Neither build uses FMA, so both give the same bits.
int dbLoopFloat(const T_FLOAT* p, int count, double factor, double o, double* destination)
{
    return dbLoop(p, count, factor, o, destination);
}
int dbLoopMagnitude(const tTovixAlgCoreComplex* p, int count, double factor, double o, double* destination)
{
    return dbLoop(p, count, factor, o, destination);
}
int powerDbLoopDefault(const tTovixAlgCoreComplex* p, int count, double factor10, double o, double* destination)
{
    return powerDbLoop(p, count, factor10, o, destination);
}
#if defined(__x86_64__) || defined(__i386__)
#define TOVIX_PLOT_HAVE_AVX2 1
__attribute__((target("avx2"))) int dbLoopFloatAvx2(const T_FLOAT* p, int count, double factor, double o,
                                                    double* destination)
{
    return dbLoop(p, count, factor, o, destination);
}
__attribute__((target("avx2"))) int dbLoopMagnitudeAvx2(const tTovixAlgCoreComplex* p, int count, double factor,
                                                        double o, double* destination)
{
    return dbLoop(p, count, factor, o, destination);
}
__attribute__((target("avx2"))) int powerDbLoopAvx2(const tTovixAlgCoreComplex* p, int count, double factor10,
                                                    double o, double* destination)
{
    return powerDbLoop(p, count, factor10, o, destination);
}
#endif

// Worth the wider loops only for more than a few elements.
inline bool useAvx2(int count)
{
#if defined(TOVIX_PLOT_HAVE_AVX2)
    return count >= 16 && TovixPalGetIsa() >= TOVIX_PAL_ISA_AVX2;
#else
    (void)count;
    return false;
#endif
}

// factor log10(x + 1e-15) + o over contiguous float or complex data (complex
// by magnitude).  Elements whose x + 1e-15 is not a positive normal float
// are done again with std::log10.
template <typename T>
void convertDbLoop(const T* p, int count, double factor, double o, double* destination)
{
    int fallback;
#if defined(TOVIX_PLOT_HAVE_AVX2)
    if (useAvx2(count))
    {
        if constexpr (std::is_same<T, T_FLOAT>::value)
            fallback = dbLoopFloatAvx2(p, count, factor, o, destination);
        else
            fallback = dbLoopMagnitudeAvx2(p, count, factor, o, destination);
    }
    else
#endif
    {
        if constexpr (std::is_same<T, T_FLOAT>::value)
            fallback = dbLoopFloat(p, count, factor, o, destination);
        else
            fallback = dbLoopMagnitude(p, count, factor, o, destination);
    }
    if (fallback == 0)
        return;
    for (int i = 0; i < count; i++)
    {
        const float v = rawFloat(p[i]) + 1e-15f;
        if (notPositiveNormal(v))
            destination[i] = factor * static_cast<double>(std::log10(v)) + o;
    }
}

// 20 g log10(|z| + 1e-15) + o of complex data by power.  Bins of smaller (or
// non-finite) power are done again by the magnitude formula.
void convertComplexDb20Loop(const tTovixAlgCoreComplex* p, int count, double factor20, double o,
                            double* destination)
{
    const double factor10 = 0.5 * factor20;
    int fallback;
#if defined(TOVIX_PLOT_HAVE_AVX2)
    if (useAvx2(count))
        fallback = powerDbLoopAvx2(p, count, factor10, o, destination);
    else
#endif
        fallback = powerDbLoopDefault(p, count, factor10, o, destination);
    if (fallback == 0)
        return;
    for (int i = 0; i < count; i++)
    {
        const float power = p[i].re * p[i].re + p[i].im * p[i].im;
        if (!notPlainPower(power))
            continue;
        const float v = std::sqrt(power) + 1e-15f;
        destination[i] = factor20 * static_cast<double>(notPositiveNormal(v) ? std::log10(v) : fastLog10(v)) + o;
    }
}

template <typename T, TovixPlotConversion C>
void convertLoop(const void* source, int count, int step, double g, double o, double* destination)
{
    const T* p = static_cast<const T*>(source);
    if constexpr ((C == TOVIX_PLOT_CONVERT_DB20 || C == TOVIX_PLOT_CONVERT_DB10) &&
                  (std::is_same<T, T_FLOAT>::value || std::is_same<T, tTovixAlgCoreComplex>::value))
    {
        if (step == 1)
        {
            if constexpr (C == TOVIX_PLOT_CONVERT_DB20 && std::is_same<T, tTovixAlgCoreComplex>::value)
                convertComplexDb20Loop(p, count, 20.0 * g, o, destination);
            else
                convertDbLoop(p, count, (C == TOVIX_PLOT_CONVERT_DB20 ? 20.0 : 10.0) * g, o, destination);
            return;
        }
    }
    if (step == 1)
    {
        for (int i = 0; i < count; i++)
            destination[i] = apply<C>(rawValue(p[i]), g, o);
    }
    else
    {
        for (int i = 0; i < count; i++)
            destination[i] = apply<C>(rawValue(p[static_cast<long>(i) * step]), g, o);
    }
}

template <typename T>
bool convertTyped(const void* source, int count, int step, TovixPlotConversion conversion, double g, double o,
                  double* destination)
{
    switch (conversion)
    {
    case TOVIX_PLOT_CONVERT_LINEAR: convertLoop<T, TOVIX_PLOT_CONVERT_LINEAR>(source, count, step, g, o, destination); return true;
    case TOVIX_PLOT_CONVERT_SQRT: convertLoop<T, TOVIX_PLOT_CONVERT_SQRT>(source, count, step, g, o, destination); return true;
    case TOVIX_PLOT_CONVERT_SQRT_EPS: convertLoop<T, TOVIX_PLOT_CONVERT_SQRT_EPS>(source, count, step, g, o, destination); return true;
    case TOVIX_PLOT_CONVERT_FROM_DB: convertLoop<T, TOVIX_PLOT_CONVERT_FROM_DB>(source, count, step, g, o, destination); return true;
    case TOVIX_PLOT_CONVERT_DB20: convertLoop<T, TOVIX_PLOT_CONVERT_DB20>(source, count, step, g, o, destination); return true;
    case TOVIX_PLOT_CONVERT_DB10: convertLoop<T, TOVIX_PLOT_CONVERT_DB10>(source, count, step, g, o, destination); return true;
    default: return false;
    }
}

// One element of a known type and conversion: what tovixPlotConvert does
// for a count of 1 (the same arithmetic, so the same bits), without its two
// dispatches.  Chosen once per capture call for the loops that convert
// scattered single elements (decimated time points, the subband history).
typedef void (*ElementConverter)(const unsigned char* element, double g, double o, double* destination);

template <typename T, TovixPlotConversion C>
void convertElement(const unsigned char* element, double g, double o, double* destination)
{
    convertLoop<T, C>(element, 1, 1, g, o, destination);
}

template <typename T>
ElementConverter typedElementConverter(TovixPlotConversion conversion)
{
    switch (conversion)
    {
    case TOVIX_PLOT_CONVERT_LINEAR: return convertElement<T, TOVIX_PLOT_CONVERT_LINEAR>;
    case TOVIX_PLOT_CONVERT_SQRT: return convertElement<T, TOVIX_PLOT_CONVERT_SQRT>;
    case TOVIX_PLOT_CONVERT_SQRT_EPS: return convertElement<T, TOVIX_PLOT_CONVERT_SQRT_EPS>;
    case TOVIX_PLOT_CONVERT_FROM_DB: return convertElement<T, TOVIX_PLOT_CONVERT_FROM_DB>;
    case TOVIX_PLOT_CONVERT_DB20: return convertElement<T, TOVIX_PLOT_CONVERT_DB20>;
    case TOVIX_PLOT_CONVERT_DB10: return convertElement<T, TOVIX_PLOT_CONVERT_DB10>;
    default: return nullptr;
    }
}

// Null where tovixPlotConvert writes nothing (short and unsigned data,
// conversion NONE).
ElementConverter elementConverter(int dataType, TovixPlotConversion conversion)
{
    switch (dataType)
    {
    case TOVIX_SAL_TYPE_CHAR: return typedElementConverter<char>(conversion);
    case TOVIX_SAL_TYPE_INT: return typedElementConverter<T_INT>(conversion);
    case TOVIX_SAL_TYPE_FLOAT: return typedElementConverter<T_FLOAT>(conversion);
    case TOVIX_SAL_TYPE_COMPLEX: return typedElementConverter<tTovixAlgCoreComplex>(conversion);
    case TOVIX_SAL_TYPE_DOUBLE: return typedElementConverter<double>(conversion);
    case TOVIX_SAL_TYPE_BOOL: return typedElementConverter<T_BOOL>(conversion);
    default: return nullptr;
    }
}

}  // namespace

bool tovixPlotConvert(const void* source, int dataType, int count, int sourceStep, TovixPlotConversion conversion,
                      double gain, double offset, double* destination)
{
    if (source == nullptr || destination == nullptr || count <= 0)
        return false;
    switch (dataType)
    {
    case TOVIX_SAL_TYPE_CHAR: return convertTyped<char>(source, count, sourceStep, conversion, gain, offset, destination);
    case TOVIX_SAL_TYPE_INT: return convertTyped<T_INT>(source, count, sourceStep, conversion, gain, offset, destination);
    case TOVIX_SAL_TYPE_FLOAT: return convertTyped<T_FLOAT>(source, count, sourceStep, conversion, gain, offset, destination);
    case TOVIX_SAL_TYPE_COMPLEX:
        return convertTyped<tTovixAlgCoreComplex>(source, count, sourceStep, conversion, gain, offset, destination);
    case TOVIX_SAL_TYPE_DOUBLE: return convertTyped<double>(source, count, sourceStep, conversion, gain, offset, destination);
    case TOVIX_SAL_TYPE_BOOL: return convertTyped<T_BOOL>(source, count, sourceStep, conversion, gain, offset, destination);
    default: return false;  // short and unsigned int are not shown
    }
}

// --------------------------------------------------------------- channel

TovixPlotterChannel::TovixPlotterChannel(TovixPlotterSettings* settings, float hue) : m_settings(settings)
{
    m_labelText[0] = '\0';
    // Colour ramp from blue over green to red along the hue; blue in single
    // precision, red and green in double.
    const double x = hue;
    const int red = x > 0.5 ? static_cast<int>((x - 0.5) * 2.0 * 255.0) : 0;
    const int green = static_cast<int>((0.9 * x + 0.1) * 255.0);
    const int blue = static_cast<int>((1.0f - hue) * 255.0f);
    m_color = QColor(red, green, blue, 255);
}

TovixPlotterChannel::~TovixPlotterChannel()
{
    freeBuffers();
    delete[] m_selection;
    delete m_label;
}

void TovixPlotterChannel::setSignal(int signalIndex, TovixPlotterScenarioSignal* signal)
{
    if (signal == nullptr)
    {
        TovixPlotLock lock(*plotMutex());
        m_signalIndex = signalIndex;
        m_signal = nullptr;
        return;
    }
    const int dims = signal->getNumDims() > 0 ? signal->getNumDims() : 0;
    // A new array is made before the lock and the old one freed after it:
    // the capture reads the selection only under the plot mutex.
    int* fresh = nullptr;
    if (dims != m_numSelDims)
    {
        fresh = new (std::nothrow) int[dims > 0 ? dims : 1]();
        if (fresh == nullptr)
            return;
        for (int d = 0; d < dims && d < m_numSelDims; d++)
            fresh[d] = m_selection[d];
    }
    int* old = nullptr;
    {
        TovixPlotLock lock(*plotMutex());
        if (fresh != nullptr)
        {
            old = m_selection;
            m_selection = fresh;
            m_numSelDims = dims;
        }
        for (int d = 0; d < m_numSelDims; d++)
        {
            const int size = signal->getDimSize(d);
            if (m_selection[d] > size - 1)
                m_selection[d] = size > 0 ? size - 1 : 0;
            if (m_selection[d] < 0)
                m_selection[d] = 0;
        }
        m_signalIndex = signalIndex;
        m_signal = signal;
    }
    delete[] old;
}

void TovixPlotterChannel::setDimSelection(int dimension, int element)
{
    TovixPlotLock lock(*plotMutex());
    if (m_signal == nullptr || dimension < 0 || dimension >= m_numSelDims)
        return;
    if (element >= 0 && element < m_signal->getDimSize(dimension))
        m_selection[dimension] = element;
}

void TovixPlotterChannel::setDimSelectionByKind(int axisKind, int element)
{
    TovixPlotLock lock(*plotMutex());
    if (m_signal == nullptr)
        return;
    for (int d = 0; d < m_numSelDims; d++)
        if (m_signal->getAxisKind(d) == axisKind && element >= 0 && element < m_signal->getDimSize(d))
            m_selection[d] = element;
}

void TovixPlotterChannel::setGainDb(double gainDb)
{
    const double factor = std::pow(10.0, gainDb / 20.0);
    TovixPlotLock lock(*plotMutex());
    m_gainDb = gainDb;
    m_gainFactor = factor;
}

void TovixPlotterChannel::setOffset(double offset)
{
    TovixPlotLock lock(*plotMutex());
    m_offset = offset;
}

void TovixPlotterChannel::setFrozen(bool frozen)
{
    TovixPlotLock lock(*plotMutex());
    m_frozen = frozen;
}

void TovixPlotterChannel::setActive(bool active)
{
    TovixPlotLock lock(*plotMutex());
    m_active = active;
}

void TovixPlotterChannel::setLabel(const QString& label)
{
    delete m_label;
    m_label = nullptr;
    if (m_signal == nullptr || label.isEmpty() || label == QString::fromUtf8(m_signal->getDescription()))
        return;
    m_label = new QString(label);
}

QString TovixPlotterChannel::getLabel() const
{
    if (m_signal == nullptr)
        return QString();
    if (m_label != nullptr)
        return *m_label;
    return QString::fromUtf8(m_signal->getDescription());
}

const char* TovixPlotterChannel::getLabelText()
{
    const QByteArray bytes = getLabel().toUtf8();
    const int n = bytes.size() < 255 ? bytes.size() : 255;
    std::memcpy(m_labelText, bytes.constData(), static_cast<size_t>(n));
    m_labelText[n] = '\0';
    return m_labelText;
}

int TovixPlotterChannel::getDisplayMode() const
{
    return m_signal ? m_signal->displayMode : 0;
}

int TovixPlotterChannel::getDomain() const
{
    return m_signal ? m_signal->getDomain() : 0;
}

int TovixPlotterChannel::getNumDims() const
{
    return m_signal ? m_signal->getNumDims() : 0;
}

int TovixPlotterChannel::getDimSize(int d) const
{
    if (m_signal == nullptr || d < 0 || d >= m_signal->getNumDims())
        return 0;
    return m_signal->getDimSize(d);
}

int TovixPlotterChannel::getAxisKind(int d) const
{
    return m_signal ? m_signal->getAxisKind(d) : static_cast<int>(TOVIX_SAL_AXIS_NONE);
}

int* TovixPlotterChannel::getDimSelection(int d)
{
    if (m_signal == nullptr || d < 0 || d >= m_numSelDims)
        return nullptr;
    return &m_selection[d];
}

double* TovixPlotterChannel::getBuffer(int kind)
{
    switch (kind)
    {
    case TOVIX_PLOT_BUFFER_TIME: return m_time;
    case TOVIX_PLOT_BUFFER_FREQUENCY: return m_frequency;
    case TOVIX_PLOT_BUFFER_SUBBAND: return m_subband;
    case TOVIX_PLOT_BUFFER_ANGULAR: return m_angular;
    default: return nullptr;
    }
}

// ---------------------------------------------------------------- buffers

namespace
{
double* zeroDoubles(long long n, bool* failed)
{
    if (n <= 0)
        return nullptr;
    double* p = new (std::nothrow) double[static_cast<size_t>(n)]();
    if (p == nullptr)
        *failed = true;
    return p;
}
}  // namespace

bool TovixPlotterChannel::allocateBuffers(const TovixPlotBufferLengths& lengths)
{
    freeBuffers();
    bool failed = false;
    m_time = zeroDoubles(lengths.time, &failed);
    m_subband = zeroDoubles(lengths.subband, &failed);
    m_frequency = zeroDoubles(lengths.frequency, &failed);
    m_angular = zeroDoubles(lengths.angular, &failed);
    if (lengths.circular > 0)
    {
        m_circular = new (std::nothrow) TovixPlotCircularRecord[static_cast<size_t>(lengths.circular)]();
        failed = failed || m_circular == nullptr;
    }
    if (lengths.colorRows > 0 && lengths.colorColumns > 0)
    {
        m_matrix = zeroDoubles(static_cast<long long>(lengths.colorRows) * lengths.colorColumns, &failed);
        if (m_matrix != nullptr)
        {
            m_matrixRows = lengths.colorRows;
            m_matrixColumns = lengths.colorColumns;
        }
    }
    if (failed)
    {
        freeBuffers();
        return false;
    }
    m_lengths = lengths;
    // A ring row beyond a shorter matrix starts again at the top.
    if (m_ringRow >= m_matrixRows)
        m_ringRow = 0;
    return true;
}

void TovixPlotterChannel::freeBuffers()
{
    delete[] m_time;
    delete[] m_subband;
    delete[] m_frequency;
    delete[] m_angular;
    delete[] m_circular;
    delete[] m_matrix;
    m_time = m_subband = m_frequency = m_angular = m_matrix = nullptr;
    m_circular = nullptr;
    m_matrixRows = m_matrixColumns = 0;
    m_lengths = TovixPlotBufferLengths();
}

// ---------------------------------------------------------------- capture

const unsigned char* TovixPlotterChannel::dataPointer(int axisKind, int* readable) const
{
    *readable = 0;
    if (m_signal == nullptr)
        return nullptr;
    const int dims = m_signal->getNumDims();
    if (dims <= 0 || dims != m_numSelDims)
        return nullptr;
    const unsigned char* p = static_cast<const unsigned char*>(m_signal->getData());
    for (int d = 0; d + 1 < dims && p != nullptr; d++)
    {
        const int size = m_signal->getDimSize(d);
        if (size <= 0)
            return nullptr;
        int sel = m_selection[d];
        sel = sel < 0 ? 0 : (sel > size - 1 ? size - 1 : sel);
        // The allocator's pointer tables need not be aligned for a pointer read.
        const unsigned char* row = nullptr;
        std::memcpy(&row, p + static_cast<size_t>(sel) * sizeof(void*), sizeof row);
        p = row;
    }
    if (p == nullptr)
        return nullptr;
    const int last = dims - 1;
    const int size = m_signal->getDimSize(last);
    if (size <= 0)
        return nullptr;
    if (m_signal->getAxisKind(last) == axisKind)
    {
        *readable = size;
        return p;
    }
    int sel = m_selection[last];
    sel = sel < 0 ? 0 : (sel > size - 1 ? size - 1 : sel);
    *readable = size - sel;
    return p + static_cast<size_t>(sel) * static_cast<size_t>(m_signal->getElementSize());
}

bool TovixPlotterChannel::convertInto(const void* source, int count, int step, bool timePlot,
                                      double* destination) const
{
    const TovixPlotConversion conversion =
        tovixPlotConversion(m_signal->displayMode, m_signal->getScale(), timePlot);
    return tovixPlotConvert(source, m_signal->getDataType(), count, step, conversion, m_gainFactor, m_offset,
                            destination);
}

void TovixPlotterChannel::captureConverted(int axisKind, int wanted, int capacity, double* destination)
{
    if (m_frozen || destination == nullptr)
        return;
    int readable = 0;
    const unsigned char* p = dataPointer(axisKind, &readable);
    int n = readable < wanted ? readable : wanted;
    if (n > capacity)
        n = capacity;
    if (p != nullptr && n > 0)
        convertInto(p, n, 1, false, destination);
}

void TovixPlotterChannel::captureSpectrum(int bins)
{
    captureConverted(TOVIX_SAL_AXIS_SUBBAND, bins, m_lengths.frequency, m_frequency);
}

void TovixPlotterChannel::captureAngular(int points)
{
    captureConverted(TOVIX_SAL_AXIS_ANGLE, points, m_lengths.angular, m_angular);
}

void TovixPlotterChannel::captureCircular(int points)
{
    // Track records are copied unchanged, also while frozen.
    if (m_circular == nullptr || m_signal == nullptr)
        return;
    int readable = 0;
    const unsigned char* p = dataPointer(TOVIX_SAL_AXIS_POINT, &readable);
    int n = readable < points ? readable : points;
    if (n > m_lengths.circular)
        n = m_lengths.circular;
    // Only buffers registered with whole records can be copied as records.
    if (p != nullptr && n > 0 && m_signal->getElementSize() >= static_cast<int>(sizeof(TovixPlotCircularRecord)))
    {
        const size_t stride = static_cast<size_t>(m_signal->getElementSize());
        for (int i = 0; i < n; i++)
            std::memcpy(&m_circular[i], p + i * stride, sizeof(TovixPlotCircularRecord));
    }
}

void TovixPlotterChannel::captureSubbandHistory(int historyIndex, float frequency, float frequencyLength)
{
    if (m_frozen || m_subband == nullptr || historyIndex < 0 || historyIndex >= m_lengths.subband)
        return;
    // No frequency axis to place the bin on (an empty range or no rate).
    if (!(frequencyLength > 0.0f))
        return;
    int readable = 0;
    const unsigned char* p = dataPointer(TOVIX_SAL_AXIS_SUBBAND, &readable);
    if (p == nullptr || readable <= 0)
        return;
    const int size = m_signal->getNumDims() > 0 ? m_signal->getDimSize(m_signal->getNumDims() - 1) : 0;
    const double position = static_cast<double>(frequency) / frequencyLength * (size - 1) + 0.5;
    // Limited at both ends: a negative frequency from a file must not give a
    // negative bin.
    const int bin = position < 0.0 ? 0 : (position > readable - 1 ? readable - 1 : static_cast<int>(position));
    const ElementConverter convert = elementConverter(
        m_signal->getDataType(), tovixPlotConversion(m_signal->displayMode, m_signal->getScale(), false));
    if (convert != nullptr)
        convert(p + static_cast<size_t>(bin) * static_cast<size_t>(m_signal->getElementSize()), m_gainFactor,
                m_offset, &m_subband[historyIndex]);
}

void TovixPlotterChannel::captureMatrixRow(int row, int ringLength)
{
    if (m_signal == nullptr || m_signal->getNumDims() < 2 || m_matrix == nullptr)
        return;
    const int dims = m_signal->getNumDims();
    if (row >= 0 && dims == m_numSelDims)
    {
        const int size = m_signal->getDimSize(dims - 2);
        m_selection[dims - 2] = row < size ? row : (size > 0 ? size - 1 : 0);
    }
    if (!m_frozen && m_ringRow >= 0 && m_ringRow < m_matrixRows)
    {
        int readable = 0;
        const unsigned char* p = dataPointer(TOVIX_SAL_AXIS_LAG, &readable);
        const int n = readable < m_matrixColumns ? readable : m_matrixColumns;
        if (p != nullptr && n > 0)
            convertInto(p, n, 1, false, m_matrix + static_cast<size_t>(m_ringRow) * m_matrixColumns);
    }
    m_ringRow++;
    m_rowsCaptured++;
    if (m_ringRow >= ringLength || m_ringRow >= m_matrixRows)
        m_ringRow = 0;
}

void TovixPlotterChannel::captureTime(int samplesPerFrame, int points, int frameCounter, long long windowSamples)
{
    const long long a = samplesPerFrame;
    const long long T = windowSamples;
    long long N = points;
    if (N > m_lengths.time)
        N = m_lengths.time;
    if (m_frozen || m_time == nullptr || m_signal == nullptr || T <= 0 || a <= 0 || N <= 0 || frameCounter < 0)
        return;
    // Samples per frame along the signal's own sample axis (1 without one).
    long long e = 1;
    for (int d = m_signal->getNumDims() - 1; d >= 0; d--)
    {
        if (m_signal->getAxisKind(d) == TOVIX_SAL_AXIS_SAMPLE)
        {
            e = m_signal->getDimSize(d);
            break;
        }
    }
    if (e <= 0)
        return;
    int readable = 0;
    const unsigned char* p = dataPointer(TOVIX_SAL_AXIS_SAMPLE, &readable);
    if (p == nullptr || readable <= 0)
        return;
    const long long c = frameCounter;
    const long long first = c == 0 ? 0 : (c * N * a - 1) / T + 1;
    long long last = ((c + 1) * N * a - 1) / T + 1;
    if (last > N)
        last = N;
    if (first >= last)
        return;
    const size_t elementSize = static_cast<size_t>(m_signal->getElementSize());
    const TovixPlotConversion conversion = tovixPlotConversion(m_signal->displayMode, m_signal->getScale(), true);
    const int dataType = m_signal->getDataType();
    // Display point k shows source element ((k T / N) - c a) e / a of the
    // frame; with e = a and T <= 8192 that is the frame's samples one by
    // one, longer windows keep one sample per point.  Indices are kept
    // inside what the pointer can read (a sample axis that is not the last
    // dimension has only one element there).
    const long long k0Index = ((first * T / N) - c * a) * e / a;
    if (T == N && e == a && k0Index >= 0 && k0Index + (last - first) <= readable)
    {
        // One source sample per point, consecutive: one converted run.
        tovixPlotConvert(p + static_cast<size_t>(k0Index) * elementSize, dataType, static_cast<int>(last - first),
                         1, conversion, m_gainFactor, m_offset, m_time + first);
        return;
    }
    // Decimated (or clamped) points one by one: the converter, the frame's
    // start and the gain are fixed for the call.
    const ElementConverter convert = elementConverter(dataType, conversion);
    if (convert == nullptr)
        return;
    const long long frameStart = c * a;
    const double g = m_gainFactor;
    const double o = m_offset;
    for (long long k = first; k < last; k++)
    {
        long long index = k * T / N - frameStart;
        if (e != a)  // (x e) / a is x itself when e = a
            index = index * e / a;
        if (index < 0)
            index = 0;
        if (index > readable - 1)
            index = readable - 1;
        convert(p + static_cast<size_t>(index) * elementSize, g, o, m_time + k);
    }
}
