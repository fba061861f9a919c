#ifndef TOVIX_TESTS_GUI_CTC_CTC_GUI_FIXTURE_H
#define TOVIX_TESTS_GUI_CTC_CTC_GUI_FIXTURE_H

// Set-up of the channel transmission GUI tests: a root memory context and
// profiler, a configuration folder of the test's own for "ctc_pre.ini",
// "ctc_post.ini", "ctc.ini" and "transqual.ini", and CTC pre or post built
// from it.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "plotter/plotter_category.h"
#include "test_support_gui.h"

class TovixPlotterCategory;
struct tTovixAlgCoreCtcPost;
struct tTovixAlgCoreCtcPre;
struct tTovixAlgCoreCtcStages;
struct tTovixAlgCoreModuleType;

// When the texts of the tests are written (their date lines).
extern const QDateTime kCtcWhen;
// The keys both families read, each away from its default (the bridge's
// switch is the family's), and the values of a chunk table's records 0 and 1
// but their channels.
extern const char* const kCtcSharedKeysChanged;
extern const char* const kCtcChunkValues;

// A written INI text without its generation date and time lines, so that
// two writings of the same settings compare equal.
QString withoutDateLines(const QString& text);

// Every line is in the text (the text shown with the first one missing).
void expectLines(const QString& text, std::initializer_list<const char*> lines);
// The object is in the file list under this file and display name.
void expectRegistered(const void* pvObject, const QString& fileName, const QString& displayName);
// Names of the plot categories right under pCategory, in the list's order.
QStringList categoryChildren(const TovixPlotterCategory* pCategory);
// Shows a tab page (1200 x 600) and gives the titles of its sub-tabs in
// their order.
template <typename Tab>
QStringList shownTabTitles(Tab& tab)
{
    tab.resize(1200, 600);
    tab.show();
    QStringList titles;
    for (int i = 0; i < tab.tabs()->count(); ++i)
        titles << tab.tabs()->tabText(i);
    return titles;
}
// The family's input frame is registered in psMem as [iChannels][64].
void expectSpeechInput(tTovixAlgCoreMemManagement* psMem, int iChannels);

// The second reading of a family's file holds what the first did: every
// value of every table of the type, and iNumOfChunk records with the same
// contents (their memory contexts aside).
void expectSameSettings(const tTovixAlgCoreModuleType* psType, const tTovixAlgCoreCtcStages* psFirst,
                        const tTovixAlgCoreCtcStages* psSecond, int iNumOfChunk);

class CtcGuiTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    void writeConfig(const std::string& name, const std::string& text) const;
    // CTC post from the files written so far (null on failure).
    tTovixAlgCoreCtcPost* makePost(int iIn, int iOut, float fs = 44100.0f, int R = 64);
    // CTC pre likewise, 64 samples a frame at 44.1 kHz.
    tTovixAlgCoreCtcPre* makePre(int iIn, int iOut);

    // The text of the family's parameter object for ps, written at kCtcWhen.
    template <typename Object, typename T>
    static QString writtenText(T* ps)
    {
        Object object(ps);
        return object.generateIniText(kCtcWhen);
    }

    // The family's INI round trip: reads `text` as pcFile into a module
    // (make), writes its text (`first`, the plot tree dropped again), reads
    // that into a second module and writes again, a year later: the same text
    // but for the date lines, no "nan" in it, and the same values of psType's
    // tables and iNumOfChunk chunk records (expectSameSettings).  Then
    // check(r) with both modules, and both are freed with pfFree (result 0).
    // A failed reading ends the test before check.
    template <typename T>
    struct RoundTrip
    {
        T* psFirst = nullptr;
        T* psSecond = nullptr;
        QString first;
    };
    template <typename Object, typename Make, typename Check,
              typename T = typename std::remove_pointer<decltype(std::declval<Make&>()())>::type>
    void roundTrip(const char* pcFile, const std::string& text, Make make, const tTovixAlgCoreModuleType* psType,
                   int iNumOfChunk, int (*pfFree)(T*), Check check)
    {
        RoundTrip<T> r;
        readWriteTwice<Object>(pcFile, text, make, psType, iNumOfChunk, r);
        if (r.psSecond != nullptr && !HasFatalFailure())
            check(static_cast<const RoundTrip<T>&>(r));
        for (T* ps : {r.psFirst, r.psSecond})
            if (ps != nullptr)
            {
                EXPECT_EQ(pfFree(ps), 0);
            }
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
    std::string configFolder;

private:
    template <typename Object, typename Make, typename T>
    void readWriteTwice(const char* pcFile, const std::string& text, Make& make,
                        const tTovixAlgCoreModuleType* psType, int iNumOfChunk, RoundTrip<T>& r)
    {
        writeConfig(pcFile, text);
        r.psFirst = make();
        ASSERT_NE(r.psFirst, nullptr);
        r.first = writtenText<Object>(r.psFirst);
        EXPECT_FALSE(r.first.contains(QStringLiteral("nan")));
        delete getPlotterCategoryRoot();  // the second object registers its plots again
        writeConfig(pcFile, r.first.toStdString());
        r.psSecond = make();
        ASSERT_NE(r.psSecond, nullptr);
        QString second;
        {
            Object object(r.psSecond);
            second = object.generateIniText(QDateTime(QDate(2027, 1, 2), QTime(3, 4)));
        }
        EXPECT_EQ(withoutDateLines(second), withoutDateLines(r.first));
        EXPECT_NE(second, r.first) << "the date lines differ";
        expectSameSettings(psType, r.psFirst, r.psSecond, iNumOfChunk);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ScopedConfigPath> m_config;
};

#endif
