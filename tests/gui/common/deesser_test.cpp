// De-esser tabs offscreen: the band choice per channel, the pages and the
// overview's blocks.

#include "gui/common/deesser.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "app/widgets/overview_page.h"
#include "core/common/deesser.h"
#include "core/common/deesser_fd.h"
#include "core/runtime/memman.h"
#include "test_support.h"

namespace gui_common_deesser_test {

namespace
{

class DeEsserTab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_config.reset(new ScopedConfigPath(m_dir.path().toStdString() + "/"));
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
    }
    void TearDown() override
    {
        TovixAlgCoreMemmanDeinit(psRoot);
        m_config.reset();
    }
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedConfigPath> m_config;
};

TovixGuiCommonOverviewPushButton* block(TabAlgoStructureCommonOverviewGui* p, const QString& qWide)
{
    for (TovixGuiCommonOverviewPushButton* b : p->findChildren<TovixGuiCommonOverviewPushButton*>())
        if (b->qWideText == qWide)
            return b;
    return nullptr;
}

QStringList pageNames(QTabWidget* p)
{
    QStringList names;
    for (int i = 0; i < p->count(); ++i)
        names << p->tabText(i);
    return names;
}

}  // namespace

// All channels start female; "Male" of channel 1 sets pbMale[1] only, and
// "Female" sets it back.
TEST_F(DeEsserTab, MaleOfOneChannelSetsOnlyItsFlag)
{
    tTovixAlgCoreCommonDeEsser* ps = TovixAlgCoreCommonDeEsserInit(psRoot, nullptr, nullptr, "De", 64, 48000.0f, 3);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonAudioEffectsDeEsser tab(ps, nullptr, nullptr);
        const QList<WidgetMaleFemaleBase*>& ch = tab.control()->channels();
        ASSERT_EQ(ch.size(), 3);
        for (WidgetMaleFemaleBase* p : ch)
        {
            EXPECT_TRUE(p->femaleButton()->isChecked());
            EXPECT_FALSE(p->maleButton()->isChecked());
        }
        EXPECT_EQ(ch[1]->group()->title(), QStringLiteral("Channel 1"));
        ch[1]->maleButton()->click();
        EXPECT_EQ(ps->pbMale[0], 0);
        EXPECT_EQ(ps->pbMale[1], 1);
        EXPECT_EQ(ps->pbMale[2], 0);
        EXPECT_FALSE(ch[1]->femaleButton()->isChecked());
        ch[1]->femaleButton()->click();
        EXPECT_EQ(ps->pbMale[1], 0);
    }
    TovixAlgCoreCommonDeEsserFree(ps);
}

// Pages in order with "Main" current; the "Bandpass" block opens the
// female band-pass, "Control" and "Compressor" their pages.
TEST_F(DeEsserTab, OverviewBlocksOpenTheirPages)
{
    tTovixAlgCoreCommonDeEsser* ps = TovixAlgCoreCommonDeEsserInit(psRoot, nullptr, nullptr, "De", 64, 48000.0f, 2);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonAudioEffectsDeEsser tab(ps, nullptr, nullptr);
        QTabWidget* pTabs = tab.tabs();
        EXPECT_EQ(pageNames(pTabs), (QStringList{"Main", "Control", "Compressor", "Bandpass female", "Bandpass male"}));
        EXPECT_EQ(pTabs->currentIndex(), 0);
        struct Case
        {
            const char* block;
            const char* page;
        };
        for (const Case& c : {Case{"Bandpass", "Bandpass female"}, Case{"Control", "Control"},
                              Case{"Compressor", "Compressor"}})
        {
            TovixGuiCommonOverviewPushButton* b = block(tab.overview(), QString::fromLatin1(c.block));
            ASSERT_NE(b, nullptr) << c.block;
            b->click();
            EXPECT_EQ(pTabs->tabText(pTabs->currentIndex()), QString::fromLatin1(c.page));
            pTabs->setCurrentIndex(0);
        }
    }
    TovixAlgCoreCommonDeEsserFree(ps);
}

// Frequency domain: the same band choice on its module, with a male channel
// from the configuration shown checked.
TEST_F(DeEsserTab, FdBandChoiceWritesItsChannel)
{
    tTovixAlgCoreCommonDeEsserFd* ps =
        TovixAlgCoreCommonDeEsserFdInit(psRoot, nullptr, nullptr, "Ds", 64, 16000.0f, 2, 9, 16);
    ASSERT_NE(ps, nullptr);
    ps->pbMale[0] = 1;
    {
        TabAlgoStructureTovixCommonDeEsser tab(ps, nullptr, nullptr);
        EXPECT_EQ(pageNames(tab.tabs()),
                  (QStringList{"Main", "Control", "Compressor", "Bandpass female", "Bandpass male"}));
        const QList<WidgetMaleFemaleBase*>& ch = tab.control()->channels();
        ASSERT_EQ(ch.size(), 2);
        EXPECT_TRUE(ch[0]->maleButton()->isChecked());
        EXPECT_TRUE(ch[1]->femaleButton()->isChecked());
        EXPECT_EQ(ps->pbMale[0], 1);  // building wrote nothing
        ch[0]->femaleButton()->click();
        ch[1]->maleButton()->click();
        EXPECT_EQ(ps->pbMale[0], 0);
        EXPECT_EQ(ps->pbMale[1], 1);
    }
    TovixAlgCoreCommonDeEsserFdFree(ps);
}

// A tab built and destroyed without ever being shown leaves no widget
// behind (the overview's frame around the side chain belongs to the page).
// Qt's own desktop widgets, made on first use, do not count.
static QStringList widgetsAlive()
{
    QStringList names;
    for (QWidget* w : QApplication::allWidgets())
        if (!QString::fromLatin1(w->metaObject()->className()).startsWith(QLatin1String("QDesktop")))
            names << QString::fromLatin1(w->metaObject()->className());
    names.sort();
    return names;
}

TEST_F(DeEsserTab, NoWidgetOutlivesTheTab)
{
    tTovixAlgCoreCommonDeEsser* ps = TovixAlgCoreCommonDeEsserInit(psRoot, nullptr, nullptr, "De", 64, 48000.0f, 2);
    ASSERT_NE(ps, nullptr);
    const QStringList before = widgetsAlive();
    {
        TabAlgoStructureTovixCommonAudioEffectsDeEsser tab(ps, nullptr, nullptr);
        EXPECT_GT(widgetsAlive().size(), before.size());
    }
    EXPECT_EQ(widgetsAlive(), before);
    TovixAlgCoreCommonDeEsserFree(ps);
}

}  // namespace gui_common_deesser_test
