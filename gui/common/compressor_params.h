#ifndef TOVIX_GUI_COMMON_COMPRESSOR_PARAMS_H
#define TOVIX_GUI_COMMON_COMPRESSOR_PARAMS_H
// Parameter objects and INI section writers of the compressors, the
// de-essers and the frequency-domain equaliser.  Each object holds the
// module struct's pointer (not owned) and writes the section from the values
// in use now.  Keys are written with blanks between their parts; the INI
// reader removes them, so every key meets the one the module's init reads.
// Numbers are written with six significant digits (a ratio of 2.5 stays
// 2.5).  Lines end with CR LF.
#include <QString>

struct tTovixAlgCoreCommonCompressor;
struct tTovixAlgCoreCommonCompressorFd;
struct tTovixAlgCoreCommonDeEsser;
struct tTovixAlgCoreCommonDeEsserFd;
struct tTovixAlgCoreCommonFdEqualizer;

class TovixAlgstructCommonCompressor
{
public:
    explicit TovixAlgstructCommonCompressor(tTovixAlgCoreCommonCompressor* psCompressor) : m_psCompressor(psCompressor) {}
    tTovixAlgCoreCommonCompressor* compressor() const { return m_psCompressor; }
    // Prefix as the owner writes it ("Row0Col1", "DeEsser Compressor").
    QString writeCompressorIniSection(QString qIndent, QString qPrefix) const;

private:
    tTovixAlgCoreCommonCompressor* m_psCompressor;
};

class TovixAlgstructCommonCompressorFd
{
public:
    explicit TovixAlgstructCommonCompressorFd(tTovixAlgCoreCommonCompressorFd* psCompressor)
        : m_psCompressor(psCompressor)
    {
    }
    tTovixAlgCoreCommonCompressorFd* compressor() const { return m_psCompressor; }
    // The threshold written is that of the channel's first subband.
    QString writeCompressorFdIniSection(QString qIndent, QString qPrefix) const;

private:
    tTovixAlgCoreCommonCompressorFd* m_psCompressor;
};

class TovixAlgstructCommonDeEsser
{
public:
    explicit TovixAlgstructCommonDeEsser(tTovixAlgCoreCommonDeEsser* psDeEsser);
    tTovixAlgCoreCommonDeEsser* deEsser() const { return m_psDeEsser; }
    const TovixAlgstructCommonCompressor& compressorParams() const { return m_compressor; }
    // Band keys, the channels' bands, then the compressor's section (indent
    // + three blanks, prefix + " Compressor").
    QString writeDeEsserIniSection(QString qIndent, QString qPrefix) const;

private:
    tTovixAlgCoreCommonDeEsser* m_psDeEsser;
    TovixAlgstructCommonCompressor m_compressor;
};

class TovixAlgstructCommonDeEsserFd
{
public:
    explicit TovixAlgstructCommonDeEsserFd(tTovixAlgCoreCommonDeEsserFd* psDeEsser);
    tTovixAlgCoreCommonDeEsserFd* deEsser() const { return m_psDeEsser; }
    const TovixAlgstructCommonCompressorFd& compressorParams() const { return m_compressor; }
    // No band keys: the bands are the equalisers' own files.
    QString writeDeEsserFdIniSection(QString qIndent, QString qPrefix) const;

private:
    tTovixAlgCoreCommonDeEsserFd* m_psDeEsser;
    TovixAlgstructCommonCompressorFd m_compressor;
};

class TovixPlotterCategory;

// Plot registration: a category ("Compressor", "De-esser (time-domain)",
// ...) under the parent, the module's buffers registered in its memory
// context and a scenario showing them.  A failed registration leaves the
// category without a scenario.  The categories belong to the plot tree.
TovixAlgstructCommonCompressor registerCompressorPlotSignals(tTovixAlgCoreCommonCompressor* psCompressor,
                                                             TovixPlotterCategory* pParent);
TovixAlgstructCommonCompressorFd registerCompressorFdPlotSignals(tTovixAlgCoreCommonCompressorFd* psCompressor,
                                                                 TovixPlotterCategory* pParent);
TovixAlgstructCommonDeEsser registerDeEsserPlotSignals(tTovixAlgCoreCommonDeEsser* psDeEsser,
                                                       TovixPlotterCategory* pParent);
TovixAlgstructCommonDeEsserFd registerDeEsserFdPlotSignals(tTovixAlgCoreCommonDeEsserFd* psDeEsser,
                                                           TovixPlotterCategory* pParent);

class TovixAlgstructCommonFdEqualizer
{
public:
    explicit TovixAlgstructCommonFdEqualizer(tTovixAlgCoreCommonFdEqualizer* psEqualizer) : m_psEqualizer(psEqualizer) {}
    tTovixAlgCoreCommonFdEqualizer* equalizer() const { return m_psEqualizer; }
    // qName: the equaliser's name as the caller writes it, possibly with
    // blanks ("Sigenh Eq Lsp "); the first two texts are not read.  The
    // per-channel switches and the response curves (".par" files) are not
    // written.
    QString writeFdEqualizerIniSection(QString qUnused1, QString qUnused2, QString qName, QString qIndent) const;

private:
    tTovixAlgCoreCommonFdEqualizer* m_psEqualizer;
};

#endif
