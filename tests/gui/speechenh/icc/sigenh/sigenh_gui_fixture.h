#ifndef TOVIX_TESTS_GUI_SPEECHENH_ICC_SIGENH_SIGENH_GUI_FIXTURE_H
#define TOVIX_TESTS_GUI_SPEECHENH_ICC_SIGENH_SIGENH_GUI_FIXTURE_H
// Shared set-up of the signal-enhancement parameter-object tests: a root
// memory context (the teardown checks that nothing leaked), a temporary
// configuration folder in which "speechenh_icc.ini" is written and read back
// through the core's reader, real tops initialised from such files, and an
// empty plot tree that is freed again.
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/speechenh/icc/sigenh/sigenh.h"
#include "test_support_gui.h"

class TovixPlotterCategory;

// The layout the tests share: 16 kHz, frame shift 64, FFT 256, K = 129,
// fourteen microphones, two external talkers.
struct SigenhLayout
{
    float fs = 16000.0f;
    int R = 64, N = 256, K = 129, mics = 14, external = 2;
    std::vector<int> seats = {2, 2};
};

class SigenhGuiTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the text as "speechenh_icc.ini", reads it with the core's
    // reader and initialises a top (freed by the teardown); null on failure.
    tTovixAlgCoreSpeechenhIccSigenh* makeTop(const std::string& text, const SigenhLayout& layout = SigenhLayout());
    // A plot category at the top of the (empty) template tree.
    TovixPlotterCategory* plotParent();

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
    std::string folder;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedConfigPath> m_config;
    std::vector<tTovixAlgCoreSpeechenhIccSigenh*> m_tops;
    std::vector<std::unique_ptr<SigenhLayout>> m_layouts;
    std::vector<std::unique_ptr<std::vector<int>>> m_listeners;
};

// The fixture configuration: 2 x 2 seats with a value other than the
// default for every key the section writers cover (all four combiner types,
// reference arrays, two microphone-use tables, talker maps, four VAD bands,
// postfilter tables).
std::string sigenhFixtureIni();

// The fixture with every seat module and the advanced localisation enabled
// and a value other than the default for each of their keys that the
// section writers cover (instationarity detection, localisation, head
// orientation, advanced localisation), some of them switched off.
std::string sigenhModulesFixtureIni();

class QTabWidget;
class QWidget;
// Shows the widget at 1400 x 900 and saves a picture of it for review as
// "<prefix>.png", or with pages one picture per page
// ("<prefix>_<index>_<title>.png"); false when a picture could not be saved.
// Without a review folder in the build it saves nothing and returns true.
bool archiveReviewPictures(QWidget* pWidget, QTabWidget* pPages, const QString& qPrefix);

#endif
