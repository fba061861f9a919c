/*
 * Builds one module's ini section as text that the caller joins into a file. The constructor
 * writes the header and the activation block, and later calls append in call order, so callers
 * must follow the layout of the file. Key names and values come from the parameter table and the
 * owner handed in at construction, through a writer that shares the section's prefix.
 */
#include "gui/ambsim/ambsim_section.h"

#include <algorithm>
#include <vector>

#include "core/runtime/memman.h"
#include "core/runtime/param_table.h"
#include "ini/ini_line_break.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"

QString ambsimCommonFolder(const char* const* ppcNames, int n)
{
    std::vector<const char*> apc;
    // Null and empty names are dropped first, since an unset file name has no folder to share with
    // the others.
    for (int i = 0; i < n; ++i)
        if (ppcNames[i] != nullptr && ppcNames[i][0] != '\0')
            apc.push_back(ppcNames[i]);
    if (apc.empty())
        return QString();
    char acOut[256] = {0};
    getCommonPath(apc.data(), acOut, int(apc.size()));
    return QString::fromUtf8(acOut);
}

QString ambsimSectionPrefix(const QString& keyPrefix, tTovixAlgCoreMemManagement* psMem)
{
    QString prefix = keyPrefix;
    if (!prefix.isEmpty())
        prefix += QLatin1Char(' ');
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(psMem);
    if (pcKey != nullptr)
        prefix += QString::fromUtf8(pcKey);
    return prefix;
}

// The writer is built from m_prefix, so m_prefix must stay declared before m_writer in the class.
AmbsimSection::AmbsimSection(const QString& indent, const QString& keyPrefix, tTovixAlgCoreMemManagement* psMem,
                             const tTovixAlgCoreParamTable* psTable, const void* pvOwner, const QString& title,
                             const T_BOOL* pbActive, int iWidth, float fSampleRate, int iFrameshift,
                             const QString& activeValue)
    : m_prefix(ambsimSectionPrefix(keyPrefix, psMem)),
      m_indent(indent + QStringLiteral("   ")),
      m_writer(psTable, pvOwner, m_prefix, fSampleRate, iFrameshift),
      m_fSampleRate(fSampleRate),
      m_iFrameshift(iFrameshift)
{
    m_text = iniSectionHeader(indent, title);
    comment(QStringLiteral("% --- Module activation"));
    // Only a null string selects the field's own value; an empty but non-null one is written as
    // given.
    if (activeValue.isNull())
        key(pbActive, iWidth);
    else
        key(pbActive, iWidth, activeValue);
    empty();
}

void AmbsimSection::comment(const QString& text)
{
    m_text += m_indent + text + kCrLf;
}

void AmbsimSection::empty()
{
    m_text += kCrLf;
}

void AmbsimSection::key(const void* pvField, int iWidth)
{
    const tTovixAlgCoreParam* p = m_writer.entry(pvField);
    if (p == nullptr || p->iStorage != TOVIX_PARAM_STORE_FLOAT)
    {
        key(pvField, iWidth, m_writer.value(pvField));
        return;
    }
    // Six digits, or up to nine where six would read back as another value.
    const float fStored = *static_cast<const float*>(pvField);
    const double dFile = TovixAlgCoreParamStoredToFile(p, fStored, m_iFrameshift, m_fSampleRate);
    QString value;
    // Without a unit conversion, a stored 1/3 gives 0.333333 at six digits, which reads back as
    // another float, so digits are added until it matches; 0.5 stops at once. If no try matches,
    // the nine-digit text stays.
    for (int iDigits = 6; iDigits <= 9; ++iDigits)
    {
        value = QString::number(dFile, 'g', iDigits);
        if (static_cast<float>(TovixAlgCoreParamFileToStored(p, value.toDouble(), m_iFrameshift, m_fSampleRate)) ==
            fStored)
            break;
    }
    key(pvField, iWidth, value);
}

void AmbsimSection::key(const void* pvField, int iWidth, const QString& value)
{
    // With a prefix of 3 characters and a full key of 11, iPrefix is 4 and the bare name 7 long,
    // so a width of 8 leaves 1 blank. Longer names still get one.
    const int iPrefix = m_prefix.isEmpty() ? 0 : m_prefix.length() + 1;
    const int iBlanks = std::max(1, iWidth - (m_writer.key(pvField).length() - iPrefix));
    m_text += m_writer.paddedLine(m_indent, pvField, iBlanks, &value);
}

void AmbsimSection::unreadKey(const tTovixAlgCoreParamTable* psShown, const void* pvOwner, const void* pvField,
                              const QString& value)
{
    // A writer of its own is needed because m_writer is bound to the table given at construction.
    m_text += IniParamWriter(psShown, pvOwner, m_prefix).paddedLine(m_indent, pvField, 0, &value);
}

void AmbsimSection::timeSmoothing(const T_BOOL* pbEnabled, const T_FLOAT* pfBeta, const T_INT* piOrder,
                                  const T_INT* piLinOrLog)
{
    comment(QStringLiteral("% --- Time smoothing"));
    key(pbEnabled, 23);
    key(pfBeta, 23);
    comment(QStringLiteral("  % --- Exponential smoothing order=1 or order=2"));
    key(piOrder, 23);
    comment(QStringLiteral("% --- Smoothing of the absolute value(0) or of the logarithm(1)"));
    key(piLinOrLog, 23);
}
