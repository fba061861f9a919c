#include "gui/measrec/measrec_algstruct.h"

#include "core/measrec/measrec.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"

namespace
{
const QString kCrLf = QStringLiteral("\r\n");

QString rule(const QString& indent, int dashes)
{
    return indent + QLatin1Char('%') + QString(dashes, QLatin1Char('-')) + kCrLf;
}
}  // namespace

TovixAlgstructMeasrec::TovixAlgstructMeasrec(tTovixAlgCoreMeasrec* psMeasrec) : m_psMeasrec(psMeasrec)
{
    registerIniFile(this, QStringLiteral("Measurements and recordings"), QStringLiteral("measrec.ini"));
}

TovixAlgstructMeasrec::~TovixAlgstructMeasrec()
{
    unregisterIniFile(this);
}

QString TovixAlgstructMeasrec::generateIniText() const
{
    return generateIniText(QDateTime::currentDateTime());
}

QString TovixAlgstructMeasrec::generateIniText(const QDateTime& when) const
{
    const tTovixAlgCoreMeasrec* ps = m_psMeasrec;
    QString t = iniFileHeader(QStringLiteral("Settings of the measurements and recordings module"),
                              IniHeaderStyle::Standard, when);
    if (ps == nullptr)
        return t;
    t += QStringLiteral("Recording Enabled   = ") + iniBoolText(ps->bRecordingEnabled) + kCrLf;
    t += QStringLiteral("Measurement Enabled = ") + iniBoolText(ps->bMeasurementEnabled) + kCrLf;
    t += kCrLf;
    // The measurement switches and sections come with the measurements module.
    const tTovixAlgCoreMeasrecRec* r = ps->psRec;
    if (ps->bRecordingEnabled && r != nullptr)
    {
        const QString r110 = rule(QString(), 110);
        const QString i107 = rule(QStringLiteral("   "), 107);
        t += r110 + QStringLiteral("% Recordings") + kCrLf + r110;
        t += QStringLiteral("Recording StartAutomatically = ") + iniBoolText(r->bStartAutomatically) + kCrLf;
        t += QStringLiteral("Recording Foldername         = ") +
             iniQuotedText(QString::fromUtf8(r->pcFolderName)) + kCrLf;
        t += kCrLf;
        t += QStringLiteral("% --- Wav-file format (0: PCM 16-bit, 1: IEEE 32-bit)") + kCrLf;
        t += QStringLiteral("Recording WavFormat = ") + QString::number(r->iWavFormat) + QStringLiteral(" ") + kCrLf;
        t += kCrLf + i107 + QStringLiteral("   % Recording of internal signals") + kCrLf + i107;
        int n = 0;
        for (tTovixAlgCoreMemManagement* m = TovixAlgCoreMemmanGetRoot(r->psMemManagement); m;
             m = TovixAlgCoreMemmanGetNext(m))
        {
            char pcPath[TOVIX_TEXT_SIZE];
            TovixAlgCoreMemmanGetModulePath(m, pcPath, sizeof(pcPath));
            for (const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(m); e; e = e->psNext)
            {
                if (!TovixAlgCoreSalIsSelectedForRecording(e))
                    continue;
                const QString number = QString::number(n).rightJustified(3, QLatin1Char(' '));
                t += QStringLiteral("   Recording bRecordInternalSignal") + number + QStringLiteral(" = ") +
                     iniQuotedText(QString::fromUtf8(pcPath) + QLatin1Char('.') + QString::fromUtf8(e->pcName)) +
                     kCrLf;
                if (TovixAlgCoreSalIsSelectedForWav(e))
                    t += QStringLiteral("   Recording bRecordInternalSignal") + number +
                         QStringLiteral(" To Wav Format = true") + kCrLf + QStringLiteral("\n");
                n++;
            }
        }
        t += kCrLf + i107 + QStringLiteral("   % Camera recorder") + kCrLf + i107;
        t += QStringLiteral("   CamRecorder Enabled = ") + iniBoolText(r->bCamRecorderEnabled) + kCrLf;
        t += kCrLf;
    }
    return t;
}
