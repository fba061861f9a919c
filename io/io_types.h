#ifndef TOVIX_IO_IO_TYPES_H
#define TOVIX_IO_IO_TYPES_H

// The I/O layer's small enumerations and their constant text tables.  Row i
// of every table belongs to value i; all I/O classes share this one
// definition.  The tables are constant from program start on, so any thread
// reads them without a lock.
//
// Lookups by key (io.ini values) are whole-text and case-sensitive: "pa" or
// "Gtec" select no device type.

#include <QString>

#include <cstdint>
#include <cstdio>

// Signal groups of the processing core that device channels are mapped onto;
// the same values for the input and the output direction, and the group's
// position among the core's input (or output) groups.
enum IOChannelGroup : int
{
    IO_GROUP_EXT = 0,      // ext. loudspeakers in / ext. microphones out
    IO_GROUP_AUDIO = 1,    // audio in / headphones out
    IO_GROUP_HYDRO = 2,    // hydrophones in / projectors out
    IO_GROUP_PHONE = 3,
    IO_GROUP_DIALOG = 4,   // text-to-speech in / recogniser out
    IO_GROUP_STD = 5,      // standard microphones / loudspeakers
    IO_GROUP_AUX = 6,      // auxiliary microphones / loudspeakers
    IO_GROUP_MED = 7,      // medical
    IO_NUM_CHANNEL_GROUPS = 8
};

// Synchronous device types.
enum IOType : int
{
    IO_PA = 0,
    IO_FILE = 1,
    IO_GTEC = 2,
    IO_NI = 3,
    IO_UDP = 4,
    IO_DEMETEC = 5,
    IO_ECG = 6,
    IO_NUM_TYPES = 7
};

// Asynchronous device types.
enum IOAsyncType : int
{
    IO_AGPS = 0,
    IO_NUM_ASYNC_TYPES = 1
};

// Equaliser kinds of a device chain.
enum IOEqualizerType : int
{
    IO_EQ_BIQUAD = 0,  // shelving and peak filters
    IO_EQ_FIR = 1,
    IO_NUM_EQUALIZER_TYPES = 2
};

extern const char* const IOChannelGroupInNames[IO_NUM_CHANNEL_GROUPS];
extern const char* const IOChannelGroupInKeys[IO_NUM_CHANNEL_GROUPS];
extern const char* const IOChannelGroupOutNames[IO_NUM_CHANNEL_GROUPS];
extern const char* const IOChannelGroupOutKeys[IO_NUM_CHANNEL_GROUPS];

extern const char* const IOTypeNames[IO_NUM_TYPES];     // shown ("G.tec")
extern const char* const IOTypeNameKeys[IO_NUM_TYPES];  // mapper keys ("Gtec")
extern const char* const IOTypeKeys[IO_NUM_TYPES];      // io.ini prefix and module key ("GTEC")

extern const char* const IOAsyncTypeKeys[IO_NUM_ASYNC_TYPES];
extern const char* const IOEqualizerTypeKeys[IO_NUM_EQUALIZER_TYPES];

// NI channel options: text k belongs to driver code k.
enum
{
    IO_NI_NUM_COUPLINGS = 3,
    IO_NI_NUM_TERM_CFGS = 4,
    IO_NI_NUM_TERM_TYPES = 2
};
extern const char* const IONiTermCouplingNames[IO_NI_NUM_COUPLINGS];
extern const int32_t IONiTermCouplingCodes[IO_NI_NUM_COUPLINGS];
extern const char* const IONiTermCfgNames[IO_NI_NUM_TERM_CFGS];  // "NRSE " keeps its trailing blank
extern const int32_t IONiTermCfgCodes[IO_NI_NUM_TERM_CFGS];
extern const char* const IONiTermTypeNames[IO_NI_NUM_TERM_TYPES];
extern const int32_t IONiTermTypeCodes[IO_NI_NUM_TERM_TYPES];

// Index of the row of ppcTable (iRows rows) that equals pcKey exactly, or
// iCurrent when no row does (a null key matches nothing).
int IOLookupKey(const char* const* ppcTable, int iRows, const char* pcKey, int iCurrent);
int IOLookupKey(const char* const* ppcTable, int iRows, const QString& key, int iCurrent);

// Parameter-table entries of an enumeration held as its row number and
// written as the row's key: an unknown text keeps the present value without
// a word, as a lookup with IOLookupKey does.
template <const char* const* ppcKeys, int iRows>
int IOParseKeyField(void* pvField, const char* pcText)
{
    int* pi = static_cast<int*>(pvField);
    *pi = IOLookupKey(ppcKeys, iRows, pcText, *pi);
    return 0;
}
template <const char* const* ppcKeys, int iRows>
void IOFormatKeyField(const void* pvField, char* pcText, int iSize)
{
    const int i = *static_cast<const int*>(pvField);
    std::snprintf(pcText, static_cast<size_t>(iSize), "%s", i >= 0 && i < iRows ? ppcKeys[i] : "");
}

// Parameter-table entries of a QHostAddress: the address as text.
void IOFormatHostAddress(const void* pvField, char* pcText, int iSize);

// Text at the position of iCode in piCodes, or "" when the code is unset (-1)
// or not in the list.
const char* IONiTextByCode(const char* const* ppcNames, const int32_t* piCodes, int iRows, int32_t iCode);

#endif
