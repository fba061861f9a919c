#include "ini/config_ini.h"
#include "ini/ini_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class FixedWriter : public TovixAlgstructConfigIni
{
public:
    explicit FixedWriter(const QString& text) : m_text(text) {}
    QString generateIniText() const override { return m_text; }

private:
    QString m_text;
};

} // namespace

TEST(IniRegistry, KeepsRegistrationOrderAndFrees)
{
    freeIniFileList();
    EXPECT_EQ(getIniFileList(), nullptr);
    freeIniFileList(); // empty registry: nothing happens

    FixedWriter gui("a = 1\r\n");
    FixedWriter params("b = 2\r\n");
    registerIniFile(&gui, "GUI settings", "gui.ini");
    registerIniFile(&params, "Algcore parameters", "parameters.ini");

    std::vector<QString> names, files, texts;
    for (IniFileListEntry* e = getIniFileList(); e; e = e->next)
    {
        names.push_back(e->displayName);
        files.push_back(getIniFileName(e));
        texts.push_back(getIniFileText(e));
    }
    EXPECT_EQ(names, (std::vector<QString>{"GUI settings", "Algcore parameters"}));
    EXPECT_EQ(files, (std::vector<QString>{"gui.ini", "parameters.ini"}));
    EXPECT_EQ(texts, (std::vector<QString>{"a = 1\r\n", "b = 2\r\n"}));

    freeIniFileList();
    EXPECT_EQ(getIniFileList(), nullptr);
    // A list started after freeing begins afresh.
    registerIniFile(&gui, "again", "gui.ini");
    ASSERT_NE(getIniFileList(), nullptr);
    EXPECT_EQ(getIniFileList()->next, nullptr);
    EXPECT_EQ(getIniFileText(nullptr), QString());
    freeIniFileList();
}

TEST(IniPaths, CommonPathTable)
{
    struct Case
    {
        std::vector<const char*> names;
        const char* expected;
    };
    const Case cases[] = {
        {{"C:\\data\\a.wav", "C:\\data\\sub\\b.wav"}, "C:/data/"},
        {{"C:/data/x/a.wav", "C:/data/x/b.wav"}, "C:/data/x/"},
        {{"/home/u/a.wav", "/home/v/b.wav"}, "/home/"},
        {{"/a/b.wav"}, "/a/"},
        {{"a.wav", "b.wav"}, ""},
        {{"C:/Data/a.wav", "C:/data/b.wav"}, "C:/"}, // case-sensitive
        {{"C:/v1.2/a.wav", "C:/v1.2/b.wav"}, "C:/"}, // a dot ends the common part
        {{"//server/share/a.wav", "//server/share/b.wav"}, "//server/share/"},
        {{"d:/signals/systems/dirac.fir", "d:/signals/systems/room.fir"}, "d:/signals/systems/"},
        {{"/home/u/sys/a.fir", "/home/u/sys/b.fir"}, "/home/u/sys/"},
        {{"/home/a.fir", "/opt/b.fir"}, "/"},
        {{"/data/ir/dirac", "/data/ir/dirac"}, "/data/ir/"}, // the file is never a folder
        {{"/data/ir/dirac"}, "/data/ir/"},
        {{"dirac"}, ""},
        {{"/data/ir/a.fir", "/data/irx/b.fir"}, "/data/"},
        {{"/a/b//c/x.fir", "/a/b//c/y.fir"}, "/a/b/"}, // empty component after the second
        {{""}, ""},
        {{}, ""},
    };
    for (const Case& c : cases)
    {
        char out[256];
        std::memset(out, 'x', sizeof out);
        getCommonPath(c.names.data(), out, static_cast<int>(c.names.size()));
        EXPECT_STREQ(out, c.expected);
    }

    // Too long for the 256-byte buffer: no common path, so every name stays whole.
    const std::string longFolder = "/" + std::string(300, 'f') + "/";
    const std::string a = longFolder + "a.wav", b = longFolder + "b.wav";
    const char* longNames[] = {a.c_str(), b.c_str()};
    char out[256];
    getCommonPath(longNames, out, 2);
    EXPECT_STREQ(out, "");
}

TEST(IniPaths, CommonPath2DVisitsEveryName)
{
    const char* row0[] = {"/data/ir/a.wav", "/data/ir/b.wav"};
    const char* row1[] = {"/data/ir/c.wav", "/data/other/d.wav"};
    const char* const* table[] = {row0, row1};
    char out[256];
    getCommonPath2D(table, out, 2, 2);
    EXPECT_STREQ(out, "/data/");
    getCommonPath2D(table, out, 1, 2);
    EXPECT_STREQ(out, "/data/ir/");
    getCommonPath2D(table, out, 0, 2);
    EXPECT_STREQ(out, "");
}

TEST(IniPaths, RelativePathTable)
{
    EXPECT_EQ(getRelativePath("C:\\data\\sub\\b.wav", "C:/data/"), QString("sub/b.wav"));
    EXPECT_EQ(getRelativePath("C:\\data\\sub\\b.wav", "C:\\data\\"), QString("sub/b.wav"));
    EXPECT_EQ(getRelativePath("C:/Data/b.wav", "C:/data/"), QString("C:/Data/b.wav"));
    EXPECT_EQ(getRelativePath("/x/b.wav", ""), QString("/x/b.wav"));
    // Only the leading common path is removed.
    EXPECT_EQ(getRelativePath("/a/b/x/a/b/y.fir", "/a/b/"), QString("x/a/b/y.fir"));
    EXPECT_EQ(getRelativePath("/c/a/b/y.fir", "/a/b/"), QString("/c/a/b/y.fir"));
}

TEST(IniPaths, CommonPathJoinedWithEveryRelativeNameGivesTheNameBack)
{
    const std::vector<std::vector<const char*>> tables = {
        {"/data/ir/a.fir", "/data/ir/b.fir", "/data/ir/sub/c.fir"},
        {"/data/ir/dirac", "/data/ir/dirac"},
        {"/a/b/x/a/b/y.fir", "/a/b/z.fir"},
        {"d:/signals/systems/dirac.fir", "e:/signals/room.fir"},
        {"/v1.2/a.fir", "/v1.2/b.fir"},
    };
    for (const auto& names : tables)
    {
        char out[256];
        getCommonPath(names.data(), out, static_cast<int>(names.size()));
        for (const char* name : names)
            EXPECT_EQ(QString::fromUtf8(out) + getRelativePath(name, out), QString(name)) << name << " / " << out;
    }
}
