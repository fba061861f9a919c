#include "fuzz_support.h"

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

// The folder holds only the files the targets wrote: removed at exit.
void removeWorkFolder()
{
    if (DIR* dir = opendir(g_folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                unlink((g_folder + name).c_str());
        }
        closedir(dir);
    }
    rmdir(g_folder.c_str());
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
        g_folder = std::string(base) + "/tovix_fuzz_" + std::to_string(getpid()) + "/";
        if (mkdir(g_folder.c_str(), 0700) != 0)
            std::abort();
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

void removeFile(const std::string& name)
{
    unlink((workFolder() + name).c_str());
}

} // namespace tovixfuzz
