// The limiter selector's page (which sub-pages and entries exist, what a
// choice switches) and its section (read back by a fresh selector).

#include "gui/common/limiter.h"

#include <QComboBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "app/widgets/tovix_widget.h"
#include "core/common/limiter.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "gui/common/limiter_cubic.h"
#include "gui/common/limiter_hybrid.h"
#include "ini/ini_text.h"
#include "test_support.h"

namespace gui_common_limiter_test {

namespace
{

// Each test gets a fresh memory root and a temporary folder for its configuration files. Selectors
// made through make() belong to the test, which must free them before TearDown closes the root and
// looks for a leak report.
class LimiterGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        // The capture has to exist before the root is closed, since a leak would be reported
        // during that call.
        MessageCapture cap;
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        EXPECT_FALSE(cap.contains("Memory leak")) << cap.dump();
    }

    // Builds a selector from configuration text. Empty text means no configuration at all, so the
    // selector comes up with its built-in defaults; other text goes through a real file, so the
    // loader is tested along with the selector. The caller owns the result.
    tTovixAlgCoreCommonLimiter* make(const QString& text, const char* pcPrefix)
    {
        tTovixAlgCoreConfig* psConfig = nullptr;
        if (!text.isEmpty())
        {
            // The running number gives each configuration its own file, as one test may build
            // several selectors.
            const std::string path = (dir.path() + QStringLiteral("/lim%1.ini").arg(iFiles++)).toStdString();
            writeFileBytes(path, iniFileBytes(text).toStdString());
            psConfig = TovixAlgCoreConfigLoad(path.c_str());
        }
        tTovixAlgCoreCommonLimiter* ps =
            TovixAlgCoreCommonLimiterInit(psRoot, nullptr, psConfig, 64, 2, 48000.0f, pcPrefix);
        // The configuration is needed only during init, so it is released here and the selector is
        // used without it.
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    QTemporaryDir dir;
    int iFiles = 0;
};

QStringList entries(const QComboBox* pBox)
{
    QStringList list;
    for (int i = 0; i < pBox->count(); ++i)
        list << pBox->itemText(i);
    return list;
}

}  // namespace

// ------------------------------------------------------------------ page

TEST_F(LimiterGui, PagesAndEntriesFollowTheBuiltLimiters)
{
    struct Case
    {
        const char* text;
        QStringList tabs;
        int iCurrent;  // sub-page shown
    };
    // Entries exist only for limiters that were built, so an index depends on what else is there:
    // the cubic limiter is at 1 beside the hybrid one but at 0 when alone. A default that names a
    // limiter that was not built falls back to the remaining one (fourth row). With none built
    // both lists are empty and the index is -1, Qt's value for no selection.
    const Case cases[] = {
        {"", {"Hybrid limiter", "Cubic limiter"}, 0},
        {"iDefaultLimiter = 2\n", {"Hybrid limiter", "Cubic limiter"}, 1},
        {"bHybridLimiterEnabled = false\n", {"Cubic limiter"}, 0},
        {"bCubicLimiterEnabled = false\niDefaultLimiter = 2\n", {"Hybrid limiter"}, 0},
        {"bCubicLimiterEnabled = false\nbHybridLimiterEnabled = false\n", {}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        tTovixAlgCoreCommonLimiter* ps = make(QString::fromLatin1(c.text), "");
        ASSERT_NE(ps, nullptr);
        // The state is noted before the page exists, because filling a combo box or adding tabs
        // can emit change signals that would switch limiters. A limiter that was not built has no
        // flag to read and counts as 0.
        const int iDefault = ps->iDefaultLimiter;
        const T_BOOL bHybridActive = ps->psHybridLimiter != nullptr ? ps->psHybridLimiter->bActive : 0;
        const T_BOOL bCubicActive = ps->psCubicLimiter != nullptr ? ps->psCubicLimiter->bActive : 0;
        {
            TabAlgoStructureTovixCommonLimiter tab(ps, nullptr, nullptr);
            QStringList titles;
            for (int i = 0; i < tab.subTabs()->count(); ++i)
                titles << tab.subTabs()->tabText(i);
            EXPECT_EQ(titles, c.tabs);
            EXPECT_EQ(entries(tab.limiterBox()), c.tabs);
            EXPECT_EQ(tab.subTabs()->currentIndex(), c.iCurrent);
            EXPECT_EQ(tab.limiterBox()->currentIndex(), c.iCurrent);
            // Building the page changed nothing.
            EXPECT_EQ(ps->iDefaultLimiter, iDefault);
            if (ps->psHybridLimiter != nullptr)
            {
                EXPECT_EQ(ps->psHybridLimiter->bActive, bHybridActive);
            }
            if (ps->psCubicLimiter != nullptr)
            {
                EXPECT_EQ(ps->psCubicLimiter->bActive, bCubicActive);
            }
        }
        TovixAlgCoreCommonLimiterFree(ps);
    }
}

// The choice in the box must reach three places at once: the two active flags, of which exactly
// one is set, and the visible sub-page. It starts from the cubic limiter so that the first choice
// is a real change; selecting the current index again would emit no signal.
TEST_F(LimiterGui, ChoosingALimiterFlipsTheActiveFlags)
{
    tTovixAlgCoreCommonLimiter* ps = make("iDefaultLimiter = 2\n", "");
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonLimiter tab(ps, nullptr, nullptr);
        tab.show();
        EXPECT_EQ(tab.limiterBox()->currentText(), QStringLiteral("Cubic limiter"));
        tab.limiterBox()->setCurrentIndex(0);
        EXPECT_EQ(ps->psHybridLimiter->bActive, 1);
        EXPECT_EQ(ps->psCubicLimiter->bActive, 0);
        EXPECT_EQ(tab.subTabs()->currentWidget(), tab.hybridTab());
        tab.limiterBox()->setCurrentIndex(1);
        EXPECT_EQ(ps->psHybridLimiter->bActive, 0);
        EXPECT_EQ(ps->psCubicLimiter->bActive, 1);
        EXPECT_EQ(tab.subTabs()->currentWidget(), tab.cubicTab());
        // The configured default stays as it is.
        EXPECT_EQ(ps->iDefaultLimiter, 2);
        // A number that matches no limiter must leave the running one on, not switch both off.
        tab.ChooseLimiter(5);
        EXPECT_EQ(ps->psCubicLimiter->bActive, 1);
    }
    TovixAlgCoreCommonLimiterFree(ps);
}

// ------------------------------------------------------------------ section

TEST_F(LimiterGui, SectionOfAnActiveSelectorStartsWithItsActivation)
{
    tTovixAlgCoreCommonLimiter* ps = make("", "");
    ASSERT_NE(ps, nullptr);
    const QString text = TovixAlgstructCommonLimiter(ps).writeLimiterIniSection("", "");
    EXPECT_TRUE(text.startsWith(QStringLiteral("% --- Module activation \r\nbActiveLimiter = true\r\n\r\n")))
        << text.toStdString();
    // Each key consists of the indent, the prefix, a blank and the key name. The comment line gets
    // the indent but no prefix.
    const QString prefixed = TovixAlgstructCommonLimiter(ps).writeLimiterIniSection("Postproc", "   ");
    EXPECT_TRUE(prefixed.startsWith(
        QStringLiteral("   % --- Module activation \r\n   Postproc bActiveLimiter = true\r\n\r\n")))
        << prefixed.toStdString();
    EXPECT_TRUE(prefixed.contains(QStringLiteral("   Postproc SoftlimiterThreshold = 4\r\n")));
    TovixAlgCoreCommonLimiterFree(ps);
}

// Written and read back by a fresh selector: the switch, the built
// limiters, the limiter that ran (as the default) and the thresholds.
TEST_F(LimiterGui, EverySectionReadsBackIntoAFreshSelector)
{
    struct Case
    {
        const char* prefix;   // as written
        const char* read;     // without blanks
        const char* text;     // configuration of the written selector ("%1": read prefix)
        int iRunning;         // limiter switched on afterwards (as the page does), 0 none
    };
    // The prefix is written with blanks but looked up without them, so "Strip Row1 Col2"-style
    // names must meet again as one key. The rows with a running limiter choose the one that is not
    // expected from the defaults alone, and both limiters are built there because both flags are
    // set below. The last row uses 0 instead of false, which must be understood as well.
    const Case cases[] = {
        {"", "", "", 0},
        {"Postproc", "Postproc", "%1bActiveLimiter = false\n%1SoftlimiterThreshold = 6.25\n", 2},
        {"Strip Row1Col2", "StripRow1Col2", "%1iDefaultLimiter = 2\n%1HardlimiterThreshold = 0.5\n", 1},
        {"Out", "Out", "%1bHybridLimiterEnabled = false\n", 0},
        {"Out", "Out", "%1bCubicLimiterEnabled = false\n%1SoftlimiterThreshold = 12.345678\n", 0},
        {"Out", "Out", "%1bCubicLimiterEnabled = 0\n%1bHybridLimiterEnabled = 0\n", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Each %1 in the text becomes the read prefix, so the second row starts with
        // "PostprocbActiveLimiter = false".
        tTovixAlgCoreCommonLimiter* psW = make(QString::fromLatin1(c.text).arg(c.read), c.read);
        ASSERT_NE(psW, nullptr);
        if (c.iRunning != 0)
        {
            psW->psHybridLimiter->bActive = c.iRunning == 1;
            psW->psCubicLimiter->bActive = c.iRunning == 2;
        }
        const QString text = TovixAlgstructCommonLimiter(psW).writeLimiterIniSection(c.prefix, "  ");
        // Created after the section was written, so it records only what the fresh selector
        // reports while reading.
        MessageCapture cap;
        tTovixAlgCoreCommonLimiter* psR = make(text, c.read);
        ASSERT_NE(psR, nullptr);
        EXPECT_FALSE(cap.contains("out of range")) << cap.dump();
        EXPECT_EQ(psR->bActive, psW->bActive) << text.toStdString();
        EXPECT_EQ(psR->bHybridLimiterEnabled, psW->bHybridLimiterEnabled);
        EXPECT_EQ(psR->bCubicLimiterEnabled, psW->bCubicLimiterEnabled);
        // Both must exist or both be missing; the test stops here otherwise, because the checks
        // below follow the reader's pointer when only the writer's was tested.
        ASSERT_EQ(psR->psHybridLimiter != nullptr, psW->psHybridLimiter != nullptr);
        ASSERT_EQ(psR->psCubicLimiter != nullptr, psW->psCubicLimiter != nullptr);
        if (psW->psHybridLimiter != nullptr)
        {
            EXPECT_EQ(psR->psHybridLimiter->bActive, psW->psHybridLimiter->bActive);
            // Six significant digits.
            EXPECT_NEAR(psR->psHybridLimiter->fSoftThreshold, psW->psHybridLimiter->fSoftThreshold,
                        5e-6 * psW->psHybridLimiter->fSoftThreshold);
            // Six digits turn 12.345678 into 12.3457, an error of 2.2e-5; the relative bound
            // allows 5e-6 * 12.345678 = 6.2e-5.
            EXPECT_NEAR(psR->psHybridLimiter->fHardThreshold, psW->psHybridLimiter->fHardThreshold,
                        5e-6 * psW->psHybridLimiter->fHardThreshold);
            // The section holds only decibels, so equal linear factors show that init derived them
            // again from the values it read.
            EXPECT_NEAR(psR->psHybridLimiter->fSoftThresholdLin, psW->psHybridLimiter->fSoftThresholdLin, 1e-6);
            EXPECT_NEAR(psR->psHybridLimiter->fHardThresholdLin, psW->psHybridLimiter->fHardThresholdLin, 1e-6);
        }
        if (psW->psCubicLimiter != nullptr)
        {
            EXPECT_EQ(psR->psCubicLimiter->bActive, psW->psCubicLimiter->bActive);
        }
        // When another limiter was switched on afterwards, the section names that one as the
        // default, so the writer's own iDefaultLimiter no longer has to match. The active flags
        // above cover that case.
        if (c.iRunning == 0)
        {
            EXPECT_EQ(psR->iDefaultLimiter, psW->iDefaultLimiter);
        }
        TovixAlgCoreCommonLimiterFree(psR);
        TovixAlgCoreCommonLimiterFree(psW);
    }
}

}  // namespace gui_common_limiter_test
