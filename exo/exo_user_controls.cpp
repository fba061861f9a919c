/*
 * Passes enable and disable calls for a window on to the one registered controls object, as
 * signals. The service compares the caller's pointer with the name given to bind(), and uses it
 * only for that comparison. The registration and the call counter are shared by all objects of the
 * class.
 */
#include "exo/exo_user_controls.h"

#include <atomic>
#include <thread>

#include "core/runtime/app_services.h"
#include "core/runtime/shared_field.h"

namespace
{

std::atomic<TovixExoUserControls*> gBoundWindow{nullptr};
std::atomic<int> gCallsInFlight{0};

}  // namespace

void tovixExoUserControlsService(void* pvWindow, bool bEnabled)
{
    if (pvWindow == nullptr)
        return;
    gCallsInFlight.fetch_add(1, std::memory_order_seq_cst);
    TovixExoUserControls* pWindow = gBoundWindow.load(std::memory_order_seq_cst);
    if (pWindow != nullptr && pWindow->m_pvWindow == pvWindow)
    {
        if (bEnabled)
            emit pWindow->onEnableUserControls();
        else
            emit pWindow->onDisableUserControls();
    }
    gCallsInFlight.fetch_sub(1, std::memory_order_seq_cst);
}

TovixExoUserControls::TovixExoUserControls(QObject* pParent) : QObject(pParent)
{
    // Each object installs the same function; it stays installed after the object is gone and then
    // finds no registration.
    TovixAppServicesInstallWindowService(&tovixExoUserControlsService);
}

TovixExoUserControls::~TovixExoUserControls()
{
    unbind();
}

void TovixExoUserControls::bind(void** ppvModuleSlot, void* pvWindow)
{
    m_ppvModuleSlot = ppvModuleSlot;
    m_pvWindow = pvWindow != nullptr ? pvWindow : static_cast<void*>(this);
    gBoundWindow.store(this, std::memory_order_seq_cst);
    if (ppvModuleSlot != nullptr)
        TovixAlgCoreFieldStore(ppvModuleSlot, m_pvWindow);
}

void TovixExoUserControls::unbind()
{
    // The slot is forgotten below, so a second unbind() does not write to it again.
    if (m_ppvModuleSlot != nullptr)
        TovixAlgCoreFieldStore(m_ppvModuleSlot, static_cast<void*>(nullptr));
    m_ppvModuleSlot = nullptr;
    TovixExoUserControls* pSelf = this;
    // Clears the registration only if it still names this object: when B was bound after A,
    // unbinding A leaves B registered.
    gBoundWindow.compare_exchange_strong(pSelf, nullptr, std::memory_order_seq_cst);
    // A call that counted itself in before the registration was cleared may
    // still be emitting on this object: it returns within one emit.
    while (gCallsInFlight.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
}

bool TovixExoUserControls::isBound() const
{
    return gBoundWindow.load(std::memory_order_seq_cst) == this;
}
