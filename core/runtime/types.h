#ifndef TOVIX_CORE_RUNTIME_TYPES_H
#define TOVIX_CORE_RUNTIME_TYPES_H

// Basic types of the processing core.  Everything the core computes is single
// precision; complex values are two consecutive floats, real part first, so
// arrays of them can be handed to FFT routines unchanged.

#include <cstdint>

typedef float T_FLOAT;
typedef double T_DOUBLE;  // 64-bit IEEE double (signals of the GUI carry it)
typedef int32_t T_INT;
typedef unsigned char T_BOOL;

typedef struct tTovixAlgCoreComplex
{
    T_FLOAT re;
    T_FLOAT im;
} tTovixAlgCoreComplex;

// Fixed text size of the core: names, paths and messages are formatted into
// buffers of this many bytes (including the terminator).
enum { TOVIX_TEXT_SIZE = 256 };

#endif
