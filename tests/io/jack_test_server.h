#ifndef TOVIX_TESTS_IO_JACK_TEST_SERVER_H
#define TOVIX_TESTS_IO_JACK_TEST_SERVER_H
// The JACK dummy server the test script started and named in an environment
// variable, when jack_lsp reaches it; else "" and the reason (the sound-card
// tests then skip with it).
#include <cstdlib>
#include <string>

#include "test_support.h"

inline std::string jackTestServer(std::string* pReason, const char* variable = "JACK_DEFAULT_SERVER")
{
    const char* name = std::getenv(variable);
    if (name == nullptr || name[0] == '\0')
    {
        *pReason = std::string(variable) + " is not set (the test script starts the JACK dummy servers)";
        return "";
    }
    std::string out;
    if (runCommand(std::string("JACK_DEFAULT_SERVER='") + name + "' jack_lsp 2>/dev/null", &out) != 0)
    {
        *pReason = std::string("no JACK server named ") + name + " is reachable";
        return "";
    }
    return name;
}

#endif
