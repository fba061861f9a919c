// Fill, copy, ring-buffer, conversion and test members of the vector layer,
// and the failure reports of the primitives beneath them.

#include "core/pal/pal.h"
#include "pal_fixture.h"
#include "test_support.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace core_pal_pal_fill_copy_test {

namespace {

// Shared start of the report texts expected in this file. It ends without a space or punctuation
// because one wording appends "!" directly, while the others go on with " in function ...".
const std::string kPrefix = "Using Intel Integrated Performance Primitives failed";

// Compares the stored bits because == treats 0.0f and -0.0f as equal, and the conjugate test has
// to tell them apart.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

// Compares whole strings, so spacing and spelling count as part of the expectation: two spaces
// before ippsCopy_32f in one wording, "() !" in some and "()!" in others. Tidying a wording on one
// side alone makes this test fail.
TEST(PalFailure, FiveWordingsCharacterForCharacter)
{
    struct Case
    {
        int form;
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {TOVIX_PAL_FAILURE_A, "TovixPalSet1DFloatToZero", kPrefix + " in function TovixPalSet1DFloatToZero() !"},
        {TOVIX_PAL_FAILURE_A2, "ippsCopy_32f", kPrefix + " in function  ippsCopy_32f() !"},
        {TOVIX_PAL_FAILURE_B, "TovixPalCopy1DComplex", kPrefix + " in function TovixPalCopy1DComplex()!"},
        {TOVIX_PAL_FAILURE_C, "TovixPalSet1DComplexToZero", kPrefix + " in funciton TovixPalSet1DComplexToZero()!"},
        {TOVIX_PAL_FAILURE_D, nullptr, kPrefix + "!"},
    };
    for (const Case& c : cases)
    {
        char text[TOVIX_TEXT_SIZE];
        // A return of 0 is expected for the null name too; that wording has no function part.
        EXPECT_EQ(TovixPalFormatFailureText(text, sizeof text, c.form, c.name), 0);
        EXPECT_EQ(std::string(text), c.expected);
    }
}

TEST(PalFailure, ZeroLengthDoesNothingNegativeLengthIsReportedAtLevel3)
{
    // Reports are rate limited per member, so a failure raised by an earlier test could otherwise
    // swallow the one expected here.
    TovixPalResetFailureLimiters();
    Row<float> src(4), dst(4);
    src[0] = 1.0f;
    // Source and destination start with different values, so an unwanted copy would show as dst[0]
    // turning from 7 to 1.
    dst[0] = 7.0f;
    {
        MessageCapture capture;
        TovixPalCopy1DFloat(src.p(), dst.p(), 0);
        EXPECT_TRUE(capture.entries().empty()) << capture.dump();
        EXPECT_EQ(dst[0], 7.0f);
    }
    {
        MessageCapture capture;
        TovixPalCopy1DFloat(src.p(), dst.p(), -1);
        // Stops the test on a wrong count, because the next lines read entries()[0].
        ASSERT_EQ(capture.entries().size(), 1u) << capture.dump();
        EXPECT_EQ(capture.entries()[0].text, kPrefix + " in function  ippsCopy_32f() !");
        EXPECT_EQ(capture.entries()[0].level, 3);
        EXPECT_EQ(dst[0], 7.0f);
    }
    // Each member names itself or its primitive in its own wording.
    struct Case
    {
        // The lambdas capture the rows and index by reference, so those must outlive the loop that
        // runs the calls.
        std::function<void()> call;
        std::string expected;
    };
    Row<Cx> c(4);
    int index = 5;
    // A member appears once in this list, and none repeats the float copy above; a second failing
    // call to the same member would be held back by its limiter and break the count of one. Length
    // 0 is a reported failure for the two maximum searches, unlike for the copy above, and a null
    // pointer is reported even with a valid length.
    const Case cases[] = {
        {[&] { TovixPalSet1DComplexToZero(c.p(), -3); }, kPrefix + " in funciton TovixPalSet1DComplexToZero()!"},
        {[&] { TovixPalCopy1DComplex(c.p(), c.p() + 2, -1); }, kPrefix + " in function TovixPalCopy1DComplex()!"},
        {[&] { TovixPalMult1DComplexWithScalar(c.p(), 2.0f, -2); }, kPrefix + "!"},
        {[&] { TovixPalAdd1DFloatTo1DFloat(src.p(), dst.p(), -1); }, kPrefix + " in function ippsAdd_32f_I() !"},
        {[&] { TovixPalMultAcc1DComplexWith1DComplex(c.p(), c.p(), c.p(), -1); },
         kPrefix + " in funciton TovixPalMultAcc1DComplexWith1DComplex()!"},
        {[&] { EXPECT_EQ(TovixPalGetMax1DFloat(src.p(), 0), 0.0f); },
         kPrefix + " in function TovixPalGetMax1DFloat() !"},
        {[&] { TovixPalGetMaxValAndIndex1DFloat(src.p(), 0, &index); },
         kPrefix + " in function TovixPalGetMaxValAndIndex1DFloat() !"},
        {[&] { TovixPalSet1DFloatToZero(nullptr, 4); }, kPrefix + " in function TovixPalSet1DFloatToZero() !"},
    };
    for (const Case& k : cases)
    {
        MessageCapture capture;
        k.call();
        ASSERT_EQ(capture.entries().size(), 1u) << k.expected << "\n" << capture.dump();
        EXPECT_EQ(capture.entries()[0].text, k.expected);
        EXPECT_EQ(capture.entries()[0].level, 3);
    }
    EXPECT_EQ(index, 5) << "a refused search leaves the index as it was";
}

TEST(PalFailure, RepeatedFailureEveryFrameIsRateLimited)
{
    // The preceding test already made TovixPalGetMax1DFloat report, so its limiter must be cleared
    // before counting starts.
    TovixPalResetFailureLimiters();
    Row<float> v(4);
    // One capture spans the whole test, so counts add up: 1 after the thousand calls, then 2 after
    // the reset and one more call.
    MessageCapture capture;
    for (int frame = 0; frame < 1000; frame++)
        TovixPalGetMax1DFloat(v.p(), 0);
    EXPECT_EQ(capture.count("TovixPalGetMax1DFloat"), 1) << capture.dump();
    // Another member keeps its own limit.
    TovixPalGetMin1DFloat(v.p(), 0);
    EXPECT_EQ(capture.count("TovixPalGetMin1DFloat"), 1);
    // A reset (as the interval running out) lets the next report through.
    TovixPalResetFailureLimiters();
    TovixPalGetMax1DFloat(v.p(), 0);
    EXPECT_EQ(capture.count("TovixPalGetMax1DFloat"), 2);
}

TEST(PalFill, TestRowsAreOnlyFourByteAligned)
{
    // The members must be correct on the rows the program gives them.
    Row<float> f(64);
    Row<Cx> c(64);
    // Guards the other tests: if the rows became 16-byte aligned, a member that wrongly used
    // aligned vector loads or stores would pass unnoticed.
    EXPECT_NE(reinterpret_cast<uintptr_t>(f.p()) % 16, 0u);
    EXPECT_NE(reinterpret_cast<uintptr_t>(c.p()) % 16, 0u);
}

TEST(PalFill, EveryElementSetNothingBeyond)
{
    for (int n : palLengths())
    {
        SCOPED_TRACE(n);
        Row<float> f(n);
        Row<double> d(n);
        Row<T_INT> i(n);
        Row<T_BOOL> b(n);
        Row<Cx> c(n);
        Values values;
        // Non-trivial contents first, so that an element the zero fill skips keeps its old value
        // and is noticed.
        values.fill(f.p(), n, -1, 1);
        TovixPalSet1DFloatToZero(f.p(), n);
        for (int k = 0; k < n; k++)
            ASSERT_EQ(f[k], 0.0f);
        TovixPalSet1DFloatToValue(f.p(), n, 2.5f);
        for (int k = 0; k < n; k++)
            ASSERT_EQ(f[k], 2.5f);
        for (int k = 0; k < n; k++)
            d[k] = 3.0;
        TovixPalSet1DDoubleToZero(d.p(), n);
        for (int k = 0; k < n; k++)
            ASSERT_EQ(d[k], 0.0);
        // The -7 fill also prepares the zero fill after it; swapping the two would leave the zero
        // fill little to prove.
        TovixPalSet1DIntToValue(i.p(), n, -7);
        for (int k = 0; k < n; k++)
            ASSERT_EQ(i[k], -7);
        TovixPalSet1DIntToZero(i.p(), n);
        for (int k = 0; k < n; k++)
            ASSERT_EQ(i[k], 0);
        TovixPalSet1DBoolToValue(b.p(), n, 1);
        for (int k = 0; k < n; k++)
            ASSERT_EQ(b[k], 1);
        // The complex fills with a value take it before the count, whereas the float, int and bool
        // fills take the count first. Swapped arguments in the float variant below would still
        // compile through implicit conversion.
        TovixPalSet1DComplexToComplex(c.p(), Cx{1.5f, -2.0f}, n);
        for (int k = 0; k < n; k++)
            ASSERT_TRUE(c[k].re == 1.5f && c[k].im == -2.0f);
        // A real value must also clear the imaginary part, which still holds -2.0f from the fill
        // above.
        TovixPalSet1DComplexToFloat(c.p(), 2.0f, n);
        for (int k = 0; k < n; k++)
            ASSERT_TRUE(c[k].re == 2.0f && c[k].im == 0.0f);
        TovixPalSet1DComplexToZero(c.p(), n);
        for (int k = 0; k < n; k++)
            ASSERT_TRUE(c[k].re == 0.0f && c[k].im == 0.0f);
    }
}

TEST(PalCopy, CopiesFlipsAndReorders)
{
    for (int n : palLengths())
    {
        SCOPED_TRACE(n);
        Values values(n + 1);
        Row<float> fs(n), fd(n);
        Row<double> ds(n), dd(n);
        Row<T_INT> is(n), id(n), index(n);
        Row<T_BOOL> bs(n), bd(n);
        Row<Cx> cs(n), cd(n);
        values.fill(fs.p(), n, -1, 1);
        values.fill(cs.p(), n, -1, 1);
        for (int k = 0; k < n; k++)
        {
            // The product is computed in double and can hold bits a float cannot, so a copy that
            // went through float would show.
            ds[k] = fs[k] * 3.0;
            is[k] = k * 7 - 3;
            // Values run 0, 1, 2, so a copy that reduced flags to 0 or 1 would fail on the 2.
            bs[k] = static_cast<T_BOOL>(k % 3);
            // Stays within 0..n-1. For n = 4 the indices are 1, 2, 3, 0; for n = 5 they are all 1,
            // so repeated indices are covered whenever such a length is used. With n = 0 the loop
            // body never runs, so there is no modulo by zero.
            index[k] = (k * 5 + 1) % n;
        }
        TovixPalCopy1DFloat(fs.p(), fd.p(), n);
        TovixPalCopy1DDouble(ds.p(), dd.p(), n);
        TovixPalCopy1DInt(is.p(), id.p(), n);
        TovixPalCopy1DBool(bs.p(), bd.p(), n);
        TovixPalCopy1DComplex(cs.p(), cd.p(), n);
        for (int k = 0; k < n; k++)
        {
            ASSERT_EQ(fd[k], fs[k]);
            ASSERT_EQ(dd[k], ds[k]);
            ASSERT_EQ(id[k], is[k]);
            ASSERT_EQ(bd[k], bs[k]);
            ASSERT_TRUE(cd[k].re == cs[k].re && cd[k].im == cs[k].im);
        }
        // The destinations still hold the straight copies, so a flip that wrote nothing would fail
        // for rows that are not symmetric.
        TovixPalFlip1DFloatToDest(fs.p(), fd.p(), n);
        TovixPalFlip1DComplexToDest(cs.p(), cd.p(), n);
        for (int k = 0; k < n; k++)
        {
            ASSERT_EQ(fd[n - 1 - k], fs[k]);
            ASSERT_TRUE(cd[n - 1 - k].re == cs[k].re && cd[n - 1 - k].im == cs[k].im);
        }
        // The index picks the source, not the destination: with n = 4, id[0] must be is[1] = 4.
        // Writing is[0] to position index[0] instead would be the inverse reordering.
        TovixPalCopy1DComplexByIndex(cs.p(), cd.p(), n, index.p());
        TovixPalCopy1DIntByIndex(is.p(), id.p(), n, index.p());
        for (int k = 0; k < n; k++)
        {
            ASSERT_TRUE(cd[k].re == cs[index[k]].re && cd[k].im == cs[index[k]].im);
            ASSERT_EQ(id[k], is[index[k]]);
        }
    }
    float flip[3];
    const float src[3] = {1, 2, 3};
    TovixPalFlip1DFloatToDest(src, flip, 3);
    EXPECT_EQ(flip[0], 3.0f);
    EXPECT_EQ(flip[1], 2.0f);
    EXPECT_EQ(flip[2], 1.0f);
}

// Moves 17 of 20 elements by three places, so the last index touched is 19. Moving up, a plain
// front-to-back copy would overwrite v[3] with v[0] before reading it, and 0 would spread to v[6];
// moving down has the opposite hazard.
TEST(PalCopy, MoveHandlesOverlapBothWays)
{
    Row<float> v(20);
    for (int shift : {3, -3})
    {
        // Refilled for both directions, since the first move leaves the row shifted.
        for (int k = 0; k < 20; k++)
            v[k] = static_cast<float>(k);
        if (shift > 0)
            TovixPalMove1DFloat(v.p(), v.p() + shift, 17);
        else
            TovixPalMove1DFloat(v.p() + 3, v.p(), 17);
        for (int k = 0; k < 17; k++)
        {
            const float moved = shift > 0 ? v[k + 3] : v[k];
            // After moving up, v[k + 3] holds k; after moving down, v[k] holds k + 3.
            ASSERT_EQ(moved, static_cast<float>(shift > 0 ? k : k + 3));
        }
    }
}

TEST(PalRingbuffer, ReadsAndWritesAcrossTheWrapPoint)
{
    const int R = 8;
    struct Case
    {
        int start;
        int count;
    };
    // Starts before, at and past the wrap point, negative starts, whole ring.
    const Case cases[] = {{6, 4}, {-2, 4}, {4, 4}, {0, 8}, {7, 1}, {7, 8}, {3, 0}, {8, 3}, {13, 5}, {-16, 8}, {-17, 2},
                          {-100, 3}, {5, 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "start " << c.start << " count " << c.count);
        // At least one element is requested, so the case with count 0 still has a row to point at.
        Row<float> ring(R), dst(std::max(c.count, 1)), src(std::max(c.count, 1));
        Row<Cx> cring(R), cdst(std::max(c.count, 1)), csrc(std::max(c.count, 1));
        for (int k = 0; k < R; k++)
        {
            ring[k] = static_cast<float>(k);
            cring[k] = Cx{static_cast<float>(k), static_cast<float>(-k)};
        }
        // C++ remainders take the sign of the dividend, so R is added and the remainder taken
        // again: -100 % 8 is -4, which becomes 4, and -17 becomes 7.
        const int p = ((c.start % R) + R) % R;
        TovixPalCopy1DFloatFromRingbuffer(ring.p(), dst.p(), c.start, c.count, R);
        TovixPalCopy1DComplexFromRingbuffer(cring.p(), cdst.p(), c.start, c.count, R);
        for (int k = 0; k < c.count; k++)
        {
            ASSERT_EQ(dst[k], static_cast<float>((p + k) % R));
            ASSERT_EQ(cdst[k].im, -static_cast<float>((p + k) % R));
        }
        // Write: the ring afterwards equals a reference ring written element by element.
        float reference[R];
        // The marker -1 differs from the written values, which start at 100, so places that should
        // stay untouched can be recognised.
        for (int k = 0; k < R; k++)
            reference[k] = ring[k] = -1.0f;
        for (int k = 0; k < R; k++)
            cring[k] = Cx{-1.0f, -1.0f};
        for (int k = 0; k < c.count; k++)
        {
            src[k] = 100.0f + k;
            csrc[k] = Cx{100.0f + k, 0.0f};
            // When count exceeds R, later samples replace earlier ones. For start 5 and count 20,
            // place 5 receives 100, then 108, and ends with 116.
            reference[(p + k) % R] = 100.0f + k;
        }
        TovixPalCopy1DFloatToRingbuffer(src.p(), ring.p(), c.start, c.count, R);
        TovixPalCopy1DComplexToRingbuffer(csrc.p(), cring.p(), c.start, c.count, R);
        // Checks the whole ring rather than just the written places, so a stray write elsewhere is
        // caught too.
        for (int k = 0; k < R; k++)
        {
            ASSERT_EQ(ring[k], reference[k]) << k;
            ASSERT_EQ(cring[k].re, reference[k]) << k;
        }
    }
    // Fixed values: R = 8, start 6, count 4 reads ring[6], ring[7], ring[0], ring[1].
    const float ring[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    float out[4];
    TovixPalCopy1DFloatFromRingbuffer(ring, out, 6, 4, 8);
    EXPECT_EQ(out[0], 6.0f);
    EXPECT_EQ(out[1], 7.0f);
    EXPECT_EQ(out[2], 0.0f);
    EXPECT_EQ(out[3], 1.0f);
    // A ring length of 0 does nothing (no division by zero).
    TovixPalCopy1DFloatFromRingbuffer(ring, out, 3, 2, 0);
    EXPECT_EQ(out[0], 6.0f);
}

TEST(PalConvert, ConversionsAndConjugates)
{
    for (int n : palLengths())
    {
        SCOPED_TRACE(n);
        Values values;
        Row<float> f(n);
        Row<Cx> c(n), cd(n), orig(n);
        Row<double> d(n);
        values.fill(f.p(), n, -1, 1);
        values.fill(c.p(), n, -1, 1);
        // Forces an imaginary part of exactly +0.0f, which the filled values need not contain, so
        // the sign of zero is tested.
        if (n > 0)
            c[0] = Cx{1.0f, 0.0f};
        // Keeps the input, because the in-place conjugate overwrites c.
        for (int k = 0; k < n; k++)
            orig[k] = c[k];
        TovixPalConvert1DFloatTo1DComplex(f.p(), cd.p(), n);
        TovixPalConvert1DFloatTo1DDouble(f.p(), d.p(), n);
        for (int k = 0; k < n; k++)
        {
            ASSERT_TRUE(cd[k].re == f[k] && cd[k].im == 0.0f);
            ASSERT_EQ(d[k], static_cast<double>(f[k]));
        }
        // Must run before the in-place version; afterwards c is already conjugated and the result
        // would be back at the original values.
        TovixPalConj1DComplexToDest(c.p(), cd.p(), n);
        TovixPalConj1DComplex(c.p(), n);
        for (int k = 0; k < n; k++)
        {
            // The bit comparison demands a true sign flip: computing 0.0f - 0.0f gives +0.0f,
            // which == would accept as -0.0f.
            ASSERT_TRUE(sameBits(c[k].im, -orig[k].im) && c[k].re == orig[k].re);
            ASSERT_TRUE(sameBits(cd[k].im, -orig[k].im) && cd[k].re == orig[k].re);
        }
        if (n > 0)
        {
            EXPECT_TRUE(std::signbit(c[0].im)) << "conj of (1, 0) is (1, -0)";
        }
    }
}

TEST(PalIsZero, LooksOnlyAtTheExponentField)
{
    // 1e-40f is below the smallest normal float, about 1.18e-38, so its exponent field is zero
    // just like that of both signed zeros. 1e-30f is normal and counts as sound.
    const float zeros[] = {0.0f, -0.0f, 1e-40f};
    const float notZero[] = {0.0f, 1e-30f};
    EXPECT_EQ(TovixPalIsZero1DFloat(zeros, 3), 1);
    EXPECT_EQ(TovixPalIsZero1DFloat(notZero, 2), 0);
    // An empty row counts as zero whatever the memory holds, while a negative length returns 0.
    EXPECT_EQ(TovixPalIsZero1DFloat(notZero, 0), 1);
    EXPECT_EQ(TovixPalIsZero1DFloat(notZero, -1), 0);
    const Cx czero[] = {{0.0f, -0.0f}, {1e-40f, 0.0f}};
    // The only non-zero value is an imaginary part, so a check of real parts alone would fail.
    const Cx cimag[] = {{0.0f, 0.0f}, {0.0f, 2.0f}};
    EXPECT_EQ(TovixPalIsZero1DComplex(czero, 2), 1);
    EXPECT_EQ(TovixPalIsZero1DComplex(cimag, 2), 0);
    EXPECT_EQ(TovixPalIsZero1DComplex(cimag, 0), 1);
    EXPECT_EQ(TovixPalIsZero1DComplex(cimag, -1), 0);
    Row<float> big(1024);
    TovixPalSet1DFloatToZero(big.p(), 1024);
    EXPECT_EQ(TovixPalIsZero1DFloat(big.p(), 1024), 1);
    // Puts the only non-zero sample in the last element, so a search that stops early is caught.
    big[1023] = 1e-20f;
    EXPECT_EQ(TovixPalIsZero1DFloat(big.p(), 1024), 0);
    // Zero bytes lie between the others and must not end the count as they would end a C string:
    // 1, 'a' and 7 give 3.
    const char bytes[] = {1, 0, 'a', 0, 0, 7};
    EXPECT_EQ(TovixAlgCoreCountNonZeroChars(bytes, 6), 3);
    EXPECT_EQ(TovixAlgCoreCountNonZeroChars(bytes, 2), 1);
}

// The silence test looks at blocks of samples at a time: a single sound
// sample anywhere, also in the last partial block, must be found.
TEST(PalIsZero, FindsOneSoundSampleAtEveryPositionAndLength)
{
    std::vector<float> row(80, 1e-40f);  // subnormal: silence
    for (int n = 1; n <= 70; n++)
    {
        EXPECT_EQ(TovixPalIsZero1DFloat(row.data(), n), 1) << n;
        for (int p = 0; p < n; p++)
        {
            // Alternates a large positive sample with a tiny negative one, so neither sign nor
            // size may hide it.
            row[static_cast<size_t>(p)] = (p % 2) ? -1e-30f : 0.5f;
            EXPECT_EQ(TovixPalIsZero1DFloat(row.data(), n), 0) << "n " << n << " position " << p;
            // The same sample just past the end of a shorter row is not looked at.
            EXPECT_EQ(TovixPalIsZero1DFloat(row.data(), p), 1) << "n " << p;
            // Silenced with -0.0f rather than the starting value, so later positions are tested
            // behind negative zeros, which must also count as silence.
            row[static_cast<size_t>(p)] = -0.0f;
        }
        // Returns the row to subnormals, so the next length starts without the negative zeros left
        // by this one.
        std::fill(row.begin(), row.end(), 1e-40f);
    }
}

}  // namespace core_pal_pal_fill_copy_test
