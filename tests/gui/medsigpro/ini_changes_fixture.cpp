/*
 * Copies the base text line by line, puts the new value where a line's key matches a change, then
 * appends the changes that matched no line.
 */
#include "ini_changes_fixture.h"

#include <vector>

std::string iniWithChanges(const std::string& base,
                           std::initializer_list<std::pair<const char*, const char*>> changes)
{
    std::string text;
    std::vector<bool> used(changes.size(), false);
    size_t start = 0;
    while (start < base.size())
    {
        size_t end = base.find('\n', start);
        if (end == std::string::npos)
            end = base.size();
        const std::string line = base.substr(start, end - start);
        // The key ends at the first space, so "a = 1" gives "a"; a line without a space is taken
        // whole.
        const std::string key = line.substr(0, line.find(' '));
        bool bReplaced = false;
        size_t i = 0;
        for (const auto& c : changes)
        {
            if (key == c.first)
            {
                text += key + " = " + c.second + "\n";
                used[i] = true;
                bReplaced = true;
            }
            ++i;
        }
        if (!bReplaced)
            text += line + "\n";
        start = end + 1;
    }
    size_t i = 0;
    for (const auto& c : changes)
        if (!used[i++])
            text += std::string(c.first) + " = " + c.second + "\n";
    return text;
}
