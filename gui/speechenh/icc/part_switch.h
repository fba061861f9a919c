#ifndef TOVIX_GUI_SPEECHENH_ICC_PART_SWITCH_H
#define TOVIX_GUI_SPEECHENH_ICC_PART_SWITCH_H

#include <QString>

#include "core/runtime/types.h"
#include "core/speechenh/icc/icc.h"
#include "ini/ini_param_text.h"

// The written key of a part's run switch ("Active Preproc", ...), as the ICC
// frame reads it into the part's bActive: taken from the frame's table.
inline QString iccPartSwitchKey(const T_BOOL* pbActive, const char* pcPart)
{
    return IniParamWriter(TovixAlgCoreSpeechenhIccPartSwitchTable(), pbActive, QString::fromLatin1(pcPart))
        .key(pbActive);
}

#endif
