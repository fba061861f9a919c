#ifndef TOVIX_INI_INI_TEXT_H
#define TOVIX_INI_INI_TEXT_H

// Text functions shared by every configuration writer, so that all INI files
// have one layout: CR LF after every line (also the last), comments starting
// with "%", key lines "key<padding>= value", booleans "true"/"false", floats
// in the 'g' format with six significant digits, texts between double
// quotes, units in a trailing comment (" % dB", " % dB/s", " % seconds").
// Files are stored as UTF-8, the encoding the reader takes them in.
//
// The reader removes blanks from keys, ends a line's text at any '%' (also
// inside quotes) and has no escape for '"': such characters cannot be part of
// a value, and iniQuotedText replaces them with a warning.  A value that is
// not a number is written as 0 with a warning, never as "nan".

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Version text written into every file header.
QString iniVersionText();

QString iniBoolText(bool value);
// n times CR LF; empty for n <= 0.
QString iniLineBreaks(int n);
// The text n times; empty for n <= 0.
QString iniRepeatText(const QString& text, int n);
// indent, "%", (113 - indent length) dashes, CR LF.
QString iniRuleLine(const QString& indent);
// Rule line, indent + "% " + title, rule line.
QString iniSectionHeader(const QString& indent, const QString& title);
// indent, "% --- ", name, " ", (108 - indent length - name length) dashes, CR LF.
QString iniSubsectionLine(const QString& indent, const QString& name);
// The key and the padding up to "= " so that the value starts at column c
// (zero-based); a key too long for that gets " = ".
QString iniKeyPadding(const QString& key, int column);
// The text as a comment between two rule lines, indented by n blanks
// (0..110) and wrapped at 111 - n characters, a "-" marking a broken word.
QString iniCommentBlock(const QString& text, int indentWidth);

// Numbers, 'g' format with six significant digits ("0.5", "1e-06", "-inf").
QString iniFloatText(float value);
QString iniDoubleText(double value);
// Fixed-point notation with the given decimals, right-justified to the
// width ("  100.00" for 100, 8, 2), for writers whose layout fixes the
// digits.  NaN is written as 0 (with the warning above), infinities as
// "inf" and "-inf".
QString iniFixedText(double value, int width, int decimals);
// Linear amplitude factor as dB, then " % dB" (a factor 0 gives "-inf").
QString iniDbText(float linear);
// Per-frame smoothing constant as its rate in dB/s, then " % dB/s".
QString iniSmoothingConstantText(float smoothing, float sampleRate, int frameShift);
// Per-frame amplitude factor as its slope in dB/s, then " % dB/s".
QString iniIncrementFactorText(float factor, float sampleRate, int frameShift);
// Frame count as seconds, then " % seconds".
QString iniSecondsText(int frames, float sampleRate, int frameShift);

// Text value between double quotes.  '%', '"', CR and LF cannot be read back
// and are written as '_' (with a warning naming the text); a text longer than
// a line can hold is written whole, with a warning that it will be cut.
QString iniQuotedText(const QString& text);
// A text for an entry the reader also takes bare: as it is, or between
// quotes (iniQuotedText) where a blank, a tab or ';' would be lost or cut
// bare, or where it holds a character no value can keep.
QString iniBareOrQuotedText(const QString& text);
// False when the text holds one of those characters: entry fields refuse
// such a text (with a message) rather than have it changed when written.
bool iniTextKeepable(const QString& text);

enum class IniHeaderStyle
{
    Standard,        // "% " in the two spacer lines
    BarePercent,     // "%" in the two spacer lines (main settings, I/O, connections)
    NoGenerationNote // without the "automatically generated" line and the spacer after it
};

// Standard header of a top-level file: rule, title, generation note, date and
// time of `when`, version, rule.  Writers usually follow it with a blank line.
QString iniFileHeader(const QString& title, IniHeaderStyle style = IniHeaderStyle::Standard,
                      const QDateTime& when = QDateTime::currentDateTime());

// The bytes of a generated text as stored in a file (UTF-8, no byte-order mark).
QByteArray iniFileBytes(const QString& text);
// Writes the text to the file; a failure is reported at level 3 with the file
// name and gives false.
bool writeIniFile(const QString& path, const QString& text);

#endif
