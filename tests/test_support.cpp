/*
 * Gives tests message capture, file and process helpers, and a temporary configuration folder for
 * the core. A MessageCapture keeps only its starting point in the shared message list; count and
 * dump both go through entries, which walks the list anew on each call. The script and WAV helpers
 * write their files through writeFileBytes.
 */
#include "test_support.h"

#include "core/runtime/globals.h"
#include "core/runtime/message_list.h"

#include <QDir>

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
    takePostedMessages();
    // A null mark means the list was empty at construction, so the walk starts at the head;
    // otherwise the marked message itself is left out.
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

int runCommand(const std::string& command, std::string* pOutput)
{
    FILE* ps = popen(command.c_str(), "r");
    if (ps == nullptr)
        return -1;
    char pc[4096];
    size_t n;
    // Reading to end of file before pclose keeps a command with much output from blocking on a
    // full pipe.
    while ((n = std::fread(pc, 1, sizeof(pc), ps)) > 0)
        pOutput->append(pc, n);
    return pclose(ps);
}

std::string runPythonScript(const std::string& script, const std::string& scriptPath, const std::string& args)
{
    writeFileBytes(scriptPath, script);
    std::string out;
    runCommand("/usr/bin/python3 " + scriptPath + " " + args, &out);
    return out;
}

std::string littleEndian32(uint32_t value)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; i++)
        s[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return s;
}

void writeSilentMonoWav(const std::string& path, int frames, int rate)
{
    std::string data(size_t(frames) * 2, '\0');
    // The explicit length 4 keeps the zero bytes, at which a plain literal would end.
    std::string fmt = std::string("\x01\x00\x01\x00", 4) + littleEndian32(uint32_t(rate)) +
                      littleEndian32(uint32_t(rate * 2)) + std::string("\x02\x00\x10\x00", 4);
    // The RIFF size omits its own first 8 bytes: 4 + 24 + 8 = 36 plus the data, so 100 frames give
    // 200 data bytes and a size of 236.
    writeFileBytes(path, "RIFF" + littleEndian32(uint32_t(36 + data.size())) + "WAVEfmt " + littleEndian32(16) + fmt +
                             "data" + littleEndian32(uint32_t(data.size())) + data);
}

ScopedConfigPath::ScopedConfigPath(const std::string& folder)
{
    // The core then points into this object's buffer, which holds at most 255 characters of the
    // folder. Nested objects must end in reverse order, as each restores the pointer it found.
    std::snprintf(m_buffer, sizeof m_buffer, "%s", folder.c_str());
    m_previous = TovixAlgCoreGetGlobals()->pcConfigPath;
    TovixAlgCoreGetGlobals()->pcConfigPath = m_buffer;
}

ScopedConfigPath::~ScopedConfigPath()
{
    TovixAlgCoreGetGlobals()->pcConfigPath = m_previous;
}
