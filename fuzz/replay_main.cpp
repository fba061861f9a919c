// Entry of a fuzz target in the ordinary build: every file named on the
// command line, and every file in every folder named there, is given to the
// target once, in name order.  Exits non-zero when a name cannot be read or
// no input was found, so a corpus that went missing fails the test.

#include "app/main/sanitizer_defaults.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace {

bool readFile(const std::string& path, std::vector<uint8_t>* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

void collect(const std::string& path, std::vector<std::string>* files)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
    {
        files->push_back(path); // reported as unreadable below
        return;
    }
    if (!S_ISDIR(info.st_mode))
    {
        files->push_back(path);
        return;
    }
    std::vector<std::string> found;
    if (DIR* dir = opendir(path.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string full = path + "/" + name;
            if (stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                found.push_back(full);
        }
        closedir(dir);
    }
    std::sort(found.begin(), found.end());
    files->insert(files->end(), found.begin(), found.end());
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
        collect(argv[i], &files);
    int replayed = 0;
    for (const std::string& file : files)
    {
        std::vector<uint8_t> bytes;
        if (!readFile(file, &bytes))
        {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 2;
        }
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        ++replayed;
    }
    std::printf("%s: %d inputs replayed\n", argc > 0 ? argv[0] : "replay", replayed);
    return replayed > 0 ? 0 : 3;
}
