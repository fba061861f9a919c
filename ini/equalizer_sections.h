#ifndef TOVIX_INI_EQUALIZER_SECTIONS_H
#define TOVIX_INI_EQUALIZER_SECTIONS_H

// Section objects of the two time-domain equalisers (core/common/
// equalizer_peak.h, equalizer_fir.h).  Neither module has a parameter object
// of its own: the owner's parameter object (or an I/O device) keeps one of
// these beside the module and appends the section to its own INI text.
// The writers read the builder side of the live structs, on the thread that
// edits them (the GUI thread); lines end with CR LF, and every key written
// here, with its blanks removed by the INI reader, is a key the module's
// init reads under the same name, channel word or prefix.

#include <QString>

#include <memory>

class TovixAlgstructCommonConvDiag;
struct tTovixAlgCoreCommonEqualizerFir;
struct tTovixAlgCoreCommonEqualizerPeak;

// Shelving and peak equaliser.
class TovixAlgstructCommonEqualizerPeak
{
public:
    explicit TovixAlgstructCommonEqualizerPeak(tTovixAlgCoreCommonEqualizerPeak* psEqualizer)
        : m_psEqualizer(psEqualizer)
    {
    }
    tTovixAlgCoreCommonEqualizerPeak* equalizer() const { return m_psEqualizer; }

    // qActiveKey "noactive": no activation line; "": "Active " + name +
    // "Equalizer"; any other text: that key.  qChannelWord and qName are the
    // texts the init was given (blanks may be added, the reader drops them).
    // Gains in dB, frequencies and bandwidths in Hz, each with two decimals
    // right-aligned in eight characters.
    QString writeEqualizerPeakIniSection(QString qActiveKey, QString qChannelWord, QString qName,
                                         QString qIndent) const;

private:
    tTovixAlgCoreCommonEqualizerPeak* m_psEqualizer;  // not owned
};

// FIR equaliser: its settings and, when it convolves, the section of its
// per-channel convolution selector.
class TovixAlgstructCommonEqualizerFir
{
public:
    explicit TovixAlgstructCommonEqualizerFir(tTovixAlgCoreCommonEqualizerFir* psEqualizer);
    ~TovixAlgstructCommonEqualizerFir();
    TovixAlgstructCommonEqualizerFir(const TovixAlgstructCommonEqualizerFir&) = delete;
    TovixAlgstructCommonEqualizerFir& operator=(const TovixAlgstructCommonEqualizerFir&) = delete;

    // The keys under P (qPrefix, a blank and the module key, or the module
    // key alone for an empty prefix); the smoothing constants as rates in
    // dB per kHz with three significant digits.
    QString writeEqualizerFirIniSection(QString qIndent, QString qPrefix) const;

    tTovixAlgCoreCommonEqualizerFir* psEqualizer;                  // not owned
    std::unique_ptr<TovixAlgstructCommonConvDiag> psConvParams;  // null without convolution
};

// Builds the FIR equaliser's section object; with convolution it also
// registers the selector's settable values for plotting (conv_sections.h).
std::unique_ptr<TovixAlgstructCommonEqualizerFir> registerEqualizerFirPlotSignals(
    tTovixAlgCoreCommonEqualizerFir* psEqualizer);

#endif
