#ifndef TOVIX_FUZZ_FUZZ_QT_H
#define TOVIX_FUZZ_FUZZ_QT_H

// What the targets of Qt readers and writers share (header only: the
// support library links no Qt).

#include <QApplication>
#include <QString>
#include <QStringList>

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

}  // namespace tovixfuzz

#endif
