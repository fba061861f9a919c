/*
 * Writes and reads one N-dimensional array per file: a fixed header, the sizes, an optional text,
 * a marker, then the bare rows. State lives in a record that opening returns and closing frees;
 * the first error stored there stays, and later writes, syncs and reads return it instead of
 * touching the file. Writing goes open, write or append, optional sync, close, and the header is
 * rewritten at the end because appending changes the first size. Reading checks the whole header
 * at open, so the read step can follow the sizes without further tests of them. Both directions
 * share one recursive walk over the array's pointer tables and differ in the action done per row.
 * The load calls bundle open, shape check, read and close.
 */
#include "core/runtime/datafile.h"

#include <cstdint>
#include <cstring>

#include "core/runtime/globals.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"

namespace
{

// Initialised letter by letter, so there is no terminator and sizeof gives exactly the 8 bytes
// that are written and compared.
const char kMagic[8] = {'T', 'o', 'V', 'I', 'X', 'd', 'a', 't'};
const char kMarker[4] = {'d', 'a', 't', 'a'};
// Magic, data offset, format, element size and N.
const int kFixedHeader = 15;
// The 15 fixed bytes plus one 4-byte size: every valid file has at least one dimension, so this
// much can be read before N is known.
const int kMinimumFile = 19;

// Stores the lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
// This covers the header's numbers only; elements go out as they lie in memory, so they match the
// little-endian layout on a little-endian host.
void putU32(unsigned char* pc, uint32_t v)
{
    pc[0] = static_cast<unsigned char>(v);
    pc[1] = static_cast<unsigned char>(v >> 8);
    pc[2] = static_cast<unsigned char>(v >> 16);
    pc[3] = static_cast<unsigned char>(v >> 24);
}

uint32_t getU32(const unsigned char* pc)
{
    // Each byte is widened to 32 bits unsigned before it is shifted; as a plain int, a top byte of
    // 0x80 or more would be shifted into the sign bit.
    return static_cast<uint32_t>(pc[0]) | (static_cast<uint32_t>(pc[1]) << 8) | (static_cast<uint32_t>(pc[2]) << 16) |
           (static_cast<uint32_t>(pc[3]) << 24);
}

// Sets the record's error unless it already holds one; returns the code kept.
int fail(tTovixAlgCoreTvbFileInfo* p, int iCode)
{
    // The first code wins because later failures are mostly its consequences. A caller therefore
    // gets the kept code back, which can differ from the one it passed in.
    if (p->iError == 0)
        p->iError = iCode;
    return p->iError;
}

// Absolute names unchanged, others behind the binary data folder.
int resolveName(const char* pcFileName, char* pcOut)
{
    if (pcFileName == nullptr)
        return -1;
    if (TovixAlgCoreIsAbsolutePath(pcFileName))
        return TovixAlgCoreFormatString(pcOut, TOVIX_TEXT_SIZE, "%s", pcFileName);
    // Folder and name are joined without a separator, so the folder text must bring its own at the
    // end. A folder that is not set counts as empty, which leaves the name relative to the working
    // directory.
    const char* pcFolder = TovixAlgCoreGetGlobals()->pcBinarydataPath;
    return TovixAlgCoreFormatString(pcOut, TOVIX_TEXT_SIZE, "%s%s", pcFolder ? pcFolder : "", pcFileName);
}

// The callers need the record zero-filled: they set neither iError, psFile nor the pointers before
// fail() reads the error or a close tests what there is to release.
tTovixAlgCoreTvbFileInfo* allocRecord(tTovixAlgCoreMemManagement* psMem)
{
    tTovixAlgCoreTvbFileInfo* p = nullptr;
    if (TovixAlgCoreMemmanAlloc0D(&p, static_cast<int>(sizeof(tTovixAlgCoreTvbFileInfo)), "pFileInfo", psMem) != 0)
        return nullptr;
    return p;
}

int64_t fileLength(FILE* ps)
{
    // Remembers the position and goes back to it, so the caller can go on reading where it was. A
    // negative result means the length is unknown, and readHeader then leaves out its comparisons
    // with the length.
    const off_t iHere = ftello(ps);
    if (fseeko(ps, 0, SEEK_END) != 0)
        return -1;
    const int64_t iLength = ftello(ps);
    if (iHere >= 0)
        fseeko(ps, iHere, SEEK_SET);
    return iLength;
}

// Row walk shared by writer and reader: follows the pointer tables of a
// memory-manager array from level iLevel down to the rows.
typedef int (*tRowAction)(tTovixAlgCoreTvbFileInfo* p, void* pvRow, size_t iBytes);

// Arrays are tables of pointers down to the rows, not one flat block. With sizes {2, 3, 4}, level
// 0 visits 2 tables of 3 rows with 4 elements each; level 1 takes one record and visits its 3
// rows. The first non-zero result of the action stops the walk.
int walkRows(tTovixAlgCoreTvbFileInfo* p, void* pvNode, int iLevel, size_t iRowBytes, tRowAction pfAction)
{
    const int iLast = p->iNumDims - 1;
    // At the last dimension the node is the row itself. This is also how a 1-D array, or one
    // record of a 2-D file, is handled: no pointer table is touched.
    if (iLevel >= iLast)
        return pfAction(p, pvNode, iRowBytes);
    void** ppvTable = static_cast<void**>(pvNode);
    const int iCount = p->piDimensionSizes[iLevel];
    for (int i = 0; i < iCount; i++)
    {
        const int iResult = walkRows(p, ppvTable[i], iLevel + 1, iRowBytes, pfAction);
        if (iResult != 0)
            return iResult;
    }
    return 0;
}

int writeRow(tTovixAlgCoreTvbFileInfo* p, void* pvRow, size_t iBytes)
{
    // A last dimension of size 0 gives empty rows; their pointers are not used.
    if (iBytes == 0)
        return 0;
    if (std::fwrite(pvRow, 1, iBytes, p->psFile) != iBytes)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Could not write to the binary data file %s.", p->pcFileName);
        return fail(p, TOVIX_TVB_ERR_WRITE);
    }
    return 0;
}

int readRow(tTovixAlgCoreTvbFileInfo* p, void* pvRow, size_t iBytes)
{
    if (iBytes == 0)
        return 0;
    if (std::fread(pvRow, 1, iBytes, p->psFile) != iBytes)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "The binary data file %s ends before all of its data was read.",
                             p->pcFileName);
        return fail(p, TOVIX_TVB_ERR_READ);
    }
    return 0;
}

// Ties the size to the format, because the row length is computed from the size alone. Formats 1
// and 2 need 4 bytes and format 3 needs 8; the remaining ones may have 1 to 8, which also bounds
// the byte count computed in readHeader.
bool elementSizeFits(int iFormat, int iElementSize)
{
    switch (iFormat)
    {
    case 1:
    case 2:
        return iElementSize == 4;
    case 3:
        return iElementSize == 8;
    default:
        return iElementSize >= 1 && iElementSize <= 8;
    }
}

}  // namespace

// ---------------------------------------------------------------- writing

tTovixAlgCoreTvbFileInfo* TovixAlgCoreTvbWriterOpen(const char* pcFileName, tTovixAlgCoreMemManagement* psMem,
                                                    int iNumDims, int iElementFormat, int iElementSize,
                                                    const int* piSizes, const char* pcInfoText)
{
    tTovixAlgCoreTvbFileInfo* p = allocRecord(psMem);
    if (p == nullptr)
        return nullptr;
    p->iElementFormat = iElementFormat;
    p->iElementSize = iElementSize;
    if (resolveName(pcFileName, p->pcFileName) != 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "The binary data file name %s is too long.",
                             pcFileName ? pcFileName : "");
        fail(p, TOVIX_TVB_ERR_OPEN);
        return p;
    }

    if (pcInfoText != nullptr)
    {
        // The scan stops after 256 characters, so a longer text is cut. The stored size includes
        // the zero byte: "abc" gives 4, and the largest possible size is 257.
        const int iLength = static_cast<int>(strnlen(pcInfoText, TOVIX_TVB_MAX_INFO_TEXT));
        p->iInfoTextSize = iLength + 1;
        if (TovixAlgCoreMemmanAlloc1D(&p->pcInfoText, p->iInfoTextSize, 1, "pcInfoText", psMem) != 0)
        {
            p->iInfoTextSize = 0;
            fail(p, TOVIX_TVB_ERR_NO_MEMORY);
            return p;
        }
        std::memcpy(p->pcInfoText, pcInfoText, static_cast<size_t>(iLength));
        p->pcInfoText[iLength] = '\0';
    }
    // All arguments are checked before the file is created, since opening with "wb" would already
    // have emptied an existing file of that name.
    if (iNumDims < 1 || iNumDims > TOVIX_TVB_MAX_DIMS || piSizes == nullptr)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Binary data file %s: %d dimensions cannot be stored.", p->pcFileName,
                             iNumDims);
        fail(p, TOVIX_TVB_ERR_DIMENSIONS);
        return p;
    }
    if (iElementFormat < 0 || iElementFormat > 3 || !elementSizeFits(iElementFormat, iElementSize))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Binary data file %s: element format %d with %d bytes cannot be stored.", p->pcFileName,
                             iElementFormat, iElementSize);
        fail(p, TOVIX_TVB_ERR_FORMAT);
        return p;
    }
    for (int i = 0; i < iNumDims; i++)
    {
        if (piSizes[i] < 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Binary data file %s: negative dimension size %d.", p->pcFileName,
                                 piSizes[i]);
            fail(p, TOVIX_TVB_ERR_SIZES);
            return p;
        }
    }
    p->iNumDims = iNumDims;
    // The 15 fixed bytes, the sizes, the text and one zero byte lie before the marker. Two
    // dimensions with the text "abc" give 4 + 8 + 16 = 28; without a text it is 24.
    p->iDataOffset = p->iInfoTextSize + 4 * iNumDims + 16;
    // Allocated for the maximum number of dimensions, not for N, so that both close functions can
    // free it with a constant size.
    if (TovixAlgCoreMemmanAlloc1D(&p->piDimensionSizes, TOVIX_TVB_MAX_DIMS, static_cast<int>(sizeof(int)),
                                  "piDimensionSizes", psMem) != 0)
    {
        fail(p, TOVIX_TVB_ERR_NO_MEMORY);
        return p;
    }
    // The record needs its own copy because appending counts up the first size. A file meant for
    // appending is normally opened with a first size of 0.
    std::memcpy(p->piDimensionSizes, piSizes, sizeof(int) * static_cast<size_t>(iNumDims));

    p->psFile = std::fopen(p->pcFileName, "wb");
    if (p->psFile == nullptr)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Could not create the binary data file %s.", p->pcFileName);
        fail(p, TOVIX_TVB_ERR_OPEN);
        return p;
    }
    // The result is not needed here: a failure is kept in the record, and the caller finds it
    // there.
    TovixAlgCoreTvbWriterWriteHeader(p, psMem);
    return p;
}

namespace
{

// 0 when the writer has a file and no error; otherwise what its calls return.
int writerState(const tTovixAlgCoreTvbFileInfo* p)
{
    if (p == nullptr)
        return TOVIX_TVB_ERR_NULL;
    if (p->iError != 0)
        return p->iError;
    // Tested after the error, so a writer whose file could not be created keeps returning the open
    // error and not "no file".
    if (p->psFile == nullptr)
        return TOVIX_TVB_ERR_NO_FILE;
    return 0;
}

}  // namespace

// Builds the complete header in memory and writes it over the start of the file. N and the text do
// not change after opening, so its length stays the same and a rewrite never reaches into the rows
// behind it.
int TovixAlgCoreTvbWriterWriteHeader(tTovixAlgCoreTvbFileInfo* p, tTovixAlgCoreMemManagement* psMem)
{
    if (const int iState = writerState(p))
        return iState;
    if (p->iNumDims < 1 || p->iNumDims > TOVIX_TVB_MAX_DIMS)
        return fail(p, TOVIX_TVB_ERR_DIMENSIONS);

    const int iBytes = p->iDataOffset + 4;
    unsigned char* pcBuffer = nullptr;
    if (TovixAlgCoreMemmanAlloc1D(&pcBuffer, iBytes, 1, "pcBuffer", psMem) != 0)
        return fail(p, TOVIX_TVB_ERR_NO_MEMORY);
    // The zero byte between text and marker comes from this fill. For two dimensions and "abc",
    // the text takes bytes 23 to 26, byte 27 stays zero and the marker starts at 28.
    std::memset(pcBuffer, 0, static_cast<size_t>(iBytes));
    std::memcpy(pcBuffer, kMagic, sizeof(kMagic));
    putU32(pcBuffer + 8, static_cast<uint32_t>(p->iDataOffset));
    pcBuffer[12] = static_cast<unsigned char>(p->iElementFormat);
    pcBuffer[13] = static_cast<unsigned char>(p->iElementSize);
    pcBuffer[14] = static_cast<unsigned char>(p->iNumDims);
    for (int i = 0; i < p->iNumDims; i++)
        putU32(pcBuffer + kFixedHeader + 4 * i, static_cast<uint32_t>(p->piDimensionSizes[i]));
    if (p->iInfoTextSize > 0)
        std::memcpy(pcBuffer + kFixedHeader + 4 * p->iNumDims, p->pcInfoText, static_cast<size_t>(p->iInfoTextSize));
    std::memcpy(pcBuffer + p->iDataOffset, kMarker, sizeof(kMarker));

    int iResult = 0;
    if (fseeko(p->psFile, 0, SEEK_SET) != 0 ||
        std::fwrite(pcBuffer, 1, static_cast<size_t>(iBytes), p->psFile) != static_cast<size_t>(iBytes))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Could not write the header of the binary data file %s.",
                             p->pcFileName);
        iResult = fail(p, TOVIX_TVB_ERR_WRITE);
    }
    TovixAlgCoreMemmanFree1D(&pcBuffer, iBytes, 1, psMem);
    return iResult;
}

int TovixAlgCoreTvbWriterWrite(tTovixAlgCoreTvbFileInfo* p, const void* pvArray, int iStartDim)
{
    if (p == nullptr)
        return TOVIX_TVB_ERR_NULL;
    if (p->iError != 0)
        return p->iError;
    // Wrong arguments are returned without being stored in the record, so the writer stays usable
    // after a bad start dimension or a null array. Failures of the file itself are stored and end
    // the writing.
    if (p->iNumDims < 1 || p->iNumDims > TOVIX_TVB_MAX_DIMS || iStartDim < 0 || iStartDim >= p->iNumDims)
        return TOVIX_TVB_ERR_DIMENSIONS;
    if (p->psFile == nullptr)
        return TOVIX_TVB_ERR_NO_FILE;
    if (pvArray == nullptr)
        return TOVIX_TVB_ERR_NULL;
    // Writing the header leaves the position behind the marker, in front of rows that may already
    // exist. Going to the end first makes sure that new rows follow the old ones.
    if (fseeko(p->psFile, 0, SEEK_END) != 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Could not write to the binary data file %s.", p->pcFileName);
        return fail(p, TOVIX_TVB_ERR_WRITE);
    }
    const size_t iRowBytes =
        static_cast<size_t>(p->piDimensionSizes[p->iNumDims - 1]) * static_cast<size_t>(p->iElementSize);
    // The cast is needed because the walk is shared with the reader; writeRow does not change the
    // rows.
    const int iResult = walkRows(p, const_cast<void*>(pvArray), iStartDim, iRowBytes, writeRow);
    if (iResult != 0)
        return iResult;
    // Counted only after all rows of the record were written, so a record cut short is not
    // included in the first size. A walk from level 1 does not use that size, which is why it may
    // start at 0.
    if (iStartDim > 0)
        p->piDimensionSizes[0]++;
    return 0;
}

int TovixAlgCoreTvbWriterAppend(tTovixAlgCoreTvbFileInfo* p, const void* pvRecord)
{
    // A null record or one in error passes this test on purpose: the write call below returns the
    // proper code for it.
    if (p != nullptr && p->iError == 0 && p->iNumDims < 2)
        return TOVIX_TVB_ERR_DIMENSIONS;  // a 1-D file has no records to append
    return TovixAlgCoreTvbWriterWrite(p, pvRecord, 1);
}

int TovixAlgCoreTvbWriterSync(tTovixAlgCoreTvbFileInfo* p)
{
    if (const int iState = writerState(p))
        return iState;
    // Only the first size grows while records are appended.  The seek hands
    // the buffered records to the system before the size that counts them.
    unsigned char pcSize[4];
    // The first size sits directly behind the 15 fixed bytes, so 4 bytes are enough to bring the
    // header up to date. The position then returns to the end, and the flush hands over the new
    // size as well.
    putU32(pcSize, static_cast<uint32_t>(p->piDimensionSizes[0]));
    if (fseeko(p->psFile, kFixedHeader, SEEK_SET) != 0 || std::fwrite(pcSize, 1, 4, p->psFile) != 4 ||
        fseeko(p->psFile, 0, SEEK_END) != 0 || std::fflush(p->psFile) != 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Could not write to the binary data file %s.", p->pcFileName);
        return fail(p, TOVIX_TVB_ERR_WRITE);
    }
    return 0;
}

int TovixAlgCoreTvbWriterClose(tTovixAlgCoreTvbFileInfo* p, tTovixAlgCoreMemManagement* psMem)
{
    if (p == nullptr)
        return 0;
    int iResult = 0;
    // A record without a file gives 0 here even if it holds an error, so a failed open has to be
    // noticed through the record's error before closing.
    if (p->psFile != nullptr)
    {
        // The header written at creation counted the records known then.
        if (p->iError == 0)
            TovixAlgCoreTvbWriterWriteHeader(p, psMem);
        // Closing writes out what is still buffered, so a full disk may show up only here. An
        // earlier error is kept and not reported a second time.
        if (std::fclose(p->psFile) != 0 && p->iError == 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Could not complete the binary data file %s.", p->pcFileName);
            fail(p, TOVIX_TVB_ERR_WRITE);
        }
        p->psFile = nullptr;
        iResult = p->iError;
    }
    if (p->pcInfoText != nullptr)
        TovixAlgCoreMemmanFree1D(&p->pcInfoText, p->iInfoTextSize, 1, psMem);
    if (p->piDimensionSizes != nullptr)
        TovixAlgCoreMemmanFree1D(&p->piDimensionSizes, TOVIX_TVB_MAX_DIMS, static_cast<int>(sizeof(int)), psMem);
    // Freed last, because the sizes and pointers used above are inside it; the result was copied
    // out before.
    TovixAlgCoreMemmanFree0D(&p, static_cast<int>(sizeof(tTovixAlgCoreTvbFileInfo)), psMem);
    return iResult;
}

// ---------------------------------------------------------------- reading

namespace
{

// Checks the header of an open file; 0 or the error code (with a message
// for contents that do not make sense).
int readHeader(tTovixAlgCoreTvbFileInfo* p, tTovixAlgCoreMemManagement* psMem)
{
    const int64_t iLength = fileLength(p->psFile);
    unsigned char pcHead[kFixedHeader + 4 * TOVIX_TVB_MAX_DIMS];
    const size_t iGot = std::fread(pcHead, 1, kMinimumFile, p->psFile);
    if (iGot < static_cast<size_t>(kMinimumFile))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "The binary data file %s is too short for its header.",
                             p->pcFileName);
        return TOVIX_TVB_ERR_SHORT_HEADER;
    }
    if (std::memcmp(pcHead, kMagic, sizeof(kMagic)) != 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "The file %s is not a binary data file.", p->pcFileName);
        return TOVIX_TVB_ERR_MAGIC;
    }
    // The numbers are picked out of the byte buffer one at a time, as the unpadded layout puts the
    // sizes at the odd offset 15.
    const uint32_t iOffset = getU32(pcHead + 8);
    p->iElementFormat = pcHead[12];
    p->iElementSize = pcHead[13];
    const int iNumDims = pcHead[14];
    if (p->iElementFormat > 3 || !elementSizeFits(p->iElementFormat, p->iElementSize))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "The binary data file %s has an unknown element format (%d, %d bytes).", p->pcFileName,
                             p->iElementFormat, p->iElementSize);
        return TOVIX_TVB_ERR_FORMAT;
    }
    // Must come before the remaining sizes are read: the buffer has room for 16 of them, while the
    // byte in the file can claim up to 255.
    if (iNumDims < 1 || iNumDims > TOVIX_TVB_MAX_DIMS)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "The binary data file %s claims %d dimensions.", p->pcFileName,
                             iNumDims);
        return TOVIX_TVB_ERR_DIMENSIONS;
    }
    p->iNumDims = iNumDims;
    const size_t iSizeBytes = 4 * static_cast<size_t>(iNumDims);
    if (iSizeBytes > 4)
    {
        // The first size came with the minimum read. With N = 3, 12 bytes of sizes are needed and
        // 8 are still to be read.
        const size_t iMore = iSizeBytes - 4;
        if (std::fread(pcHead + kMinimumFile, 1, iMore, p->psFile) != iMore)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "The binary data file %s is too short for its header.",
                                 p->pcFileName);
            return TOVIX_TVB_ERR_SHORT_HEADER;
        }
    }
    if (TovixAlgCoreMemmanAlloc1D(&p->piDimensionSizes, TOVIX_TVB_MAX_DIMS, static_cast<int>(sizeof(int)),
                                  "piDimensionSizes", psMem) != 0)
        return TOVIX_TVB_ERR_NULL;
    int64_t iElements = 1;
    bool bNegative = false;
    for (int i = 0; i < iNumDims; i++)
    {
        // Sizes are stored as signed numbers, so FF FF FF FF is read as -1 and the file is refused
        // below.
        const int iSize = static_cast<int32_t>(getU32(pcHead + kFixedHeader + 4 * i));
        p->piDimensionSizes[i] = iSize;
        if (iSize < 0)
            bNegative = true;
        else if (iElements > 0)
            iElements = iSize == 0 ? 0 : (iElements > (INT64_C(1) << 40) / iSize ? (INT64_C(1) << 40) : iElements * iSize);
    }
    if (bNegative)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "The binary data file %s has a negative dimension size.",
                             p->pcFileName);
        return TOVIX_TVB_ERR_SIZES;
    }

    // The marker must lie behind the sizes and inside the file.
    const int64_t iMinOffset = kFixedHeader + static_cast<int64_t>(iSizeBytes) + 1;
    unsigned char pcMarker[4];
    // The smallest offset is 16 + 4 N, the case without a text. The offset is compared with the
    // file's length before the seek, since seeking past the end would succeed.
    if (static_cast<int64_t>(iOffset) < iMinOffset || (iLength >= 0 && static_cast<int64_t>(iOffset) + 4 > iLength) ||
        fseeko(p->psFile, static_cast<off_t>(iOffset), SEEK_SET) != 0 ||
        std::fread(pcMarker, 1, 4, p->psFile) != 4 || std::memcmp(pcMarker, kMarker, 4) != 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "The binary data file %s has no data marker at its data offset.",
                             p->pcFileName);
        return TOVIX_TVB_ERR_MARKER;
    }
    p->iDataOffset = static_cast<int>(iOffset);

    const int64_t iDataBytes = iElements * p->iElementSize;
    // Only missing bytes are refused; bytes beyond the claimed elements are accepted, such as
    // records written after the last sync of a writer that was never closed. Sizes {3, 4} of
    // floats without a text need 24 + 4 + 48 = 76 bytes.
    if (iLength >= 0 && static_cast<int64_t>(iOffset) + 4 + iDataBytes > iLength)
    {
        TovixAlgCoreMessagef(
            TOVIX_MESSAGE_WARNING,
            "The binary data file %s holds fewer elements than its header claims (%lld bytes missing).", p->pcFileName,
            static_cast<long long>(iOffset + 4 + iDataBytes - iLength));
        return TOVIX_TVB_ERR_SIZES;
    }
    if (fseeko(p->psFile, 0, SEEK_SET) != 0)
        return TOVIX_TVB_ERR_MARKER;
    return 0;
}

}  // namespace

tTovixAlgCoreTvbFileInfo* TovixAlgCoreTvbReaderOpen(const char* pcFileName, tTovixAlgCoreMemManagement* psMem)
{
    tTovixAlgCoreTvbFileInfo* p = allocRecord(psMem);
    if (p == nullptr)
        return nullptr;
    if (resolveName(pcFileName, p->pcFileName) != 0)
    {
        fail(p, TOVIX_TVB_ERR_OPEN);
        return p;
    }
    p->psFile = std::fopen(p->pcFileName, "rb");
    // No message is given for a file that cannot be opened, unlike for a bad header: the caller
    // decides whether a missing file matters.
    if (p->psFile == nullptr)
    {
        fail(p, TOVIX_TVB_ERR_OPEN);
        return p;
    }
    const int iResult = readHeader(p, psMem);
    if (iResult != 0)
    {
        fail(p, iResult);
        // The file is closed at once, but the record stays with its error and must still be passed
        // to the reader's close.
        std::fclose(p->psFile);
        p->psFile = nullptr;
    }
    return p;
}

int TovixAlgCoreTvbGetDimensionSize(const tTovixAlgCoreTvbFileInfo* p, int iDimension)
{
    // 0 is a valid size of an empty dimension, so callers have to test for negative results.
    if (p == nullptr || p->iError != 0)
        return -1;
    if (iDimension < 0 || iDimension >= p->iNumDims || p->piDimensionSizes == nullptr)
        return TOVIX_TVB_ERR_DIMENSIONS;
    return p->piDimensionSizes[iDimension];
}

int TovixAlgCoreTvbGetError(const tTovixAlgCoreTvbFileInfo* p)
{
    return p == nullptr ? -1 : p->iError;
}

int TovixAlgCoreTvbReaderRead(tTovixAlgCoreTvbFileInfo* p, void* pvArray)
{
    if (p == nullptr)
        return TOVIX_TVB_ERR_NULL;
    if (p->iError != 0)
        return p->iError;
    if (p->iNumDims < 1 || p->iNumDims > TOVIX_TVB_MAX_DIMS)
        return fail(p, TOVIX_TVB_ERR_DIMENSIONS);
    if (p->psFile == nullptr)
        return TOVIX_TVB_ERR_NO_FILE;
    if (pvArray == nullptr)
        return TOVIX_TVB_ERR_NULL;
    // Goes to the first element behind the 4-byte marker on every call, so the array can be read
    // more than once. It must have the file's sizes and, from two dimensions on, the pointer
    // tables the walk follows.
    if (fseeko(p->psFile, static_cast<off_t>(p->iDataOffset) + 4, SEEK_SET) != 0)
        return fail(p, TOVIX_TVB_ERR_MARKER);
    const size_t iRowBytes =
        static_cast<size_t>(p->piDimensionSizes[p->iNumDims - 1]) * static_cast<size_t>(p->iElementSize);
    return walkRows(p, pvArray, 0, iRowBytes, readRow);
}

int TovixAlgCoreTvbReaderClose(tTovixAlgCoreTvbFileInfo* p, tTovixAlgCoreMemManagement* psMem)
{
    if (p == nullptr)
        return 0;
    // Already null when the open or the header check failed. Closing returns 0 in any case, so the
    // record's error has to be read before.
    if (p->psFile != nullptr)
        std::fclose(p->psFile);
    p->psFile = nullptr;
    if (p->piDimensionSizes != nullptr)
        TovixAlgCoreMemmanFree1D(&p->piDimensionSizes, TOVIX_TVB_MAX_DIMS, static_cast<int>(sizeof(int)), psMem);
    TovixAlgCoreMemmanFree0D(&p, static_cast<int>(sizeof(tTovixAlgCoreTvbFileInfo)), psMem);
    return 0;
}

int TovixAlgCoreTvbLoadV(void* pvArray, tTovixAlgCoreMemManagement* psMem, const char* pcFileName, int iElementFormat,
                         int iElementSize, int iNumDims, va_list args)
{
    // Checked before the sizes are fetched, as it limits both the local array and the number of
    // arguments taken from the list.
    if (iNumDims > TOVIX_TVB_MAX_LOAD_DIMS || iNumDims < 1)
        return TOVIX_TVB_ERR_NULL;
    int piExpected[TOVIX_TVB_MAX_LOAD_DIMS];
    for (int i = 0; i < iNumDims; i++)
        piExpected[i] = va_arg(args, int);

    tTovixAlgCoreTvbFileInfo* p = TovixAlgCoreTvbReaderOpen(pcFileName, psMem);
    if (p == nullptr)
        return TOVIX_TVB_ERR_NULL;
    int iResult = p->iError;
    if (iResult != 0)
    {
        TovixAlgCoreTvbReaderClose(p, psMem);
        return iResult;
    }
    // Later checks replace the code of earlier ones.
    if (p->iNumDims != iNumDims)
        iResult = TOVIX_TVB_ERR_LOAD_DIMS;
    if (p->iElementFormat != iElementFormat)
        iResult = TOVIX_TVB_ERR_LOAD_FORMAT;
    if (p->iElementSize != iElementSize)
        iResult = TOVIX_TVB_ERR_LOAD_ELEMENT_SIZE;
    // Compares as many sizes as both sides have, so neither array is read beyond its valid entries
    // when the numbers of dimensions differ.
    const int iCompared = iNumDims < p->iNumDims ? iNumDims : p->iNumDims;
    for (int i = 0; i < iCompared; i++)
    {
        // Expecting floats of {2, 3} and finding ints of {2, 4} sets the format code first and
        // then replaces it with the size code, -23. The destination is written only when
        // everything matched.
        if (piExpected[i] != p->piDimensionSizes[i])
            iResult = TOVIX_TVB_ERR_LOAD_SIZE;
    }
    if (iResult == 0)
        iResult = TovixAlgCoreTvbReaderRead(p, pvArray);
    TovixAlgCoreTvbReaderClose(p, psMem);
    return iResult;
}

int TovixAlgCoreTvbLoad(void* pvArray, tTovixAlgCoreMemManagement* psMem, const char* pcFileName, int iElementFormat,
                        int iElementSize, int iNumDims, ...)
{
    // The sizes must be passed as plain int: they are fetched as int, and a wider type such as
    // size_t would not match.
    va_list args;
    va_start(args, iNumDims);
    const int iResult = TovixAlgCoreTvbLoadV(pvArray, psMem, pcFileName, iElementFormat, iElementSize, iNumDims, args);
    va_end(args);
    return iResult;
}
