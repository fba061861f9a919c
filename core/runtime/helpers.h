#ifndef TOVIX_CORE_RUNTIME_HELPERS_H
#define TOVIX_CORE_RUNTIME_HELPERS_H

// The core's thin file, time, string and path helpers.  The core reaches the
// platform only through these.  Paths are UTF-8; "/" and "\" both separate
// folders.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <ctime>

// Files: thin forwards to the C stream functions.
FILE* TovixAlgCoreFileOpen(const char* pcName, const char* pcMode);
int TovixAlgCoreFileClose(FILE* psStream);
int TovixAlgCoreFileEof(FILE* psStream);
int TovixAlgCoreFileGetChar(FILE* psStream);
char* TovixAlgCoreFileReadLine(char* pcBuffer, int iSize, FILE* psStream);
uint32_t TovixAlgCoreFileRead(void* pvBuffer, uint32_t iElementSize, uint32_t iCount, FILE* psStream);
uint32_t TovixAlgCoreFileWrite(const void* pvData, uint32_t iElementSize, uint32_t iCount, FILE* psStream);
int TovixAlgCoreFileSeek(FILE* psStream, int32_t iOffset, int iOrigin); // 0 start, 1 current, 2 end
int32_t TovixAlgCoreFileTell(FILE* psStream);
int TovixAlgCoreFilePrint(FILE* psStream, const char* pcFormat, ...) __attribute__((format(printf, 2, 3)));
int TovixAlgCoreLocalTime(struct tm* psOut, const time_t* piTime);
// Opens a file for reading in binary mode only when it is a regular file:
// a FIFO, a device or a folder is refused without blocking and without
// reading (*pbNotRegular set; it is cleared otherwise).  Null when the file
// cannot be opened or is refused.
FILE* TovixAlgCoreFileOpenRegular(const char* pcName, bool* pbNotRegular);

// Application side of the two functions the core calls through.
FILE* fileOpen(const char* pcName, const char* pcMode);
int filePrintV(FILE* psStream, const char* pcFormat, va_list args);

// Strings.
int TovixAlgCoreStringConcat(char* pcDestination, int iSize, const char* pcSource);
int copyStringN(char* pcDestination, int iSize, const char* pcSource, int iCount);
float StringToFloat(const char* pcText);
int TovixAlgCoreStringToInt(const char* pcText);
int TovixAlgCoreStringCompare(const char* pcA, const char* pcB);
int TovixAlgCoreStringCopy(const char* pcSource, char* pcDestination, int iSize);
int TovixAlgCoreStringSize(const char* pcText);

// Number parsing with a report flag instead of a message: returns 0 when the
// whole text was a number, -1 when characters remained (the value read so far
// is still stored).  The INI getters and StringToFloat use these.
int TovixAlgCoreParseFloat(const char* pcText, double* pdValue);
int TovixAlgCoreParseInt(const char* pcText, int* piValue);

// Paths.
bool TovixAlgCoreIsAbsolutePath(const char* pcPath);
bool TovixAlgCoreAppendPathSeparator(char* pcBuffer, int iSize);
// File-name form of a display text; pcDestination holds 2 * strlen + 1 bytes.
void TovixAlgCoreMakeFileName(const char* pcSource, char* pcDestination);

#endif
