// The OSC packet layer: the worked byte sequences of the mixer commands and
// of every argument type, and a table of messages read back by an
// independent decoder (osc_decode.py).

#include "connections/osc/osc_packet.h"

#include "osc_peer_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

QByteArray oscBytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(static_cast<char>(b));
    return out;
}

QByteArray encodeMessage(const QString& address, const QVector<QVariant>& args)
{
    OSCMessage m(address);
    for (const QVariant& v : args)
        m.addArgument(v);
    return m.toByteArray();
}

}  // namespace

// The byte sequences the mixer commands and the type cases must give.
TEST(OscPacket, WorkedEncodingsByteForByte)
{
    struct Case
    {
        const char* pcName;
        QString address;
        QVector<QVariant> args;
        QByteArray expected;
    };
    const QVariantList emptyList;
    const QVariantList falseAndFive{QVariant(false), QVariant(5)};
    const Case cases[] = {
        {"gain 0.5", QStringLiteral("/2/gain"), {QVariant(0.5f)},
         oscBytes({0x2F, 0x32, 0x2F, 0x67, 0x61, 0x69, 0x6E, 0x00, 0x2C, 0x66, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00})},
        {"volume 0.5", QStringLiteral("/2/volume"), {QVariant(0.5f)},
         QByteArray("/2/volume\0\0\0,f\0\0", 16) + oscBytes({0x3F, 0, 0, 0})},
        {"four characters: four NULs", QStringLiteral("/abc"), {}, QByteArray("/abc\0\0\0\0,\0\0\0", 12)},
        {"empty address", QString(), {}, QByteArray("\0\0\0\0,\0\0\0", 8)},
        {"true and 7", QStringLiteral("/x"), {QVariant(true), QVariant(7)},
         QByteArray("/x\0\0", 4) + oscBytes({0x2C, 0x54, 0x69, 0x00, 0, 0, 0, 7})},
        {"empty array", QStringLiteral("/x"), {QVariant(emptyList)}, QByteArray("/x\0\0,[]\0", 8)},
        {"array false, 5", QStringLiteral("/x"), {QVariant(falseAndFive)},
         QByteArray("/x\0\0,[Fi]\0\0\0", 12) + oscBytes({0, 0, 0, 5})},
        {"int -2", QStringLiteral("/x"), {QVariant(-2)}, QByteArray("/x\0\0,i\0\0", 8) + oscBytes({0xFF, 0xFF, 0xFF, 0xFE})},
        {"long long 1", QStringLiteral("/x"), {QVariant(static_cast<qlonglong>(1))},
         QByteArray("/x\0\0,h\0\0", 8) + oscBytes({0, 0, 0, 0, 0, 0, 0, 1})},
        {"char A", QStringLiteral("/x"), {QVariant(QChar(QLatin1Char('A')))},
         QByteArray("/x\0\0,c\0\0", 8) + oscBytes({0, 0, 0, 0x41})},
        {"double 1.0", QStringLiteral("/x"), {QVariant(1.0)},
         QByteArray("/x\0\0,d\0\0", 8) + oscBytes({0x3F, 0xF0, 0, 0, 0, 0, 0, 0})},
        {"string of four", QStringLiteral("/x"), {QVariant(QStringLiteral("abcd"))},
         QByteArray("/x\0\0,s\0\0abcd\0\0\0\0", 16)},
        {"unsigned and byte array left out", QStringLiteral("/x"),
         {QVariant(7u), QVariant(QByteArray("zz")), QVariant(3)}, QByteArray("/x\0\0,i\0\0", 8) + oscBytes({0, 0, 0, 3})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        EXPECT_EQ(encodeMessage(c.address, c.args).toHex(' ').toStdString(), c.expected.toHex(' ').toStdString());
    }
    // The mixer commands' lengths.
    EXPECT_EQ(encodeMessage(QStringLiteral("/setBankStart"), {QVariant(3.0f)}).size(), 24);
    EXPECT_EQ(encodeMessage(QStringLiteral("/2/busInput"), {QVariant(1.0f)}).size(), 20);
}

// A null argument is not added; the encoding is made once: an argument
// added after the first call does not reach it.
TEST(OscPacket, NullArgumentsAreNotAddedAndTheEncodingIsMadeOnce)
{
    OSCMessage m(QStringLiteral("/2/gain"));
    m.addArgument(QVariant());
    m.addArgument(QVariant(QString()));
    EXPECT_TRUE(m.arguments().isEmpty());
    m.addArgument(QVariant(0.5f));
    const QByteArray first = m.toByteArray();
    m.addArgument(QVariant(7));
    EXPECT_EQ(m.arguments().size(), 2);
    EXPECT_EQ(m.toByteArray(), first);
    EXPECT_EQ(first.size(), 16);
}

// Messages of every type, nested arrays, multi-byte UTF-8 and lengths on
// every alignment, read back by the independent decoder: same address,
// tags and values (floats exactly, as their single-precision values).
TEST(OscPacket, AnIndependentDecoderReadsEveryTypeBack)
{
    const QVariantList nested{QVariant(1), QVariant(QVariantList{QVariant(true), QVariant(QStringLiteral("in"))}),
                              QVariant(), QVariant(2.5)};
    struct Case
    {
        QString address;
        QVector<QVariant> args;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("/2/gain"), {QVariant(0.5f)}, "/2/gain|f|0.5"},
        {QStringLiteral("/setBankStart"), {QVariant(3.0f)}, "/setBankStart|f|3.0"},
        {QStringLiteral("/a"), {}, "/a|"},
        {QStringLiteral("/ab"), {QVariant(-2), QVariant(static_cast<qlonglong>(-5000000000LL))}, "/ab|ih|-2|-5000000000"},
        {QStringLiteral("/abc"), {QVariant(1.0), QVariant(QChar(0x00E9))}, "/abc|dc|1.0|'\xC3\xA9'"},
        {QString::fromUtf8("/gr\xC3\xBC\xC3\x9F"), {QVariant(QStringLiteral("x")), QVariant(QStringLiteral("four"))},
         "/gr\xC3\xBC\xC3\x9F|ss|'x'|'four'"},
        {QStringLiteral("/n"), {QVariant(nested), QVariant(false)}, "/n|[i[Ts]d]F|[1,[True,'in'],2.5]|False"},
        {QStringLiteral("/f"), {QVariant(0.1f), QVariant(-65.0f)}, "/f|ff|0.10000000149011612|-65.0"},
    };
    std::vector<QByteArray> packets;
    for (const Case& c : cases)
        packets.push_back(encodeMessage(c.address, c.args));
    const std::vector<std::string> got = decodeOscPackets(packets);
    ASSERT_EQ(got.size(), cases.size());
    for (size_t i = 0; i < cases.size(); i++)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i], cases[i].expected);
    }
}

// Patching the float bytes of a message encoded once gives the bytes of a
// fresh message, for every float the mixer control can send.
TEST(OscPacket, PatchedFloatEqualsAFreshEncoding)
{
    OSCMessage templ(QStringLiteral("/2/gain"));
    templ.addArgument(QVariant(0.0f));
    const QByteArray base = templ.toByteArray();
    for (float f : {0.0f, -0.0f, 0.5f, 1.0f, -1.0f, 32.5f / 65.0f, 1e-30f, 3.4e38f, 65.0f})
    {
        QByteArray patched = base;
        oscPutFloat(patched.data() + patched.size() - 4, f);
        EXPECT_EQ(patched, encodeMessage(QStringLiteral("/2/gain"), {QVariant(f)})) << f;
    }
}
