#ifndef TOVIX_GUI_AMBSIM_AMBSIM_SECTION_H
#define TOVIX_GUI_AMBSIM_AMBSIM_SECTION_H
// Frame shared by the section writers of the ambience simulation's modules:
// a section's key prefix is the caller's prefix, one blank (when the prefix
// is not empty) and the module's memory-context key; its lines are indented
// three blanks more than its header.

#include <QString>

struct tTovixAlgCoreMemManagement;
class IniParamWriter;

// Prefix + " " + module key (either part may be empty).
QString ambsimSectionPrefix(const QString& keyPrefix, tTovixAlgCoreMemManagement* psMem);
// The indent of a section's lines below a header at this indent.
inline QString ambsimSectionIndent(const QString& indent)
{
    return indent + QStringLiteral("   ");
}

// A key line whose "=" stands iWidth places after the start of the key
// proper (the prefix not counted; at least one blank), with the value the
// entry writes, or the given text.
QString ambsimKeyLine(const IniParamWriter& w, const QString& indent, const QString& prefix, const void* pvField,
                      int iWidth, const QString& value = QString());
// The value of a converted entry (dB, dB/s) in the file's unit, 'g' with six
// significant digits, or with up to nine where six would not read back to
// the same stored value.
QString ambsimExactValueText(const IniParamWriter& w, const void* pvField, float fSampleRate, int iFrameshift);

#endif
