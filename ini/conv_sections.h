#ifndef TOVIX_INI_CONV_SECTIONS_H
#define TOVIX_INI_CONV_SECTIONS_H

// Section objects of the convolution modules (core/common/conv_*.h,
// fir_convolution.h).  These modules have no parameter object of their own:
// the parameter object that embeds one keeps its section object, built once
// before processing starts, and appends the section's text to its own INI
// text.  Every writer reads the live core structs on the GUI thread and
// returns lines ending with CR LF; reading the text back through the INI
// reader and the modules' inits restores every written value.
//
// A writer takes an indent and a key prefix as written (blanks between the
// words; the reader removes them).  The selectors' and engines' keys are
// the prefix, one blank and the module key; the stand-alone FIR module takes
// the prefix unchanged.  File names are written relative to the common path
// of all names of the store (getCommonPath, ini/ini_registry.h), the stores' between
// quotes, the FIR module's bare unless a character would not survive bare.

#include <QString>

#include <memory>

struct tTovixAlgCoreCommonConvDiag;
struct tTovixAlgCoreCommonConvMatrix;
struct tTovixAlgCoreCommonConvParams;
struct tTovixAlgCoreCommonConvMatrixParams;
struct tTovixAlgCoreCommonConvOls;
struct tTovixAlgCoreCommonConvOlsCpu;
struct tTovixAlgCoreCommonConvNonuniform;
struct tTovixAlgCoreCommonConvNonuniformMatrix;
struct tTovixAlgCoreCommonConvFir;
struct tTovixAlgCoreCommonFirConvolution;

// The per-channel store: maximum length, common path and names, gains in dB
// with two decimals, crop lengths.
class TovixAlgstructCommonConvParams
{
public:
    explicit TovixAlgstructCommonConvParams(tTovixAlgCoreCommonConvParams* psParams) : m_psParams(psParams) {}
    QString writeConvParamsIniSection(QString qIndent, QString qPrefix) const;

private:
    tTovixAlgCoreCommonConvParams* m_psParams;  // not owned
};

class TovixAlgstructCommonConvMatrixParams
{
public:
    explicit TovixAlgstructCommonConvMatrixParams(tTovixAlgCoreCommonConvMatrixParams* psParams)
        : m_psParams(psParams)
    {
    }
    QString writeConvMatrixParamsIniSection(QString qIndent, QString qPrefix) const;

private:
    tTovixAlgCoreCommonConvMatrixParams* m_psParams;  // not owned
};

// Engines: their activation (and the matrix overlap-save engine's
// non-sparse threshold) under the prefix and their module key.
class TovixAlgstructCommonConvOls
{
public:
    explicit TovixAlgstructCommonConvOls(tTovixAlgCoreCommonConvOls* psEngine) : m_psEngine(psEngine) {}
    QString writeConvOlsIniSection(QString qIndent, QString qPrefix) const;

private:
    tTovixAlgCoreCommonConvOls* m_psEngine;  // not owned
};

class TovixAlgstructCommonConvNonuniform
{
public:
    explicit TovixAlgstructCommonConvNonuniform(tTovixAlgCoreCommonConvNonuniform* psEngine) : m_psEngine(psEngine) {}
    QString writeConvNonuniformIniSection(QString qIndent, QString qPrefix) const;

private:
    tTovixAlgCoreCommonConvNonuniform* m_psEngine;  // not owned
};

class TovixAlgstructCommonConvMatrixNonuniform
{
public:
    explicit TovixAlgstructCommonConvMatrixNonuniform(tTovixAlgCoreCommonConvNonuniformMatrix* psEngine)
        : m_psEngine(psEngine)
    {
    }
    QString writeConvMatrixNonuniformIniSection(QString qIndent, QString qPrefix) const;

private:
    tTovixAlgCoreCommonConvNonuniformMatrix* m_psEngine;  // not owned
};

class TovixAlgstructCommonConvOlsCpu
{
public:
    explicit TovixAlgstructCommonConvOlsCpu(tTovixAlgCoreCommonConvOlsCpu* psEngine) : m_psEngine(psEngine) {}
    QString writeConvOlsCpuIniSection(QString qIndent, QString qPrefix) const;

private:
    tTovixAlgCoreCommonConvOlsCpu* m_psEngine;  // not owned
};

class TovixAlgstructCommonConvFir
{
public:
    explicit TovixAlgstructCommonConvFir(tTovixAlgCoreCommonConvFir* psEngine) : m_psEngine(psEngine) {}
    QString writeConvFirIniSection(QString qIndent, QString qPrefix) const;

private:
    tTovixAlgCoreCommonConvFir* m_psEngine;  // not owned
};

// The per-channel selector with the section objects of its store and of the
// engines it created.
class TovixAlgstructCommonConvDiag
{
public:
    explicit TovixAlgstructCommonConvDiag(tTovixAlgCoreCommonConvDiag* psConv);

    tTovixAlgCoreCommonConvDiag* conv() const { return m_psConv; }
    QString writeConvDiagIniSection(QString qIndent, QString qPrefix) const;

private:
    tTovixAlgCoreCommonConvDiag* m_psConv;  // not owned
    std::shared_ptr<TovixAlgstructCommonConvParams> m_pParams;
    std::shared_ptr<TovixAlgstructCommonConvNonuniform> m_pNonuniform;  // null without that engine
    std::shared_ptr<TovixAlgstructCommonConvOls> m_pOls;                // null without that engine
};

class TovixAlgstructCommonConvMatrix
{
public:
    explicit TovixAlgstructCommonConvMatrix(tTovixAlgCoreCommonConvMatrix* psConv);

    tTovixAlgCoreCommonConvMatrix* conv() const { return m_psConv; }
    QString writeConvMatrixIniSection(QString qIndent, QString qPrefix) const;

private:
    tTovixAlgCoreCommonConvMatrix* m_psConv;  // not owned
    std::shared_ptr<TovixAlgstructCommonConvMatrixParams> m_pParams;
    std::shared_ptr<TovixAlgstructCommonConvOlsCpu> m_pOlsCpu;                 // null without that engine
    std::shared_ptr<TovixAlgstructCommonConvFir> m_pFir;                       // null without that engine
    std::shared_ptr<TovixAlgstructCommonConvMatrixNonuniform> m_pNonuniform;  // null without that engine
};

// The stand-alone per-channel FIR module.
class TovixAlgstructCommonFirConvolution
{
public:
    explicit TovixAlgstructCommonFirConvolution(tTovixAlgCoreCommonFirConvolution* psFir) : m_psFir(psFir) {}
    QString writeFirConvolutionIniSection(QString qIndent, QString qPrefix) const;

private:
    tTovixAlgCoreCommonFirConvolution* m_psFir;  // not owned
};

// Build the selector's section object and register the selector's settable
// values with the signal abstraction layer in its memory context: "bActive"
// and "pfGainFactor" (per channel); the matrix: "bActive",
// "pfGainFactorInput", "pfGainFactorOutput", "ppfGainFactorInternal".
// Registration stops at the first failure (reported by the layer); the
// section object is complete in any case.
TovixAlgstructCommonConvDiag registerConvDiagPlotSignals(tTovixAlgCoreCommonConvDiag* psConv);
TovixAlgstructCommonConvMatrix registerConvMatrixPlotSignals(tTovixAlgCoreCommonConvMatrix* psConv);

#endif
