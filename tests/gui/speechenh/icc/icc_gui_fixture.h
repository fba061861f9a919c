#ifndef TOVIX_TESTS_GUI_SPEECHENH_ICC_ICC_GUI_FIXTURE_H
#define TOVIX_TESTS_GUI_SPEECHENH_ICC_ICC_GUI_FIXTURE_H
// A real ICC top (16 kHz, frame shift 64) built from a "speechenh_icc.ini"
// in a temporary configuration folder, with a root memory context whose
// teardown checks that nothing leaked, and a plot tree whose root is removed
// before the top goes.  Lines given to make() come first, so they win over
// the base lines (the reader keeps the first of two equal keys).
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/icc.h"
#include "plotter/plotter_category.h"
#include "test_support_gui.h"

struct IccCounts
{
    int iMics = 2;
    int iRefs = 1;
    int iPhones = 1;
    int iLsps = 2;
    int iNet = 1;
    int iRec = 1;
};

// Every part switched off; lines placed before this text switch parts on.
inline std::string iccAllPartsOff()
{
    return "EnabledPreproc = false\r\nEnabledFeedbackest = false\r\nEnabledSigenh = false\r\n"
           "EnabledSplitterEq = false\r\nEnabledPostproc = false\r\nEnabledAdditionalOutputs = false\r\n"
           "EnabledFeedbackCancellationTest = false\r\nEnabledPhonesigenh = false\r\n"
           "EnabledPostProcPhone = false\r\nEnabledHwButtons = false\r\n";
}

// Every part at its default, the phone parts off, and what the
// feedback-cancellation test needs (decorrelation with its noise generator)
// with the test enabled; the lines given come first.
inline std::string iccWithFctest(const std::string& lines = std::string())
{
    return lines + "EnabledFeedbackCancellationTest = true\r\nEnabledPhonesigenh = false\r\n"
                   "EnabledPostProcPhone = false\r\nEnabledDecorrelation = true\r\n"
                   "EnabledDecorrelationNoiseGenerator = true\r\n";
}

class IccGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path().toStdString() + "/";
        m_config.reset(new ScopedConfigPath(m_folder));
    }
    void TearDown() override
    {
        dropPlotTree();
        release();
        m_config.reset();
        if (psProfiler != nullptr)
            TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
    void release()
    {
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccFree(ps), 0);
        }
        ps = nullptr;
    }
    static void dropPlotTree() { delete getPlotterCategoryRoot(); }
    // A fresh plot tree with the speech-enhancement category as its root.
    TovixPlotterCategory* plotParent()
    {
        dropPlotTree();
        return new TovixPlotterCategory(QStringLiteral("Speech enhancement"), nullptr, true, nullptr);
    }
    void writeIni(const std::string& text) { writeFileBytes(m_folder + "speechenh_icc.ini", text); }
    // The top from the lines, then every part off.
    tTovixAlgCoreSpeechenhIcc* make(const std::string& lines, const IccCounts& c = IccCounts())
    {
        writeIni(lines + iccAllPartsOff());
        return makeFromFile(c);
    }
    // The top from the file as it stands.
    tTovixAlgCoreSpeechenhIcc* makeFromFile(const IccCounts& c = IccCounts())
    {
        release();
        ps = TovixAlgCoreSpeechenhIccInit(psRoot, psProfiler, 64, 16000.0f, c.iMics, c.iRefs, c.iPhones, c.iLsps,
                                          c.iNet, c.iRec);
        return ps;
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    tTovixAlgCoreSpeechenhIcc* ps = nullptr;
    QTemporaryDir m_dir;
    std::string m_folder;
    std::unique_ptr<ScopedConfigPath> m_config;
};

// Names of a context's SAL entries in registration order (the list holds
// the newest first).
inline std::vector<std::string> salOrder(const tTovixAlgCoreMemManagement* psMem)
{
    std::vector<std::string> names;
    for (const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(psMem); e != nullptr; e = e->psNext)
        names.insert(names.begin(), e->pcName);
    return names;
}

// Child nodes of a plot node in the order they were made.
inline std::vector<TovixPlotterCategory*> plotChildren(const TovixPlotterCategory* pNode)
{
    std::vector<TovixPlotterCategory*> list;
    for (TovixPlotterCategory* n = getPlotterCategoryRoot(); n != nullptr; n = n->getNext())
        if (n->getParent() == pNode)
            list.insert(list.begin(), n);
    return list;
}

inline QStringList plotNames(const std::vector<TovixPlotterCategory*>& nodes)
{
    QStringList names;
    for (const TovixPlotterCategory* n : nodes)
        names << n->getName();
    return names;
}

// The child of a node with the name, null when there is none.
inline TovixPlotterCategory* plotChild(const TovixPlotterCategory* pNode, const QString& name)
{
    for (TovixPlotterCategory* n : plotChildren(pNode))
        if (n->getName() == name)
            return n;
    return nullptr;
}

#endif
