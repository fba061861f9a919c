/*
 * Produces uniform noise from a linear congruential state and standard-normal values from a shift
 * register put through a Ziggurat; the two states advance independently. A normal draw picks a
 * layer and a signed position, a table comparison accepts it at once, and otherwise the slow path
 * decides by the curve's height or the tail formula. Functions without a state argument share one
 * record, the others use the caller's. The shared shift register is seeded on first use, while a
 * caller's record must be seeded before its first normal draw.
 */
#include "core/pal/random.h"

#include <cmath>

namespace {

// Linear congruential generator, modulo 2^32 by unsigned overflow.
const uint32_t LCG_MULTIPLIER = 2147001325u;
// With this odd increment and a multiplier that is 1 modulo 4, the state visits all 2^32 values
// before repeating, so 0 is a valid uniform state too.
const uint32_t LCG_INCREMENT = 715136305u;

// Ziggurat of 128 layers.
const int ZIGGURAT_DEFAULT_SEED = TOVIX_PAL_RANDOM_GAUSSIAN_START;
const T_FLOAT ZIGGURAT_R = 3.44262f;        // tail start in the tail formula
const double ZIGGURAT_INV_R = 0.2904764;   // 1 / r
const double UNIFORM_SCALE = 2.328306e-10;  // 2^-32 as the generator has it

// The shared state: the uniform generator starts at 1, the shift register
// is seeded on first use.
tTovixPalRandomState g_sShared = {TOVIX_PAL_RANDOM_UNIFORM_START, 0u, 0, 0u, 0u};
bool g_bSharedSeeded = false;

inline uint32_t uniformStep(tTovixPalRandomState& s)
{
    s.uUniform = LCG_MULTIPLIER * s.uUniform + LCG_INCREMENT;
    return s.uUniform;
}

inline uint32_t uniformStep() { return uniformStep(g_sShared); }

const T_FLOAT TWO_POW_M32 = 2.3283064365386963e-10f;  // 2^-32, exact
const T_FLOAT TWO_POW_M31 = 4.6566128730773926e-10f;  // 2^-31, exact
// Largest float below 1: a state above 2^32 - 129 rounds to 2^32 as float.
const T_FLOAT BELOW_ONE = 0.99999994f;

// Value in [-1, 1) of one step.
inline T_FLOAT symmetricStep(tTovixPalRandomState& s)
{
    return static_cast<T_FLOAT>(uniformStep(s)) * TWO_POW_M31 - 1.0f;
}
inline T_FLOAT symmetricStep() { return symmetricStep(g_sShared); }

inline T_FLOAT unitValue(uint32_t u)
{
    const T_FLOAT value = static_cast<T_FLOAT>(u) * TWO_POW_M32;
    return value < 1.0f ? value : BELOW_ONE;
}

// For layer i, wn turns a signed draw into x, kn is the bound on its magnitude below which x is
// accepted without further test, and fn is the density at the layer's outer edge.
struct ZigguratTables
{
    uint32_t kn[128];
    T_FLOAT wn[128];
    T_FLOAT fn[128];

    ZigguratTables()
    {
        const T_FLOAT m1 = 2147483648.0f;
        const T_FLOAT v = 0.0099125635f;
        T_FLOAT d = 3.4426198f;
        T_FLOAT t = d;
        const T_FLOAT e0 = std::exp(-5.9258156f);
        const T_FLOAT q = v / e0;
        kn[0] = static_cast<uint32_t>((d / q) * m1);
        // No magnitude is below 0, so layer 1 always takes the slow path.
        kn[1] = 0;
        wn[0] = q / m1;
        wn[127] = 1.6030948e-9f;
        fn[0] = 1.0f;
        fn[127] = e0;
        for (int i = 126; i >= 1; i--)
        {
            // Layers have equal area v, so the density at the next edge inwards is v / d plus the
            // density at d; inverting it gives that edge.
            d = std::sqrt(-2.0f * std::log(v / d + std::exp(-0.5f * d * d)));
            // Needs t to hold the outer edge still, so t is updated only afterwards.
            kn[i + 1] = static_cast<uint32_t>((d / t) * m1);
            t = d;
            fn[i] = std::exp(-0.5f * d * d);
            wn[i] = d / m1;
        }
    }
};

// Built on first use, once, also when several threads ask at the same time.
const ZigguratTables& tables()
{
    static const ZigguratTables s_tables;
    return s_tables;
}

inline uint32_t shiftStep(tTovixPalRandomState& s)
{
    // The result is the sum of the old and the new state, so the old one is kept before the shifts
    // change it.
    s.uJz = s.uShift;
    s.uShift ^= s.uShift << 13;
    s.uShift ^= s.uShift >> 17;
    s.uShift ^= s.uShift << 5;
    return s.uJz + s.uShift;
}

inline void draw(tTovixPalRandomState& s)
{
    s.iHz = static_cast<int32_t>(shiftStep(s));
    // The layer comes from the low seven bits of the same draw that gives the position.
    s.uIz = static_cast<uint32_t>(s.iHz) & 127u;
}

inline uint32_t absHz(const tTovixPalRandomState& s)
{
    // Negating as unsigned also covers -2147483648, which has no positive int32_t counterpart.
    return s.iHz < 0 ? 0u - static_cast<uint32_t>(s.iHz) : static_cast<uint32_t>(s.iHz);
}

// Uniform value in (0, 1) of a fresh shift-register step; hz and iz stay.
inline T_FLOAT shiftUniform(tTovixPalRandomState& s)
{
    const int32_t d = static_cast<int32_t>(shiftStep(s));
    // The scale lies slightly below 2^-32, so the lowest d, -2147483648, still gives about 9.4e-8
    // and the logarithms in the tail stay finite.
    return static_cast<T_FLOAT>(0.5 + static_cast<double>(d) * UNIFORM_SCALE);
}

// Layer rejection and tail, from the last draw.
T_FLOAT gaussianTail(tTovixPalRandomState& s, const ZigguratTables& z)
{
    for (;;)
    {
        T_FLOAT x = static_cast<T_FLOAT>(s.iHz) * z.wn[s.uIz];
        if (s.uIz == 0)
        {
            T_FLOAT y;
            do
            {
                x = static_cast<T_FLOAT>(-std::log(static_cast<double>(shiftUniform(s))) * ZIGGURAT_INV_R);
                y = static_cast<T_FLOAT>(-std::log(static_cast<double>(shiftUniform(s))));
            } while (x * x > y + y);
            // shiftUniform leaves hz alone, so the sign is still that of the draw which chose
            // layer 0.
            return s.iHz > 0 ? ZIGGURAT_R + x : -ZIGGURAT_R - x;
        }
        const double u = shiftUniform(s);
        // A random height between the layer's two edge densities; x is kept if that height lies
        // under the curve. Layer 0 has returned above, so the index uIz - 1 is valid.
        const double lower =
            static_cast<double>(z.fn[s.uIz]) + u * (static_cast<double>(z.fn[s.uIz - 1]) - z.fn[s.uIz]);
        if (lower < std::exp(-0.5 * static_cast<double>(x) * static_cast<double>(x)))
            return x;
        // After a rejection a new draw gets the quick test first; if that fails, the loop goes on
        // with its layer.
        draw(s);
        if (absHz(s) < z.kn[s.uIz])
            return static_cast<T_FLOAT>(s.iHz) * z.wn[s.uIz];
    }
}

inline T_FLOAT gaussian(tTovixPalRandomState& s, const ZigguratTables& z)
{
    draw(s);
    if (absHz(s) < z.kn[s.uIz])
        return static_cast<T_FLOAT>(s.iHz) * z.wn[s.uIz];
    return gaussianTail(s, z);
}

} // namespace

T_FLOAT TovixPalGetRandomUniform() { return unitValue(uniformStep()); }

void TovixPalSet1DFloatToRandomUniform(int iCount, T_FLOAT* pfVector, T_FLOAT fAmplitude)
{
    TovixPalRandomStateSet1DFloatUniform(&g_sShared, iCount, pfVector, fAmplitude);
}

void TovixPalSet1DComplexToRandomUniform(int iCount, tTovixAlgCoreComplex* pcVector, T_FLOAT fA, T_FLOAT fB)
{
    for (int i = 0; i < iCount; i++)
    {
        pcVector[i].re = symmetricStep() * fA;
        pcVector[i].im = symmetricStep() * fB;
    }
}

void TovixPalSet1DComplexToTinyNoise(tTovixAlgCoreComplex* pcVector, int iCount)
{
    TovixPalSet1DComplexToRandomUniform(iCount, pcVector, 1e-10f, 1e-10f);
}

void TovixPalSet1DComplexToRandomSpectrum(tTovixAlgCoreComplex* pcVector, int iCount, T_FLOAT fA, T_FLOAT fB)
{
    if (iCount <= 0)
        return;
    // u uniform in [-sqrt 3, sqrt 3): variance 1
    const T_FLOAT k = 8.06549e-10f;
    const T_FLOAT sqrt3 = 1.7320508f;
    const T_FLOAT half = 0.70710677f;  // interior bins carry their power in two parts
    pcVector[0].re = (static_cast<T_FLOAT>(uniformStep()) * k - sqrt3) * fA;
    pcVector[0].im = 0.0f;
    for (int i = 1; i < iCount - 1; i++)
    {
        pcVector[i].re = (static_cast<T_FLOAT>(uniformStep()) * k - sqrt3) * fA * half;
        pcVector[i].im = (static_cast<T_FLOAT>(uniformStep()) * k - sqrt3) * fB * half;
    }
    // The edge bins have one part and so take no half factor. With iCount 1 this overwrites bin 0,
    // and two steps are used.
    pcVector[iCount - 1].re = (static_cast<T_FLOAT>(uniformStep()) * k - sqrt3) * fA;
    pcVector[iCount - 1].im = 0.0f;
}

void TovixPalInitRandomGaussian(int iSeed)
{
    if (g_bSharedSeeded)
        return;
    g_sShared.uShift = iSeed != 0 ? static_cast<uint32_t>(iSeed) : static_cast<uint32_t>(ZIGGURAT_DEFAULT_SEED);
    tables();
    g_bSharedSeeded = true;
}

T_FLOAT TovixPalGetRandomGaussian()
{
    TovixPalInitRandomGaussian(ZIGGURAT_DEFAULT_SEED);
    return gaussian(g_sShared, tables());
}

T_FLOAT TovixPalGetRandomGaussianTail()
{
    // Continues from the last shared draw; before any draw hz and iz are 0, which gives a negative
    // tail value.
    TovixPalInitRandomGaussian(ZIGGURAT_DEFAULT_SEED);
    return gaussianTail(g_sShared, tables());
}

uint32_t TovixPalGetRandomUniformState() { return g_sShared.uUniform; }
void TovixPalSetRandomUniformState(uint32_t uState) { g_sShared.uUniform = uState; }

void TovixPalSetRandomGaussianState(uint32_t uState)
{
    // Must come first: it sets the seeded flag, without which the next normal draw would replace
    // the state set here.
    TovixPalInitRandomGaussian(ZIGGURAT_DEFAULT_SEED);
    g_sShared.uShift = uState != 0 ? uState : static_cast<uint32_t>(ZIGGURAT_DEFAULT_SEED);
}

// Gives 0 until the shared register is seeded; setting that 0 back yields the default seed.
uint32_t TovixPalGetRandomGaussianState() { return g_sShared.uShift; }

void TovixPalRandomStateSeed(tTovixPalRandomState* ps, uint32_t uUniformState, uint32_t uGaussianState)
{
    tables();
    ps->uUniform = uUniformState;
    ps->uShift = uGaussianState != 0 ? uGaussianState : static_cast<uint32_t>(ZIGGURAT_DEFAULT_SEED);
    ps->iHz = 0;
    ps->uIz = 0;
    ps->uJz = 0;
}

T_FLOAT TovixPalRandomStateUniform(tTovixPalRandomState* ps) { return unitValue(uniformStep(*ps)); }

void TovixPalRandomStateSet1DFloatUniform(tTovixPalRandomState* ps, int iCount, T_FLOAT* pfVector, T_FLOAT fAmplitude)
{
    for (int i = 0; i < iCount; i++)
        pfVector[i] = symmetricStep(*ps) * fAmplitude;
}

// An unseeded shift state of 0 would stay 0 and give about -3.644 on every call.
T_FLOAT TovixPalRandomStateGaussian(tTovixPalRandomState* ps) { return gaussian(*ps, tables()); }
