#ifndef TOVIX_TESTS_EXO_PARKINSON_PARK_REQUESTS_FIXTURE_H
#define TOVIX_TESTS_EXO_PARKINSON_PARK_REQUESTS_FIXTURE_H
// The Parkinson window's tests: a temporary configuration and results
// folder, a memory root, the medical chain with the test manager, the
// requests the core and the windows post (kept, never acted on), and the
// URLs handed to the desktop's handler (kept, no browser starts).

#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "medical_chain_fixture.h"
#include "scoped_globals.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <mutex>
#include <string>

// Receives "file" URLs in place of the desktop (GUI thread).
class ParkUrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// Requests posted through TovixAlgCoreNotifyGui, from any thread.
struct ParkRequests
{
    static std::mutex& lock()
    {
        static std::mutex m;
        return m;
    }
    static QStringList& list()
    {
        static QStringList l;
        return l;
    }
    static void receive(const char* pcText)
    {
        std::lock_guard<std::mutex> guard(lock());
        list().append(QString::fromUtf8(pcText));
    }
    // Takes what arrived so far.
    static QStringList take()
    {
        std::lock_guard<std::mutex> guard(lock());
        QStringList l = list();
        list().clear();
        return l;
    }
};

class ParkWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString() + "/";
        globals.reset(new ScopedGlobals(folder));
        std::snprintf(results, sizeof results, "%sresults/", folder.c_str());
        globals->g.pcParkSigProPath = results;
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        profiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "ToVIX", 1, 1.0f);
        ParkRequests::take();
        TovixAlgCoreSetGuiRequestReceiver(&ParkRequests::receive);
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        TovixAlgCoreSetGuiRequestReceiver(nullptr);
        EXPECT_EQ(chain.free(), 0);
        TovixAlgCoreProfilerDeinit(profiler, root);
        TovixAlgCoreMemmanDeinit(root);
        globals.reset();
    }
    bool build(const MedicalChainSwitches& s = MedicalChainSwitches())
    {
        return chain.build(root, profiler, folder, s);
    }

    QTemporaryDir dir;
    std::string folder;
    char results[256];
    std::unique_ptr<ScopedGlobals> globals;
    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreProfiler* profiler = nullptr;
    MedicalChain chain;
    ParkUrlCatcher catcher;
};

#endif
