#include "core/dialog/dialog.h"

#include <string>

#include "../mixer/utility_fixture.h"

namespace
{

class DialogTest : public UtilityModuleTest
{
};

}  // namespace

// dialog.ini's only key: missing file or key keeps the module active; the
// blanks inside a written key are ignored by the reader.
TEST_F(DialogTest, ActiveComesFromDialogIni)
{
    struct Case
    {
        const char* text;  // null: no file
        T_BOOL bActive;
    };
    const Case cases[] = {{nullptr, 1}, {"% nothing\n", 1}, {"Active                                = false\r\n", 0},
                          {"Active = true\n", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text ? c.text : "no file");
        if (c.text)
            writeConfig("dialog.ini", c.text);
        tTovixAlgCoreDialog* ps = TovixAlgCoreDialogInit(psRoot, psRootProfiler, 64, 44100.0f, 2, 3);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->bActive, c.bActive);
        EXPECT_EQ(ps->iNumMicIn, 2);
        EXPECT_EQ(ps->iNumLspOut, 3);
        EXPECT_EQ(ps->iFrameshift, 64);
        TovixAlgCoreDialogProcess(ps, nullptr, nullptr, nullptr);
        EXPECT_EQ(TovixAlgCoreDialogFree(ps), 0);
    }
}
