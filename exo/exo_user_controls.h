#ifndef TOVIX_EXO_EXO_USER_CONTROLS_H
#define TOVIX_EXO_EXO_USER_CONTROLS_H
// The user controls of a task window, switched from the processing thread.
//
// A module enables and disables a window's buttons through
// enableUserControls / disableUserControls (core/runtime/app_services.h)
// with the window pointer it holds.  That call runs on the processing
// thread: here it only emits onEnableUserControls or onDisableUserControls,
// and queued connections carry the change to the GUI thread, where the
// window's own slots change the buttons.
//
// A window may be deleted while frames run.  The processing side never
// calls a deleted window: the window clears the module's pointer (a relaxed
// atomic store) and its own registration (sequentially consistent) before
// it goes, then waits for a call that had already passed the registration
// check to return (one emit, a few microseconds).  A call counts itself in
// before it checks the registration, so either it sees the window gone or
// the window sees it and waits.  The processing side never waits.
// One window is bound at a time (the extra-window host shows one).
#include <QObject>

class TovixExoUserControls : public QObject
{
    Q_OBJECT
public:
    explicit TovixExoUserControls(QObject* pParent = nullptr);
    // Unbinds and waits for a call in flight (see above).
    ~TovixExoUserControls() override;

    // Makes this the bound window and stores pvWindow (this object when
    // null) where the module reads it (e.g. the test manager's pExoWindow);
    // the service then answers calls naming pvWindow.  A window widget that
    // holds these controls passes itself, so that the module's pointer names
    // the window.  A null slot binds no module slot.
    void bind(void** ppvModuleSlot, void* pvWindow = nullptr);
    // Clears the module's pointer and the registration, then waits for a
    // call in flight.  Called by the destructor; harmless twice.
    void unbind();
    bool isBound() const;

signals:
    void onEnableUserControls();
    void onDisableUserControls();

private:
    friend void tovixExoUserControlsService(void* pvWindow, bool bEnabled);
    void** m_ppvModuleSlot = nullptr;
    void* m_pvWindow = nullptr;  // the pointer calls name; set before the registration
};

// The service the windows install (app_services.h): emits the signal of the
// bound window; a pointer that is not the bound window is ignored.
void tovixExoUserControlsService(void* pvWindow, bool bEnabled);

#endif
