#ifndef TOVIX_TESTS_CONNECTIONS_SERIAL_SERIAL_RECORDER_H
#define TOVIX_TESTS_CONNECTIONS_SERIAL_SERIAL_RECORDER_H

// What a serial module tells: its protocol items, status changes, data
// signals and owner calls, in the order they came (from the module's
// thread), with a wait on a condition with a generous deadline.

#include "connections/common/common_module.h"
#include "connections/serial/serial_module.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct SerialEvent
{
    std::string what;  // "item", "status", "data", "owner"
    int iKind;         // item kind, or the connected flag
    std::string text;

    bool operator==(const SerialEvent& o) const { return what == o.what && iKind == o.iKind && text == o.text; }
};

inline std::ostream& operator<<(std::ostream& os, const SerialEvent& e)
{
    return os << "{" << e.what << ", " << e.iKind << ", \"" << e.text << "\"}";
}

class SerialRecorder : public TovixConnectionsCommonModule
{
public:
    // The owner's part: hand it to the module's constructor, then attach.
    void attach(TovixSerialModule* pModule)
    {
        m_pModule = pModule;
        QObject::connect(pModule, &TovixSerialModule::newProtocolItem, pModule,
                         [this](int iKind, QString text) { add({"item", iKind, text.toStdString()}); },
                         Qt::DirectConnection);
        QObject::connect(pModule, &TovixSerialModule::connectionStatusChanged, pModule,
                         [this](bool b, QString text) { add({"status", b ? 1 : 0, text.toStdString()}); },
                         Qt::DirectConnection);
        QObject::connect(pModule, &TovixSerialModule::newSerialInputData, pModule,
                         [this]() { add({"data", 0, ""}); }, Qt::DirectConnection);
    }
    // The owner reads the line during the call, as a device does.
    void newSerialInput() override { add({"owner", 0, m_pModule->getSerialInputData()->toStdString()}); }

    std::vector<SerialEvent> events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<SerialEvent> eventsOf(const std::string& what) const
    {
        std::vector<SerialEvent> out;
        for (const SerialEvent& e : events())
            if (e.what == what)
                out.push_back(e);
        return out;
    }
    // Lines that reached the owner.
    std::vector<std::string> ownerLines() const
    {
        std::vector<std::string> out;
        for (const SerialEvent& e : eventsOf("owner"))
            out.push_back(e.text);
        return out;
    }
    // True when the condition on the events held within 10 s.
    bool waitFor(const std::function<bool(const std::vector<SerialEvent>&)>& condition) const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return condition(m_events); });
    }
    bool waitForEvent(const SerialEvent& e) const
    {
        return waitFor([&](const std::vector<SerialEvent>& v) {
            for (const SerialEvent& x : v)
                if (x == e)
                    return true;
            return false;
        });
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }

private:
    void add(const SerialEvent& e)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.push_back(e);
        }
        m_changed.notify_all();
    }
    TovixSerialModule* m_pModule = nullptr;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<SerialEvent> m_events;
};

#endif
