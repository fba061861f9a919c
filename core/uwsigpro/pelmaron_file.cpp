/*
 * Finds recorded signal files in a folder and turns them into header values and rows of complex
 * samples per hydrophone. The scan lists regular files whose first line is the signal mark. For an
 * open file, the header reader collects "key = value" lines up to the data mark and rewinds; the
 * ping reader then moves on to the next data mark and unpacks one ping of 16-bit pairs into the
 * caller's rows. The state carried between calls is the file position, so repeated ping reads walk
 * through successive pings.
 */
#include "core/uwsigpro/pelmaron_file.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

#include "core/runtime/helpers.h"
#include "core/runtime/types.h"

namespace
{

// Both marks include the line feed and are compared whole, so a line ending in "\r\n" or with a
// trailing blank does not match.
const char kSignalLine[] = "$SIGNAL_FILE\n";
const char kDataLine[] = "$DATA\n";

// One line piece as the format defines it (at most 99 characters, the line
// feed included when it fits); false at the end of the file.
bool readLine(FILE* pFile, char* pcLine)
{
    return std::fgets(pcLine, TOVIX_PELMARON_LINE_SIZE, pFile) != nullptr;
}

bool startsWith(const char* pcLine, const char* pcKey)
{
    return std::strncmp(pcLine, pcKey, std::strlen(pcKey)) == 0;
}

// The leading integer of pc (blanks, a sign, digits; a fraction ends it).
// False without a digit or beyond the int range.
bool leadingInt(const char* pc, int* piValue)
{
    char* pcEnd = nullptr;
    // strtol sets errno on a range error but does not clear it on success; a leftover ERANGE would
    // refuse a good number.
    errno = 0;
    const long l = std::strtol(pc, &pcEnd, 10);
    if (pcEnd == pc || errno == ERANGE || l < -2147483647L || l > 2147483647L)
        return false;
    *piValue = int(l);
    return true;
}

bool leadingDouble(const char* pc, double* pdValue)
{
    char* pcEnd = nullptr;
    const double d = std::strtod(pc, &pcEnd);
    // strtod also accepts "inf" and "nan" and returns infinity on overflow; these are refused and
    // *pdValue keeps its old value.
    if (pcEnd == pc || !std::isfinite(d))
        return false;
    *pdValue = d;
    return true;
}

// The text two characters after the first occurrence of c, or null when
// the line ends before it.
const char* afterMark(const char* pcLine, char c)
{
    const char* pc = std::strchr(pcLine, c);
    if (pc == nullptr || pc[1] == '\0')
        return nullptr;
    // From "SampleRate = 4000" this gives "4000": the character right after the mark is dropped
    // unread, so a value has to start one place later. The result may be an empty string, which
    // the number parsers refuse.
    return pc + 2;
}

// Ties a key to its value and found flag through member pointers, so one loop serves the whole
// table and another integer key needs just another row.
struct IntKey
{
    const char* pcKey;
    bool tTovixUwsigproPelmaronHeader::*pbFound;
    int tTovixUwsigproPelmaronHeader::*piValue;
};

const IntKey kIntKeys[] = {
    {"SampleRate", &tTovixUwsigproPelmaronHeader::bSampleRate, &tTovixUwsigproPelmaronHeader::iSampleRate},
    {"Start Frequency", &tTovixUwsigproPelmaronHeader::bStartFrequency,
     &tTovixUwsigproPelmaronHeader::iStartFrequency},
    {"Stop Frequency", &tTovixUwsigproPelmaronHeader::bStopFrequency, &tTovixUwsigproPelmaronHeader::iStopFrequency},
    {"Centre Frequency", &tTovixUwsigproPelmaronHeader::bCentreFrequency,
     &tTovixUwsigproPelmaronHeader::iCentreFrequency},
};

// Row of raw channel b after the compass rotation.
int rotatedRow(int b, int iShift, int H)
{
    // With 256 rows and a shift of 64, channel 200 lands in row 264 % 256 = 8.
    return (b + iShift) % H;
}

// The rotation in rows, 0 ... H - 1 (the quotient in single precision).
int compassShift(double dCompass, int H)
{
    const float fQuotient = float(dCompass) / (360.0f / float(H));
    if (!std::isfinite(fQuotient))
        return 0;
    // With H = 256 a row spans 1.40625 degrees: 90 degrees gives 64, and 450 gives 320, reduced to
    // 64. The reduction happens in double because a huge quotient would not fit an int. fmod keeps
    // the sign, so -90 gives -64, which the return turns into 192.
    const double dShift = std::fmod(std::trunc(double(fQuotient)), double(H));
    const int iShift = int(dShift);
    return iShift < 0 ? iShift + H : iShift;
}

bool isRepairChannel(int b)
{
    // True for 32, 64 ... 224. These are the channels whose arrival triggers a repair; the bad one
    // is the channel before.
    return b > 0 && b < 256 && b % 32 == 0;
}

}  // namespace

// Leaves the position behind the first line on success; the header reader continues from there.
bool TovixUwsigproPelmaronIsSignalFile(FILE* pFile)
{
    char acLine[TOVIX_PELMARON_LINE_SIZE];
    std::rewind(pFile);
    return readLine(pFile, acLine) && std::strcmp(acLine, kSignalLine) == 0;
}

// Returns -1 with an empty list when the folder cannot be opened, else 0, even if nothing was
// found. Names keep the directory's order, unsorted, and the scan stops once the list is full.
// pcFolder must end with a separator, since names are appended directly.
int TovixUwsigproPelmaronScan(const char* pcFolder, tTovixUwsigproPelmaronFileList* psList)
{
    psList->iNumFiles = 0;
    DIR* pDir = ::opendir(pcFolder);
    if (pDir == nullptr)
        return -1;
    const size_t uFolder = std::strlen(pcFolder);
    char acPath[TOVIX_TEXT_SIZE];
    for (const struct dirent* psEntry = ::readdir(pDir);
         psEntry != nullptr && psList->iNumFiles < TOVIX_PELMARON_MAX_FILES; psEntry = ::readdir(pDir))
    {
        const size_t uName = std::strlen(psEntry->d_name);
        // Names that do not fit are skipped, not cut; >= leaves room for the terminating zero in
        // both buffers.
        if (uName >= TOVIX_PELMARON_NAME_SIZE || uFolder + uName >= sizeof(acPath))
            continue;
        std::memcpy(acPath, pcFolder, uFolder);
        std::memcpy(acPath + uFolder, psEntry->d_name, uName + 1);
        // A link could lead out of the folder: none is followed.
        struct stat sInfo;
        if (::lstat(acPath, &sInfo) != 0 || !S_ISREG(sInfo.st_mode))
            continue;
        FILE* pFile = TovixAlgCoreFileOpenRegular(acPath, nullptr);
        if (pFile == nullptr)
            continue;
        const bool bSignal = TovixUwsigproPelmaronIsSignalFile(pFile);
        std::fclose(pFile);
        if (bSignal)
        {
            std::memcpy(psList->aacNames[psList->iNumFiles], psEntry->d_name, uName + 1);
            ++psList->iNumFiles;
        }
    }
    ::closedir(pDir);
    return 0;
}

int TovixUwsigproPelmaronReadHeader(FILE* pFile, tTovixUwsigproPelmaronHeader* psHeader)
{
    *psHeader = tTovixUwsigproPelmaronHeader();
    if (!TovixUwsigproPelmaronIsSignalFile(pFile))
    {
        std::rewind(pFile);
        return TOVIX_PELMARON_HEADER_NOT_SIGNAL_FILE;
    }
    int iResult = TOVIX_PELMARON_HEADER_OK;
    char acLine[TOVIX_PELMARON_LINE_SIZE];
    while (readLine(pFile, acLine) && std::strcmp(acLine, kDataLine) != 0)
    {
        for (const IntKey& k : kIntKeys)
        {
            const char* pcValue = startsWith(acLine, k.pcKey) ? afterMark(acLine, '=') : nullptr;
            // The target is written on success alone, so for a repeated key the last readable
            // value wins.
            if (pcValue != nullptr && leadingInt(pcValue, &(psHeader->*k.piValue)))
                psHeader->*k.pbFound = true;
        }
        if (startsWith(acLine, "Array Size"))
        {
            const char* pcValue = afterMark(acLine, '=');
            const char* pcSamples = pcValue != nullptr ? afterMark(pcValue, '*') : nullptr;
            int H = 0, S = 0;
            if (pcSamples != nullptr && leadingInt(pcValue, &H) && leadingInt(pcSamples, &S))
            {
                // The result stays set while reading goes on, so the remaining fields, and the
                // refused counts themselves, are still filled in.
                if (H < 1 || H > TOVIX_PELMARON_MAX_HYDROPHONES || S < 1 || S > TOVIX_PELMARON_MAX_SAMPLES)
                    iResult = TOVIX_PELMARON_HEADER_ARRAY_SIZE_OUT_OF_RANGE;
                psHeader->bArraySize = true;
                psHeader->iNumHydrophones = H;
                psHeader->iSamplesPerPing = S;
            }
        }
        const char* pcValue = afterMark(acLine, '=');
        if (pcValue != nullptr && startsWith(acLine, "Pelm Reference Lat") &&
            leadingDouble(pcValue, &psHeader->dReferenceLat))
            psHeader->bReferenceLat = true;
        if (pcValue != nullptr && startsWith(acLine, "Pelm Reference Long") &&
            leadingDouble(pcValue, &psHeader->dReferenceLong))
            psHeader->bReferenceLong = true;
    }
    // The ping reader searches forward for the data mark just consumed here; without the rewind it
    // would miss the first ping.
    std::rewind(pFile);
    return iResult;
}

int TovixUwsigproPelmaronReadPing(FILE* pFile, const tTovixUwsigproPelmaronPingLayout* psLayout, float** ppfReal,
                                  float** ppfImag)
{
    const int H = psLayout->iNumHydrophones;
    const int S = psLayout->iSamplesPerPing;
    // Checked here again because a header can carry refused counts; H also bounds the fixed sample
    // buffer below.
    if (H < 1 || H > TOVIX_PELMARON_MAX_HYDROPHONES || S < 1 || S > TOVIX_PELMARON_MAX_SAMPLES)
        return TOVIX_PELMARON_PING_BAD_LAYOUT;
    char acLine[TOVIX_PELMARON_LINE_SIZE];
    bool bData = false;
    while (!bData && readLine(pFile, acLine))
        bData = std::strcmp(acLine, kDataLine) == 0;
    if (!bData)
        return TOVIX_PELMARON_PING_NO_DATA;

    const int iShift = compassShift(psLayout->dCompass, H);
    const int eType = psLayout->eReceiverType;
    unsigned char aucSample[4 * TOVIX_PELMARON_MAX_HYDROPHONES];
    for (int s = 0; s < S; ++s)
    {
        // One sample of every hydrophone at once; a short read keeps the
        // whole complex values it holds.
        const size_t uRead = std::fread(aucSample, 4, size_t(H), pFile);
        for (int b = 0; b < int(uRead); ++b)
        {
            const unsigned char* puc = aucSample + 4 * b;
            // Low byte first on any host: FE FF becomes 0xFFFE, which is -2 as a signed 16-bit
            // value.
            const float fRe = float(int16_t(uint16_t(puc[0] | (puc[1] << 8))));
            const float fIm = float(int16_t(uint16_t(puc[2] | (puc[3] << 8))));
            const int r = rotatedRow(b, iShift, H);
            if (eType == TOVIX_PELMARON_RECEIVER_MOD_1)
            {
                ppfReal[r][s] = fRe;
                ppfImag[r][s] = fIm;
                // Known bad channels of this receiver: replaced by the mean
                // of their neighbours.
                if (isRepairChannel(b))
                {
                    // At b = 32 without rotation, row 31 becomes the mean of rows 30 and 32. The
                    // repair waits for b because both neighbours are stored by then. Adding H
                    // keeps the remainder from going negative: for r = 0 and H = 256 the rows are
                    // 255 and 254.
                    const int rBad = (r - 1 + H) % H, rBefore = (r - 2 + 2 * H) % H;
                    ppfReal[rBad][s] = (ppfReal[rBefore][s] + ppfReal[r][s]) * 0.5f;
                    ppfImag[rBad][s] = (ppfImag[rBefore][s] + ppfImag[r][s]) * 0.5f;
                }
                else if (b == 255)
                {
                    const int rBefore = (r - 1 + H) % H;
                    ppfReal[r][s] = (ppfReal[rBefore][s] + ppfReal[0][s]) * 0.5f;
                    ppfImag[r][s] = (ppfImag[rBefore][s] + ppfImag[0][s]) * 0.5f;
                }
            }
            else if (eType == TOVIX_PELMARON_RECEIVER_MOD_2 && b < 125)
            {
                // Channels from 125 up are read past, and their rows keep what the caller had in
                // them.
                ppfReal[r][s] = fRe;
                ppfImag[r][s] = fIm;
            }
        }
        if (int(uRead) < H)
            return TOVIX_PELMARON_PING_TRUNCATED;
    }
    return TOVIX_PELMARON_PING_OK;
}
