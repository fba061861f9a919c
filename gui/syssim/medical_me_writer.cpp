/*
 * Builds the INI text and offers the plot signals for the sensor models' parameter objects. Text
 * is assembled from lines that already end in CR LF, so pieces are joined by plain concatenation
 * and one more kCrLf makes an empty line. Values of a module table go through an IniParamWriter
 * that finds the entry by the field's address, so callers must pass pointers into the live block,
 * not to a copy. Per-sensor lines spell out their key instead. No state is kept between calls.
 */
#include "gui/syssim/medical_me_writer.h"

#include <cmath>

#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/sal.h"
#include "gui/common/siggen.h"
#include "ini/ini_text.h"
#include "plotter/plotter_scenario.h"

namespace tovix_me_writer
{

const QString kIndent = QStringLiteral("    ");

QString moduleKey(const tTovixAlgCoreMemManagement* psMem)
{
    return QString::fromLatin1(TovixAlgCoreMemmanGetModuleKey(psMem));
}

QString ruleLine()
{
    return QStringLiteral("%") + QString(113, QLatin1Char('-')) + kCrLf;
}

QString num(double d)
{
    return QString::number(d, 'g', 6);
}

// pv only selects the entry and value is the text written, so both must belong to the same field.
QString tableLine(const IniParamWriter& w, const void* pv, const QString& value)
{
    return w.key(pv) + QStringLiteral(" = ") + value + kCrLf;
}

QString keyLine(const QString& indent, const QString& key, const QString& fragment, const QString& value)
{
    return indent + key + fragment + value + kCrLf;
}

IniParamWriter blockWriter(const tTovixAlgCoreModuleType* psType, const void* pvBlock,
                           const tTovixAlgCoreMemManagement* psMem)
{
    return IniParamWriter(psType->ppsTables[0], pvBlock, moduleKey(psMem));
}

QString blockFileHead(const QString& title, const IniParamWriter& w, const T_BOOL* pbActive)
{
    QString text = iniFileHeader(title) + kCrLf;
    text += iniSectionHeader(QString(), QStringLiteral("Module activation"));
    return text + tableLine(w, pbActive, iniBoolText(*pbActive != 0)) + kCrLf;
}

QString resonanceParameters(const IniParamWriter& w, const T_BOOL* pbLoad, const char* pcFile)
{
    QString text = iniSectionHeader(QString(), QStringLiteral("Parameters"));
    text += tableLine(w, pbLoad, iniBoolText(*pbLoad != 0));
    // The array's address selects the entry and its content is the value. The name is decoded in
    // the system's local encoding, unlike the module key, which is read as Latin-1.
    text += tableLine(w, pcFile, QString::fromLocal8Bit(pcFile)) + kCrLf;
    return text + iniSectionHeader(kIndent, QStringLiteral("Default resonance curve data (every channel)"));
}

// Makes three passes over the sensors, so the text holds all magnitudes, then all signs, then all
// nodes. Rows need n + 1 entries because the index runs up to and including n: R = 2 and n = 3
// give 8 value lines per pass.
QString newtonCurveSections(const QString& key, int R, int n, T_FLOAT* const* ppfCoeff, T_BOOL* const* ppbPositive,
                            T_FLOAT* const* ppfNodes)
{
    QString text;
    for (int c = 0; c < R; ++c)
    {
        for (int i = 0; i <= n; ++i)
        {
            const double dMagnitude = std::fabs(static_cast<double>(ppfCoeff[c][i]));
            // The magnitude carries no sign, which is why the second pass writes it from
            // ppbPositive. A coefficient of 0.5 becomes 20 * log10(0.5) = -6.0206; zero needs the
            // fixed value because its logarithm is minus infinity.
            const double dDb = dMagnitude > 0.0 ? 20.0 * std::log10(dMagnitude) : -1000.0;
            text += kIndent + key + QString::number(c) + QStringLiteral(" fNewtonCoefficient") + QString::number(i) +
                    QStringLiteral("  = ") + num(dDb) + QStringLiteral("      % in dB (!)") + kCrLf;
        }
        text += kCrLf;
    }
    for (int c = 0; c < R; ++c)
    {
        for (int i = 0; i <= n; ++i)
            text += kIndent + key + QString::number(c) + QStringLiteral(" bNewtonCoefficientPositive") +
                    QString::number(i) + QStringLiteral("  = ") + iniBoolText(ppbPositive[c][i] != 0) + kCrLf;
        text += kCrLf;
    }
    for (int c = 0; c < R; ++c)
    {
        for (int i = 0; i <= n; ++i)
            text += kIndent + key + QString::number(c) + QStringLiteral(" fMagnetostrictionX") + QString::number(i) +
                    QStringLiteral("  = ") + num(ppfNodes[c][i]) + kCrLf;
        text += kCrLf;
    }
    return text;
}

std::unique_ptr<TovixAlgstructCommonSiggen> generatorObject(tTovixAlgCoreCommonSiggen* psGen,
                                                            TovixPlotterScenario* pScenario)
{
    if (psGen == nullptr)
        return nullptr;
    return std::make_unique<TovixAlgstructCommonSiggen>(psGen, pScenario);
}

QString meModelIniText(const QString& title, const IniParamWriter& w, const T_BOOL* pbActive,
                       std::initializer_list<const T_BOOL*> switches,
                       std::initializer_list<tGeneratorSection> generators)
{
    const QString none;
    QString text = blockFileHead(title, w, pbActive);
    text += iniSectionHeader(none, QStringLiteral("Parameters")) + kCrLf;
    text += iniSectionHeader(none, QStringLiteral("Submodules"));
    for (const T_BOOL* pb : switches)
        text += tableLine(w, pb, iniBoolText(*pb != 0));
    text += kCrLf;
    for (const tGeneratorSection& g : generators)
        if (g.pObject != nullptr)
            text += ruleLine() + QString::fromLatin1(g.pcComment) + kCrLf + ruleLine() + g.pObject->generateIniText();
    return text;
}

void offerSignals(tTovixAlgCoreMemManagement* psMem, float fSampleRate, int iFrameshift, int iNumChannels,
                  TovixPlotterScenario* pScenario, std::initializer_list<tSignal> aSignals)
{
    for (const tSignal& s : aSignals)
    {
        // A null buffer ends the whole list, not just this signal, so the caller's order decides
        // what is still offered.
        if (s.ppdData == nullptr || iNumChannels <= 0)
            return;
        // The outer index comes first, matching ppdData[channel][sample].
        const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, iNumChannels},
                                               {TOVIX_SAL_AXIS_SAMPLE, iFrameshift}};
        if (TovixAlgCoreSalAddSignal(s.ppdData, psMem, s.pcName, s.pcDescription, fSampleRate, iFrameshift,
                                     TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_DOUBLE, TOVIX_SAL_SCALE_LINEAR,
                                     TOVIX_SAL_DOMAIN_TIME, asDims) != 0)
            return;
        // Reached only after the registration returned 0; signals added before a later failure
        // stay in place.
        if (pScenario != nullptr)
            pScenario->addSignal(psMem, s.ppdData);
    }
}

}  // namespace tovix_me_writer
