#ifndef TOVIX_GUI_SYSSIM_MEDICAL_ME_WRITER_H
#define TOVIX_GUI_SYSSIM_MEDICAL_ME_WRITER_H
// Pieces shared by the parameter objects of the two magnetoelectric sensor
// models (delta-E and MFC): key lines, numbers as the INI texts write them,
// rule lines, and the registration of a block's double-precision
// [channel][sample] buffers for plotting.
#include <QString>

#include <initializer_list>
#include <memory>

#include "core/runtime/types.h"
#include "ini/ini_param_text.h"

struct tTovixAlgCoreCommonSiggen;
struct tTovixAlgCoreMemManagement;
struct tTovixAlgCoreModuleType;
class TovixAlgstructCommonSiggen;
class TovixPlotterScenario;

namespace tovix_me_writer
{

extern const QString kIndent;  // four blanks

QString moduleKey(const tTovixAlgCoreMemManagement* psMem);
// "%" and 113 dashes, CR LF.
QString ruleLine();
// 'g' with six significant digits.
QString num(double d);
// A key line of a value of a module table, named by its address: the
// written spelling of its entry holds the alignment.
QString tableLine(const IniParamWriter& w, const void* pv, const QString& value);
// A per-sensor line the module tables do not hold: indent, key with the
// sensor index, fragment (blank, name, aligning blanks, "= ") and value.
QString keyLine(const QString& indent, const QString& key, const QString& fragment, const QString& value);

// The writer of a block's settings table (its module type's first table)
// under the block's key.
IniParamWriter blockWriter(const tTovixAlgCoreModuleType* psType, const void* pvBlock,
                           const tTovixAlgCoreMemManagement* psMem);
// The start of every file of a sensor model and its blocks: the header with
// the title and an empty line, then "Module activation" with the bActive
// line and an empty line.
QString blockFileHead(const QString& title, const IniParamWriter& w, const T_BOOL* pbActive);

// The "Parameters" of a resonance block with a curve file: the load switch,
// the curve file's name as configured (so that saving keeps the user's
// choice), an empty line and the heading of the per-sensor defaults.
QString resonanceParameters(const IniParamWriter& w, const T_BOOL* pbLoad, const char* pcFile);

// The per-sensor sections of a Newton curve, each sensor's block followed
// by a blank line: the coefficients' magnitudes in dB ("% in dB (!)"; a zero
// magnitude is written as -1000 dB, which reads back as 0), their signs and
// the nodes, for R sensors and degree n, under the module key.
QString newtonCurveSections(const QString& key, int R, int n, T_FLOAT* const* ppfCoeff, T_BOOL* const* ppbPositive,
                            T_FLOAT* const* ppfNodes);

// The parameter object of a noise generator of a model (null when the
// generator does not exist), in the model's scenario.
std::unique_ptr<TovixAlgstructCommonSiggen> generatorObject(tTovixAlgCoreCommonSiggen* psGen,
                                                            TovixPlotterScenario* pScenario);

struct tGeneratorSection
{
    const TovixAlgstructCommonSiggen* pObject;  // null: the generator does not exist
    const char* pcComment;                      // "% Magnetic noise generator"
};

// The whole file of a sensor model: header with the title, the activation,
// an empty "Parameters" section, the "Submodules" switches in the order
// given, then a section per existing noise generator (rule, comment, rule,
// the generator's own text).
QString meModelIniText(const QString& title, const IniParamWriter& w, const T_BOOL* pbActive,
                       std::initializer_list<const T_BOOL*> switches,
                       std::initializer_list<tGeneratorSection> generators);

struct tSignal
{
    const char* pcName;
    const char* pcDescription;
    double** ppdData;
};

// Registers the buffers in the owner's context and adds them to the
// scenario; the first failure ends the list.
void offerSignals(tTovixAlgCoreMemManagement* psMem, float fSampleRate, int iFrameshift, int iNumChannels,
                  TovixPlotterScenario* pScenario, std::initializer_list<tSignal> aSignals);

}  // namespace tovix_me_writer

#endif
