#ifndef TOVIX_CORE_UWSIGPRO_PELMARON_FILE_H
#define TOVIX_CORE_UWSIGPRO_PELMARON_FILE_H
// Recorded sonar ping files: the folder scan, the header and the pings.
//
// A signal file starts with the line "$SIGNAL_FILE" (line feed only), then
// header lines "key = value" ("SampleRate", "Array Size" as "H * S",
// "Start Frequency", "Stop Frequency", "Centre Frequency" in Hz as leading
// integers; "Pelm Reference Lat", "Pelm Reference Long" in degrees), then
// pings: a line "$DATA" followed by H x S complex samples of two
// little-endian signed 16-bit integers (real first), hydrophone-minor.
// Lines are read in pieces of at most 99 characters.
//
// The files are outside input: every value that sizes or indexes something
// is checked here before it is handed out.  Nothing here allocates; the
// scan and the header reading open files and belong off the processing
// thread.
#include <cstdint>
#include <cstdio>

enum
{
    TOVIX_PELMARON_MAX_FILES = 256,
    TOVIX_PELMARON_NAME_SIZE = 100,          // a name of at most 99 characters
    TOVIX_PELMARON_LINE_SIZE = 100,          // a line piece of at most 99 characters
    TOVIX_PELMARON_MAX_HYDROPHONES = 1024,
    TOVIX_PELMARON_MAX_SAMPLES = 1000000     // per hydrophone and ping
};

// The signal files of a folder in the order of its listing.
typedef struct tTovixUwsigproPelmaronFileList
{
    int iNumFiles;
    char aacNames[TOVIX_PELMARON_MAX_FILES][TOVIX_PELMARON_NAME_SIZE];
} tTovixUwsigproPelmaronFileList;

// Lists pcFolder (ending with a separator): regular files only (opened
// without blocking and checked on the open file, so a FIFO or a device is
// passed over at once), no symbolic links, names shorter than 100
// characters and paths shorter than TOVIX_TEXT_SIZE, whose first line is the
// signal-file line; at most 256.  0; -1 when the folder cannot be listed
// (the list is then empty).  Logs nothing.
int TovixUwsigproPelmaronScan(const char* pcFolder, tTovixUwsigproPelmaronFileList* psList);

// The first line is "$SIGNAL_FILE" with a line feed (rewinds first).
bool TovixUwsigproPelmaronIsSignalFile(FILE* pFile);

// What a header holds; a key that is missing, holds no "=" (or "*" for the
// array size) or no number counts as absent (its flag is false).
typedef struct tTovixUwsigproPelmaronHeader
{
    bool bSampleRate, bArraySize, bStartFrequency, bStopFrequency, bCentreFrequency, bReferenceLat,
        bReferenceLong;
    int iSampleRate;
    int iNumHydrophones, iSamplesPerPing;
    int iStartFrequency, iStopFrequency, iCentreFrequency;
    double dReferenceLat, dReferenceLong;
} tTovixUwsigproPelmaronHeader;

enum TovixUwsigproPelmaronHeaderResult
{
    TOVIX_PELMARON_HEADER_OK = 0,
    TOVIX_PELMARON_HEADER_NOT_SIGNAL_FILE = 1,
    TOVIX_PELMARON_HEADER_ARRAY_SIZE_OUT_OF_RANGE = 2  // 1 <= H <= 1024, 1 <= S <= 10^6
};

// Reads the header lines from the start of the file up to the first "$DATA"
// line (or the end).  The file is left at its start.
int TovixUwsigproPelmaronReadHeader(FILE* pFile, tTovixUwsigproPelmaronHeader* psHeader);

enum TovixUwsigproPelmaronReceiverType
{
    TOVIX_PELMARON_RECEIVER_MOD_1 = 0,  // every channel; known bad channels repaired
    TOVIX_PELMARON_RECEIVER_MOD_2 = 1   // only raw channels below 125
};

// How a ping is laid out and placed in the rows.
typedef struct tTovixUwsigproPelmaronPingLayout
{
    int iNumHydrophones;   // H, 1 ... 1024
    int iSamplesPerPing;   // S, 1 ... 10^6
    double dCompass;       // degrees; rotates raw channel b to row (b + trunc(compass / (360 / H))) mod H
    int eReceiverType;     // TovixUwsigproPelmaronReceiverType; others store nothing
} tTovixUwsigproPelmaronPingLayout;

enum TovixUwsigproPelmaronPingResult
{
    TOVIX_PELMARON_PING_OK = 0,
    TOVIX_PELMARON_PING_NO_DATA = 1,    // no "$DATA" line before the end of the file
    TOVIX_PELMARON_PING_TRUNCATED = 2,  // the file ends inside the ping (what was read is stored)
    TOVIX_PELMARON_PING_BAD_LAYOUT = 3  // counts out of range; nothing read
};

// From the current position: skips lines up to "$DATA" with a line feed,
// then reads one ping into ppfReal, ppfImag [H][S] (rows the ping does not
// store keep their values).
int TovixUwsigproPelmaronReadPing(FILE* pFile, const tTovixUwsigproPelmaronPingLayout* psLayout, float** ppfReal,
                                  float** ppfImag);

#endif
