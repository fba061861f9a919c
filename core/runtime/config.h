#ifndef TOVIX_CORE_RUNTIME_CONFIG_H
#define TOVIX_CORE_RUNTIME_CONFIG_H

// INI key store and reader.
//
// A file is loaded once into a list of key/value texts; the owner asks for
// every key it knows through the typed getters below, keeps its built-in
// default for every key that is absent, and frees the list.  The list's
// first entry is always "FileName" with the name as the caller passed it.
//
// Every getter takes (prefix, key, out, list), looks up prefix + key and
// returns 0 when the key was found (out written) or -1 when the list is null
// or the key is absent (out untouched, so set the default first).  The prefix
// is the calling module's memory-context key, or "" for top-level keys.
//
// File syntax: "key = value" lines; blanks and tabs are removed from keys and
// from unquoted parts of values; a double quote opens and closes a run in
// which every character stays; ';' outside quotes starts a comment; '%'
// anywhere ends the line's text (also inside quotes, so no value can hold a
// '%'); "Include = other.ini" splices in another file.  Files are read as
// bytes: UTF-8 text stays UTF-8.  Relative names are taken against the
// configuration folder.

#include "core/runtime/types.h"

#include <cstdint>

enum
{
    TOVIX_CONFIG_TEXT_SIZE = 256, // key and value buffers, including the terminator
    TOVIX_CONFIG_MAX_INCLUDE_DEPTH = 16
};

// One entry of a loaded file; the texts belong to the entry.
typedef struct tTovixAlgCoreConfig
{
    char pcKey[TOVIX_CONFIG_TEXT_SIZE];
    char pcValue[TOVIX_CONFIG_TEXT_SIZE];
    struct tTovixAlgCoreConfig* psNext; // null at the end of the list
    int iLine;                          // line in its file (1 = first; 0 for "FileName")
    int iFile;                          // the loaded file it came from (index of the reader's file table)
    unsigned char bAsked;               // a lookup asked for the key (set atomically, any reader)
} tTovixAlgCoreConfig;

// Result of a getter whose key is present but whose value is refused (no
// number as a whole, no boolean): the out value is left untouched, so the
// caller's default stays, and an error names file, key and text.
enum { TOVIX_CONFIG_REFUSED = -2 };

// Loads a file; null when it cannot be opened or is not a regular file (no
// message; an Include of something that is not a regular file is skipped
// with a warning).  Each returned list counts once in the open-list counter,
// however many files it includes.
tTovixAlgCoreConfig* TovixAlgCoreConfigLoad(const char* pcFileName);
// Frees every entry (null accepted); returns 0.
int TovixAlgCoreConfigFree(tTovixAlgCoreConfig* psList);
// Warns when lists were not freed and starts counting again from 0.
void TovixAlgCoreConfigCheckClosed();
// Keys no reader asked for.  Once recording has started (the program starts
// it before it reads its first file), every free records which keys of each
// file (also of included ones) were asked for; the first call of ReportUnread
// (the program makes it when its start-up has read every file) warns once
// per file about the keys that no load of it asked for ("file: key (line
// n), ..."): most often a misspelt key.  After that first call each free
// reports the keys of its own files at once.  Each key is named once.
void TovixAlgCoreConfigTrackUnread();
void TovixAlgCoreConfigReportUnread();
// Forgets what was recorded and stops the reports of later frees (tests).
void TovixAlgCoreConfigResetUnread();
// Number of lists loaded and not yet freed.
int TovixAlgCoreConfigGetOpenCount();

tTovixAlgCoreConfig* TovixAlgCoreConfigFind(const char* pcPrefix, const char* pcKey, const tTovixAlgCoreConfig* psList);
// Counts every key that matches the pattern as asked for (see ReportUnread)
// without reading it: for a reader that knows a whole family of keys, also
// those it does not read in this run (rows beyond the configured count, a
// section of something switched off).  "%d" matches a run of digits (after
// an optional '-'), "%s" any text of at least one character; blanks in the
// pattern are skipped, everything else must be equal.
void TovixAlgCoreConfigMarkPattern(const char* pcPattern, const tTovixAlgCoreConfig* psList);
// Counts every key of pcText (an INI text as the program's own writer of
// the file pcFileName writes it, read by the reader's rules: '%' ends a
// line, the key is the text before '=' without blanks) as asked for in the
// files of that name seen so far (any folder): a key the program writes
// itself is known, even where no reader of this run asks for it.
void TovixAlgCoreConfigMarkWrittenKeys(const char* pcFileName, const char* pcText);

// The truth of a value text as the bool getter takes it: 1 when it begins
// with '1', 'T' or 't', else 0.
T_BOOL TovixAlgCoreConfigBoolOf(const char* pcValue);
// 0 when the text is a boolean as the files write it: "true" or "false" in
// any case (or "t", "f"), or a number that is 1 or 0 as a whole ("1", "0",
// "1.0"); the
// truth then goes to *pbOut.  -1 for any other text (*pbOut untouched).
int TovixAlgCoreConfigParseBool(const char* pcValue, T_BOOL* pbOut);
// "true"/"false" (any case, also "t"/"f"), or a number that is 1 or 0; anything else is
// refused (TOVIX_CONFIG_REFUSED), as are numbers that are not numbers as a
// whole in the number getters ("44.1kHz", "two", "").
int TovixAlgCoreConfigGetBool(const char* pcPrefix, const char* pcKey, T_BOOL* pbOut, const tTovixAlgCoreConfig* psList);
int TovixAlgCoreConfigGetChar(const char* pcPrefix, const char* pcKey, char* pcOut, const tTovixAlgCoreConfig* psList);
int TovixAlgCoreConfigGetInt(const char* pcPrefix, const char* pcKey, T_INT* piOut, const tTovixAlgCoreConfig* psList);
int TovixAlgCoreConfigGetFloat(const char* pcPrefix, const char* pcKey, T_FLOAT* pfOut, const tTovixAlgCoreConfig* psList);
int TovixAlgCoreConfigGetDouble(const char* pcPrefix, const char* pcKey, double* pdOut, const tTovixAlgCoreConfig* psList);
// pcOut holds TOVIX_CONFIG_TEXT_SIZE bytes.
int TovixAlgCoreConfigGetString(const char* pcPrefix, const char* pcKey, char* pcOut, const tTovixAlgCoreConfig* psList);
// Value in dB, stored as a linear amplitude factor.
int TovixAlgCoreConfigGetDbAsLinear(const char* pcPrefix, const char* pcKey, T_FLOAT* pfOut, const tTovixAlgCoreConfig* psList);

// Time-based getters: frame shift F in samples, sample rate fs in Hz (both
// must be positive, otherwise -1 with an error message and out untouched).
// Value in seconds, stored as a frame count (nearest, halves away from zero).
int TovixAlgCoreConfigGetSamples(const char* pcPrefix, const char* pcKey, T_INT* piOut, const tTovixAlgCoreConfig* psList,
                                 T_INT iFrameShift, T_FLOAT fSampleRate);
// Value in dB/s, stored as the per-frame smoothing constant.
int TovixAlgCoreConfigGetSmoothingConstant(const char* pcPrefix, const char* pcKey, T_FLOAT* pfOut,
                                           const tTovixAlgCoreConfig* psList, T_INT iFrameShift, T_FLOAT fSampleRate);
// Value in dB/s, stored as the per-frame amplitude factor.
int TovixAlgCoreConfigGetRateAsFactor(const char* pcPrefix, const char* pcKey, T_FLOAT* pfOut,
                                      const tTovixAlgCoreConfig* psList, T_INT iFrameShift, T_FLOAT fSampleRate);

// By the data type codes of the signal abstraction layer: 0 char, 1 int
// (T_INT), 2 float, 3 complex (keys key + ".re" and key + ".im", both needed),
// 7 bool (T_BOOL); any other code gives -1.
int TovixAlgCoreConfigGetTyped(const char* pcPrefix, const char* pcKey, int iType, void* pvOut,
                               const tTovixAlgCoreConfig* psList);

// Raw blobs in the configuration folder (the name is always joined to it).
// Read: 0, -1 cannot open, -2 the file's length differs from iSize (buffer
// untouched) or the read failed.  Write: 0, -1 cannot create, -2 write failed
// (both reported with the file name).
int TovixAlgCoreReadConfigBlob(const char* pcFileName, void* pvBuffer, uint32_t iSize);
int TovixAlgCoreWriteConfigBlob(const char* pcFileName, const void* pvData, uint32_t iSize);

#endif
