// The per-frame loops of the filterbank pair, included by
// filterbank_kernels.cpp once per instruction set (no include guard): plain
// loops that g++ vectorises for the instruction set of the enclosing
// namespace.  Only multiplications and additions, never contracted into FMA
// (the file is compiled with -ffp-contract=off; the AVX-512 target has FMA),
// so every copy gives the same bits.

// pfOut[i] = pfWindow[i] * history[i] for i < N, where the history is the
// ring pfRing read from iStart on (oldest sample first) and wrapping at N.
inline void windowRing(const T_FLOAT* __restrict pfWindow, const T_FLOAT* __restrict pfRing, int iStart, int N,
                       T_FLOAT* __restrict pfOut)
{
    const int iOlder = N - iStart;
    const T_FLOAT* __restrict pfOld = pfRing + iStart;
    for (int i = 0; i < iOlder; i++)
        pfOut[i] = pfWindow[i] * pfOld[i];
    const T_FLOAT* __restrict pfWindowNew = pfWindow + iOlder;
    T_FLOAT* __restrict pfOutNew = pfOut + iOlder;
    for (int i = 0; i < iStart; i++)
        pfOutNew[i] = pfWindowNew[i] * pfRing[i];
}

// Overlap-add of one windowed segment (L samples, L a multiple of R) into a
// ring of L samples from position b (a multiple of R) on, in one pass, with
// the results of "zero the previous block, add the segment from b on
// (wrapping), copy the block at b out":
// - the first R samples complete the block at b, which goes out (and stays
//   in the ring, where the frame after next finds it when the next frame
//   leaves the ring untouched);
// - the last R samples land on the previous block, which restarts from them;
// - the ones between add to what the earlier frames left.
// The sums are the same floating-point operations as zeroing and adding, so
// the output is bit for bit the same (only a product of -0 now stays -0
// where 0 + -0 gave +0).
inline void overlapAdd(T_FLOAT* pfRing, const T_FLOAT* pfSegment, const T_FLOAT* pfWindow, T_FLOAT* pfOut, int L,
                       int R, int b)
{
    const int iBlocks = L / R;
    int p = b;
    for (int j = 0; j < iBlocks; j++)
    {
        T_FLOAT* __restrict pfBlock = pfRing + p;
        const T_FLOAT* __restrict pfS = pfSegment + j * R;
        const T_FLOAT* __restrict pfW = pfWindow + j * R;
        if (j == 0)
        {
            // With one block only, the block at b is also the previous one:
            // it restarts from the segment.
            T_FLOAT* __restrict pfO = pfOut;
            if (iBlocks == 1)
            {
                for (int i = 0; i < R; i++)
                {
                    const T_FLOAT v = pfW[i] * pfS[i];
                    pfBlock[i] = v;
                    pfO[i] = v;
                }
            }
            else
            {
                for (int i = 0; i < R; i++)
                {
                    const T_FLOAT v = pfBlock[i] + pfW[i] * pfS[i];
                    pfBlock[i] = v;
                    pfO[i] = v;
                }
            }
        }
        else if (j == iBlocks - 1)
        {
            for (int i = 0; i < R; i++)
                pfBlock[i] = pfW[i] * pfS[i];
        }
        else
        {
            for (int i = 0; i < R; i++)
                pfBlock[i] += pfW[i] * pfS[i];
        }
        p += R;
        if (p >= L)
            p = 0;
    }
}

// True when every one of the n floats is zero or subnormal (no exponent bit
// set in any of them), as TovixPalIsZero1DFloat decides.  Blocks of 16 with
// an early exit: a live signal is decided by its first block.
inline bool isSilent(const T_FLOAT* p, int n)
{
    int i = 0;
    for (; i + 16 <= n; i += 16)
    {
        uint32_t uAny = 0;
        for (int k = 0; k < 16; k++)
        {
            uint32_t u;
            std::memcpy(&u, p + i + k, sizeof(u));
            uAny |= u;
        }
        if ((uAny & 0x7f800000u) != 0)
            return false;
    }
    uint32_t uAny = 0;
    for (; i < n; i++)
    {
        uint32_t u;
        std::memcpy(&u, p + i, sizeof(u));
        uAny |= u;
    }
    return (uAny & 0x7f800000u) == 0;
}
