/*
 * Reads and writes WAV files and plain arrays of 32-bit floats, and reduces a recording to a fixed
 * number of overview points. A reader or writer is a struct from the memory manager that holds the
 * open file, a block buffer and a status; opening hands out the struct even when the file was
 * refused, so the status has to be looked at before use. The reader parses the header once at open
 * and later converts one channel of the interleaved frames to floats, block by block. The writer
 * puts a header for zero frames first, appends interleaved blocks and rewrites the header with the
 * real sizes at a sync or at close. The overview code builds on both halves: it reads the WAV file
 * in stretches and keeps its result in a float array file beside it.
 */
#include "core/runtime/wavfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/runtime/message.h"

namespace
{

// 12 bytes of RIFF and WAVE marks, 24 bytes of format chunk (8 of chunk header, 16 of contents)
// and the 8-byte header of the data chunk; the samples the writer appends start right behind.
const int kWavfileHeaderBytes = 44;
// Largest data chunk a 32-bit RIFF size can describe behind the 44-byte header.
const int64_t kMaxDataBytes = INT64_C(0xFFFFFFFF) - 36;

// 0 when the writer can take more bytes; otherwise what a writer call returns.
int wavfileWriterState(const tTovixAlgCoreWavefileWriterInfo* p)
{
    // The order matters: a failed header write closes the file and stores its status, so the
    // status is tested before the file pointer and the caller gets the cause of the failure, not
    // merely the absence of a file.
    if (p == nullptr)
        return -1;
    if (p->iStatus != 0)
        return p->iStatus;
    if (p->psFile == nullptr)
        return TOVIX_WAV_WRITER_NO_FILE;
    return 0;
}

// Little-endian value from four bytes, whatever the byte order of the machine. The cast before the
// shift is needed: a byte is promoted to a signed int, in which a set top bit shifted by 24 would
// not fit.
uint32_t wavfileGetU32(const unsigned char* pc)
{
    return static_cast<uint32_t>(pc[0]) | (static_cast<uint32_t>(pc[1]) << 8) | (static_cast<uint32_t>(pc[2]) << 16) |
           (static_cast<uint32_t>(pc[3]) << 24);
}
// No cast is needed before this shift: 255 << 8 fits in an int.
uint16_t getU16(const unsigned char* pc)
{
    return static_cast<uint16_t>(pc[0] | (pc[1] << 8));
}
void wavfilePutU32(unsigned char* pc, uint32_t v)
{
    // Lowest byte first: 0x12345678 becomes 78 56 34 12.
    for (int i = 0; i < 4; i++)
        pc[i] = static_cast<unsigned char>(v >> (8 * i));
}
// Takes 32 bits but stores the low 16; the caller has to keep the value below 65536.
void putU16(unsigned char* pc, uint32_t v)
{
    pc[0] = static_cast<unsigned char>(v);
    pc[1] = static_cast<unsigned char>(v >> 8);
}

// Length in 64 bits, or -1 when the file cannot be positioned (a pipe, for example). Leaves the
// file at its start, which the callers rely on: they read the header or the count right
// afterwards.
int64_t wavfileFileLength(FILE* ps)
{
    if (fseeko(ps, 0, SEEK_END) != 0)
        return -1;
    const int64_t iLength = ftello(ps);
    fseeko(ps, 0, SEEK_SET);
    return iLength;
}

const int kExtensibleTag = 0xFFFE;
// Bytes 2..15 of the sub-format GUID of an extensible header whose coding is
// one of the plain tags (KSDATAFORMAT_SUBTYPE_PCM, _IEEE_FLOAT, ...).
const unsigned char kSubFormatSuffix[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                            0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// A GUID as it is written in text: {00000001-0721-11D3-8644-C8C1CA000000}.
void guidText(const unsigned char* pc, char* pcOut)
{
    // The first three groups are stored as little-endian numbers and the last eight bytes in the
    // order in which they are printed. The text has 38 characters, so with its terminator it fits
    // the 40 bytes the caller provides.
    std::snprintf(pcOut, 40, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(wavfileGetU32(pc)), static_cast<unsigned>(getU16(pc + 4)),
                  static_cast<unsigned>(getU16(pc + 6)), pc[8], pc[9], pc[10], pc[11], pc[12], pc[13], pc[14], pc[15]);
}

// Closes the file of a failed reader and stores the status.
void refuse(tTovixAlgCoreWavefileInfo* p, int iStatus)
{
    // The struct itself stays allocated, so that the caller can still ask for the status and its
    // text; releasing it is left to the close function.
    p->iStatus = iStatus;
    if (p->psFile != nullptr)
        std::fclose(p->psFile);
    p->psFile = nullptr;
}

// Reads the header; 0 or a status code (malformed contents are reported).
int parseHeader(tTovixAlgCoreWavefileInfo* p)
{
    const char* pcName = p->pcFileName;
    const int64_t iLength = wavfileFileLength(p->psFile);
    unsigned char pc[64];
    // One read of 64 bytes covers the fixed fields and, with a format chunk of 40 bytes or more,
    // the sub-format GUID at bytes 44 to 59. A short file gives fewer bytes, hence the checks of
    // iGot before fields are used.
    const size_t iGot = std::fread(pc, 1, sizeof(pc), p->psFile);
    // 36 bytes are 12 of RIFF header, 8 of chunk header and the 16 that the smallest format chunk
    // holds.
    if (iGot < 36 || iLength < 36)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "The WAV file %s is too short for a header.", pcName);
        return TOVIX_WAV_CANNOT_READ;
    }
    if (std::memcmp(pc, "RIFF", 4) != 0 || std::memcmp(pc + 8, "WAVE", 4) != 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "The file %s is not a WAV file.", pcName);
        return TOVIX_WAV_NOT_WAVE;
    }
    // The format chunk is expected directly behind the RIFF header, at byte 12; a file with
    // another chunk in between is refused here, as chunks are walked only after the format is
    // known.
    const uint32_t iFmtSize = wavfileGetU32(pc + 16);
    if (std::memcmp(pc + 12, "fmt ", 4) != 0 || iFmtSize < 16)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "The WAV file %s has no usable format chunk at its start.", pcName);
        return TOVIX_WAV_NO_FORMAT;
    }
    const int iFileTag = getU16(pc + 20);
    const int iChannels = getU16(pc + 22);
    const uint32_t iRate = wavfileGetU32(pc + 24);
    const int iBlockAlign = getU16(pc + 32);
    const int iBits = getU16(pc + 34);
    // Stored before the coding is judged, so that a refused file still shows its tag.
    p->iFormatTag = iFileTag;
    // The coding of the samples: the tag, or the sub-format of an extensible
    // header (its GUID ends in the standard suffix; the first two bytes are
    // the plain tag of the coding).
    int iTag = iFileTag;
    if (iFileTag == kExtensibleTag)
    {
        // The sub-format GUID is the last 16 bytes of a 40-byte format chunk that starts at byte
        // 20, so it ends at byte 60 of the file.
        if (iFmtSize < 40 || iGot < 60)
        {
            TovixAlgCoreFormatString(p->pcFormatText, sizeof(p->pcFormatText),
                                     "File is in the extensible format (format tag 0xFFFE), but its format chunk of "
                                     "%u bytes is too short for the sub-format (40 bytes).",
                                     static_cast<unsigned>(iFmtSize));
            return TOVIX_WAV_BAD_FORMAT_TAG;
        }
        // From here on the sub-format takes the place of the tag, so a 16-bit PCM file is handled
        // the same way whether its header is plain or extensible.
        iTag = getU16(pc + 44);
        p->iSubFormat = iTag;
        if (std::memcmp(pc + 46, kSubFormatSuffix, sizeof(kSubFormatSuffix)) != 0)
        {
            char pcGuid[40];
            guidText(pc + 44, pcGuid);
            TovixAlgCoreFormatString(p->pcFormatText, sizeof(p->pcFormatText),
                                     "File is in the extensible format (format tag 0xFFFE) with the sub-format %s, "
                                     "which is not read; integer PCM and IEEE float are.",
                                     pcGuid);
            return TOVIX_WAV_BAD_FORMAT_TAG;
        }
    }
    if (iTag != 1 && iTag != 3)
    {
        // Named, so that the user knows what to convert the file from.
        if (iFileTag == kExtensibleTag)
            TovixAlgCoreFormatString(p->pcFormatText, sizeof(p->pcFormatText),
                                     "File is in the extensible format (format tag 0xFFFE) with the sub-format %s "
                                     "(0x%04X), which is not read; integer PCM and IEEE float are.",
                                     TovixAlgCoreWavefileFormatName(iTag), static_cast<unsigned>(iTag));
        else
            TovixAlgCoreFormatString(p->pcFormatText, sizeof(p->pcFormatText),
                                     "File is in %s (format tag 0x%04X), which is not read; integer PCM (tag 1), "
                                     "IEEE float (tag 3) and the extensible format with either are.",
                                     TovixAlgCoreWavefileFormatName(iTag), static_cast<unsigned>(iTag));
        return TOVIX_WAV_BAD_FORMAT_TAG;
    }
    // Zero channels or zero bits must be refused before the frame size is used: a frame of 0 bytes
    // would make the divisions here and in the read function divide by zero.
    if (iChannels < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "The WAV file %s claims 0 channels.", pcName);
        return TOVIX_WAV_BAD_CHANNEL;
    }
    if (iBits < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "The WAV file %s claims 0 bits per sample.", pcName);
        return TOVIX_WAV_BAD_SAMPLE_SIZE;
    }
    // Rounded up to whole bytes: 12 bits take 2 bytes, 20 and 24 bits take 3.
    const int iBytesPerSample = (iBits + 7) / 8;
    if (iTag == 3 && iBits != 32)
    {
        TovixAlgCoreFormatString(p->pcFormatText, sizeof(p->pcFormatText),
                                 "File holds %d-bit IEEE float samples%s; only 32 bits are read.", iBits,
                                 iFileTag == kExtensibleTag ? " (extensible format, format tag 0xFFFE)" : "");
        return TOVIX_WAV_BAD_FORMAT_TAG;
    }
    // The rate is kept in an int, so a value above INT_MAX would turn negative in the cast further
    // down.
    if (iRate < 1 || iRate > INT_MAX)
    {
        TovixAlgCoreFormatString(p->pcFormatText, sizeof(p->pcFormatText), "File has the invalid sample rate %u.",
                                 iRate);
        return TOVIX_WAV_BAD_FORMAT_TAG;
    }
    // Two channels of 16 bits must claim 2 * 2 = 4 bytes per frame. The upper bound guarantees
    // that at least one whole frame fits in pcBlock; without it the read loop could compute blocks
    // of 0 frames and never advance.
    if (iBlockAlign != iChannels * iBytesPerSample || iBlockAlign > TOVIX_WAV_BLOCK_BYTES)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "The WAV file %s has an inconsistent frame size (%d channels, %d bits, %d bytes).", pcName,
                             iChannels, iBits, iBlockAlign);
        return TOVIX_WAV_BAD_CHANNEL;
    }
    p->iSampleCoding = iTag == 3 ? 1 : 0;
    p->iChannels = iChannels;
    p->iSampleRate = static_cast<int>(iRate);
    p->iBytesPerSample = iBytesPerSample;

    // Chunk walk in 64 bits, bounded by the RIFF data and the file.
    const uint32_t iRiffSize = wavfileGetU32(pc + 4);
    // The walk ends at the RIFF size plus the 8 bytes that this size does not count, or at the end
    // of the file if that comes first. Sizes of 0 and 0xFFFFFFFF are not taken as a bound; then
    // the file length alone counts.
    int64_t iEnd = iLength;
    if (iRiffSize != 0 && iRiffSize != 0xFFFFFFFFu && static_cast<int64_t>(iRiffSize) + 8 < iEnd)
        iEnd = static_cast<int64_t>(iRiffSize) + 8;
    // The first chunk behind the format chunk: 12 + 8 bytes of headers plus the format contents,
    // which is byte 36 for a 16-byte format chunk.
    int64_t iPos = 20 + static_cast<int64_t>(iFmtSize);
    for (;;)
    {
        unsigned char pcChunk[8];
        // Each round moves iPos on by at least 8 bytes, so the walk reaches iEnd even when chunks
        // claim a size of 0.
        if (iPos + 8 > iEnd || fseeko(p->psFile, static_cast<off_t>(iPos), SEEK_SET) != 0 ||
            std::fread(pcChunk, 1, 8, p->psFile) != 8)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "The WAV file %s has no data chunk.", pcName);
            return TOVIX_WAV_NO_DATA;
        }
        const uint32_t iSize = wavfileGetU32(pcChunk + 4);
        if (std::memcmp(pcChunk, "data", 4) == 0)
        {
            int64_t iDataBytes = iSize;
            // Measured against the file and not the RIFF size, because it is the file that limits
            // what can be read. A shorter file is accepted with fewer frames and bDataTruncated
            // set.
            const int64_t iPresent = iLength - (iPos + 8);
            if (iDataBytes > iPresent)
            {
                TovixAlgCoreMessagef(
                    TOVIX_MESSAGE_WARNING,
                    "The data chunk of the WAV file %s claims %lld bytes but the file holds %lld; only these are read.",
                    pcName, static_cast<long long>(iDataBytes), static_cast<long long>(iPresent));
                iDataBytes = iPresent;
                p->bDataTruncated = 1;
            }
            // The position is stored in an int. It is the position of the chunk header; the read
            // function adds the 8 bytes up to the first sample.
            if (iPos > INT_MAX)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "The data chunk of the WAV file %s starts too late in the file.", pcName);
                return TOVIX_WAV_NO_DATA;
            }
            // Whole frames of the stored sample size (equal to data * 8 / bits /
            // channels for byte-sized samples, and never more than the data).
            int64_t iFrames = iDataBytes / (static_cast<int64_t>(iChannels) * iBytesPerSample);
            // Frame numbers are ints everywhere in the reader; frames beyond INT_MAX are left out.
            if (iFrames > INT_MAX)
                iFrames = INT_MAX;
            p->iFrames = static_cast<int>(iFrames);
            p->iDataChunkPosition = static_cast<int>(iPos);
            break;
        }
        // Chunks start at even positions, so an odd size is followed by a padding byte: a chunk of
        // 5 bytes moves on by 8 + 5 + 1 = 14.
        iPos += 8 + static_cast<int64_t>(iSize) + (iSize & 1u);
    }
    if (fseeko(p->psFile, 0, SEEK_SET) != 0)
        return TOVIX_WAV_SEEK_FAILED;
    return TOVIX_WAV_OK;
}

}  // namespace

// ---------------------------------------------------------------- reading

tTovixAlgCoreWavefileInfo* TovixAlgCoreWavefileOpen(const char* pcFileName, tTovixAlgCoreMemManagement* psMem)
{
    // Null is returned only when the struct cannot be allocated. In the other cases the caller
    // gets a struct, has to look at its status and has to close it, even when the file could not
    // be opened.
    tTovixAlgCoreWavefileInfo* p = nullptr;
    if (TovixAlgCoreMemmanAlloc0D(&p, static_cast<int>(sizeof(tTovixAlgCoreWavefileInfo)), "pFileInfo", psMem) != 0)
        return nullptr;
    p->iStatus = TOVIX_WAV_OK;
    if (pcFileName == nullptr)
    {
        p->iStatus = TOVIX_WAV_CANNOT_OPEN;
        return p;
    }
    TovixAlgCoreFormatString(p->pcFileName, sizeof(p->pcFileName), "%s", pcFileName);
    p->psFile = std::fopen(pcFileName, "rb");
    if (p->psFile == nullptr)
    {
        p->iStatus = TOVIX_WAV_CANNOT_OPEN;
        return p;
    }
    const int iStatus = parseHeader(p);
    if (iStatus != TOVIX_WAV_OK)
        refuse(p, iStatus);
    return p;
}

int TovixAlgCoreWavefileRead(tTovixAlgCoreWavefileInfo* p, float* pfBuffer, int iFirstFrame, int iFrameCount,
                             int iChannel)
{
    // A failure stored by an earlier call ends the reader for good: nothing here resets the
    // status, so later reads return -1 until the file is opened anew.
    if (p == nullptr || p->iStatus != TOVIX_WAV_OK)
        return -1;
    // A first frame equal to the number of frames is valid and reads nothing; this lets a caller
    // that proceeds block by block arrive exactly at the end.
    if (iFirstFrame < 0 || iFirstFrame > p->iFrames)
    {
        p->iStatus = TOVIX_WAV_BAD_POSITION;
        return -1;
    }
    // Opening accepts other sample sizes, so 8-bit files still show their rate, channels and
    // length; they are turned away only when samples are asked for.
    if (p->iBytesPerSample < 2 || p->iBytesPerSample > 4)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "The WAV file %s holds %d-byte samples, which cannot be read.",
                             p->pcFileName, p->iBytesPerSample);
        p->iStatus = TOVIX_WAV_BAD_SAMPLE_SIZE;
        return -1;
    }
    if (p->psFile == nullptr)
    {
        p->iStatus = TOVIX_WAV_NOT_OPENED;
        return -1;
    }
    if (iChannel < 0 || iChannel >= p->iChannels)
    {
        p->iStatus = TOVIX_WAV_BAD_CHANNEL;
        return -1;
    }
    const int iBps = p->iBytesPerSample;
    const int iFrameBytes = p->iChannels * iBps;
    // Seek to the start of the first frame (not to the channel's sample) so
    // that reading whole frames never runs past the end of the data.
    const int64_t iOffset = static_cast<int64_t>(p->iDataChunkPosition) + 8 +
                            static_cast<int64_t>(iFirstFrame) * iFrameBytes;
    if (fseeko(p->psFile, static_cast<off_t>(iOffset), SEEK_SET) != 0)
    {
        p->iStatus = TOVIX_WAV_SEEK_FAILED;
        return -1;
    }
    // A count of 0 or less, or one larger than what is left, means everything up to the end: with
    // 1000 frames, first frame 900 and a count of 200, 100 frames are read. The result is 0 either
    // way, so a caller works out the number from iFrames, and pfBuffer must have room for it.
    const int iRemaining = p->iFrames - iFirstFrame;
    int iToRead = (iFrameCount > 0 && iFrameCount < iRemaining) ? iFrameCount : iRemaining;
    // Unlike the errors above, a missing buffer leaves the status alone and the reader stays
    // usable.
    if (pfBuffer == nullptr && iToRead > 0)
        return -1;
    // At least 1, because the header check limits a frame to the size of pcBlock.
    const int iBlockFrames = TOVIX_WAV_BLOCK_BYTES / iFrameBytes;
    const int iSampleOffset = iChannel * iBps;
    // Scale for a full 32-bit integer. Every PCM width is first shifted up to 32 bits, so this one
    // factor serves them all.
    const float fScale = 1.0f / 2147483648.0f;
    int iDone = 0;
    int iNotFinite = 0;
    while (iToRead > 0)
    {
        const int iFrames = iToRead < iBlockFrames ? iToRead : iBlockFrames;
        const size_t iBytes = static_cast<size_t>(iFrames) * static_cast<size_t>(iFrameBytes);
        // Blocks converted before the failure are already in pfBuffer; after a result of -1 its
        // contents are incomplete.
        if (std::fread(p->pcBlock, 1, iBytes, p->psFile) != iBytes)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "The WAV file %s ends before its data does.", p->pcFileName);
            p->iStatus = TOVIX_WAV_UNEXPECTED_EOF;
            return -1;
        }
        // Start of the wanted channel in the first frame; the loops step by whole frames from
        // there and so skip the other channels.
        const unsigned char* pc = p->pcBlock + iSampleOffset;
        float* pfOut = pfBuffer + iDone;
        if (p->iSampleCoding == 1)
        {
            // A sample that is no finite number would spread through every
            // module behind the reader: it is read as 0.
            for (int i = 0; i < iFrames; i++, pc += iFrameBytes)
            {
                std::memcpy(&pfOut[i], pc, sizeof(float));
                if (!std::isfinite(pfOut[i]))
                {
                    pfOut[i] = 0.0f;
                    ++iNotFinite;
                }
            }
        }
        else
        {
            for (int i = 0; i < iFrames; i++, pc += iFrameBytes)
            {
                // Sample bytes become the top bytes of a 32-bit value.
                uint32_t u = 0;
                // With 2 bytes per sample the shifts are 16 and 24, with 3 bytes they are 8, 16
                // and 24. The sign bit thereby lands in bit 31 and no separate sign extension is
                // needed: the 16-bit sample 0x4000 becomes 0x40000000, which scales to 0.5, and
                // 0x8000 becomes -1.0.
                for (int b = 0; b < iBps; b++)
                    u |= static_cast<uint32_t>(pc[b]) << (8 * (4 - iBps + b));
                pfOut[i] = static_cast<float>(static_cast<int32_t>(u)) * fScale;
            }
        }
        iDone += iFrames;
        iToRead -= iFrames;
    }
    // Adds up over the calls, so samples read twice are counted twice. The message below concerns
    // this call alone and comes once, not per sample.
    p->iNotFiniteSamples += iNotFinite;
    if (iNotFinite > 0)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "The WAV file %s holds %d samples that are no finite numbers; they are read as 0.",
                             p->pcFileName, iNotFinite);
    return 0;
}

int TovixAlgCoreWavefileClose(tTovixAlgCoreWavefileInfo** pp, tTovixAlgCoreMemManagement* psMem)
{
    // Null is accepted at both levels, so closing a reader that was never opened does no harm.
    if (pp == nullptr || *pp == nullptr)
        return 0;
    if ((*pp)->psFile != nullptr)
        std::fclose((*pp)->psFile);
    (*pp)->psFile = nullptr;
    TovixAlgCoreMemmanFree0D(pp, static_cast<int>(sizeof(tTovixAlgCoreWavefileInfo)), psMem);
    return 0;
}

float TovixAlgCoreWavefileGetSampleRate(const tTovixAlgCoreWavefileInfo* p)
{
    return p == nullptr ? 0.0f : static_cast<float>(p->iSampleRate);
}

int TovixAlgCoreWavefileCheck(const tTovixAlgCoreWavefileInfo* p)
{
    // Separates a file that could not be opened (1) from one whose contents or use failed (-1); a
    // null reader counts as the latter.
    if (p == nullptr)
        return -1;
    if (p->iStatus == TOVIX_WAV_OK)
        return 0;
    return p->iStatus == TOVIX_WAV_CANNOT_OPEN ? 1 : -1;
}

const char* TovixAlgCoreWavefileFormatName(int iFormatTag)
{
    switch (iFormatTag)
    {
    case 1: return "integer PCM";
    case 2: return "ADPCM";
    case 3: return "IEEE float";
    case 6: return "A-law";
    case 7: return "mu-law";
    case 0xFFFE: return "the extensible format (WAVE_FORMAT_EXTENSIBLE)";
    default: return "an unknown format";
    }
}

const char* TovixAlgCoreWavefileGetErrorText(const tTovixAlgCoreWavefileInfo* p)
{
    // The text of a refused format lies inside the struct, so the returned pointer must not be
    // used after the reader is closed.
    if (p == nullptr)
        return "File info structure does not exist.";
    switch (p->iStatus)
    {
    case 0: return "Ok.";
    case 1: return "File has not been opened.";
    case 2: return "Cannot open file.";
    case 3: return "Cannot read from file.";
    case 5: return "File is not a wave file.";
    case 6: return "Could not find format header.";
    // What was refused and what is read (see the format check).
    case 7: return p->pcFormatText[0] != '\0' ? p->pcFormatText : "File is not in 16-bit integer PCM format.";
    case 8: return "Data header not found.";
    case 9: return "File is not in 16-bit integer PCM format.";
    case 10: return "Invalid channel number.";
    case 11: return "Unexpected end of file.";
    case 12: return "Invalid file position.";
    default: return "Unknown error.";
    }
}

// ---------------------------------------------------------------- writing

short TovixAlgCoreWavefileFloatToPcm16(float x)
{
    // NaN fails both comparisons below and would reach the cast, whose result is then undefined.
    if (std::isnan(x))
        return 0;
    // Rounds down, not to the nearest value: 0.5 gives 16384, and a tiny negative value gives -1.
    // An input of 1.0 would give 32768, which a short cannot hold, so it is limited to 32767.
    const float v = std::floor(x * 32768.0f);
    if (v >= 32767.0f)
        return 32767;
    if (v <= -32768.0f)
        return -32768;
    return static_cast<short>(v);
}

tTovixAlgCoreWavefileWriterInfo* TovixAlgCoreWavefileWriterOpen(const char* pcFolder, const char* pcFileName,
                                                                tTovixAlgCoreMemManagement* psMem, int iSampleRate,
                                                                int iChannels, int iSampleFormat)
{
    // The status, the frame count and the file pointer are used later without being set to zero
    // here, so this relies on the memory manager handing out zeroed memory. Null means that memory
    // ran out; other failures come back as a struct with a status, which the caller still has to
    // close.
    tTovixAlgCoreWavefileWriterInfo* p = nullptr;
    if (TovixAlgCoreMemmanAlloc0D(&p, static_cast<int>(sizeof(tTovixAlgCoreWavefileWriterInfo)), "pFileInfo",
                                  psMem) != 0)
        return nullptr;
    p->iSampleRate = iSampleRate;
    p->iChannels = iChannels;
    p->iSampleFormat = iSampleFormat;
    p->iBytesPerSample = iSampleFormat == 1 ? 4 : 2;
    // The folder and the name are joined as they are, so the folder has to end with its separator.
    if (TovixAlgCoreFormatString(p->pcFileName, sizeof(p->pcFileName), "%s%s", pcFolder ? pcFolder : "",
                                 pcFileName ? pcFileName : "") != 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "The WAV file name %s is too long.", p->pcFileName);
        p->iStatus = TOVIX_WAV_WRITER_NOT_CREATED;
        return p;
    }
    // Checked before the file is created, so bad parameters do not empty an existing file of that
    // name. The last condition guarantees that a whole frame fits in pcBlock, which the block loop
    // of the write function needs.
    if ((iSampleFormat != 0 && iSampleFormat != 1) || iChannels < 1 || iSampleRate < 1 ||
        iChannels * p->iBytesPerSample > TOVIX_WAV_BLOCK_BYTES)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "The WAV file %s cannot be written with format %d, %d channels and %d Hz.", p->pcFileName,
                             iSampleFormat, iChannels, iSampleRate);
        p->iStatus = TOVIX_WAV_WRITER_NOT_CREATED;
        return p;
    }
    if (TovixAlgCoreMemmanAlloc1D(&p->ppfBuf, iChannels, static_cast<int>(sizeof(float*)), "ppfBuf", psMem) != 0)
    {
        TovixAlgCoreMemmanFree0D(&p, static_cast<int>(sizeof(tTovixAlgCoreWavefileWriterInfo)), psMem);
        return nullptr;
    }
    p->psFile = std::fopen(p->pcFileName, "wb");
    if (p->psFile == nullptr)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Could not create the WAV file %s.", p->pcFileName);
        p->iStatus = TOVIX_WAV_WRITER_NOT_CREATED;
        return p;
    }
    // Written for 0 frames to reserve the first 44 bytes; samples are appended behind it. If this
    // fails, the status of the returned struct tells.
    TovixAlgCoreWavefileWriteHeader(p);
    return p;
}

int TovixAlgCoreWavefileWriteHeader(tTovixAlgCoreWavefileWriterInfo* p)
{
    const int iState = wavfileWriterState(p);
    if (iState != 0)
        return iState;
    const uint32_t iBlockAlign = static_cast<uint32_t>(p->iChannels * p->iBytesPerSample);
    // Fits in 32 bits because the write function refuses to grow the data beyond kMaxDataBytes.
    const uint32_t iDataBytes = static_cast<uint32_t>(p->iFramesWritten) * iBlockAlign;
    unsigned char pc[kWavfileHeaderBytes];
    std::memcpy(pc, "RIFF", 4);
    // The RIFF size counts what follows its own field: 44 - 8 = 36 bytes of header plus the data.
    // For 48000 stereo frames of 16 bits the data size is 192000 and the RIFF size 192036.
    wavfilePutU32(pc + 4, 36 + iDataBytes);
    std::memcpy(pc + 8, "WAVEfmt ", 8);
    wavfilePutU32(pc + 16, 16);
    putU16(pc + 20, p->iSampleFormat == 1 ? 3 : 1);
    putU16(pc + 22, static_cast<uint32_t>(p->iChannels));
    wavfilePutU32(pc + 24, static_cast<uint32_t>(p->iSampleRate));
    // Bytes per second: 48000 Hz with 4 bytes per frame gives 192000.
    wavfilePutU32(pc + 28, static_cast<uint32_t>(p->iSampleRate) * iBlockAlign);
    putU16(pc + 32, iBlockAlign);
    putU16(pc + 34, static_cast<uint32_t>(8 * p->iBytesPerSample));
    std::memcpy(pc + 36, "data", 4);
    wavfilePutU32(pc + 40, iDataBytes);
    // Back to the end afterwards: a header written during a recording must
    // not make the next samples overwrite the first ones.
    if (fseeko(p->psFile, 0, SEEK_SET) != 0 ||
        std::fwrite(pc, 1, kWavfileHeaderBytes, p->psFile) != kWavfileHeaderBytes ||
        fseeko(p->psFile, 0, SEEK_END) != 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Could not write the header of the WAV file %s.", p->pcFileName);
        p->iStatus = TOVIX_WAV_WRITER_HEADER_FAILED;
        // Closed at once, since the file position is no longer known and further samples could
        // land in the wrong place. Callers that go on to use psFile have to expect null after a
        // failure here.
        std::fclose(p->psFile);
        p->psFile = nullptr;
        return p->iStatus;
    }
    return 0;
}

int TovixAlgCoreWavefileWriterWrite(tTovixAlgCoreWavefileWriterInfo* p, const float* const* ppfChannels,
                                    int iFrameCount)
{
    const int iState = wavfileWriterState(p);
    if (iState != 0)
        return iState;
    if (iFrameCount <= 0)
        return 0;
    if (ppfChannels == nullptr)
        return -1;
    const int iFrameBytes = p->iChannels * p->iBytesPerSample;
    // Summed in 64 bits, since the int sum could overflow before it is compared. For stereo floats
    // at 8 bytes per frame the limit is reached after 536870907 frames. The whole call is refused
    // then, with nothing of it written.
    const int64_t iTotal = static_cast<int64_t>(p->iFramesWritten) + iFrameCount;
    if (iTotal > INT_MAX || iTotal * iFrameBytes > kMaxDataBytes)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "The WAV file %s cannot grow beyond 4 GB; the recording stops here.",
                             p->pcFileName);
        p->iStatus = TOVIX_WAV_WRITER_DATA_FAILED;
        return p->iStatus;
    }
    // The pointers are copied, not the samples: each channel array must hold iFrameCount floats
    // until the call returns.
    for (int c = 0; c < p->iChannels; c++)
        p->ppfBuf[c] = ppfChannels[c];
    const int iBlockFrames = TOVIX_WAV_BLOCK_BYTES / iFrameBytes;
    int iDone = 0;
    while (iDone < iFrameCount)
    {
        const int iFrames = iFrameCount - iDone < iBlockFrames ? iFrameCount - iDone : iBlockFrames;
        unsigned char* pc = p->pcBlock;
        // Interleaves into pcBlock: the channels of one frame side by side, then the next frame.
        // Floats are stored unchanged, without limiting, while the 16-bit format goes through the
        // limiting conversion.
        for (int i = iDone; i < iDone + iFrames; i++)
        {
            for (int c = 0; c < p->iChannels; c++)
            {
                if (p->iSampleFormat == 1)
                {
                    std::memcpy(pc, &p->ppfBuf[c][i], 4);
                    pc += 4;
                }
                else
                {
                    const uint16_t s = static_cast<uint16_t>(TovixAlgCoreWavefileFloatToPcm16(p->ppfBuf[c][i]));
                    pc[0] = static_cast<unsigned char>(s);
                    pc[1] = static_cast<unsigned char>(s >> 8);
                    pc += 2;
                }
            }
        }
        const size_t iBytes = static_cast<size_t>(pc - p->pcBlock);
        if (std::fwrite(p->pcBlock, 1, iBytes, p->psFile) != iBytes)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Could not write samples to the WAV file %s.", p->pcFileName);
            p->iStatus = TOVIX_WAV_WRITER_DATA_FAILED;
            return p->iStatus;
        }
        iDone += iFrames;
    }
    // Counted after the last block has been written, so the header never claims frames of a call
    // that failed.
    p->iFramesWritten += iFrameCount;
    return 0;
}

int TovixAlgCoreWavefileWriterSync(tTovixAlgCoreWavefileWriterInfo* p)
{
    // The header write seeks, which hands the buffered samples to the system
    // first; the flush then hands over the header.
    const int iResult = TovixAlgCoreWavefileWriteHeader(p);
    if (iResult != 0)
        return iResult;
    // psFile is valid here, because the header function returns 0 only with the file still open.
    if (std::fflush(p->psFile) != 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Could not write samples to the WAV file %s.", p->pcFileName);
        p->iStatus = TOVIX_WAV_WRITER_DATA_FAILED;
        return p->iStatus;
    }
    return 0;
}

int TovixAlgCoreWavefileWriterClose(tTovixAlgCoreWavefileWriterInfo* p, tTovixAlgCoreMemManagement* psMem)
{
    if (p == nullptr)
        return -1;
    if (p->psFile != nullptr)
    {
        // Puts the final sizes into the header. The file pointer has to be tested again
        // afterwards, because a failed header write has already closed the file.
        TovixAlgCoreWavefileWriteHeader(p);
        // The close hands over what is still buffered, so its failure can mean lost samples. It
        // stands before the test of the status so that the file is also closed after an earlier
        // error, whose status is then kept.
        if (p->psFile != nullptr && std::fclose(p->psFile) != 0 && p->iStatus == 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Could not complete the WAV file %s.", p->pcFileName);
            p->iStatus = TOVIX_WAV_WRITER_DATA_FAILED;
        }
        p->psFile = nullptr;
    }
    // Copied because the struct is released before the return. The caller's own pointer is not
    // changed and must not be used again.
    const int iStatus = p->iStatus;
    // Null when opening stopped before the table was allocated, as with refused parameters.
    if (p->ppfBuf != nullptr)
        TovixAlgCoreMemmanFree1D(&p->ppfBuf, p->iChannels, static_cast<int>(sizeof(float*)), psMem);
    TovixAlgCoreMemmanFree0D(&p, static_cast<int>(sizeof(tTovixAlgCoreWavefileWriterInfo)), psMem);
    return iStatus;
}

// ------------------------------------------------------ float array files

namespace
{

// Opens a float array file and checks its count against its length.
// Returns the count (>= 0) with the file positioned at the first float, or
// -1..-3 (file closed).
// Opens a float array file and reads its count.  iWanted is the most floats
// the caller takes (negative: the whole count); a file that holds fewer than
// min(count, iWanted) floats is refused (-3) before anything is allocated.
int openFloatFile(const char* pcFileName, FILE** ppsFile, int iWanted)
{
    *ppsFile = nullptr;
    if (pcFileName == nullptr)
        return -1;
    FILE* ps = std::fopen(pcFileName, "rb");
    if (ps == nullptr)
        return -1;
    const int64_t iLength = wavfileFileLength(ps);
    unsigned char pc[4];
    if (std::fread(pc, 1, 4, ps) != 4)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "The float array file %s holds no count.", pcFileName);
        std::fclose(ps);
        return -2;
    }
    // A count with the top bit set becomes negative and is refused below, so callers can tell a
    // count from an error code by its sign.
    const int32_t iCount = static_cast<int32_t>(wavfileGetU32(pc));
    if (iCount < 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "The float array file %s has the negative count %d.", pcFileName,
                             iCount);
        std::fclose(ps);
        return -2;
    }
    // Just the part the caller takes has to be present: with a count of 1000 and 100 wanted, 4 + 4
    // * 100 = 404 bytes are enough. When the length is unknown (-1) the check is skipped and the
    // caller's own read finds out.
    const int64_t iTaken = (iWanted >= 0 && iWanted < iCount) ? iWanted : iCount;
    if (iLength >= 0 && 4 + 4 * iTaken > iLength)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "The float array file %s holds fewer than the %d floats it claims.",
                             pcFileName, iCount);
        std::fclose(ps);
        return -3;
    }
    *ppsFile = ps;
    return iCount;
}

}  // namespace

int TovixAlgCoreFloatFileRead(const char* pcFileName, float* pfBuffer, int iMaxCount)
{
    FILE* ps = nullptr;
    // A maximum of 0 or less is passed on as 0, not as a negative value, which would ask for the
    // whole count. Such a call checks the file's count and returns 0 without touching the buffer.
    const int iCount = openFloatFile(pcFileName, &ps, iMaxCount > 0 ? iMaxCount : 0);
    if (iCount < 0)
        return iCount;
    int iRead = iCount < iMaxCount ? iCount : iMaxCount;
    if (iRead < 0)
        iRead = 0;
    int iResult = iRead;
    if (iRead > 0 && (pfBuffer == nullptr || std::fread(pfBuffer, sizeof(float), static_cast<size_t>(iRead), ps) !=
                                                 static_cast<size_t>(iRead)))
        iResult = -3;
    std::fclose(ps);
    return iResult;
}

int TovixAlgCoreFloatFileLoad(const char* pcFileName, float** ppfSamples, int iMaxCount,
                              tTovixAlgCoreMemManagement* psMem)
{
    if (ppfSamples == nullptr)
        return -1;
    *ppfSamples = nullptr;
    FILE* ps = nullptr;
    // Here a maximum of 0 or less means the whole file, unlike in the read function above.
    const int iCount = openFloatFile(pcFileName, &ps, iMaxCount > 0 ? iMaxCount : -1);
    if (iCount < 0)
        return iCount;
    const int iRead = (iMaxCount > 0 && iMaxCount < iCount) ? iMaxCount : iCount;
    // The length was compared with the count before this point, so a damaged count in a short file
    // does not lead to a huge allocation. On success the array belongs to the caller, who needs
    // the returned count to release it.
    if (TovixAlgCoreMemmanAlloc1D(ppfSamples, iRead, static_cast<int>(sizeof(float)), "ppfSamples", psMem) != 0)
    {
        std::fclose(ps);
        *ppfSamples = nullptr;
        return -4;
    }
    if (iRead > 0 && std::fread(*ppfSamples, sizeof(float), static_cast<size_t>(iRead), ps) != static_cast<size_t>(iRead))
    {
        std::fclose(ps);
        TovixAlgCoreMemmanFree1D(ppfSamples, iRead, static_cast<int>(sizeof(float)), psMem);
        return -3;
    }
    std::fclose(ps);
    return iRead;
}

int TovixAlgCoreFloatFileWrite(const char* pcFileName, const float* pfData, int iCount)
{
    // Opening empties an existing file, so any decision whether it may be replaced has to come
    // before this call, as the overview does.
    FILE* ps = pcFileName ? std::fopen(pcFileName, "wb") : nullptr;
    if (ps == nullptr)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Could not create the float array file %s.",
                             pcFileName ? pcFileName : "");
        return -1;
    }
    unsigned char pc[4];
    wavfilePutU32(pc, static_cast<uint32_t>(iCount < 0 ? 0 : iCount));
    if (iCount < 0 || std::fwrite(pc, 1, 4, ps) != 4)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Could not write the count of the float array file %s.", pcFileName);
        std::fclose(ps);
        return -2;
    }
    bool bFailed = iCount > 0 && (pfData == nullptr ||
                                  std::fwrite(pfData, sizeof(float), static_cast<size_t>(iCount), ps) !=
                                      static_cast<size_t>(iCount));
    // Floats may still be buffered until here, so a full disk can first show up in the result of
    // the close.
    if (std::fclose(ps) != 0)
        bFailed = true;
    if (bFailed)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Could not write the floats of the float array file %s.", pcFileName);
        return -3;
    }
    return 0;
}

// ------------------------------------------------------------- overview

namespace
{

// The cache serves unless its WAV file was changed after it was written (a
// WAV file that is gone leaves the cache as the only source).
bool overviewCacheIsCurrent(const char* pcCache, const char* pcWav)
{
    struct stat sCache, sWav;
    if (stat(pcCache, &sCache) != 0)
        return false;
    if (stat(pcWav, &sWav) != 0)
        return true;
    // Seconds decide first and nanoseconds only when they are equal. Equal times count as current:
    // a cache at 100 s + 5 ns is outdated for a WAV file at 100 s + 9 ns, but not for one at 100 s
    // + 5 ns.
    if (sCache.st_mtim.tv_sec != sWav.st_mtim.tv_sec)
        return sCache.st_mtim.tv_sec > sWav.st_mtim.tv_sec;
    return sCache.st_mtim.tv_nsec >= sWav.st_mtim.tv_nsec;
}

// A file of the cache's name is replaced only when it is a cache itself (a
// float array file: a count n and exactly n floats); anything else there is
// someone's file and stays as it is.
bool overviewCacheMayBeWritten(const char* pcCache)
{
    struct stat sInfo;
    // Only a name that does not exist is free to use; after any other error, such as a denied
    // directory, it is unknown what is there.
    if (stat(pcCache, &sInfo) != 0)
        return errno == ENOENT;
    // Tested before opening, because opening a named pipe could block.
    if (!S_ISREG(sInfo.st_mode))
        return false;
    FILE* ps = std::fopen(pcCache, "rb");
    if (ps == nullptr)
        return false;
    int32_t iCount = -1;
    const bool bRead = std::fread(&iCount, sizeof(iCount), 1, ps) == 1;
    std::fclose(ps);
    // A cache of 800 points has exactly 4 + 4 * 800 = 3204 bytes. An empty file yields no count
    // and is left alone.
    return bRead && iCount >= 0 &&
           static_cast<int64_t>(sInfo.st_size) == 4 + 4 * static_cast<int64_t>(iCount);
}

}  // namespace

int TovixAlgCoreWavefileGetOverview(const char* pcFileName, const float* pfSamples, float* pfOverview,
                                    int iNumSamples, int iNumPoints)
{
    if (pfOverview == nullptr || iNumPoints <= 0)
        return -1;
    // With fewer samples than points, samples are repeated and no file is needed: with 4 samples
    // and 8 points, point 5 takes sample 5 * 4 / 8 = 2. In other cases the values come from the
    // cache or the WAV file.
    if (pfSamples != nullptr && iNumSamples > 0 && iNumSamples < iNumPoints)
    {
        for (int i = 0; i < iNumPoints; i++)
            pfOverview[i] = pfSamples[static_cast<int64_t>(i) * iNumSamples / iNumPoints];
        return 0;
    }
    if (pcFileName == nullptr)
        return -1;

    // A cache made for another number of points is not used.
    char pcCache[TOVIX_TEXT_SIZE];
    // A result as large as the buffer means the name was cut off and could be that of another
    // file; the cache is then neither read nor written.
    const bool bCacheName = std::snprintf(pcCache, sizeof(pcCache), "%s.env", pcFileName) < static_cast<int>(sizeof(pcCache));
    if (bCacheName && overviewCacheIsCurrent(pcCache, pcFileName))
    {
        FILE* ps = nullptr;
        const int iCount = openFloatFile(pcCache, &ps, -1);
        // iNumPoints is positive, so a match also means that the file is open. After an error code
        // ps is null, and a cache with another count is closed in the branch below. A failed read
        // falls through to the WAV file, which overwrites the points.
        if (iCount == iNumPoints)
        {
            const bool bRead = std::fread(pfOverview, sizeof(float), static_cast<size_t>(iCount), ps) ==
                               static_cast<size_t>(iCount);
            std::fclose(ps);
            if (bRead)
                return 0;
        }
        else if (ps != nullptr)
            std::fclose(ps);
    }

    tTovixAlgCoreWavefileInfo* psWav = TovixAlgCoreWavefileOpen(pcFileName, nullptr);
    if (psWav == nullptr)
        return -1;
    int iResult = psWav->iStatus == TOVIX_WAV_OK ? 0 : -1;
    const int iStretch = 16384;
    float* pfStretch = nullptr;
    if (iResult == 0 && TovixAlgCoreMemmanAlloc1D(&pfStretch, iStretch, static_cast<int>(sizeof(float)), "pfStretch",
                                                  nullptr) != 0)
        iResult = -1;
    if (iResult == 0)
    {
        const int64_t iFrames = psWav->iFrames;
        int j = 0;
        if (iFrames == 0)
        {
            for (; j < iNumPoints; j++)
                pfOverview[j] = 0.0f;
        }
        // One forward pass in stretches, so memory use does not grow with the recording. j carries
        // on across the stretches, because the frame of a point never lies before that of the
        // previous point.
        for (int64_t iStart = 0; iStart < iFrames && j < iNumPoints; iStart += iStretch)
        {
            // At least 1, which matters because the read function takes a count of 0 as everything
            // that is left.
            const int iCount = static_cast<int>(iFrames - iStart < iStretch ? iFrames - iStart : iStretch);
            if (TovixAlgCoreWavefileRead(psWav, pfStretch, static_cast<int>(iStart), iCount, 0) != 0)
            {
                iResult = -1;
                break;
            }
            for (; j < iNumPoints; j++)
            {
                // Each point takes a single frame of channel 0, not a peak or a mean. With 48000
                // frames and 1000 points, point 341 takes frame 16368 from the first stretch;
                // point 342 needs frame 16416, so the loop stops and finds it at index 32 of the
                // next stretch.
                const int64_t iFrame = static_cast<int64_t>(j) * iFrames / iNumPoints;
                if (iFrame >= iStart + iCount)
                    break;
                pfOverview[j] = pfStretch[iFrame - iStart];
            }
        }
        TovixAlgCoreMemmanFree1D(&pfStretch, iStretch, static_cast<int>(sizeof(float)), nullptr);
    }
    TovixAlgCoreWavefileClose(&psWav, nullptr);
    // Stored only after a complete result. A cache that cannot be written does not change the
    // return value, since the caller already has the points.
    if (iResult == 0 && bCacheName && overviewCacheMayBeWritten(pcCache))
        TovixAlgCoreFloatFileWrite(pcCache, pfOverview, iNumPoints);
    return iResult;
}
