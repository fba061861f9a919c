#include "core/syssim/medical_curve_file.h"

#include <cstring>

#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"

bool TovixAlgCoreSyssimCurveFileNameUsable(const char* pcName, const char* pcKey, const char* pcModuleFile)
{
    const size_t uLength = std::strlen(pcName);
    if (uLength == 0)
        return false;
    const char* pcFolder = TovixAlgCoreGetConfigPath();
    const size_t uFolder = pcFolder != nullptr ? std::strlen(pcFolder) : 0;
    const bool bAbsolute = TovixAlgCoreIsAbsolutePath(pcName);
    // "key = name" of 255 bytes or more reached the reader's cap.
    const size_t uLine = std::strlen(pcKey) + 3 + uLength;
    if (uLength + (bAbsolute ? 0 : uFolder) >= TOVIX_CONFIG_TEXT_SIZE - 1 || uLine >= TOVIX_CONFIG_TEXT_SIZE - 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "%s: curve file name \"%.40s...\" is too long (at most %d characters).",
                             pcModuleFile, pcName, static_cast<int>(TOVIX_CONFIG_TEXT_SIZE) - 2);
        return false;
    }
    if (bAbsolute)
        return true;
    for (const char* p = pcName; *p != '\0';)
    {
        const char* q = p;
        while (*q != '\0' && *q != '/' && *q != '\\')
            ++q;
        if (q - p == 2 && p[0] == '.' && p[1] == '.')
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "%s: curve file \"%s\" leaves the configuration folder; refused.",
                                 pcModuleFile, pcName);
            return false;
        }
        p = *q != '\0' ? q + 1 : q;
    }
    return true;
}
