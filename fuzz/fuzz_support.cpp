#include "fuzz_support.h"

#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/message_list.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovixfuzz {

namespace {

std::string g_folder;
const char* const kParameters = "parameters/";

void removeFilesAndFolder(const std::string& folder)
{
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                unlink((folder + name).c_str());
        }
        closedir(dir);
    }
    rmdir(folder.c_str());
}

// The folder holds only the files the targets wrote (and their parameters
// subfolder): removed at exit.
void removeWorkFolder()
{
    removeFilesAndFolder(g_folder + kParameters);
    removeFilesAndFolder(g_folder);
}

} // namespace

void quietMessages()
{
    tovixMessageList().setEcho(false);
    tovixMessageList().setKeeping(false);
}

const std::string& workFolder()
{
    // Shared memory when there is some: the readers open a file per input.
    static const std::string& folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp ? tmp : "/tmp");
        // A unique name: a folder left by a killed run must not stop a later
        // process that happens to get the same process id.
        std::string pattern = std::string(base) + "/tovix_fuzz_XXXXXX";
        if (mkdtemp(&pattern[0]) == nullptr)
            std::abort();
        g_folder = pattern + "/";
        std::atexit(removeWorkFolder);
        return std::cref(g_folder);
    }().get();
    return folder;
}

std::string writeInput(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = workFolder() + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort(); // the harness itself failed: no input could be judged
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
    return path;
}

std::string writeInput(const std::string& name, const std::string& text)
{
    return writeInput(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void removeFile(const std::string& name)
{
    unlink((workFolder() + name).c_str());
}

const std::string& parametersFolder()
{
    static const std::string prefix = [] {
        static char folder[TOVIX_CONFIG_TEXT_SIZE];
        std::snprintf(folder, sizeof folder, "%s", workFolder().c_str());
        TovixAlgCoreGetGlobals()->pcConfigPath = folder;
        if (mkdir((workFolder() + kParameters).c_str(), 0700) != 0)
            std::abort();
        return std::string(kParameters);
    }();
    return prefix;
}

std::pair<std::string, std::string> splitInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find("\n--\n");
    if (split == std::string::npos)
        return {input, input};
    return {input.substr(0, split), input.substr(split + 4)};
}

bool iniLinesFit(const std::string& text)
{
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        size_t n = end - start;
        if (n > 0 && text[end - 1] == '\r')
            --n;
        if (n > 255)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace tovixfuzz
