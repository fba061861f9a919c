// Recorded ping files: files written by a Python writer (the rows it
// expects computed beside them) read bit-exact with rotation, repair and
// the second receiver's channel limit; truncated, CR/LF and hostile files
// give their results without reading outside a buffer; the folder scan takes
// only regular signal files in listing order.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/runtime/helpers.h"
#include "core/uwsigpro/pelmaron_file.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace
{

class PelmaronFileTest : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        m_pings = m_folder + "pings/";
        ASSERT_EQ(::mkdir(m_pings.c_str(), 0700), 0);
    }
    // Runs the writer into the ping folder; the signal files it listed.
    std::vector<std::string> writeFiles()
    {
        const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/pelmaron_write.py");
        EXPECT_FALSE(script.empty());
        const std::string listed = runPythonScript(script, m_folder + "pelmaron_write.py", m_pings);
        std::istringstream in(listed);
        std::vector<std::string> names;
        for (std::string name; in >> name;)
            names.push_back(name);
        EXPECT_FALSE(names.empty()) << listed;
        return names;
    }
    FILE* open(const std::string& name)
    {
        FILE* pFile = TovixAlgCoreFileOpenRegular((m_pings + name).c_str(), nullptr);
        EXPECT_NE(pFile, nullptr) << name;
        return pFile;
    }
    // The rows equal the writer's float32 file, bit for bit.
    void expectRows(TestRows<float>& rows, const std::string& name)
    {
        const std::string bytes = readFileBytes(m_pings + name);
        ASSERT_EQ(bytes.size(), rows.data.size() * rows.data[0].size() * sizeof(float)) << name;
        size_t uOffset = 0;
        for (size_t r = 0; r < rows.data.size(); ++r)
        {
            const size_t uRow = rows.data[r].size() * sizeof(float);
            EXPECT_EQ(std::memcmp(rows.data[r].data(), bytes.data() + uOffset, uRow), 0) << name << " row " << r;
            uOffset += uRow;
        }
    }
    std::string m_pings;
};

}  // namespace

// Compass 90 with 256 hydrophones moves raw channel 0 to row 64; the first
// receiver's bad channels are means of their neighbours; two pings in a row,
// then no further ping.
TEST_F(PelmaronFileTest, PingsAreRotatedAndRepairedBitExact)
{
    writeFiles();
    FILE* pFile = open("rot.sig");
    ASSERT_NE(pFile, nullptr);
    tTovixUwsigproPelmaronHeader sHeader;
    ASSERT_EQ(TovixUwsigproPelmaronReadHeader(pFile, &sHeader), TOVIX_PELMARON_HEADER_OK);
    EXPECT_EQ(sHeader.iNumHydrophones, 256);
    EXPECT_EQ(sHeader.iSamplesPerPing, 3);
    EXPECT_EQ(sHeader.dReferenceLat, 54.25);
    EXPECT_EQ(sHeader.dReferenceLong, 10.5);
    TestRows<float> re(256, 3), im(256, 3);
    const tTovixUwsigproPelmaronPingLayout sLayout = {256, 3, 90.0, TOVIX_PELMARON_RECEIVER_MOD_1};
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k);
        ASSERT_EQ(TovixUwsigproPelmaronReadPing(pFile, &sLayout, re.ptr(), im.ptr()), TOVIX_PELMARON_PING_OK);
        expectRows(re, "rot_p" + std::to_string(k) + "_re.f32");
        expectRows(im, "rot_p" + std::to_string(k) + "_im.f32");
    }
    EXPECT_EQ(TovixUwsigproPelmaronReadPing(pFile, &sLayout, re.ptr(), im.ptr()), TOVIX_PELMARON_PING_NO_DATA);
    std::fclose(pFile);
}

// The second receiver stores raw channels 0 ... 124 only; the other rows
// keep what they held.
TEST_F(PelmaronFileTest, SecondReceiverKeepsTheRowsAbove124)
{
    writeFiles();
    FILE* pFile = open("mod2.sig");
    ASSERT_NE(pFile, nullptr);
    TestRows<float> re(256, 2, 7.0f), im(256, 2, 7.0f);
    const tTovixUwsigproPelmaronPingLayout sLayout = {256, 2, 0.0, TOVIX_PELMARON_RECEIVER_MOD_2};
    ASSERT_EQ(TovixUwsigproPelmaronReadPing(pFile, &sLayout, re.ptr(), im.ptr()), TOVIX_PELMARON_PING_OK);
    expectRows(re, "mod2_re.f32");
    expectRows(im, "mod2_im.f32");
    std::fclose(pFile);
}

// A ping cut inside a sample keeps the whole samples before the cut and
// says so; "$DATA" and "$SIGNAL_FILE" with a carriage return are no ping and
// no signal file.
TEST_F(PelmaronFileTest, TruncatedAndCarriageReturnFilesAreReportedAndStoreOnlyWholeSamples)
{
    writeFiles();
    const tTovixUwsigproPelmaronPingLayout sLayout = {8, 100, 0.0, TOVIX_PELMARON_RECEIVER_MOD_1};
    TestRows<float> re(8, 100), im(8, 100);
    FILE* pFile = open("trunc.sig");
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(TovixUwsigproPelmaronReadPing(pFile, &sLayout, re.ptr(), im.ptr()), TOVIX_PELMARON_PING_TRUNCATED);
    expectRows(re, "trunc_re.f32");
    expectRows(im, "trunc_im.f32");
    std::fclose(pFile);

    pFile = open("crlfdata.sig");
    ASSERT_NE(pFile, nullptr);
    EXPECT_TRUE(TovixUwsigproPelmaronIsSignalFile(pFile));
    EXPECT_EQ(TovixUwsigproPelmaronReadPing(pFile, &sLayout, re.ptr(), im.ptr()), TOVIX_PELMARON_PING_NO_DATA);
    std::fclose(pFile);
    pFile = open("crlf.sig");
    ASSERT_NE(pFile, nullptr);
    EXPECT_FALSE(TovixUwsigproPelmaronIsSignalFile(pFile));
    tTovixUwsigproPelmaronHeader sHeader;
    EXPECT_EQ(TovixUwsigproPelmaronReadHeader(pFile, &sHeader), TOVIX_PELMARON_HEADER_NOT_SIGNAL_FILE);
    std::fclose(pFile);

    const tTovixUwsigproPelmaronPingLayout asBad[] = {
        {0, 10, 0.0, 0}, {1025, 10, 0.0, 0}, {8, 0, 0.0, 0}, {8, 1000001, 0.0, 0}};
    for (const tTovixUwsigproPelmaronPingLayout& s : asBad)
        EXPECT_EQ(TovixUwsigproPelmaronReadPing(nullptr, &s, nullptr, nullptr), TOVIX_PELMARON_PING_BAD_LAYOUT);
}

// Every header key of a written file; numbers are leading integers.
TEST_F(PelmaronFileTest, HeaderValuesAreReadAsTheFormatSays)
{
    writeFiles();
    FILE* pFile = open("header.sig");
    ASSERT_NE(pFile, nullptr);
    tTovixUwsigproPelmaronHeader s;
    ASSERT_EQ(TovixUwsigproPelmaronReadHeader(pFile, &s), TOVIX_PELMARON_HEADER_OK);
    EXPECT_TRUE(s.bSampleRate && s.bArraySize && s.bStartFrequency && s.bStopFrequency && s.bCentreFrequency &&
                s.bReferenceLat && s.bReferenceLong);
    EXPECT_EQ(s.iSampleRate, 26041);
    EXPECT_EQ(s.iNumHydrophones, 128);
    EXPECT_EQ(s.iSamplesPerPing, 20000);
    EXPECT_EQ(s.iStartFrequency, 91000);
    EXPECT_EQ(s.iStopFrequency, 109000);
    EXPECT_EQ(s.iCentreFrequency, 99500);
    EXPECT_EQ(s.dReferenceLat, -33.875);
    EXPECT_EQ(s.dReferenceLong, 151.2);
    EXPECT_EQ(std::ftell(pFile), 0L);
    std::fclose(pFile);
}

struct HostileHeader
{
    const char* pcName;
    const char* pcText;
    int iResult;
    bool bArraySize;
    bool bSampleRate;
};

// Hostile headers: counts out of range are refused, a line without "=" or
// "*" or without a number counts as absent, a line of 300 characters is
// read in pieces.
TEST_F(PelmaronFileTest, HostileHeadersAreRefusedOrCountAsAbsent)
{
    const std::string longLine = std::string(300, 'x') + "\nSampleRate = 48000\n";
    const HostileHeader cases[] = {
        {"no hydrophones", "Array Size = 0 * 5\n", TOVIX_PELMARON_HEADER_ARRAY_SIZE_OUT_OF_RANGE, true, false},
        {"too many hydrophones", "Array Size = 1025 * 5\n", TOVIX_PELMARON_HEADER_ARRAY_SIZE_OUT_OF_RANGE, true,
         false},
        {"too many samples", "Array Size = 8 * 1000001\n", TOVIX_PELMARON_HEADER_ARRAY_SIZE_OUT_OF_RANGE, true, false},
        {"negative samples", "Array Size = 8 * -3\n", TOVIX_PELMARON_HEADER_ARRAY_SIZE_OUT_OF_RANGE, true, false},
        {"beyond int", "Array Size = 8 * 99999999999\n", TOVIX_PELMARON_HEADER_OK, false, false},
        {"no asterisk", "Array Size = 8 5\n", TOVIX_PELMARON_HEADER_OK, false, false},
        {"asterisk at the end", "Array Size = 8 *", TOVIX_PELMARON_HEADER_OK, false, false},
        {"no equals sign", "Array Size 8 * 5\nSampleRate\n", TOVIX_PELMARON_HEADER_OK, false, false},
        {"equals sign at the end", "SampleRate =", TOVIX_PELMARON_HEADER_OK, false, false},
        {"no number", "SampleRate = fast\n", TOVIX_PELMARON_HEADER_OK, false, false},
        {"long line", longLine.c_str(), TOVIX_PELMARON_HEADER_OK, false, true},
    };
    for (const HostileHeader& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        writeFileBytes(m_pings + "h.sig", std::string("$SIGNAL_FILE\n") + c.pcText);
        FILE* pFile = open("h.sig");
        ASSERT_NE(pFile, nullptr);
        tTovixUwsigproPelmaronHeader s;
        EXPECT_EQ(TovixUwsigproPelmaronReadHeader(pFile, &s), c.iResult);
        EXPECT_EQ(s.bArraySize, c.bArraySize);
        EXPECT_EQ(s.bSampleRate, c.bSampleRate);
        std::fclose(pFile);
    }
}

// The scan lists the signal files in the order of the folder's listing and
// passes over what is no regular file of the folder: a FIFO (without
// blocking on it), a folder, a link to a signal file elsewhere, a name of
// 100 characters, a file that is no signal file.
TEST_F(PelmaronFileTest, ScanTakesRegularSignalFilesOfTheFolderInListingOrder)
{
    ASSERT_EQ(::mkfifo((m_pings + "fifo.sig").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((m_pings + "sub.sig").c_str(), 0700), 0);
    writeFileBytes(m_folder + "outside.sig", "$SIGNAL_FILE\n");
    ASSERT_EQ(::symlink((m_folder + "outside.sig").c_str(), (m_pings + "link.sig").c_str()), 0);
    writeFileBytes(m_pings + std::string(100, 'n'), "$SIGNAL_FILE\n");
    writeFileBytes(m_pings + "notes.txt", "no signal file\n");
    const std::vector<std::string> listed = writeFiles();

    tTovixUwsigproPelmaronFileList sList;
    ASSERT_EQ(TovixUwsigproPelmaronScan(m_pings.c_str(), &sList), 0);
    std::vector<std::string> scanned;
    for (int i = 0; i < sList.iNumFiles; ++i)
        scanned.push_back(sList.aacNames[i]);
    EXPECT_EQ(scanned, listed);
    EXPECT_EQ(scanned.size(), 5u);

    EXPECT_EQ(TovixUwsigproPelmaronScan((m_folder + "missing/").c_str(), &sList), -1);
    EXPECT_EQ(sList.iNumFiles, 0);
}
