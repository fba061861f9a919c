#ifndef TOVIX_TESTS_CORE_PAL_PAL_FIXTURE_H
#define TOVIX_TESTS_CORE_PAL_PAL_FIXTURE_H

// Buffers for the vector-layer tests.  Every vector is a row from the real
// memory manager (4-byte aligned only, followed by its guard bytes), so the
// members are tested on the rows they get in the program; the guard check
// after each member call catches any write past the end.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/runtime/memman.h"
#include "core/runtime/types.h"

typedef tTovixAlgCoreComplex Cx;

// One 1-D array of n elements from the allocator (n 0 gets one element so
// that the pointer is valid).
template <typename T>
class Row
{
public:
    explicit Row(int n) : m_n(n), m_alloc(n > 0 ? n : 1)
    {
        EXPECT_EQ(TovixAlgCoreMemmanAlloc1D(&m_p, m_alloc, static_cast<int>(sizeof(T)), nullptr, nullptr), 0);
    }
    ~Row()
    {
        EXPECT_FALSE(TovixAlgCoreMemmanCheckGuards(m_p, sizeof(T), 1, &m_alloc)) << "write past the end of a row";
        TovixAlgCoreMemmanFree1D(&m_p, m_alloc, static_cast<int>(sizeof(T)), nullptr);
    }
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;
    T* p() { return m_p; }
    T& operator[](int i) { return m_p[i]; }
    int size() const { return m_n; }
    bool guardsIntact() const { return !TovixAlgCoreMemmanCheckGuards(m_p, sizeof(T), 1, &m_alloc); }

private:
    int m_n;
    int m_alloc;
    T* m_p = nullptr;
};

// Reproducible test values.
class Values
{
public:
    explicit Values(unsigned seed = 12345) : m_gen(seed) {}
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_gen); }
    void fill(float* p, int n, float lo, float hi)
    {
        for (int i = 0; i < n; i++)
            p[i] = uniform(lo, hi);
    }
    void fill(Cx* p, int n, float lo, float hi)
    {
        for (int i = 0; i < n; i++)
        {
            p[i].re = uniform(lo, hi);
            p[i].im = uniform(lo, hi);
        }
    }

private:
    std::mt19937 m_gen;
};

// Lengths every member is checked at: empty, single, odd, and the frame and
// bin counts the families use (with tails that are not a multiple of 8).
inline const std::vector<int>& palLengths()
{
    static const std::vector<int> lengths = {0, 1, 3, 7, 64, 257, 1024};
    return lengths;
}

// Unit roundoff of float.
constexpr double kFloatEps = 5.960464477539063e-08;

#endif
