#ifndef TOVIX_CORE_AMBSIM_AMBSIM_SHARED_H
#define TOVIX_CORE_AMBSIM_AMBSIM_SHARED_H
// What the ambience simulation's modules share.
#include <cstdio>

// Filter types of the filterbanks' emphasis sections (the biquad's table).
enum
{
    TOVIX_AMBSIM_PREEMPHASIS_TYPE = 7,
    TOVIX_AMBSIM_DEEMPHASIS_TYPE = 8
};

// Key prefix of a sub-module: the parent's prefix followed directly by the
// module key ("Ambsim" + "Siggen"); null parts count as empty.
enum { TOVIX_AMBSIM_PREFIX_SIZE = 128 };
inline void TovixAlgCoreAmbsimJoinPrefix(char* pcOut, const char* pcPrefix, const char* pcKey)
{
    std::snprintf(pcOut, TOVIX_AMBSIM_PREFIX_SIZE, "%s%s", pcPrefix != nullptr ? pcPrefix : "",
                  pcKey != nullptr ? pcKey : "");
}

// Channels grouped in index order: n channels into g groups, each of n / g
// channels, the first n mod g groups one more.  Group iGroup starts at
// channel *piFirst and holds *piCount channels (0 when n < g leaves it
// empty).  g must be at least 1.
inline void TovixAlgCoreAmbsimGroup(int n, int g, int iGroup, int* piFirst, int* piCount)
{
    const int iBase = n / g;
    const int iExtra = n % g;
    *piCount = iBase + (iGroup < iExtra ? 1 : 0);
    *piFirst = iGroup * iBase + (iGroup < iExtra ? iGroup : iExtra);
}

#endif
