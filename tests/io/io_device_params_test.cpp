// The parameter tables of the I/O devices through the devices' own writers
// and readers: every key of every table, given a value unlike the one it
// has, is written by a device's section writer into io.ini and read back by
// a fresh device of the same kind, which then holds the same values.

#include "io/io_abstract.h"
#include "io/io_async_abstract.h"
#include "io/io_demetec.h"
#include "io/io_ecg_bt12.h"
#include "io/io_file.h"
#include "io/io_gps_async.h"
#include "io/io_ni.h"
#include "io/io_portaudio.h"
#include "io/io_signal_mapper.h"
#include "io/io_types.h"
#include "io/io_udp.h"

#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core_fixture.h"
#include "param_roundtrip_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A device whose readers the test calls as init would (the common section
// first, then the device's own keys), without opening the device.
template <class D>
class Reading : public D
{
public:
    using D::D;
    void readAll()
    {
        this->readCommonIni();
        this->readIni();
    }
};

struct DeviceCase
{
    const char* name;
    std::function<IOAbstract*(TestCore&)> make;  // a Reading<...> of the device
    std::function<void(IOAbstract*)> read;
    std::vector<const tTovixAlgCoreParamTable*> tables;     // the base's, over IOAbstract
    std::vector<const tTovixAlgCoreParamTable*> ownTables;  // the device's, over the device
    std::map<std::string, double> fixed;       // counts the test sets
    std::map<std::string, std::string> texts;  // values of the devices' own types ("%d": the item's row)
    std::string setup;  // io.ini the writer is read from first (its lists sized as init sizes them)
};

template <class D, class... A>
DeviceCase deviceCase(const char* name, std::vector<const tTovixAlgCoreParamTable*> tables,
                      std::vector<const tTovixAlgCoreParamTable*> ownTables, std::map<std::string, double> fixed,
                      std::map<std::string, std::string> texts, std::string setup, A... args)
{
    return DeviceCase{name,
                      [=](TestCore& t) -> IOAbstract* { return new Reading<D>(t.psRoot, t.psRootProfiler, args...); },
                      [](IOAbstract* p) { static_cast<Reading<D>*>(p)->readAll(); },
                      tables,
                      ownTables,
                      fixed,
                      texts,
                      setup};
}

const std::map<std::string, std::string> kEqualizerTypes = {{"eEqualizerInputType", "FIR"},
                                                            {"eEqualizerOutputType", "FIR"}};

std::map<std::string, std::string> with(std::map<std::string, std::string> a,
                                        const std::map<std::string, std::string>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

std::vector<DeviceCase> deviceCases()
{
    const tTovixAlgCoreParamTable* common = IOAbstract::commonParamTable();
    const tTovixAlgCoreParamTable* slave = IOAbstract::slaveParamTable();
    const tTovixAlgCoreParamTable* channels = IOAbstract::channelParamTable();
    return {
        deviceCase<IOFile>("file", {common, slave, channels}, {IOFile::paramTable(), IOFile::fileParamTable()},
                           {{"iNumChannelsIn", 3}},
                           with(kEqualizerTypes, {{"pcFileDir%d", "/data/take %d/"}, {"pcFileName%d", "ch%d.wav"}}),
                           "FILE iNumChannelsIn = 3\r\n", 48000.0f, 64.0f),
        deviceCase<IOPortaudio>("sound card", {common, slave}, {IOPortaudio::paramTable()}, {},
                                with(kEqualizerTypes, {{"pcAudioDriver", "JACK"}}), "", 48000.0f, 64.0f),
        deviceCase<IONi>("NI", {common, slave}, {}, {}, kEqualizerTypes, "", 48000.0f, 64.0f),
        // The amplifier's section holds none of the common keys.
        deviceCase<IODemetec>("EEG amplifier", {slave, channels}, {IODemetec::paramTable()}, {},
                              with(kEqualizerTypes, {{"QHostAddress", "10.1.2.3"},
                                                     {"QClientAddress", "10.1.2.4"},
                                                     {"iPortClient", "1234"},
                                                     {"iPortHost", "4321"}}),
                              "", 256.0f, 256.0f),
        deviceCase<IOEcgBt12>("ECG", {common, slave, channels}, {IOEcgBt12::paramTable()}, {{"iNumChannelsIn", 8}},
                              with(kEqualizerTypes, {{"pcPortName", "ttyS7"}}), "", 500.0f, 32.0f),
        // A slave stream runs at the master's rate and frameshift: no slave
        // keys.  Several sources: their count is read, the input count is
        // the sum of the sources' channels (two sources of one and two
        // channels here).  The protocol version is read but not written: it
        // keeps its value.
        deviceCase<IOUdp>("UDP", {common, channels},
                          {IOUdp::paramTable(), IOUdp::sourcesParamTable(), IOUdp::sourceItemsParamTable()},
                          {{"iNumChannelsOut", 3},
                           {"bMultipleSourcesEnabled", 1},
                           {"iNumSources", 2},
                           {"iProtocolVersion", 1}},
                          with(kEqualizerTypes, {{"iPortOut", "12001"},
                                                 {"iPortIn", "12000"},
                                                 {"pcSourceAddressForSource%d", "192.168.7.1%d"},
                                                 {"pcSourceNameSource%d", "source %d"}}),
                          "UDP bMultipleSourcesEnabled = true\r\nUDP iNumSources = 2\r\n"
                          "UDP iNumChannelsSource0 = 1\r\nUDP iNumChannelsSource1 = 2\r\n",
                          48000.0f, 64.0f),
    };
}

}  // namespace

TEST(IoDeviceParams, EveryKeyOfEveryDeviceRoundTripsThroughItsWriterAndReader)
{
    for (const DeviceCase& d : deviceCases())
    {
        SCOPED_TRACE(d.name);
        TestCore test;
        ASSERT_TRUE(test.start({{"io.ini", d.setup}}));
        std::unique_ptr<IOAbstract> writer(d.make(test));
        if (!d.setup.empty())
            d.read(writer.get());
        // The base's tables over the base's part, the device's over the
        // whole device (which may start elsewhere).
        struct Part
        {
            const tTovixAlgCoreParamTable* psTable;
            bool bOwn;
        };
        std::vector<Part> parts;
        for (const tTovixAlgCoreParamTable* p : d.tables)
            parts.push_back({p, false});
        for (const tTovixAlgCoreParamTable* p : d.ownTables)
            parts.push_back({p, true});
        auto owner = [](IOAbstract* p, bool bOwn) -> void* { return bOwn ? dynamic_cast<void*>(p) : p; };
        for (const Part& part : parts)
        {
            for (int k = 0; k < part.psTable->iNumParams; ++k)
                EXPECT_TRUE(TovixAlgCoreParamSpellingsConsistent(&part.psTable->psParams[k]))
                    << part.psTable->pcName << ": " << part.psTable->psParams[k].pcKey;
            setParamTestValues(part.psTable, owner(writer.get(), part.bOwn), 1.0f, 1, d.fixed, d.texts);
        }
        const QString text = writer->writeIni();
        writeFileBytes(test.folder + "io.ini", text.toStdString());
        MessageCapture messages;
        std::unique_ptr<IOAbstract> reader(d.make(test));
        d.read(reader.get());
        EXPECT_EQ(messages.count("", TOVIX_MESSAGE_WARNING), 0) << messages.dump();
        EXPECT_EQ(messages.count("", TOVIX_MESSAGE_ERROR), 0) << messages.dump();
        for (const Part& part : parts)
        {
            const QStringList differences = paramDifferences(part.psTable, owner(writer.get(), part.bOwn),
                                                             owner(reader.get(), part.bOwn), 1.0f, 1);
            EXPECT_TRUE(differences.isEmpty()) << part.psTable->pcName << ":\n"
                                               << differences.join('\n').toStdString() << "\n"
                                               << text.toStdString();
        }
        // Written again by the fresh device: the same text.
        EXPECT_EQ(reader->writeIni(), text);
    }
}

// The signal mappers of both directions: every switch, cell, gain, alias and
// hidden channel, given a value unlike its own, written into io.ini and read
// by a fresh mapper of the same layout, which then holds the same values and
// writes the same text.  The groups include empty ones (they have no keys)
// and groups of several channels (indices within the group in the cells'
// keys, over all groups in the hidden channels').
TEST(IoDeviceParams, EverySignalMapperKeyRoundTrips)
{
    auto texts = [](const char* const* ppc, int n) {
        QStringList l;
        for (int i = 0; i < n; i++)
            l << QString::fromLatin1(ppc[i]);
        return l;
    };
    const QStringList typeNames = texts(IOTypeNames, IO_NUM_TYPES);
    const QStringList typeKeys = texts(IOTypeNameKeys, IO_NUM_TYPES);
    const std::vector<int> devicesIn = {2, 1, 0, 0, 0, 0, 0};
    const std::vector<int> coreIn = {0, 1, 0, 0, 0, 2, 0, 0};
    const std::vector<int> coreOut = {0, 2, 0, 0, 0, 1, 0, 0};
    const std::vector<int> devicesOut = {1, 0, 0, 0, 2, 0, 0};
    struct Side
    {
        const char* direction;
        std::function<IOSignalMapper*(TestCore&)> make;
    };
    const Side sides[] = {
        {"Input",
         [&](TestCore& t) {
             return new IOSignalMapper(t.psRoot, t.psRootProfiler, 16, 16000.0f, 3, 3, devicesIn, typeNames, typeKeys,
                                       coreIn, texts(IOChannelGroupInNames, IO_NUM_CHANNEL_GROUPS),
                                       texts(IOChannelGroupInKeys, IO_NUM_CHANNEL_GROUPS), QStringLiteral("Input"));
         }},
        {"Output",
         [&](TestCore& t) {
             return new IOSignalMapper(t.psRoot, t.psRootProfiler, 16, 16000.0f, 3, 3, coreOut,
                                       texts(IOChannelGroupOutNames, IO_NUM_CHANNEL_GROUPS),
                                       texts(IOChannelGroupOutKeys, IO_NUM_CHANNEL_GROUPS), devicesOut, typeNames,
                                       typeKeys, QStringLiteral("Output"));
         }},
    };
    const tTovixAlgCoreParamTable* tables[] = {IOSignalMapper::showParamTable(), IOSignalMapper::paramTable()};
    for (const Side& side : sides)
    {
        SCOPED_TRACE(side.direction);
        TestCore test;
        ASSERT_TRUE(test.start({{"io.ini", ""}}));
        std::unique_ptr<IOSignalMapper> writer(side.make(test));
        int iElements = 0;
        for (const tTovixAlgCoreParamTable* psTable : tables)
        {
            for (int k = 0; k < psTable->iNumParams; ++k)
                EXPECT_TRUE(TovixAlgCoreParamSpellingsConsistent(&psTable->psParams[k]))
                    << psTable->pcName << ": " << psTable->psParams[k].pcKey;
            setParamTestValues(psTable, writer.get(), 1.0f, 1, {}, {{"qAlias%s%d", "seat %d; left"}});
            iElements += paramElementCount(psTable, writer.get());
        }
        // 3 hidden-channel flags, 7 + 8 group switches, 9 cells of two
        // values, 3 + 3 aliases.
        EXPECT_EQ(iElements, 3 + 15 + 18 + 6);
        const QString text = writer->generateIniText();
        writeFileBytes(test.folder + "io.ini", text.toStdString());
        MessageCapture messages;
        std::unique_ptr<IOSignalMapper> reader(side.make(test));
        EXPECT_EQ(messages.count("", TOVIX_MESSAGE_WARNING), 0) << messages.dump();
        for (const tTovixAlgCoreParamTable* psTable : tables)
        {
            const QStringList differences = paramDifferences(psTable, writer.get(), reader.get(), 1.0f, 1);
            EXPECT_TRUE(differences.isEmpty()) << psTable->pcName << ":\n"
                                               << differences.join('\n').toStdString() << "\n"
                                               << text.toStdString();
        }
        EXPECT_EQ(reader->generateIniText(), text);
    }
}

// The receivers of the asynchronous GPS device: counts and every receiver's
// keys, through the device's writer and a fresh device's init.
TEST(IoDeviceParams, EveryGpsReceiverKeyRoundTrips)
{
    TestCore test;
    ASSERT_TRUE(test.start({{"io.ini", "AGPS NumberOfInputs = 3\n"}}));
    std::unique_ptr<IOGpsAsync> writer(new IOGpsAsync(test.psRoot, test.psRootProfiler));
    ASSERT_EQ(writer->init(), 0);
    ASSERT_EQ(writer->numSources(), 3);
    const tTovixAlgCoreParamTable* psSources = IOGpsAsync::sourceParamTable();
    for (int k = 0; k < psSources->iNumParams; ++k)
        EXPECT_TRUE(TovixAlgCoreParamSpellingsConsistent(&psSources->psParams[k])) << psSources->psParams[k].pcKey;
    std::vector<IOGpsAsyncSource*> written;
    for (int j = 0; j < 3; ++j)
    {
        IOGpsAsyncSource* s = writer->source(j);
        ASSERT_NE(s, nullptr);
        written.push_back(s);
    }
    for (int j = 0; j < 3; ++j)
        setParamTestValues(psSources, written[static_cast<size_t>(j)], 1.0f, 1,
                           {{"UserDefinedId", 20 + j}, {"ConnectionRetries", 7 + j}},
                           {{"IPAddress", "10.0.0." + std::to_string(5 + j)}});
    const QString text = writer->writeIni();
    writeFileBytes(test.folder + "io.ini", text.toStdString());
    MessageCapture messages;
    std::unique_ptr<IOGpsAsync> reader(new IOGpsAsync(test.psRoot, test.psRootProfiler));
    ASSERT_EQ(reader->init(), 0);
    EXPECT_EQ(messages.count("", TOVIX_MESSAGE_WARNING), 0) << messages.dump();
    ASSERT_EQ(reader->numSources(), 3) << text.toStdString();
    for (int j = 0; j < 3; ++j)
    {
        const IOGpsAsyncSource* s = reader->source(j);
        ASSERT_NE(s, nullptr) << text.toStdString();
        const QStringList differences = paramDifferences(psSources, written[static_cast<size_t>(j)], s, 1.0f, 1);
        EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString() << "\n" << text.toStdString();
    }
    EXPECT_EQ(reader->writeIni(), text);
}
