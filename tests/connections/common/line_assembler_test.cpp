// Lines out of a byte stream that arrives in pieces, as the serial module
// and the network readers cut them.

#include "connections/common/line_assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<std::string> feedAll(TovixLineAssembler& a, const std::vector<std::string>& chunks, int* piDropped)
{
    std::vector<std::string> lines;
    *piDropped = 0;
    for (const std::string& c : chunks)
    {
        int iDropped = 0;
        for (const QByteArray& line : a.feed(QByteArray(c.data(), static_cast<int>(c.size())), &iDropped))
            lines.push_back(line.toStdString());
        *piDropped += iDropped;
    }
    return lines;
}

} // namespace

TEST(LineAssembler, CutsTheStreamAtLineFeeds)
{
    const std::string longLine(20, 'x');
    struct Case
    {
        const char* pcName;
        bool bStripCr;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
        int iPending;  // bytes waiting afterwards
        int iDropped;
    } cases[] = {
        {"line, CR LF, start of the next", true, {"A\r\nB"}, {"A"}, 1, 0},
        {"the next line ended later", true, {"A\r\nB", "\n"}, {"A", "B"}, 0, 0},
        {"empty lines dropped", true, {"\r\n\r\n"}, {}, 0, 0},
        {"a lone CR ends no line", true, {"A\rB"}, {}, 2, 0},
        {"a lone CR is removed", true, {"A\rB", "\n"}, {"AB"}, 0, 0},
        {"two lines in one piece", true, {"L1\nL2\n"}, {"L1", "L2"}, 0, 0},
        {"a line over many pieces", true, {"a", "b", "c\r", "\n"}, {"abc"}, 0, 0},
        {"CR kept where asked", false, {"A\r\n"}, {"A\r"}, 0, 0},
        // Cap 16: a longer line is dropped up to its line feed, once.
        {"over-long line dropped", true, {longLine.substr(0, 10), longLine.substr(10), "tail\nok\n"}, {"ok"}, 0, 1},
        {"line of exactly the cap", true, {std::string(16, 'y') + "\n"}, {std::string(16, 'y')}, 0, 0},
        {"CRs do not count", true, {std::string(16, 'y') + "\r\r\n"}, {std::string(16, 'y')}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        TovixLineAssembler a(16, c.bStripCr);
        int iDropped = 0;
        EXPECT_EQ(feedAll(a, c.chunks, &iDropped), c.lines);
        EXPECT_EQ(a.pendingBytes(), c.iPending);
        EXPECT_EQ(iDropped, c.iDropped);
    }
}

// A peer that never sends a line feed cannot grow the buffer beyond the cap.
TEST(LineAssembler, PendingTextNeverExceedsTheCap)
{
    TovixLineAssembler a(64, true);
    int iDropped = 0;
    for (int k = 0; k < 100; k++)
    {
        int n = 0;
        a.feed(QByteArray(10, 'z'), &n);
        iDropped += n;
        EXPECT_LE(a.pendingBytes(), 64);
    }
    EXPECT_EQ(iDropped, 1);
    a.clear();
    EXPECT_EQ(a.pendingBytes(), 0);
    int n = 0;
    EXPECT_EQ(a.feed("next\n", &n), QList<QByteArray>{"next"});
}
