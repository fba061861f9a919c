// Spatial rendering's parameter object and page: the section text as
// written, read back through the INI reader and written again identically;
// the block diagram with Ambisonics as the only enabled renderer, its "On"
// box bound to the renderer's switch; the page shown at two widths has no
// clipped, overlapping or squeezed control and no line through a block, and
// its pictures are saved for review.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/widgets/overview_page.h"
#include "core/ambsim/spatial.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "gui/ambsim/rendering_algstruct.h"
#include "gui/ambsim/rendering_tab.h"
#include "overview_layout_checks.h"
#include "test_support_gui.h"

namespace gui_ambsim_rendering_test {

namespace
{

// Creates the spatial module on a memory root of its own, without an INI file, so the switch
// values the tests expect are those the module has straight after its initialisation.
class RenderingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This call takes no root or module, so it acts on process-wide state and has to come
        // before the memory root and the module are created.
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        ps = TovixAlgCoreAmbsimSpatialInit(psRoot, nullptr, 64, 44100.0f, 256, 2, 0);
        ASSERT_NE(ps, nullptr);
    }
    void TearDown() override
    {
        // The module lives on psRoot and must be freed before the root is closed. Both calls have
        // to report 0.
        EXPECT_EQ(TovixAlgCoreAmbsimSpatialFree(ps), 0);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreAmbsimSpatial* ps = nullptr;
};

// Separator line of the section header: a percent sign and 113 dashes, 114 characters in all,
// closed by CR LF like the other lines of the text.
QString rule()
{
    return QStringLiteral("%") + QString(113, QLatin1Char('-')) + QStringLiteral("\r\n");
}

}  // namespace

// Compares the generated section character by character, then sends it through a file and the INI
// reader into a second record, whose own text must be identical. Column alignment, line ends and
// the closing blank line are therefore part of what is fixed here.
TEST_F(RenderingTest, SectionTextAsWrittenReadsBackAndIsWrittenAgainAlike)
{
    // Both values are run so that the activation line is shown to follow the field; the four
    // renderer switches keep their initial values.
    for (T_BOOL bActive : {T_BOOL(1), T_BOOL(0)})
    {
        ps->bActive = bActive;
        const QString on = QString::fromLatin1(bActive ? "true" : "false");
        const QString text = TovixAlgstructAmbsimRendering(ps).generateIniText();
        const QString expected = rule() + QStringLiteral("% Spatial rendering\r\n") + rule() +
                                 QStringLiteral("      % --- Module activation\r\n"
                                                "      Spatial bActive = ") +
                                 on +
                                 QStringLiteral("\r\n\r\n"
                                                "      % --- Enable spatial rendering submodules\r\n"
                                                "      Spatial bAmbisonicsEnabled  = true\r\n"
                                                "      Spatial bBassEnabled        = false\r\n"
                                                "      Spatial bPanningEnabled     = false\r\n"
                                                "      Spatial bWfsEnabled         = false\r\n"
                                                "\r\n");
        EXPECT_EQ(text, expected);

        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // Kept in a named variable because the loader gets a pointer into this buffer.
        const QByteArray path = (dir.path() + QStringLiteral("/ambsim.ini")).toUtf8();
        {
            // The inner scope closes the file, and so flushes it, before the loader opens it.
            // Opening without the Text flag keeps the CR LF pairs as generated on every platform.
            QFile f(QString::fromUtf8(path));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text.toUtf8());
        }
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(path.constData());
        ASSERT_NE(psList, nullptr);
        // The reader drops the blanks: the keys come back as one word.
        struct Key
        {
            const char* pcKey;
            T_BOOL* pbField;
        };
        // A shallow copy: its pointers still refer to the fixture's submodules, so it must not be
        // freed. Only the five switches are replaced.
        tTovixAlgCoreAmbsimSpatial sRead = *ps;
        // 7 is neither 0 nor 1, so a bActive that the reader left unwritten cannot pass the
        // comparison with the loop's value.
        sRead.bActive = 7;
        sRead.bAmbisonicsEnabled = sRead.bBassEnabled = sRead.bPanningEnabled = sRead.bWfsEnabled = 7;
        const Key keys[] = {{"bActive", &sRead.bActive},
                            {"bAmbisonicsEnabled", &sRead.bAmbisonicsEnabled},
                            {"bBassEnabled", &sRead.bBassEnabled},
                            {"bPanningEnabled", &sRead.bPanningEnabled},
                            {"bWfsEnabled", &sRead.bWfsEnabled}};
        for (const Key& k : keys)
            EXPECT_EQ(TovixAlgCoreConfigGetBool("Spatial", k.pcKey, k.pbField, psList), 0) << k.pcKey;
        // The values are already in sRead by now, and nothing below uses the list.
        TovixAlgCoreConfigFree(psList);
        EXPECT_EQ(sRead.bActive, bActive);
        EXPECT_EQ(TovixAlgstructAmbsimRendering(&sRead).generateIniText(), text);
    }
}

// Checks the four blocks by position, then clicks the Ambisonics box and watches the renderer's
// own switch.
TEST_F(RenderingTest, BlockDiagramHasAmbisonicsAsTheOnlyRenderer)
{
    TabAlgstructAmbsimRendering tab(ps, nullptr, nullptr);
    ASSERT_EQ(tab.tabs()->count(), 1);
    EXPECT_EQ(tab.tabs()->tabText(0), QStringLiteral("Main"));
    const auto buttons = tab.overview()->pushButtons();
    ASSERT_EQ(buttons.size(), 4u);
    // In the order of pushButtons() and onBox(), so index 1 is Ambisonics, the one entry expected
    // to be enabled below.
    const QString texts[4] = {QStringLiteral("Amplitude\npanning"), QStringLiteral("Ambisonics"),
                              QStringLiteral("Wave field\nsynthesis"), QStringLiteral("Bass\nmanagement")};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(buttons[i]->qWideText, texts[i]);
        EXPECT_EQ(buttons[i]->isEnabled(), i == 1) << i;
        // No block has a page to open, not even the enabled one.
        EXPECT_EQ(buttons[i]->pTargetPage, nullptr);
        ASSERT_NE(tab.onBox(i), nullptr);
        EXPECT_EQ(tab.onBox(i)->isEnabled(), i == 1) << i;
    }
    EXPECT_TRUE(tab.onBox(1)->isChecked());
    // The box starts checked, so the first click must clear the switch and the second set it
    // again. The bound field is bActive of the Ambisonics submodule, not bAmbisonicsEnabled of the
    // spatial record.
    tab.onBox(1)->click();
    EXPECT_EQ(ps->psAmbisonics->bActive, 0);
    tab.onBox(1)->click();
    EXPECT_EQ(ps->psAmbisonics->bActive, 1);
}

// The width goes into the picture's name so that the second pass does not overwrite the first.
TEST_F(RenderingTest, PageShowsNoLayoutFaultAtEitherWidth)
{
    TabAlgstructAmbsimRendering tab(ps, nullptr, nullptr);
    for (int iWidth : {1100, 1600})
    {
        SCOPED_TRACE(iWidth);
        const QStringList faults = overviewFaultsAt(&tab, iWidth, 600);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        tab.grab().save(reviewPicture(QStringLiteral("ambsim_rendering_tab_%1.png").arg(iWidth)));
    }
}

}  // namespace gui_ambsim_rendering_test
