#include "core/pal/random.h"

#include <cmath>

namespace {

// Linear congruential generator, modulo 2^32 by unsigned overflow.
const uint32_t LCG_MULTIPLIER = 2147001325u;
const uint32_t LCG_INCREMENT = 715136305u;
uint32_t g_uUniformState = 1;

inline uint32_t uniformStep()
{
    g_uUniformState = LCG_MULTIPLIER * g_uUniformState + LCG_INCREMENT;
    return g_uUniformState;
}

const T_FLOAT TWO_POW_M32 = 2.3283064365386963e-10f;  // 2^-32, exact
const T_FLOAT TWO_POW_M31 = 4.6566128730773926e-10f;  // 2^-31, exact
// Largest float below 1: a state above 2^32 - 129 rounds to 2^32 as float.
const T_FLOAT BELOW_ONE = 0.99999994f;

// Value in [-1, 1) of one step.
inline T_FLOAT symmetricStep() { return static_cast<T_FLOAT>(uniformStep()) * TWO_POW_M31 - 1.0f; }

// Ziggurat of 128 layers.
const int ZIGGURAT_DEFAULT_SEED = 3492292;
const T_FLOAT ZIGGURAT_R = 3.44262f;        // tail start in the tail formula
const double ZIGGURAT_INV_R = 0.2904764;   // 1 / r
const double UNIFORM_SCALE = 2.328306e-10;  // 2^-32 as the generator has it
uint32_t g_uShiftState = 0;
bool g_bTablesBuilt = false;
uint32_t g_kn[128];
T_FLOAT g_wn[128];
T_FLOAT g_fn[128];
int32_t g_hz = 0;     // last signed draw
uint32_t g_iz = 0;    // its layer
uint32_t g_jz = 0;    // shift-register state before the last step

inline uint32_t shiftStep()
{
    g_jz = g_uShiftState;
    g_uShiftState ^= g_uShiftState << 13;
    g_uShiftState ^= g_uShiftState >> 17;
    g_uShiftState ^= g_uShiftState << 5;
    return g_jz + g_uShiftState;
}

inline void draw()
{
    g_hz = static_cast<int32_t>(shiftStep());
    g_iz = static_cast<uint32_t>(g_hz) & 127u;
}

inline uint32_t absHz()
{
    return g_hz < 0 ? 0u - static_cast<uint32_t>(g_hz) : static_cast<uint32_t>(g_hz);
}

// Uniform value in (0, 1) of a fresh shift-register step; hz and iz stay.
inline T_FLOAT shiftUniform()
{
    const int32_t d = static_cast<int32_t>(shiftStep());
    return static_cast<T_FLOAT>(0.5 + static_cast<double>(d) * UNIFORM_SCALE);
}

void buildTables()
{
    const T_FLOAT m1 = 2147483648.0f;
    const T_FLOAT v = 0.0099125635f;
    T_FLOAT d = 3.4426198f;
    T_FLOAT t = d;
    const T_FLOAT e0 = std::exp(-5.9258156f);
    const T_FLOAT q = v / e0;
    g_kn[0] = static_cast<uint32_t>((d / q) * m1);
    g_kn[1] = 0;
    g_wn[0] = q / m1;
    g_wn[127] = 1.6030948e-9f;
    g_fn[0] = 1.0f;
    g_fn[127] = e0;
    for (int i = 126; i >= 1; i--)
    {
        d = std::sqrt(-2.0f * std::log(v / d + std::exp(-0.5f * d * d)));
        g_kn[i + 1] = static_cast<uint32_t>((d / t) * m1);
        t = d;
        g_fn[i] = std::exp(-0.5f * d * d);
        g_wn[i] = d / m1;
    }
    g_bTablesBuilt = true;
}

} // namespace

T_FLOAT TovixPalGetRandomUniform()
{
    const T_FLOAT value = static_cast<T_FLOAT>(uniformStep()) * TWO_POW_M32;
    return value < 1.0f ? value : BELOW_ONE;
}

void TovixPalSet1DFloatToRandomUniform(int iCount, T_FLOAT* pfVector, T_FLOAT fAmplitude)
{
    for (int i = 0; i < iCount; i++)
        pfVector[i] = symmetricStep() * fAmplitude;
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
    pcVector[iCount - 1].re = (static_cast<T_FLOAT>(uniformStep()) * k - sqrt3) * fA;
    pcVector[iCount - 1].im = 0.0f;
}

void TovixPalInitRandomGaussian(int iSeed)
{
    if (g_bTablesBuilt)
        return;
    g_uShiftState = iSeed != 0 ? static_cast<uint32_t>(iSeed) : static_cast<uint32_t>(ZIGGURAT_DEFAULT_SEED);
    buildTables();
}

T_FLOAT TovixPalGetRandomGaussian()
{
    TovixPalInitRandomGaussian(ZIGGURAT_DEFAULT_SEED);
    draw();
    if (absHz() < g_kn[g_iz])
        return static_cast<T_FLOAT>(g_hz) * g_wn[g_iz];
    return TovixPalGetRandomGaussianTail();
}

T_FLOAT TovixPalGetRandomGaussianTail()
{
    TovixPalInitRandomGaussian(ZIGGURAT_DEFAULT_SEED);
    for (;;)
    {
        T_FLOAT x = static_cast<T_FLOAT>(g_hz) * g_wn[g_iz];
        if (g_iz == 0)
        {
            T_FLOAT y;
            do
            {
                x = static_cast<T_FLOAT>(-std::log(static_cast<double>(shiftUniform())) * ZIGGURAT_INV_R);
                y = static_cast<T_FLOAT>(-std::log(static_cast<double>(shiftUniform())));
            } while (x * x > y + y);
            return g_hz > 0 ? ZIGGURAT_R + x : -ZIGGURAT_R - x;
        }
        const double u = shiftUniform();
        const double lower = static_cast<double>(g_fn[g_iz]) + u * (static_cast<double>(g_fn[g_iz - 1]) - g_fn[g_iz]);
        if (lower < std::exp(-0.5 * static_cast<double>(x) * static_cast<double>(x)))
            return x;
        draw();
        if (absHz() < g_kn[g_iz])
            return static_cast<T_FLOAT>(g_hz) * g_wn[g_iz];
    }
}

uint32_t TovixPalGetRandomUniformState() { return g_uUniformState; }
void TovixPalSetRandomUniformState(uint32_t uState) { g_uUniformState = uState; }

void TovixPalSetRandomGaussianState(uint32_t uState)
{
    TovixPalInitRandomGaussian(ZIGGURAT_DEFAULT_SEED);
    g_uShiftState = uState != 0 ? uState : static_cast<uint32_t>(ZIGGURAT_DEFAULT_SEED);
}

uint32_t TovixPalGetRandomGaussianState() { return g_uShiftState; }
