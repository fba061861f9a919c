#ifndef TOVIX_GUI_AMBSIM_AMBSIM_SECTION_H
#define TOVIX_GUI_AMBSIM_AMBSIM_SECTION_H
// Frame shared by the section writers of the ambience simulation's modules:
// a section's key prefix is the caller's prefix, one blank (when the prefix
// is not empty) and the module's memory-context key; the section starts with
// its header at the given indent, its lines stand three blanks further in
// and end in CR LF, and its first block is the module's activation.  Key
// lines carry the "=" a fixed number of places after the key (the prefix
// not counted); values are written with the digits reading needs.

#include <QString>

#include "core/runtime/types.h"
#include "ini/ini_param_text.h"

struct tTovixAlgCoreMemManagement;

class AmbsimSection
{
public:
    // The header of the title, then "% --- Module activation", the switch
    // (its "=" iWidth places after the key; its own value, or the given
    // one) and an empty line.
    AmbsimSection(const QString& indent, const QString& keyPrefix, tTovixAlgCoreMemManagement* psMem,
                  const tTovixAlgCoreParamTable* psTable, const void* pvOwner, const QString& title,
                  const T_BOOL* pbActive, int iWidth, float fSampleRate = 0.0f, int iFrameshift = 0,
                  const QString& activeValue = QString());

    // The section's key prefix and its lines' indent.
    const QString& prefix() const { return m_prefix; }
    const QString& indent() const { return m_indent; }
    // indent + the comment, CR LF.
    void comment(const QString& text);
    void empty();
    // A key line of the owner's table; a float entry is written with the
    // digits reading needs (in the file's unit: dB, dB/s).
    void key(const void* pvField, int iWidth);
    void key(const void* pvField, int iWidth, const QString& value);
    // The time-smoothing block of the equaliser and the subband gain:
    // "% --- Time smoothing", the switch, the memory, the order and the
    // domain with their comments.
    void timeSmoothing(const T_BOOL* pbEnabled, const T_FLOAT* pfBeta, const T_INT* piOrder, const T_INT* piLinOrLog);
    // A key the module does not read (written for the file's reader), of
    // the owner's table of such keys: "key = value".
    void unreadKey(const tTovixAlgCoreParamTable* psShown, const void* pvOwner, const void* pvField,
                   const QString& value);
    void append(const QString& text) { m_text += text; }
    const QString& text() const { return m_text; }

private:
    QString m_prefix;
    QString m_indent;
    IniParamWriter m_writer;
    float m_fSampleRate;
    int m_iFrameshift;
    QString m_text;
};

// Three blanks: how far a section's lines stand in from its header.
inline const QString kAmbsimIndentStep = QStringLiteral("   ");

// The longest common folder of the non-empty names among n (getCommonPath;
// empty when there is none).
QString ambsimCommonFolder(const char* const* ppcNames, int n);

// Prefix + " " + module key (either part may be empty).
QString ambsimSectionPrefix(const QString& keyPrefix, tTovixAlgCoreMemManagement* psMem);

#endif
