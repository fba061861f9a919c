#ifndef TOVIX_FUZZ_FUZZ_QT_H
#define TOVIX_FUZZ_FUZZ_QT_H

// What the targets of Qt readers and writers share (header only: the
// support library links no Qt).

#include <QApplication>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "module_rig.h"

namespace tovixfuzz {

// The text without the lines that carry the time of writing (the INI
// headers' "% Date of generation" and "% Time of generation").
inline QString withoutGenerationTime(const QString& text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    for (QString& line : lines)
        if (line.startsWith(QStringLiteral("% Date of generation")) ||
            line.startsWith(QStringLiteral("% Time of generation")))
            line.clear();
    return lines.join(QStringLiteral("\r\n"));
}

// The process's application on Qt's offscreen platform, made on first use
// (for targets that build widgets).
inline QApplication& offscreenApplication()
{
    static int s_iArgc = 1;
    static char s_acName[] = "tovix_fuzz";
    static char* s_apcArgv[] = {s_acName, nullptr};
    static QApplication* s_pApp = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(s_iArgc, s_apcArgv);
    }();
    return *s_pApp;
}

// The round trip of a reader and its writer: the input becomes the file
// (in the work folder), readAndWrite() reads it and returns what it writes,
// that text becomes the file and readAndWrite() must return it again,
// unless a line of it is longer than the reader keeps (the writer warns of
// that).  Aborts also when memory of the memory manager is left behind.
template <class ReadAndWrite>
void requireRoundTrip(const char* pcFile, const uint8_t* data, size_t size, ReadAndWrite&& readAndWrite)
{
    ModuleRig& r = moduleRig();
    writeInput(pcFile, data, size);
    requireNoMemoryLeft(r.root, [&] {
        const QString text = readAndWrite();
        const std::string written = text.toUtf8().toStdString();
        writeInput(pcFile, written);
        require(!iniLinesFit(written) || readAndWrite() == text, "the written text reads back to itself");
    });
}

}  // namespace tovixfuzz

#endif
