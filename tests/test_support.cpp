#include "test_support.h"

#include "core/runtime/globals.h"
#include "core/runtime/message_list.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

TovixMessage* lastMessage()
{
    TovixMessage* last = nullptr;
    for (TovixMessage* m = messageListHead(); m; m = m->next.load())
        last = m;
    return last;
}

} // namespace

MessageCapture::MessageCapture() : m_last(lastMessage()) {}

std::vector<MessageCapture::Entry> MessageCapture::entries() const
{
    std::vector<Entry> out;
    TovixMessage* m = m_last ? m_last->next.load() : messageListHead();
    for (; m; m = m->next.load())
        out.push_back({m->text.toStdString(), m->level});
    return out;
}

int MessageCapture::count(const std::string& fragment, int level) const
{
    int n = 0;
    for (const Entry& e : entries())
        if (e.text.find(fragment) != std::string::npos && (level < 0 || level == e.level))
            ++n;
    return n;
}

std::string MessageCapture::dump() const
{
    std::ostringstream out;
    for (const Entry& e : entries())
        out << "[" << e.level << "] " << e.text << "\n";
    return out.str();
}

std::string readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::string();
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

ScopedConfigPath::ScopedConfigPath(const std::string& folder)
{
    std::snprintf(m_buffer, sizeof m_buffer, "%s", folder.c_str());
    m_previous = TovixAlgCoreGetGlobals()->pcConfigPath;
    TovixAlgCoreGetGlobals()->pcConfigPath = m_buffer;
}

ScopedConfigPath::~ScopedConfigPath()
{
    TovixAlgCoreGetGlobals()->pcConfigPath = m_previous;
}
