// User controls switched from a processing thread: the change reaches the
// window's receivers on the GUI thread through queued signals, and a window
// deleted while a thread enables and disables it 10^4 times is never
// called after it went (the module's pointer is cleared, a stale pointer is
// ignored).  Also run under ASan and TSan.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

#include "core/runtime/app_services.h"
#include "core/runtime/shared_field.h"
#include "exo/exo_user_controls.h"

namespace exo_user_controls_test {

namespace
{

// What a module does each time: read its window pointer, then switch.
void switchControls(void** ppvSlot, bool bEnabled)
{
    void* pvWindow = TovixAlgCoreFieldLoad(ppvSlot);
    if (bEnabled)
        enableUserControls(pvWindow);
    else
        disableUserControls(pvWindow);
}

TEST(ExoUserControls, ChangesReachTheGuiThreadQueued)
{
    void* pvSlot = nullptr;
    int iEnabled = 0, iDisabled = 0;
    bool bOnGuiThread = true;
    {
        TovixExoUserControls window;
        QObject receiver;
        QObject::connect(&window, &TovixExoUserControls::onEnableUserControls, &receiver, [&] {
            ++iEnabled;
            bOnGuiThread &= QThread::currentThread() == QCoreApplication::instance()->thread();
        });
        QObject::connect(&window, &TovixExoUserControls::onDisableUserControls, &receiver, [&] {
            ++iDisabled;
            bOnGuiThread &= QThread::currentThread() == QCoreApplication::instance()->thread();
        });
        window.bind(&pvSlot);
        EXPECT_EQ(pvSlot, static_cast<void*>(&window));
        EXPECT_TRUE(window.isBound());
        std::thread processing([&] {
            switchControls(&pvSlot, true);
            switchControls(&pvSlot, false);
            switchControls(&pvSlot, false);
        });
        processing.join();
        // Nothing ran on the processing thread; the queue holds the calls.
        EXPECT_EQ(iEnabled + iDisabled, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(iEnabled, 1);
        EXPECT_EQ(iDisabled, 2);
        EXPECT_TRUE(bOnGuiThread);
    }
    EXPECT_EQ(pvSlot, nullptr);
}

TEST(ExoUserControls, AWindowDeletedWhileAThreadSwitchesItIsNeverCalledAfter)
{
    void* pvSlot = nullptr;
    std::atomic<int> iCalls{0};
    auto pWindow = std::make_unique<TovixExoUserControls>();
    void* const pvStale = pWindow.get();
    int iReceived = 0;
    QObject receiver;
    QObject::connect(pWindow.get(), &TovixExoUserControls::onEnableUserControls, &receiver, [&] { ++iReceived; });
    QObject::connect(pWindow.get(), &TovixExoUserControls::onDisableUserControls, &receiver, [&] { ++iReceived; });
    pWindow->bind(&pvSlot);
    std::thread processing([&] {
        for (int i = 0; i < 10000; ++i)
        {
            switchControls(&pvSlot, (i & 1) == 0);
            iCalls.fetch_add(1);
        }
    });
    // Delete it while the thread is on its way (whenever it has started).
    while (iCalls.load() == 0)
        std::this_thread::yield();
    pWindow.reset();
    EXPECT_EQ(TovixAlgCoreFieldLoad(&pvSlot), nullptr);
    processing.join();
    EXPECT_EQ(iCalls.load(), 10000);
    // A caller that still holds the old pointer is ignored.
    enableUserControls(pvStale);
    disableUserControls(pvStale);
    // Signals queued before the deletion went with the window's sender.
    QCoreApplication::processEvents();
    EXPECT_LE(iReceived, 10000);
}

}  // namespace

}  // namespace exo_user_controls_test
