#ifndef TOVIX_CORE_COMMON_CHANNELSTRIP_H
#define TOVIX_CORE_COMMON_CHANNELSTRIP_H
// Audio-effects channel strip: a grid of effect cells, rows as parallel
// paths and columns as effects in series.  Behind every column one mixing
// matrix per channel mixes the rows into the next column's inputs (behind
// the last column into one row); an optional limiter closes the chain.
//
// Keys under the owner's prefix: "Active", "EnabledLimiter",
// "NumberEffectRows", "NumberEffectColumns", "EffectTypeRow%iCol%i".
// Cells read their keys under prefix + "Row%iCol%i", the mixers under
// prefix + "MixerCol%iChannel%i", the final limiter under the prefix itself.
// Mixers without activation keys pass nothing: such a strip is silent.
//
// Every cell module, mixer and the limiter is a module of its own under the
// strip's memory context.  When any of them cannot be created, init still
// creates the rest it can (remaining cells stay empty, the limiter is built),
// reports each failure, then releases everything and returns null.
//
// Threads.  The tab switches the cells', mixers' and limiter's bActive and
// edits the modules' parameters without locks; process loads each switch
// once per frame.  Process allocates nothing.
#include "core/common/mixmatrix.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreCommonLimiter;

// Effect types of a cell.
enum
{
    TOVIX_CHSTRIP_NONE = 0,
    TOVIX_CHSTRIP_CHORUS = 1,
    TOVIX_CHSTRIP_FLANGER = 2,
    TOVIX_CHSTRIP_FREQMOD = 3,
    TOVIX_CHSTRIP_LPCWAH = 4,
    TOVIX_CHSTRIP_BIQUAD = 5,
    TOVIX_CHSTRIP_FIR_CONVOLUTION = 6,
    TOVIX_CHSTRIP_PEAK_EQUALIZER = 7,
    TOVIX_CHSTRIP_NONLINEARITY = 8,
    TOVIX_CHSTRIP_FDN_REVERB = 9,
    TOVIX_CHSTRIP_COMPRESSOR = 10,
    TOVIX_CHSTRIP_DEESSER = 11,
    TOVIX_CHSTRIP_LIMITER = 12,
    TOVIX_CHSTRIP_NUM_TYPES = 13
};

typedef struct tTovixAlgCoreCommonChannelstrip
{
    T_BOOL bActive;  // key "Active", tested by the owner
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_BOOL bEnabledLimiter;           // limiter behind the last column
    T_INT iNumberEffectRows;          // >= 1
    T_INT iNumberEffectColumns;       // >= 1
    T_INT** ppeFxType;                // [rows][columns] TOVIX_CHSTRIP_*; negative: empty
    T_FLOAT*** pppfMixerInput;        // [rows][channels][frameshift] cell outputs of the column
    T_FLOAT*** pppfMixerOutput;       // [rows][channels][frameshift] cell inputs of the column
    void*** pppvChstripModules;       // [rows][columns] the cell's module (type by code) or null
    tTovixAlgCoreCommonMixmatrix*** pppsMixingMatrices;  // [columns][channels]
    tTovixAlgCoreCommonLimiter* psLimiter;               // null without bEnabledLimiter
} tTovixAlgCoreCommonChannelstrip;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonChannelstripGetType();

tTovixAlgCoreCommonChannelstrip* TovixAlgCoreCommonChannelstripInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    const tTovixAlgCoreConfig* psConfig,
                                                                    const char* pcPrefix, T_INT iFrameshift,
                                                                    T_FLOAT fSampleRate, T_INT iNumChannels);
// ppfFrame [channels][frameshift], in place.
void TovixAlgCoreCommonChannelstripProcess(tTovixAlgCoreCommonChannelstrip* psStrip, T_FLOAT** ppfFrame);
// 0, or the first non-zero result of a cell's reset.
int TovixAlgCoreCommonChannelstripReset(tTovixAlgCoreCommonChannelstrip* psStrip);
// 0, or the first failing child's result (nothing more is freed then).
int TovixAlgCoreCommonChannelstripFree(tTovixAlgCoreCommonChannelstrip* psStrip);

// The switch the strip tests before running the cell (the limiter's is not
// its first field); null for an empty cell.
T_BOOL* TovixAlgCoreCommonChannelstripCellActive(tTovixAlgCoreCommonChannelstrip* psStrip, int iRow, int iCol);

#endif
