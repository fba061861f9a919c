// The routing matrix between device channels and core groups: default
// mapping, summing with gains, group switches, hidden channels and the io.ini
// text written and read back.

#include "io/io_signal_mapper.h"

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "io/io_types.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace io_io_signal_mapper_test {

namespace
{

const int kF = 16;

struct Rows
{
    Rows(int iRows, int iCols) : data(static_cast<size_t>(iRows), std::vector<float>(static_cast<size_t>(iCols), 0.0f))
    {
        for (auto& r : data)
            ptrs.push_back(r.data());
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> ptrs;
};

QStringList table(const char* const* ppc, int n)
{
    QStringList l;
    for (int i = 0; i < n; i++)
        l << QString::fromLatin1(ppc[i]);
    return l;
}

class IOSignalMapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        folder = m_dir.path().toStdString() + "/";
        m_config.reset(new ScopedConfigPath(folder));
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", kF, 16000.0f);
    }
    void TearDown() override
    {
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
        TovixAlgCoreMemmanDeinit(psRoot);
        m_config.reset();
    }
    void writeIoIni(const std::string& text) { writeFileBytes(folder + "io.ini", text); }

    // Input mapper: devices (Soundcard 2 channels, File 1) to core input
    // groups (AudioIn 1, StdMicIn 3).
    std::unique_ptr<IOSignalMapper> inputMapper()
    {
        const std::vector<int> devices = {2, 1, 0, 0, 0, 0, 0};
        const std::vector<int> groups = {0, 1, 0, 0, 0, 3, 0, 0};
        return std::unique_ptr<IOSignalMapper>(new IOSignalMapper(
            psRoot, psRootProfiler, kF, 16000.0f, 3, 4, devices, table(IOTypeNames, IO_NUM_TYPES),
            table(IOTypeNameKeys, IO_NUM_TYPES), groups, table(IOChannelGroupInNames, IO_NUM_CHANNEL_GROUPS),
            table(IOChannelGroupInKeys, IO_NUM_CHANNEL_GROUPS), QStringLiteral("Input")));
    }
    // Output mapper: core output groups (HpOut 2) to devices (Soundcard 3).
    std::unique_ptr<IOSignalMapper> outputMapper()
    {
        const std::vector<int> groups = {0, 2, 0, 0, 0, 0, 0, 0};
        const std::vector<int> devices = {3, 0, 0, 0, 0, 0, 0};
        return std::unique_ptr<IOSignalMapper>(new IOSignalMapper(
            psRoot, psRootProfiler, kF, 16000.0f, 2, 3, groups, table(IOChannelGroupOutNames, IO_NUM_CHANNEL_GROUPS),
            table(IOChannelGroupOutKeys, IO_NUM_CHANNEL_GROUPS), devices, table(IOTypeNames, IO_NUM_TYPES),
            table(IOTypeNameKeys, IO_NUM_TYPES), QStringLiteral("Output")));
    }

    QTemporaryDir m_dir;
    std::string folder;
    std::unique_ptr<ScopedConfigPath> m_config;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
};

// Column c carries the ramp (c + 1) * 1000 + n, distinct in every sample.
Rows rampInputs(int iColumns)
{
    Rows in(iColumns, kF);
    for (int c = 0; c < iColumns; c++)
        for (int n = 0; n < kF; n++)
            in.data[static_cast<size_t>(c)][static_cast<size_t>(n)] = static_cast<float>((c + 1) * 1000 + n);
    return in;
}

} // namespace

// Each case: io.ini text, then per row the expected (column, gain) terms.
// The reference sums in double; the mapper sums at most two float products,
// so the tolerance is two roundings of the largest term (2^-23 relative).
TEST_F(IOSignalMapperTest, RowsAreTheSumsOfTheirActiveEnabledColumns)
{
    struct Term
    {
        int column;
        double gain;
    };
    struct Case
    {
        const char* name;
        std::string ini;
        std::vector<std::vector<Term>> rows;  // 4 rows
    };
    const double kHalf = std::pow(10.0, -6.0206 / 20.0);
    const std::vector<Case> cases = {
        {"identity default", "", {{{0, 1.0}}, {{1, 1.0}}, {{2, 1.0}}, {}}},
        {"summed gains",
         "Input bActive Soundcard 1 AudioIn 0 = true\nInput fGain Soundcard 1 AudioIn 0 = -6.0206\n"
         "Input fGain File 0 StdMicIn 1 = 6\n",
         {{{0, 1.0}, {1, kHalf}}, {{1, 1.0}}, {{2, std::pow(10.0, 0.3)}}, {}}},
        {"row group off", "Input bGeneralActiveOut StdMicIn = false\n", {{{0, 1.0}}, {}, {}, {}}},
        {"column group off", "Input bGeneralActiveIn Soundcard = false\n", {{}, {}, {{2, 1.0}}, {}}},
        {"hidden column skipped by the default",
         "Input bShowIn Soundcard 0 = false\n", {{{1, 1.0}}, {{2, 1.0}}, {}, {}}},
        {"hidden column routed explicitly",
         "Input bShowIn Soundcard 0 = false\nInputbActiveSoundcard0StdMicIn2=true\n",
         {{{1, 1.0}}, {{2, 1.0}}, {}, {{0, 1.0}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        writeIoIni(c.ini);
        auto mapper = inputMapper();
        Rows in = rampInputs(3);
        Rows out(4, kF);
        for (auto& r : out.data)
            std::fill(r.begin(), r.end(), -7.0f);  // every row is overwritten
        mapper->mapFrame(kF, in.ptrs.data(), out.ptrs.data());
        for (int r = 0; r < 4; r++)
            for (int n = 0; n < kF; n++)
            {
                double expected = 0.0;
                double largest = 0.0;
                for (const Term& t : c.rows[static_cast<size_t>(r)])
                {
                    const double term = t.gain * in.data[static_cast<size_t>(t.column)][static_cast<size_t>(n)];
                    expected += term;
                    largest = std::max(largest, std::fabs(term));
                }
                EXPECT_NEAR(out.data[static_cast<size_t>(r)][static_cast<size_t>(n)], expected,
                            2.0 * largest * std::ldexp(1.0, -23))
                    << "row " << r << " sample " << n;
            }
    }
}

// The output mapper hides device rows: the k-th core output feeds the k-th
// shown device output; a switch changed by the page acts on the next frame.
TEST_F(IOSignalMapperTest, HiddenDeviceOutputsAndPageSwitches)
{
    writeIoIni("Output bShowOut Soundcard 0 = false\n");
    auto mapper = outputMapper();
    EXPECT_FALSE(mapper->showOut(0));
    EXPECT_TRUE(mapper->showOut(1));
    Rows in = rampInputs(2);
    Rows out(3, kF);
    mapper->mapFrame(kF, in.ptrs.data(), out.ptrs.data());
    EXPECT_EQ(out.data[0], std::vector<float>(kF, 0.0f));
    EXPECT_EQ(out.data[1], in.data[0]);
    EXPECT_EQ(out.data[2], in.data[1]);

    mapper->setGroupActiveIn(IO_GROUP_AUDIO, false);
    mapper->mapFrame(kF, in.ptrs.data(), out.ptrs.data());
    EXPECT_EQ(out.data[1], std::vector<float>(kF, 0.0f));
    mapper->setGroupActiveIn(IO_GROUP_AUDIO, true);
    mapper->setCellActive(0, 1, true);
    mapper->setCellGain(0, 1, 2.0f);
    mapper->mapFrame(kF, in.ptrs.data(), out.ptrs.data());
    for (int n = 0; n < kF; n++)
        EXPECT_EQ(out.data[0][static_cast<size_t>(n)], 2.0f * in.data[1][static_cast<size_t>(n)]);
}

// The text written from live values, read by a new mapper and written again
// is the same; -300 dB comes back as 1e-15, an alias with blanks and ';'
// survives, and the key layout is the one the file format fixes.
TEST_F(IOSignalMapperTest, IniTextRoundTripsThroughANewMapper)
{
    writeIoIni("Input qAlias Soundcard 1 = \"left ear; front\"\nInput qAlias StdMicIn 2 = Mic3\n"
               "Input bShowIn File 2 = false\n");
    auto first = inputMapper();
    EXPECT_EQ(first->aliasIn(1).toStdString(), "left ear; front");
    EXPECT_EQ(first->aliasOut(3).toStdString(), "Mic3");
    first->setCellGain(1, 0, 1e-15f);
    first->setCellActive(1, 0, true);
    first->setGroupActiveOut(IO_GROUP_AUDIO, false);
    const QString text = first->generateIniText();
    const std::string s = text.toStdString();
    EXPECT_NE(s.find("Input fGain      Soundcard 0    StdMicIn 0   = -300\r\n"), std::string::npos);
    EXPECT_NE(s.find("Input bActive    Soundcard 0    AudioIn 0    = true\r\n"), std::string::npos);
    EXPECT_NE(s.find("Input fGain      Soundcard 0    AudioIn 0    = 0\r\n"), std::string::npos);
    EXPECT_NE(s.find("Input bGeneralActiveOut AudioIn     = false\r\n"), std::string::npos);
    EXPECT_NE(s.find("Input bGeneralActiveIn  Soundcard   = true\r\n"), std::string::npos);
    EXPECT_NE(s.find("Input bShowIn File 2           = false\r\n"), std::string::npos);
    EXPECT_EQ(s.find("HydrIn"), std::string::npos);  // empty groups write nothing

    writeIoIni(s);
    auto second = inputMapper();
    EXPECT_EQ(second->generateIniText().toStdString(), s);
    EXPECT_NEAR(second->cellGain(1, 0), 1e-15, 1e-15 * 1e-5);
    EXPECT_EQ(second->aliasIn(1).toStdString(), "left ear; front");
    EXPECT_FALSE(second->groupActiveOut(IO_GROUP_AUDIO));
    EXPECT_FALSE(second->showIn(2));
}

// More device channels than the groups hold: the channel outside them has
// no keys (no cell, no hidden-channel flag, no alias) and no group switch
// names it; the text of the others reads back the same.
TEST_F(IOSignalMapperTest, AChannelOutsideTheGroupsHasNoKeys)
{
    const std::vector<int> devices = {2, 0, 0, 0, 0, 0, 0};  // three channels, two in a group
    const std::vector<int> groups = {0, 1, 0, 0, 0, 0, 0, 0};
    auto make = [&]() {
        return std::unique_ptr<IOSignalMapper>(new IOSignalMapper(
            psRoot, psRootProfiler, kF, 16000.0f, 3, 1, devices, table(IOTypeNames, IO_NUM_TYPES),
            table(IOTypeNameKeys, IO_NUM_TYPES), groups, table(IOChannelGroupInNames, IO_NUM_CHANNEL_GROUPS),
            table(IOChannelGroupInKeys, IO_NUM_CHANNEL_GROUPS), QStringLiteral("Input")));
    };
    writeIoIni("");
    auto first = make();
    first->setCellGain(0, 1, 0.5f);
    const std::string s = first->generateIniText().toStdString();
    EXPECT_NE(s.find("Input fGain      Soundcard 1    AudioIn 0    = -6.0206\r\n"), std::string::npos) << s;
    EXPECT_EQ(s.find("Soundcard 2"), std::string::npos) << s;
    EXPECT_EQ(s.find("Soundcard 0    AudioIn 1"), std::string::npos) << s;
    size_t iLines = 0;
    for (size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at + 2))
        ++iLines;
    // Header 5, switches 2, blank, 2 cells of 3 lines, aliases 2 + blank,
    // 1 + blank, flags 2 + blank.
    EXPECT_EQ(iLines, 5u + 2 + 1 + 6 + 3 + 2 + 3) << s;
    writeIoIni(s);
    auto second = make();
    EXPECT_EQ(second->generateIniText().toStdString(), s);
    EXPECT_NEAR(second->cellGain(0, 1), 0.5, 1e-6);
    EXPECT_TRUE(second->showIn(2));
    EXPECT_TRUE(second->aliasIn(2).isEmpty());
}

TEST_F(IOSignalMapperTest, GroupOfChannelSkipsEmptyGroups)
{
    const std::vector<int> counts = {0, 2, 0, 1};
    const int expected[] = {1, 1, 3, -1};
    for (int n = 0; n < 4; n++)
        EXPECT_EQ(IOSignalMapper::findGroupOfChannel(n, counts), expected[n]) << n;
    EXPECT_EQ(IOSignalMapper::firstChannelOfGroup(3, counts), 2);
    EXPECT_EQ(IOSignalMapper::firstChannelOfGroup(0, counts), 0);
}

// A mapper without channels writes only its header and four empty lines.
TEST_F(IOSignalMapperTest, EmptyMapperText)
{
    const std::vector<int> none(7, 0);
    const std::vector<int> noGroups(8, 0);
    IOSignalMapper mapper(psRoot, psRootProfiler, kF, 16000.0f, 0, 0, none, table(IOTypeNames, IO_NUM_TYPES),
                          table(IOTypeNameKeys, IO_NUM_TYPES), noGroups,
                          table(IOChannelGroupInNames, IO_NUM_CHANNEL_GROUPS),
                          table(IOChannelGroupInKeys, IO_NUM_CHANNEL_GROUPS), QStringLiteral("Input"));
    const QString rule = QStringLiteral("%") + QString(113, QLatin1Char('-'));
    EXPECT_EQ(mapper.generateIniText(), rule + "\r\n% Signalmapper Input\r\n% <> bActive = true/false \r\n"
                                                "% <> fGain = <value>      %in dB \r\n" +
                                            rule + "\r\n\r\n\r\n\r\n\r\n");
}

}  // namespace io_io_signal_mapper_test
