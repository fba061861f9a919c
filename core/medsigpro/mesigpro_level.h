#ifndef TOVIX_CORE_MEDSIGPRO_MESIGPRO_LEVEL_H
#define TOVIX_CORE_MEDSIGPRO_MESIGPRO_LEVEL_H
// The level test of the smoothers of the ME chain: two magnitudes a, b >= 0
// differ by more than the linear factor r when |20 log10 a - 20 log10 b| >
// 20 log10 r.  Decided by products instead of logarithms (two per element
// and frame were most of a smoother's time), with the same outcome where the
// logarithms are defined: a zero magnitude against a positive one differs by
// any factor, two zeros by none, and a factor below 0 (no level) never lets
// them differ.
template <typename T>
inline bool TovixMedsigproLevelsDiffer(T a, T b, T r)
{
    if (!(r >= T(0)))
        return false;
    return a > r * b || b > r * a;
}

#endif
