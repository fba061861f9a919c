#ifndef TOVIX_GUI_MEDSIGPRO_NEURO_TREMOR_INI_SECTION_H
#define TOVIX_GUI_MEDSIGPRO_NEURO_TREMOR_INI_SECTION_H
// Pieces the tremor modules' sections of "neuro_tremor_analysis.ini" share:
// the "Module activation" header with the node's bActive line, and the
// switch lines (four blanks, key padded to 36 characters, "= ", value).
#include <QString>

#include <initializer_list>

#include "core/runtime/memman.h"
#include "core/runtime/types.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

struct tTovixAlgCoreParamTable;

inline const QString& tremorIniIndent()
{
    static const QString indent = QStringLiteral("    ");
    return indent;
}

// The header and the node's line: four blanks, the module's memory-context
// key (pcFallbackKey while it has none), " bActive" padded to iKeyWidth.
// The core reads bActive without the node key: the line documents the node
// and is not read back.
inline QString tremorIniActivation(const tTovixAlgCoreParamTable* psTable, const void* pvOwner,
                                   tTovixAlgCoreMemManagement* psMem, const char* pcFallbackKey,
                                   const T_BOOL* pbActive, int iKeyWidth)
{
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(psMem);
    const IniParamWriter wNode(psTable, pvOwner, QString::fromUtf8(pcKey != nullptr ? pcKey : pcFallbackKey));
    return iniSectionHeader(QString(), QStringLiteral("Module activation")) +
           wNode.line(tremorIniIndent(), pbActive, 4 + iKeyWidth + 2);
}

// One switch line per flag, in the order given.
inline QString tremorIniSwitches(const tTovixAlgCoreParamTable* psTable, const void* pvOwner,
                                 std::initializer_list<const T_BOOL*> flags)
{
    const IniParamWriter w(psTable, pvOwner);
    QString text;
    for (const T_BOOL* pb : flags)
        text += w.line(tremorIniIndent(), pb, 4 + 36 + 2);
    return text;
}

#endif
