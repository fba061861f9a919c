// "sonar.ini" as the active sonar reads it, then written back by the sonar's
// parameter object and read again.  Each input creates the sonar (two
// hydrophones, two projectors), writes its text, creates a second sonar from
// that text and writes its text once more.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers); the text never holds "nan"; the second sonar writes the same
// text as the first (nothing the writer writes is lost or changed by a save
// and a load, whatever the file held); no input leaves memory behind.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <string>

#include "core/uwsigpro/sonar.h"
#include "fuzz_support.h"
#include "gui/uwsigpro/sonar_algstruct.h"
#include "ini/ini_text.h"
#include "module_rig.h"
#include "plotter/plotter_category.h"

namespace {
const int kF = 16;
const float kFs = 8000.0f;

// The text of a sonar made from the file now in the work folder, or an
// empty text when the sonar refuses it.
QString textOfSonar(tovixfuzz::ModuleRig& r, bool* pbMade)
{
    QString text;
    *pbMade = false;
    tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(r.root, r.profiler, kF, kFs, 2, 2, 0.01f);
    if (ps == nullptr)
        return text;
    *pbMade = true;
    {
        const TovixAlgstructSonar object(ps);
        text = object.iniText(QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    }
    delete getPlotterCategoryRoot();
    TovixAlgCoreSonarFree(ps);
    return text;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    tovixfuzz::writeInput("sonar.ini", data, size);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        bool bMade = false;
        const QString first = textOfSonar(r, &bMade);
        if (!bMade)
            return;
        tovixfuzz::require(!first.contains(QStringLiteral("nan")), "no \"nan\" in the text");
        const QByteArray bytes = iniFileBytes(first);
        tovixfuzz::writeInput("sonar.ini", std::string(bytes.constData(), size_t(bytes.size())));
        const QString second = textOfSonar(r, &bMade);
        tovixfuzz::require(bMade, "the written text makes a sonar again");
        tovixfuzz::require(second == first, "the written text reads back to the same text");
    });
    return 0;
}
