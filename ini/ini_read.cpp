#include "ini/ini_read.h"

#include "core/runtime/config.h"

bool iniReadBool(const char* pcKey, bool& rbValue, const tTovixAlgCoreConfig* psList)
{
    T_BOOL b = 0;
    if (TovixAlgCoreConfigGetBool("", pcKey, &b, psList) != 0)
        return false;
    rbValue = b != 0;
    return true;
}

bool iniReadInt(const char* pcKey, int& riValue, const tTovixAlgCoreConfig* psList)
{
    T_INT i = 0;
    if (TovixAlgCoreConfigGetInt("", pcKey, &i, psList) != 0)
        return false;
    riValue = i;
    return true;
}

bool iniReadFloat(const char* pcKey, float& rfValue, const tTovixAlgCoreConfig* psList)
{
    T_FLOAT f = 0.0f;
    if (TovixAlgCoreConfigGetFloat("", pcKey, &f, psList) != 0)
        return false;
    rfValue = f;
    return true;
}

bool iniReadText(const char* pcKey, QString& rqValue, const tTovixAlgCoreConfig* psList)
{
    char pcText[TOVIX_CONFIG_TEXT_SIZE] = {0};
    if (TovixAlgCoreConfigGetString("", pcKey, pcText, psList) != 0)
        return false;
    rqValue = QString::fromUtf8(pcText);
    return true;
}
