// Display conversion of whole rows (the vectorised dB loops and their exact
// fall-back) against double-precision references, the same bits on every
// instruction set and for single elements, and decimated time points.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/pal/pal_primitives.h"
#include "plotter_fixture.h"

namespace
{

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Floats from 1e-38 to 3e38 in geometric steps, with the values that need
// the exact formula (zero, negative, subnormal, -1e-15 whose sum with 1e-15
// is 0, infinity, NaN) spread among them so that they fall inside vector
// blocks, not only at the ends.
std::vector<float> floatSweep()
{
    std::vector<float> x;
    for (double v = 1e-38; v < 3e38; v *= 1.0173)
        x.push_back(static_cast<float>(v));
    const float specials[] = {0.0f, -0.0f, -1.0f, 1e-40f, -1e-15f, kInf, kNaN, 1.0f, 1e-15f};
    for (size_t i = 0; i < sizeof specials / sizeof specials[0]; i++)
        x.insert(x.begin() + static_cast<long>(37 + 301 * i), specials[i]);
    return x;
}

// Complex values of magnitude 1e-22 .. 1e18 at changing angles, around the
// magnitude 2^-24 below which 1e-15 changes the sum, and special values.
std::vector<tTovixAlgCoreComplex> complexSweep()
{
    std::vector<tTovixAlgCoreComplex> z;
    double angle = 0.0;
    for (double m = 1e-22; m < 1e18; m *= 1.0311)
    {
        z.push_back({static_cast<float>(m * std::cos(angle)), static_cast<float>(m * std::sin(angle))});
        angle += 0.7;
    }
    const double edge = std::ldexp(1.0, -24);
    const tTovixAlgCoreComplex specials[] = {{0.0f, 0.0f},
                                             {static_cast<float>(edge), 0.0f},
                                             {static_cast<float>(edge * 0.999), 0.0f},
                                             {0.0f, static_cast<float>(edge * 1.001)},
                                             {1e-15f, 0.0f},
                                             {3.0f, 4.0f},
                                             {1e20f, 0.0f},  // the power overflows: infinity
                                             {kInf, 1.0f},
                                             {kNaN, 0.0f}};
    for (size_t i = 0; i < sizeof specials / sizeof specials[0]; i++)
        z.insert(z.begin() + static_cast<long>(11 + 157 * i), specials[i]);
    return z;
}

// factor g log10(v) + o in double with v the single-precision argument the
// conversion defines; the error bound of the single-precision logarithm
// (measured below 1.6e-7 (1 + |log10 v|)) times the factor, with margin.
void expectDb(double out, float v, double factor, double g, double o, size_t i)
{
    const double L = std::log10(static_cast<double>(v));
    const double ref = factor * g * L + o;
    if (std::isnan(ref))
    {
        EXPECT_TRUE(std::isnan(out)) << i << " v=" << v;
        return;
    }
    if (std::isinf(ref))
    {
        EXPECT_EQ(out, ref) << i << " v=" << v;
        return;
    }
    EXPECT_NEAR(out, ref, 1e-6 * factor * g * (1.0 + std::fabs(L))) << i << " v=" << v;
}

std::vector<int> availableIsas()
{
    std::vector<int> isas;
    const int best = TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
    for (int isa = TOVIX_PAL_ISA_PLAIN; isa <= best; isa++)
        isas.push_back(isa);
    return isas;
}

// Converts the row once per instruction set and element by element, checks
// that every way gives the same bits and returns the row.
std::vector<double> convertEveryWay(const void* data, int type, size_t elementSize, int count,
                                    TovixPlotConversion conversion, double g, double o)
{
    std::vector<double> first;
    for (int isa : availableIsas())
    {
        SCOPED_TRACE(isa);
        TovixPalLimitIsa(isa);
        std::vector<double> row(static_cast<size_t>(count), -7.0);
        EXPECT_TRUE(tovixPlotConvert(data, type, count, 1, conversion, g, o, row.data()));
        if (first.empty())
            first = row;
        else
            EXPECT_EQ(std::memcmp(row.data(), first.data(), row.size() * sizeof(double)), 0);
    }
    TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
    for (int i = 0; i < count; i++)
    {
        double one = -7.0;
        tovixPlotConvert(static_cast<const unsigned char*>(data) + static_cast<size_t>(i) * elementSize, type, 1, 1,
                         conversion, g, o, &one);
        EXPECT_EQ(std::memcmp(&one, &first[static_cast<size_t>(i)], sizeof one), 0) << i;
    }
    return first;
}

}  // namespace

TEST(PlotRowConversion, FloatRowsInDbMatchTheDoubleReference)
{
    const std::vector<float> x = floatSweep();
    const int n = static_cast<int>(x.size());
    const double g = 1.3, o = -2.5;
    const struct
    {
        int scale;
        double factor;
    } cases[] = {{TOVIX_SAL_SCALE_LINEAR, 20.0}, {TOVIX_SAL_SCALE_POWER, 10.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.factor);
        const std::vector<double> out = convertEveryWay(x.data(), TOVIX_SAL_TYPE_FLOAT, sizeof(float), n,
                                                        tovixPlotConversion(2, c.scale, false), g, o);
        for (size_t i = 0; i < x.size(); i++)
            expectDb(out[i], x[i] + 1e-15f, c.factor, g, o, i);
    }
}

TEST(PlotRowConversion, ComplexRowsInDbMatchTheMagnitudeFormula)
{
    const std::vector<tTovixAlgCoreComplex> z = complexSweep();
    const int n = static_cast<int>(z.size());
    const double g = 0.7, o = 4.0;
    // Linear data in dB: 20 g log10(|z| + 1e-15) + o, computed by power;
    // power data in dB: 10 g log10(|z| + 1e-15) + o.  |z| from the
    // single-precision power as the definition has it (so 1e20 overflows).
    const struct
    {
        int scale;
        double factor;
    } cases[] = {{TOVIX_SAL_SCALE_LINEAR, 20.0}, {TOVIX_SAL_SCALE_POWER, 10.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.factor);
        const std::vector<double> out = convertEveryWay(z.data(), TOVIX_SAL_TYPE_COMPLEX,
                                                        sizeof(tTovixAlgCoreComplex), n,
                                                        tovixPlotConversion(3, c.scale, false), g, o);
        for (size_t i = 0; i < z.size(); i++)
        {
            const float power = z[i].re * z[i].re + z[i].im * z[i].im;
            expectDb(out[i], std::sqrt(power) + 1e-15f, c.factor, g, o, i);
        }
    }
    // Zero gives the floor of 1e-15: -300 dB before gain and offset.
    double out = 0.0;
    const tTovixAlgCoreComplex zero = {0.0f, 0.0f};
    tovixPlotConvert(&zero, TOVIX_SAL_TYPE_COMPLEX, 1, 1, TOVIX_PLOT_CONVERT_DB20, 1.0, 0.0, &out);
    EXPECT_NEAR(out, -300.0, 1e-3);
}

TEST(PlotRowConversion, LinearRowsAreExact)
{
    // Linear float data and complex magnitudes: g x + o in double of the
    // single-precision magnitude, on every instruction set.
    std::vector<float> x;
    for (int i = 0; i < 1000; i++)
        x.push_back(static_cast<float>(std::sin(0.01 * i) * 1e3));
    const std::vector<double> out = convertEveryWay(x.data(), TOVIX_SAL_TYPE_FLOAT, sizeof(float), 1000,
                                                    TOVIX_PLOT_CONVERT_LINEAR, 0.5, 1.0);
    for (size_t i = 0; i < x.size(); i++)
        ASSERT_EQ(out[i], 0.5 * static_cast<double>(x[i]) + 1.0) << i;
    const std::vector<tTovixAlgCoreComplex> z = complexSweep();
    const std::vector<double> mag = convertEveryWay(z.data(), TOVIX_SAL_TYPE_COMPLEX, sizeof(tTovixAlgCoreComplex),
                                                    static_cast<int>(z.size()), TOVIX_PLOT_CONVERT_LINEAR, 2.0, 0.0);
    for (size_t i = 0; i < z.size(); i++)
    {
        const double ref = 2.0 * static_cast<double>(std::sqrt(z[i].re * z[i].re + z[i].im * z[i].im));
        if (std::isnan(ref))
            EXPECT_TRUE(std::isnan(mag[i])) << i;
        else
            EXPECT_EQ(mag[i], ref) << i;
    }
}

using PlotTimePoints = PlotterTest;

TEST_F(PlotTimePoints, DecimatedPointsTakeTheirSampleAlongTheSignalsOwnAxis)
{
    // Channel 1 of a [2][e] signal, window of T samples shown on N points, a
    // samples per frame; point k of frame c shows element
    // ((k T / N) - c a) e / a, limited to the row.  Power data in dB, so the
    // single points go through the dB conversion too.
    struct Case
    {
        int e;
        long long a, T, N;
    };
    const Case cases[] = {
        {64, 64, 220500, 8192},  // e = a: the frame's samples, decimated
        {32, 64, 220500, 8192},  // the signal brings half as many samples per frame
        {64, 64, 4096, 4096},    // one sample per point: a converted run
        {16, 64, 4096, 4096},    // one point per window sample, four per signal sample
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.e);
        SCOPED_TRACE(c.T);
        TovixPlotterScenario* s = new TovixPlotterScenario(QString("S%1%2").arg(c.e).arg(c.T), nullptr, true, nullptr);
        float** x = addFloat2D(QString("ppfX%1%2").arg(c.e).arg(c.T).toUtf8().constData(), 2,
                               TOVIX_SAL_AXIS_CHANNEL, c.e, TOVIX_SAL_AXIS_SAMPLE, TOVIX_SAL_DOMAIN_TIME, 44100.0f,
                               64, TOVIX_SAL_SCALE_POWER);
        s->addSignal(psMem, x);
        s->setSignalDisplayMode(0, 2);
        s->setChannelDimSelection(0, 0, 1);
        TovixPlotterChannel* ch = s->getChannel(0);
        ch->setGainDb(6.0);
        ch->setOffset(1.5);
        TovixPlotBufferLengths lengths;
        lengths.time = static_cast<int>(c.N);
        ASSERT_TRUE(ch->allocateBuffers(lengths));
        const double* t = ch->getBuffer(TOVIX_PLOT_BUFFER_TIME);
        const double g = std::pow(10.0, 6.0 / 20.0);
        long long checked = 0;
        for (long long frame = 0; frame < 40; frame++)
        {
            for (int i = 0; i < c.e; i++)
                x[1][i] = static_cast<float>(1 + i + 1000 * frame);
            x[0][0] = 1e9f;  // the other channel is never read
            {
                TovixPlotLock lock(*plotMutex());
                ch->captureTime(static_cast<int>(c.a), static_cast<int>(c.N), static_cast<int>(frame), c.T);
            }
            const long long first = frame == 0 ? 0 : (frame * c.N * c.a - 1) / c.T + 1;
            const long long last = std::min(c.N, ((frame + 1) * c.N * c.a - 1) / c.T + 1);
            for (long long k = first; k < last; k++)
            {
                long long index = (k * c.T / c.N - frame * c.a) * c.e / c.a;
                index = std::max(0LL, std::min<long long>(c.e - 1, index));
                const double v = static_cast<double>(x[1][index]);
                EXPECT_NEAR(t[k], 10.0 * g * std::log10(v) + 1.5, 1e-5 * (1.0 + std::fabs(t[k]))) << k;
                checked++;
            }
        }
        EXPECT_GT(checked, 40);
    }
}
