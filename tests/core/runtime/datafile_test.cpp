/*
 * Checks the writer, reader and checked load of the binary data files against bytes put together
 * here by hand. header() and f32() build what the writer should leave on disk, and the same
 * strings, intact or damaged on purpose, are also fed to the reader. The round trip test adds a
 * Python script that parses the written file, so a mistake shared by writer and reader would still
 * show. A handle goes through open, then write or append with an optional sync, then close. A
 * refused open still gives a handle, which carries the error code and is closed like the others.
 */
#include "core/runtime/datafile.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "memory_folder_fixture.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace core_runtime_datafile_test {

namespace
{

class TvbTest : public MemoryFolderTest
{
protected:
    TvbTest() : MemoryFolderTest("Binary data test", {"leak", "Leak"}) {}
};

// The bit pattern of one float as four file bytes, lowest byte first. f32(1) has the pattern
// 0x3F800000 and gives the bytes 00 00 80 3F.
std::string f32(float f)
{
    uint32_t u;
    // Copying the bytes keeps the bit pattern; a cast of the value would convert it to an integer,
    // and reading it through a uint32_t pointer would break the aliasing rules.
    std::memcpy(&u, &f, 4);
    return littleEndian32(u);
}

// Header bytes as the format describes them.
std::string header(int iFormat, int iElementSize, const std::vector<int>& sizes, const std::string& info, bool bText)
{
    // The text's own terminating zero counts towards its length. Without a text the field takes no
    // bytes at all, whereas an empty text with bText set still takes one.
    const int I = bText ? static_cast<int>(info.size()) + 1 : 0;
    const int N = static_cast<int>(sizes.size());
    std::string s = "ToVIXdat";
    // Offset of the "data" marker: 8 bytes of magic, 4 for this offset, 3 single-byte fields, 4
    // per dimension, the text, and one closing zero byte. Two dimensions and "a = 1" give 16 + 8 +
    // 6 = 30. The elements start 4 bytes further on, behind the marker.
    s += littleEndian32(static_cast<uint32_t>(16 + 4 * N + I));
    s += static_cast<char>(iFormat);
    s += static_cast<char>(iElementSize);
    // The dimension count is a single byte at position 14, so the sizes start at the unaligned
    // position 15; the tests below patch and read the header at these fixed positions.
    s += static_cast<char>(N);
    for (int v : sizes)
        s += littleEndian32(static_cast<uint32_t>(v));
    if (bText)
        s += info + std::string(1, '\0');
    // Written with or without a text and counted in the constant 16 above. A file without a text
    // therefore still has a zero byte right before the marker, which is where the Python reader
    // ends its empty text.
    s += std::string(1, '\0');
    s += "data";
    return s;
}

// An independent reader of the format: header fields, then the elements as
// one flat list in file order, printed one per line (complex as "re im").
const char* kPythonReader = R"PY(
import struct, sys
b = open(sys.argv[1], 'rb').read()
assert b[0:8] == b'ToVIXdat'
d, = struct.unpack_from('<I', b, 8)
fmt, es, n = b[12], b[13], b[14]
sizes = list(struct.unpack_from('<%di' % n, b, 15))
info_end = b.index(b'\0', 15 + 4 * n)
info = b[15 + 4 * n:info_end].decode('ascii')
assert b[d:d + 4] == b'data'
count = 1
for s in sizes:
    count *= s
print(fmt, es, n, ' '.join(str(s) for s in sizes))
print(repr(info))
p = d + 4
assert len(b) == p + count * es
for i in range(count):
    if fmt == 1:
        print(struct.unpack_from('<i', b, p)[0])
    elif fmt == 2:
        print(repr(struct.unpack_from('<f', b, p)[0]))
    else:
        re_, im = struct.unpack_from('<ff', b, p)
        print(repr(re_), repr(im))
    p += es
)PY";

}  // namespace

// Compares a whole file with hand-built bytes, so a shifted field or a changed element order fails
// here even if the reader would accept it.
TEST_F(TvbTest, FloatArrayWithInfoTextMatchesTheDocumentedBytes)
{
    float** ppf = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc2D(&ppf, 3, 2, sizeof(float), "ppfTable", psMem), 0);
    // Six different values, from -1.0 to 1.5 in steps of 0.5, so that swapped rows or columns
    // change the bytes.
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 2; j++)
            ppf[i][j] = 0.5f * static_cast<float>(i * 2 + j) - 1.0f;
    const int piSizes[2] = {3, 2};
    const std::string name = path("table.tvb");
    tTovixAlgCoreTvbFileInfo* p = TovixAlgCoreTvbWriterOpen(name.c_str(), psMem, 2, 2, 4, piSizes, "a = 1");
    ASSERT_NE(p, nullptr);
    // 16 fixed bytes, 2 * 4 for the sizes and 6 for "a = 1" with its zero.
    EXPECT_EQ(p->iDataOffset, 30);
    EXPECT_EQ(TovixAlgCoreTvbWriterWrite(p, ppf, 0), 0);
    // The close has to come before the file is read back: until then data may still sit in the
    // stream's buffer.
    EXPECT_EQ(TovixAlgCoreTvbWriterClose(p, psMem), 0);

    // The elements follow the header row by row with the last index running fastest, whatever the
    // layout of the pointer table in memory.
    std::string expected = header(2, 4, {3, 2}, "a = 1", true);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 2; j++)
            expected += f32(ppf[i][j]);
    const std::string bytes = readFileBytes(name);
    // 30 bytes up to the marker, 4 for the marker and 6 * 4 for the floats. An ASSERT, because the
    // position checks below need a file of this length.
    ASSERT_EQ(bytes.size(), 58u);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.substr(30, 4), "data");
    // The text ends with its own zero at 28; this is the separate closing zero before the marker.
    EXPECT_EQ(bytes[29], '\0');
    TovixAlgCoreMemmanFree2D(&ppf, 3, 2, sizeof(float), psMem);
}

// The smallest layout: with one dimension and no text the marker lies at 16 + 4 = 20 and the
// elements begin at 24.
TEST_F(TvbTest, OneDimensionWithoutInfoTextPutsTheMarkerAtTwenty)
{
    float* pf = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pf, 5, sizeof(float), "pfRow", psMem), 0);
    for (int i = 0; i < 5; i++)
        pf[i] = static_cast<float>(i) + 0.25f;
    const int iSize = 5;
    const std::string name = path("row.tvb");
    tTovixAlgCoreTvbFileInfo* p = TovixAlgCoreTvbWriterOpen(name.c_str(), psMem, 1, 2, 4, &iSize, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(TovixAlgCoreTvbWriterWrite(p, pf, 0), 0);
    // Appending to a 1-D file has no meaning.
    EXPECT_EQ(TovixAlgCoreTvbWriterAppend(p, pf), TOVIX_TVB_ERR_DIMENSIONS);
    EXPECT_EQ(TovixAlgCoreTvbWriterClose(p, psMem), 0);
    const std::string bytes = readFileBytes(name);
    // Also shows that the refused append left nothing behind: 24 header bytes and 5 * 4 element
    // bytes, no more.
    ASSERT_EQ(bytes.size(), 24u + 20u);
    EXPECT_EQ(bytes.substr(0, 24), header(2, 4, {5}, "", false));
    EXPECT_EQ(bytes[19], '\0');
    EXPECT_EQ(bytes.substr(20, 4), "data");
    TovixAlgCoreMemmanFree1D(&pf, 5, sizeof(float), psMem);
}

// Every element type, three dimensions: our reader and an independent
// reader see the same header and the same elements.
TEST_F(TvbTest, EachElementTypeRoundTripsAndAnIndependentReaderAgrees)
{
    struct Case
    {
        int iFormat;
        int iElementSize;
        const char* pcName;
    };
    // Format and element size have to fit together: a complex is two floats, hence 8 bytes.
    const Case cases[] = {{TOVIX_SAL_TYPE_INT, 4, "int.tvb"},
                          {TOVIX_SAL_TYPE_FLOAT, 4, "float.tvb"},
                          {TOVIX_SAL_TYPE_COMPLEX, 8, "complex.tvb"}};
    const int A = 2, B = 3, C = 4;
    const int piSizes[3] = {A, B, C};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        void* pvOut = nullptr;
        void* pvIn = nullptr;
        ASSERT_EQ(TovixAlgCoreMemmanAlloc3D(&pvOut, A, B, C, c.iElementSize, "pppvOut", psMem), 0);
        ASSERT_EQ(TovixAlgCoreMemmanAlloc3D(&pvIn, A, B, C, c.iElementSize, "pppvIn", psMem), 0);
        // The writer takes any element type through a void pointer. Seen as char***, [a][b] gives
        // the start of a row, and elements are then addressed by bytes, so one loop serves all
        // three types.
        char*** pppcOut = static_cast<char***>(pvOut);
        std::vector<std::string> expectedLines;
        int k = 0;
        // k numbers the elements in file order, last index fastest, from 0 to 23. The Python
        // reader prints its flat list in the same order, so expectedLines[k] belongs to element k.
        for (int a = 0; a < A; a++)
            for (int b = 0; b < B; b++)
                for (int e = 0; e < C; e++, k++)
                {
                    char* pcElement = pppcOut[a][b] + e * c.iElementSize;
                    char pcLine[64];
                    if (c.iFormat == TOVIX_SAL_TYPE_INT)
                    {
                        // Runs from -7000021 to 16000048, so the sign and more than the lowest
                        // byte are put to the test.
                        const int32_t v = (k - 7) * 1000003;
                        std::memcpy(pcElement, &v, 4);
                        std::snprintf(pcLine, sizeof(pcLine), "%d", v);
                    }
                    else if (c.iFormat == TOVIX_SAL_TYPE_FLOAT)
                    {
                        // Multiples of 0.5 are exact in a float and in one decimal: k = 1 gives
                        // -2.5. The text therefore loses nothing for the comparison below.
                        const float v = static_cast<float>(k) * 0.5f - 3.0f;
                        std::memcpy(pcElement, &v, 4);
                        std::snprintf(pcLine, sizeof(pcLine), "%.1f", v);
                    }
                    else
                    {
                        // Real and imaginary part differ for k > 0, so swapping them would show: k
                        // = 3 gives 0.75 and -3.0. Two decimals hold multiples of 0.25 exactly.
                        const tTovixAlgCoreComplex v = {static_cast<float>(k) * 0.25f, -static_cast<float>(k)};
                        std::memcpy(pcElement, &v, 8);
                        std::snprintf(pcLine, sizeof(pcLine), "%.2f %.1f", v.re, v.im);
                    }
                    expectedLines.push_back(pcLine);
                }
        const std::string name = path(c.pcName);
        tTovixAlgCoreTvbFileInfo* pw =
            TovixAlgCoreTvbWriterOpen(name.c_str(), psMem, 3, c.iFormat, c.iElementSize, piSizes, "x_label: t;\r\n");
        ASSERT_NE(pw, nullptr);
        ASSERT_EQ(TovixAlgCoreTvbWriterWrite(pw, pvOut, 0), 0);
        ASSERT_EQ(TovixAlgCoreTvbWriterClose(pw, psMem), 0);

        tTovixAlgCoreTvbFileInfo* pr = TovixAlgCoreTvbReaderOpen(name.c_str(), psMem);
        ASSERT_NE(pr, nullptr);
        ASSERT_EQ(TovixAlgCoreTvbGetError(pr), 0);
        EXPECT_EQ(pr->iElementFormat, c.iFormat);
        EXPECT_EQ(pr->iElementSize, c.iElementSize);
        EXPECT_EQ(TovixAlgCoreTvbGetDimensionSize(pr, 0), A);
        EXPECT_EQ(TovixAlgCoreTvbGetDimensionSize(pr, 1), B);
        EXPECT_EQ(TovixAlgCoreTvbGetDimensionSize(pr, 2), C);
        // Dimensions count from 0, so index 3 is the first one past a file of three.
        EXPECT_EQ(TovixAlgCoreTvbGetDimensionSize(pr, 3), TOVIX_TVB_ERR_DIMENSIONS);
        ASSERT_EQ(TovixAlgCoreTvbReaderRead(pr, pvIn), 0);
        TovixAlgCoreTvbReaderClose(pr, psMem);
        char*** pppcIn = static_cast<char***>(pvIn);
        // Rows are compared one at a time through the pointer tables, which needs no assumption
        // that the rows lie next to each other in memory.
        for (int a = 0; a < A; a++)
            for (int b = 0; b < B; b++)
                EXPECT_EQ(std::memcmp(pppcIn[a][b], pppcOut[a][b], static_cast<size_t>(C * c.iElementSize)), 0);

        // The independent reader prints floats with Python's repr; compare
        // numerically through the formats used above.
        const std::string out = runPythonScript(kPythonReader, name + ".py", name);
        std::vector<std::string> lines;
        size_t iStart = 0;
        // Cuts the output at each newline and drops whatever follows the last one, so the final
        // newline does not add an empty line.
        for (size_t i = out.find('\n'); i != std::string::npos; iStart = i + 1, i = out.find('\n', iStart))
            lines.push_back(out.substr(iStart, i - iStart));
        // Two header lines and 24 elements make 26. It must hold before lines[2 + i] is used
        // below.
        ASSERT_EQ(lines.size(), 2u + expectedLines.size()) << out;
        EXPECT_EQ(lines[0], std::to_string(c.iFormat) + " " + std::to_string(c.iElementSize) + " 3 2 3 4");
        // The script prints the text with repr, which escapes the line break. Printed raw it would
        // split into further lines and shift the elements behind it.
        EXPECT_EQ(lines[1], "'x_label: t;\\r\\n'");
        for (size_t i = 0; i < expectedLines.size(); i++)
        {
            if (c.iFormat == TOVIX_SAL_TYPE_INT)
                EXPECT_EQ(lines[2 + i], expectedLines[i]);
            else
            {
                // A float file has one number per line, so sscanf leaves both imaginary parts
                // untouched; they must start at 0 to compare equal.
                float fRe = 0, fIm = 0, gRe = 0, gIm = 0;
                std::sscanf(lines[2 + i].c_str(), "%f %f", &fRe, &fIm);
                std::sscanf(expectedLines[i].c_str(), "%f %f", &gRe, &gIm);
                EXPECT_EQ(fRe, gRe) << i;
                EXPECT_EQ(fIm, gIm) << i;
            }
        }
        TovixAlgCoreMemmanFree3D(&pvOut, A, B, C, c.iElementSize, psMem);
        TovixAlgCoreMemmanFree3D(&pvIn, A, B, C, c.iElementSize, psMem);
    }
}

// Records are appended to a file created with 0 rows, and the true count reaches the header only
// at the close.
TEST_F(TvbTest, RecordingCountsAppendedRecordsInTheHeaderAtClose)
{
    const int iLength = 257;
    float* pfRecord = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pfRecord, iLength, sizeof(float), "pfRecord", psMem), 0);
    // The first dimension is the number of records and starts at 0; the second is the fixed length
    // of a record.
    const int piSizes[2] = {0, iLength};
    const std::string name = path("internal_rec.tvb");
    tTovixAlgCoreTvbFileInfo* p = TovixAlgCoreTvbWriterOpen(name.c_str(), psMem, 2, 2, 4, piSizes, nullptr);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(TovixAlgCoreTvbGetError(p), 0);
    for (int r = 0; r < 100; r++)
    {
        // Each value tells its record and place: record 42, element 17 is 42017. The largest,
        // 99256, is still exact in a float.
        for (int i = 0; i < iLength; i++)
            pfRecord[i] = static_cast<float>(r * 1000 + i);
        ASSERT_EQ(TovixAlgCoreTvbWriterAppend(p, pfRecord), 0);
    }
    // Until closed, the header still counts the records given at creation.
    std::fflush(p->psFile);
    // Bytes 15 to 18 hold the first size, the record count.
    EXPECT_EQ(readFileBytes(name).substr(15, 4), littleEndian32(0));
    EXPECT_EQ(TovixAlgCoreTvbWriterClose(p, psMem), 0);
    const std::string bytes = readFileBytes(name);
    EXPECT_EQ(bytes.substr(15, 4), littleEndian32(100));
    // 24 header bytes, the marker and 100 * 257 * 4 bytes of elements, 102828 in all: correcting
    // the count must overwrite it in place and not lengthen the file.
    EXPECT_EQ(bytes.size(), 24u + 4u + 100u * iLength * 4u);

    float** ppf = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc2D(&ppf, 100, iLength, sizeof(float), "ppfAll", psMem), 0);
    // Behind the name come the expected format, element size and number of dimensions, then one
    // size per dimension.
    ASSERT_EQ(TovixAlgCoreTvbLoad(ppf, psMem, name.c_str(), 2, 4, 2, 100, iLength), 0);
    EXPECT_EQ(ppf[0][0], 0.0f);
    EXPECT_EQ(ppf[99][256], 99256.0f);
    EXPECT_EQ(ppf[42][17], 42017.0f);
    TovixAlgCoreMemmanFree2D(&ppf, 100, iLength, sizeof(float), psMem);
    TovixAlgCoreMemmanFree1D(&pfRecord, iLength, sizeof(float), psMem);
}

// A sync counts the records appended so far in the header and hands them
// to the system: the open file reads completely with the reader and a load,
// as a recording's file does whenever its run ends.
TEST_F(TvbTest, SyncedRecordingReadsCompletelyWhileOpen)
{
    const int iLength = 64;
    float* pfRecord = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pfRecord, iLength, sizeof(float), "pfRecord", psMem), 0);
    const int piSizes[2] = {0, iLength};
    const std::string name = path("internal_open.tvb");
    tTovixAlgCoreTvbFileInfo* p = TovixAlgCoreTvbWriterOpen(name.c_str(), psMem, 2, 2, 4, piSizes, nullptr);
    ASSERT_NE(p, nullptr);
    int r = 0;
    // Two rounds, so that the second sync has to replace a count already written: r is 3 after the
    // first and 8 after the second.
    for (int iBlock : {3, 5})
    {
        for (int k = 0; k < iBlock; k++, r++)
        {
            for (int i = 0; i < iLength; i++)
                pfRecord[i] = static_cast<float>(r * 100 + i);
            ASSERT_EQ(TovixAlgCoreTvbWriterAppend(p, pfRecord), 0);
        }
        ASSERT_EQ(TovixAlgCoreTvbWriterSync(p), 0);
        // A second handle on the same file, while p stays open for writing. It sees what has
        // reached the system, not what p still buffers.
        tTovixAlgCoreTvbFileInfo* q = TovixAlgCoreTvbReaderOpen(name.c_str(), psMem);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(TovixAlgCoreTvbGetError(q), 0);
        EXPECT_EQ(TovixAlgCoreTvbGetDimensionSize(q, 0), r);
        TovixAlgCoreTvbReaderClose(q, psMem);
        float** ppf = nullptr;
        ASSERT_EQ(TovixAlgCoreMemmanAlloc2D(&ppf, r, iLength, sizeof(float), "ppfAll", psMem), 0);
        ASSERT_EQ(TovixAlgCoreTvbLoad(ppf, psMem, name.c_str(), 2, 4, 2, r, iLength), 0);
        // The last element of the last record, 263 in the first round and 763 in the second, shows
        // that the data is complete up to its end and not just counted.
        EXPECT_EQ(ppf[r - 1][iLength - 1], static_cast<float>((r - 1) * 100 + iLength - 1));
        TovixAlgCoreMemmanFree2D(&ppf, r, iLength, sizeof(float), psMem);
    }
    // Appending goes on behind the synced records.
    ASSERT_EQ(TovixAlgCoreTvbWriterAppend(p, pfRecord), 0);
    EXPECT_EQ(TovixAlgCoreTvbWriterClose(p, psMem), 0);
    const std::string bytes = readFileBytes(name);
    // 3 + 5 synced records and the one appended after them.
    EXPECT_EQ(bytes.substr(15, 4), littleEndian32(9));
    EXPECT_EQ(bytes.size(), 24u + 4u + 9u * iLength * 4u);
    EXPECT_EQ(TovixAlgCoreTvbWriterSync(nullptr), TOVIX_TVB_ERR_NULL);
    TovixAlgCoreMemmanFree1D(&pfRecord, iLength, sizeof(float), psMem);
}

TEST_F(TvbTest, CheckedLoadReportsTheLastMismatch)
{
    tTovixAlgCoreComplex** ppc = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc2D(&ppc, 2, 3, sizeof(tTovixAlgCoreComplex), "ppcSpec", psMem), 0);
    const int piSizes[2] = {2, 3};
    const std::string name = path("spec.tvb");
    tTovixAlgCoreTvbFileInfo* p = TovixAlgCoreTvbWriterOpen(name.c_str(), psMem, 2, 3, 8, piSizes, "");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(TovixAlgCoreTvbWriterWrite(p, ppc, 0), 0);
    ASSERT_EQ(TovixAlgCoreTvbWriterClose(p, psMem), 0);

    // Half the size the file's elements need: a row of 3 floats has 12 bytes, a row of 3 complex
    // values 24. Each load into it must be refused before anything is read into the array.
    float** ppf = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc2D(&ppf, 2, 3, sizeof(float), "ppfWrong", psMem), 0);
    // Expected float but complex of the right shape: the element size check
    // comes last and wins; with a wrong shape as well, the size check.
    EXPECT_EQ(TovixAlgCoreTvbLoad(ppf, psMem, name.c_str(), 2, 4, 2, 2, 3), TOVIX_TVB_ERR_LOAD_ELEMENT_SIZE);
    // Format and element size are wrong here too, but the differing second size, 4 against 3,
    // decides the code.
    EXPECT_EQ(TovixAlgCoreTvbLoad(ppf, psMem, name.c_str(), 2, 4, 2, 2, 4), TOVIX_TVB_ERR_LOAD_SIZE);
    // One dimension is expected and the file has two, so only one size is passed.
    EXPECT_EQ(TovixAlgCoreTvbLoad(ppf, psMem, name.c_str(), 3, 8, 1, 2), TOVIX_TVB_ERR_LOAD_DIMS);
    // Asking for six dimensions gives the null code and not the one for a differing count.
    EXPECT_EQ(TovixAlgCoreTvbLoad(ppf, psMem, name.c_str(), 3, 8, 6, 2, 3, 1, 1, 1, 1), TOVIX_TVB_ERR_NULL);
    EXPECT_EQ(TovixAlgCoreTvbLoad(ppc, psMem, name.c_str(), 3, 8, 2, 2, 3), 0);
    // An error from opening the file comes back from the load as it is.
    EXPECT_EQ(TovixAlgCoreTvbLoad(ppc, psMem, path("missing.tvb").c_str(), 3, 8, 2, 2, 3), TOVIX_TVB_ERR_OPEN);
    TovixAlgCoreMemmanFree2D(&ppf, 2, 3, sizeof(float), psMem);
    TovixAlgCoreMemmanFree2D(&ppc, 2, 3, sizeof(tTovixAlgCoreComplex), psMem);
}

// Tests the upper limit of the dimension count with a handmade file, then what the functions
// return for a null handle.
TEST_F(TvbTest, SixteenDimensionsAreReadAndOtherCountsRefused)
{
    std::vector<int> sizes(16, 1);
    // Only the last size differs from 1, so the file holds 3 elements and index 15 must really
    // reach the last size field.
    sizes[15] = 3;
    std::string file = header(1, 4, sizes, "", false) + littleEndian32(7) + littleEndian32(8) + littleEndian32(9);
    writeFileBytes(path("d16.tvb"), file);
    tTovixAlgCoreTvbFileInfo* p = TovixAlgCoreTvbReaderOpen(path("d16.tvb").c_str(), psMem);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(TovixAlgCoreTvbGetError(p), 0);
    EXPECT_EQ(p->iNumDims, 16);
    EXPECT_EQ(TovixAlgCoreTvbGetDimensionSize(p, 15), 3);
    EXPECT_EQ(TovixAlgCoreTvbGetDimensionSize(p, 16), TOVIX_TVB_ERR_DIMENSIONS);
    TovixAlgCoreTvbReaderClose(p, psMem);

    // Closing nothing counts as success, so cleanup code may pass a null handle; the two queries
    // answer -1.
    EXPECT_EQ(TovixAlgCoreTvbReaderClose(nullptr, psMem), 0);
    EXPECT_EQ(TovixAlgCoreTvbWriterClose(nullptr, psMem), 0);
    EXPECT_EQ(TovixAlgCoreTvbGetError(nullptr), -1);
    EXPECT_EQ(TovixAlgCoreTvbGetDimensionSize(nullptr, 0), -1);
}

// Headers that do not fit their file: refused with a message and the code,
// never read past.
TEST_F(TvbTest, MalformedFilesAreRefusedWithAMessage)
{
    // The intact file has 44 bytes: sizes at 15 and 19, closing zero at 23, marker at 24 and four
    // floats from 28. Each damaged copy below changes or cuts one aspect of it, so the code
    // expected can come from that aspect alone.
    const std::string good = header(2, 4, {2, 2}, "", false) + f32(1) + f32(2) + f32(3) + f32(4);
    struct Case
    {
        const char* pcName;
        std::string bytes;
        int iCode;
    };
    std::string badMagic = good;
    badMagic[0] = 'X';
    std::string badOffset = good;
    // 27 is the last byte of the marker, which starts at 24.
    badOffset.replace(8, 4, littleEndian32(27));
    std::string farOffset = good;
    // Close to the largest signed 32-bit value and far behind the 44 bytes of the file.
    farOffset.replace(8, 4, littleEndian32(0x7FFFFFF0));
    std::string lowOffset = good;
    // Points back into the magic at the start of the file, a place that can be read but holds no
    // marker.
    lowOffset.replace(8, 4, littleEndian32(4));
    std::string format4 = good;
    format4[12] = 4;
    std::string size0 = good;
    size0[13] = 0;
    std::string dims0 = good;
    dims0[14] = 0;
    std::string dims17 = good;
    // One more than the 16 dimensions that are still read.
    dims17[14] = 17;
    std::string negative = good;
    negative.replace(15, 4, littleEndian32(static_cast<uint32_t>(-12)));
    std::string huge = good;
    // In 32 bits the product of these two sizes wraps round to 1, which would look like 4 bytes of
    // data and fit the file. The check has to notice the overflow and not just compare the wrapped
    // result.
    huge.replace(15, 4, littleEndian32(0x7FFFFFFF));
    huge.replace(19, 4, littleEndian32(0x7FFFFFFF));
    const Case cases[] = {
        {"empty", "", TOVIX_TVB_ERR_SHORT_HEADER},
        {"short", good.substr(0, 18), TOVIX_TVB_ERR_SHORT_HEADER},
        {"sizes cut", good.substr(0, 20), TOVIX_TVB_ERR_SHORT_HEADER},
        {"magic", badMagic, TOVIX_TVB_ERR_MAGIC},
        {"offset not at marker", badOffset, TOVIX_TVB_ERR_MARKER},
        {"offset beyond file", farOffset, TOVIX_TVB_ERR_MARKER},
        {"offset inside sizes", lowOffset, TOVIX_TVB_ERR_MARKER},
        {"format 4", format4, TOVIX_TVB_ERR_FORMAT},
        {"element size 0", size0, TOVIX_TVB_ERR_FORMAT},
        {"0 dimensions", dims0, TOVIX_TVB_ERR_DIMENSIONS},
        {"17 dimensions", dims17, TOVIX_TVB_ERR_DIMENSIONS},
        {"negative size", negative, TOVIX_TVB_ERR_SIZES},
        {"huge sizes", huge, TOVIX_TVB_ERR_SIZES},
        {"data cut", good.substr(0, good.size() - 1), TOVIX_TVB_ERR_SIZES},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        const std::string name = path("bad.tvb");
        writeFileBytes(name, c.bytes);
        // Set up before the open, because the warning is given during it.
        MessageCapture capture;
        tTovixAlgCoreTvbFileInfo* p = TovixAlgCoreTvbReaderOpen(name.c_str(), psMem);
        // A refused file still gives a handle. It carries the code, has no open stream, and has to
        // be closed as usual.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(TovixAlgCoreTvbGetError(p), c.iCode);
        EXPECT_EQ(p->psFile, nullptr);
        EXPECT_TRUE(capture.contains(name, TOVIX_MESSAGE_WARNING)) << capture.dump();
        float pf[4];
        // The read repeats the code from the open and does not touch the missing stream.
        EXPECT_EQ(TovixAlgCoreTvbReaderRead(p, pf), c.iCode);
        EXPECT_EQ(TovixAlgCoreTvbGetDimensionSize(p, 0), -1);
        TovixAlgCoreTvbReaderClose(p, psMem);
    }
}

TEST_F(TvbTest, RelativeNamesLieInTheBinaryDataFolder)
{
    tTovixAlgCoreGlobals* psGlobals = TovixAlgCoreGetGlobals();
    char* pcSaved = psGlobals->pcBinarydataPath;
    char pcFolder[TOVIX_TEXT_SIZE];
    std::snprintf(pcFolder, sizeof(pcFolder), "%s", folder.c_str());
    // The global now points at a buffer on this function's stack, so it must not keep this value
    // after the test.
    psGlobals->pcBinarydataPath = pcFolder;
    const int iSize = 1;
    int* pi = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pi, 1, sizeof(int), "piOne", psMem), 0);
    pi[0] = 77;
    tTovixAlgCoreTvbFileInfo* p = TovixAlgCoreTvbWriterOpen("relative.tvb", psMem, 1, 1, 4, &iSize, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(TovixAlgCoreTvbWriterWrite(p, pi, 0), 0);
    EXPECT_EQ(TovixAlgCoreTvbWriterClose(p, psMem), 0);
    // Cleared so that the 77 below can only come from the file.
    pi[0] = 0;
    EXPECT_EQ(TovixAlgCoreTvbLoad(pi, psMem, "relative.tvb", 1, 4, 1, 1), 0);
    EXPECT_EQ(pi[0], 77);
    // Put back while pcFolder still exists.
    psGlobals->pcBinarydataPath = pcSaved;
    // Reads the file by its full path, which shows the folder it went to: 24 bytes of header and
    // marker and one 4-byte integer.
    EXPECT_EQ(readFileBytes(path("relative.tvb")).size(), 28u);
    TovixAlgCoreMemmanFree1D(&pi, 1, sizeof(int), psMem);
}

// A file that cannot be created or completed is reported with its name and
// never closes as success.
TEST_F(TvbTest, FailedWritesAreReportedWithTheFileName)
{
    const int piSizes[2] = {0, 4};
    {
        MessageCapture capture;
        const std::string name = path("no_such_folder/x.tvb");
        tTovixAlgCoreTvbFileInfo* p = TovixAlgCoreTvbWriterOpen(name.c_str(), psMem, 2, 2, 4, piSizes, nullptr);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(TovixAlgCoreTvbGetError(p), TOVIX_TVB_ERR_OPEN);
        // The stored open error is returned for a null record as well.
        EXPECT_EQ(TovixAlgCoreTvbWriterAppend(p, nullptr), TOVIX_TVB_ERR_OPEN);
        EXPECT_TRUE(capture.contains(name, TOVIX_MESSAGE_ERROR)) << capture.dump();
        EXPECT_EQ(TovixAlgCoreTvbWriterClose(p, psMem), 0);  // nothing was opened: nothing lost at close
    }
    {
        // /dev/full accepts the open and fails every write.
        MessageCapture capture;
        float pf[4] = {1, 2, 3, 4};
        tTovixAlgCoreTvbFileInfo* p = TovixAlgCoreTvbWriterOpen("/dev/full", psMem, 2, 2, 4, piSizes, nullptr);
        ASSERT_NE(p, nullptr);
        // The result is not checked, because 16 bytes may fit into the stream's buffer and the
        // append then succeeds. The failure shows at the latest when the close writes the buffer
        // out.
        TovixAlgCoreTvbWriterAppend(p, pf);
        EXPECT_NE(TovixAlgCoreTvbWriterClose(p, psMem), 0);
        EXPECT_TRUE(capture.contains("/dev/full", TOVIX_MESSAGE_ERROR)) << capture.dump();
    }
    {
        MessageCapture capture;
        const int piNegative[2] = {-1, 4};
        tTovixAlgCoreTvbFileInfo* p =
            TovixAlgCoreTvbWriterOpen(path("neg.tvb").c_str(), psMem, 2, 2, 4, piNegative, nullptr);
        EXPECT_EQ(TovixAlgCoreTvbGetError(p), TOVIX_TVB_ERR_SIZES);
        TovixAlgCoreTvbWriterClose(p, psMem);
        // piSizes has two entries only, so the count of 17 must be refused before any size is read
        // from it.
        p = TovixAlgCoreTvbWriterOpen(path("d17.tvb").c_str(), psMem, 17, 2, 4, piSizes, nullptr);
        EXPECT_EQ(TovixAlgCoreTvbGetError(p), TOVIX_TVB_ERR_DIMENSIONS);
        TovixAlgCoreTvbWriterClose(p, psMem);
        // One error message for each of the two refused opens.
        EXPECT_EQ(capture.count("", TOVIX_MESSAGE_ERROR), 2) << capture.dump();
    }
}

}  // namespace core_runtime_datafile_test
