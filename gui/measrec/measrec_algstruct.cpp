/*
 * Generates the text of measrec.ini from the measurement and recording structures as they stand at
 * the moment of the call. Each section binds an IniParamWriter to one structure and its parameter
 * table, then requests lines by the address of a field. The text starts with the header and the
 * enable flags, goes on with the recordings and ends with the impulse-response and complexity
 * sections built by the helpers. A disabled or absent section is left out rather than written with
 * defaults. The object stays in the ini registry for its whole lifetime.
 */
#include "gui/measrec/measrec_algstruct.h"
#include "ini/ini_line_break.h"

#include "core/measrec/measrec.h"
#include "core/measrec/measrec_complexity.h"
#include "core/measrec/measrec_impres.h"
#include "core/measrec/measrec_meas.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"

namespace
{

// The dash count leaves out the indent and the percent sign: 110 dashes without indent and 107
// after three spaces both make lines of 111 characters.
QString rule(const QString& indent, int dashes)
{
    return indent + QLatin1Char('%') + QString(dashes, QLatin1Char('-')) + kCrLf;
}

const QString kIndent = QStringLiteral("   ");

// A float of the impulse-response section: one decimal, right-justified to
// four places, unless one decimal would change the value; then as many
// digits as it takes to read it back unchanged.
QString measFloatLine(const IniParamWriter& w, const float* pfValue)
{
    QString value = w.fixed(pfValue, 4, 1);
    // 0.5 reads back unchanged and keeps its one decimal, whereas 0.25 comes back as another
    // number and is written in full. A NaN never compares equal and so takes the longer form too.
    if (value.trimmed().toFloat() != *pfValue)
        value = w.value(pfValue).rightJustified(4, QLatin1Char(' '));
    return w.lineWithValue(kIndent, pfValue, value) + kCrLf;
}

// The impulse-response section.
QString impresSection(const tTovixAlgCoreMeasrecMeasImpres* m)
{
    const IniParamWriter w(TovixAlgCoreMeasrecMeasImpresGetType()->ppsTables[0], m);
    const QString r110 = rule(QString(), 110);
    const QString i107 = rule(kIndent, 107);
    QString t = r110 + QStringLiteral("% Impulse response measurements") + kCrLf + r110;
    t += w.line(&m->bStartAutomatically);
    t += w.line(&m->pcFoldername) + kCrLf;
    t += i107 + QStringLiteral("   % Duration of the impulse response to be measured in ms") + kCrLf + i107;
    // Padding only: 50 gets one leading space, while 1200 keeps its four digits.
    t += w.lineWithValue(kIndent, &m->iImpulseResponseDuration,
                         w.value(&m->iImpulseResponseDuration).rightJustified(3, QLatin1Char(' '))) +
         kCrLf;
    t += i107 + QStringLiteral("   % Maximum error of the measurement in dB") + kCrLf + i107;
    t += measFloatLine(w, &m->fMeasurementError);
    t += i107 + QStringLiteral("   % Maximum measurement duration per impulse response in ms") + kCrLf + i107;
    t += measFloatLine(w, &m->fMaxMeasurementDuration);
    t += i107 + QStringLiteral("   % Noise generator variance in dB") + kCrLf;
    t += QStringLiteral("   %      Note: - measurements may fail due to nonlinearities if this value is set too high") +
         kCrLf;
    t += QStringLiteral("   %            - if the value is set too low, the SNR and thus the quality of the "
                        "measurement will be low") +
         kCrLf + i107;
    t += measFloatLine(w, &m->fNoiseGeneratorGain);
    t += i107 + QStringLiteral("   % Step size ") + kCrLf + i107;
    t += measFloatLine(w, &m->fStepSize);
    t += i107 + QStringLiteral("   % Impulse response selection") + kCrLf + i107;
    // One line per pair of indices, with a blank line after each outer step: iNumLsp 2 and iNumMic
    // 3 give two blocks of three lines. Zero iNumLsp leaves just the closing blank line.
    for (int i = 0; i < m->iNumLsp; ++i)
    {
        for (int j = 0; j < m->iNumMic; ++j)
            t += w.line(kIndent, &m->ppbMeasureActive[i][j]);
        t += kCrLf;
    }
    t += kCrLf;
    return t;
}

// The computational-complexity section; integers right-justified to four
// places (never cut).
QString complexitySection(const tTovixAlgCoreMeasrecMeasComplexity* c)
{
    const IniParamWriter w(TovixAlgCoreMeasrecMeasComplexityGetType()->ppsTables[0], c);
    // The integers of this section go through here, so that short values are padded alike; the
    // indent is passed in because iNumCyclesMax stands at the left margin, above the indented
    // groups.
    auto number = [&](const QString& indent, const T_INT* piValue) {
        return w.lineWithValue(indent, piValue, w.value(piValue).rightJustified(4, QLatin1Char(' ')));
    };
    const QString r110 = rule(QString(), 110);
    const QString i107 = rule(kIndent, 107);
    QString t = r110 + QStringLiteral("% Computational complexity measurements") + kCrLf + r110;
    t += w.line(&c->bStartAutomatically) + kCrLf;
    t += w.line(&c->bActiveFFT);
    t += w.line(&c->bActiveFIR);
    t += w.line(&c->bActiveISQRT);
    t += w.line(&c->bActiveDIV) + kCrLf;
    t += number(QString(), &c->iNumCyclesMax) + kCrLf;
    t += i107 + QStringLiteral("   % FFT (fast Fourier transform)") + kCrLf;
    t += QStringLiteral("   %      iModeFFT = 0 : real2complex FFT (real valued input, complex valued output)") + kCrLf;
    t += QStringLiteral("   %      iModeFFT = 1 : complex2complex FFT (complex valued input, complex valued output)") +
         kCrLf + i107;
    t += number(kIndent, &c->iNumCyclesFFT);
    t += number(kIndent, &c->iOrderFFT);
    t += number(kIndent, &c->iModeFFT) + kCrLf;
    t += i107 + QStringLiteral("   % FIR (finite impulse response filter))") + kCrLf;
    t += QStringLiteral("   %      NumTapsFIRMax filter taps are allocated and updated, but only NumTapsFIR taps are "
                        "used ") +
         kCrLf;
    t += QStringLiteral("   %      in the computation of the filter output.") + kCrLf + i107;
    t += number(kIndent, &c->iNumCyclesFIR);
    t += number(kIndent, &c->iNumTapsFIRMax);
    t += number(kIndent, &c->iNumTapsFIR) + kCrLf;
    t += i107 + QStringLiteral("   % ISQRT (inverse square root)") + kCrLf;
    t += QStringLiteral("   %      ModeISQRT = 0 : exact calculation ") + kCrLf;
    t += QStringLiteral("   %      ModeISQRT = 1 : fast calculation") + kCrLf;
    t += QStringLiteral("   %      ModeISQRT = 2 : approximation") + kCrLf + i107;
    t += number(kIndent, &c->iNumCyclesISQRT);
    t += number(kIndent, &c->iModeISQRT) + kCrLf;
    t += i107 + QStringLiteral("   % DIV (division)") + kCrLf + i107;
    t += number(kIndent, &c->iNumCyclesDIV);
    return t;
}
}  // namespace

TovixAlgstructMeasrec::TovixAlgstructMeasrec(tTovixAlgCoreMeasrec* psMeasrec) : m_psMeasrec(psMeasrec)
{
    // Hands the registry a pointer to this object, which the destructor withdraws so that no entry
    // outlives it.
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

// The time enters the text through the header alone; the overload above passes the current one.
QString TovixAlgstructMeasrec::generateIniText(const QDateTime& when) const
{
    const tTovixAlgCoreMeasrec* ps = m_psMeasrec;
    QString t = iniFileHeader(QStringLiteral("Settings of the measurements and recordings module"),
                              IniHeaderStyle::Standard, when);
    // Without a module the result is the header alone.
    if (ps == nullptr)
        return t;
    const IniParamWriter wTop(TovixAlgCoreMeasrecGetType()->ppsTables[0], ps);
    t += wTop.line(&ps->bRecordingEnabled);
    t += wTop.line(&ps->bMeasurementEnabled);
    t += kCrLf;
    // Folds the enable flag into the pointer: when measurements are disabled m is null, and the
    // null tests further down then skip both measurement sections as well.
    const tTovixAlgCoreMeasrecMeas* m = ps->bMeasurementEnabled ? ps->psMeas : nullptr;
    if (m != nullptr)
    {
        const IniParamWriter w(TovixAlgCoreMeasrecMeasGetType()->ppsTables[0], m);
        t += w.line(&m->bImpulseResponseEnabled);
        t += w.line(&m->bComplexityEnabled);
        t += kCrLf;
    }
    const tTovixAlgCoreMeasrecRec* r = ps->psRec;
    if (ps->bRecordingEnabled && r != nullptr)
    {
        const QString r110 = rule(QString(), 110);
        const QString i107 = rule(QStringLiteral("   "), 107);
        t += r110 + QStringLiteral("% Recordings") + kCrLf + r110;
        const IniParamWriter wRec(TovixAlgCoreMeasrecRecGetType()->ppsTables[0], r);
        t += wRec.line(&r->bStartAutomatically);
        t += wRec.line(&r->pcFolderName);
        t += kCrLf;
        t += QStringLiteral("% --- Wav-file format (0: PCM 16-bit, 1: IEEE 32-bit)") + kCrLf;
        t += wRec.line(&r->iWavFormat);
        t += kCrLf + i107 + QStringLiteral("   % Recording of internal signals") + kCrLf + i107;
        int n = 0;
        // Walks the modules of the recording's memory management from the root. Inside the loop
        // this m hides the measurement pointer of the same name, which the sections after the loop
        // use again.
        for (tTovixAlgCoreMemManagement* m = TovixAlgCoreMemmanGetRoot(r->psMemManagement); m;
             m = TovixAlgCoreMemmanGetNext(m))
        {
            char pcPath[TOVIX_TEXT_SIZE];
            TovixAlgCoreMemmanGetModulePath(m, pcPath, sizeof(pcPath));
            for (const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(m); e; e = e->psNext)
            {
                // Skipped before n is raised, so the numbers run on without gaps over all modules:
                // if only the first and third entries are selected, they become 0 and 1.
                if (!TovixAlgCoreSalIsSelectedForRecording(e))
                    continue;
                const QString number = QString::number(n).rightJustified(3, QLatin1Char(' '));
                // With module path a.b and entry x as the first selection, the key ends in 0
                // padded to three places and the value is the quoted text of a.b.x.
                t += QStringLiteral("   Recording bRecordInternalSignal") + number + QStringLiteral(" = ") +
                     iniQuotedText(QString::fromUtf8(pcPath) + QLatin1Char('.') + QString::fromUtf8(e->pcName)) +
                     kCrLf;
                // Repeats the number of the line above to refer to the same signal, so n may be
                // raised only after both.
                if (TovixAlgCoreSalIsSelectedForWav(e))
                    t += QStringLiteral("   Recording bRecordInternalSignal") + number +
                         QStringLiteral(" To Wav Format = true") + kCrLf + QStringLiteral("\n");
                n++;
            }
        }
        t += kCrLf + i107 + QStringLiteral("   % Camera recorder") + kCrLf + i107;
        t += wRec.line(QStringLiteral("   "), &r->bCamRecorderEnabled);
        t += kCrLf;
    }
    // m has to be tested first, as it is null while measurements are disabled. The section's own
    // flag and pointer are then both needed, since an enabled section may still have no structure.
    if (m != nullptr && m->bImpulseResponseEnabled && m->psImpres != nullptr)
        t += impresSection(m->psImpres);
    if (m != nullptr && m->bComplexityEnabled && m->psComplexity != nullptr)
        t += complexitySection(m->psComplexity);
    return t;
}
