#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_SIGENH_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_SIGENH_H
// Parameter object of the ICC signal enhancement (headless: Qt Core and the
// plot tree).  The ICC's parameter object creates it over the live top and
// places generateIniText's section into speechenh_icc.ini; the object keeps
// no file of its own.  Construction offers the top's buffers to the plotter:
// the categories "Advanced localization" and "Combiner and postfilter", one
// seat plot object per seat, and the noise estimation's magnitudes with the
// noise estimation's parameter object.
//
// The text is written from the live structs (GUI thread, while processing
// may run; a value changed at the same moment is written old or new).  Every
// key reads back to the same configuration: the VAD cut-offs are written as
// the smallest whole Hz that the reader turns into the same bin, and the
// detection threshold as the smallest whole percentage that gives the same
// threshold, so that saving never moves a band edge or the threshold.

#include <QString>

#include <memory>
#include <vector>

#include "core/runtime/types.h"
#include "ini/config_ini.h"

class TovixAlgstructCommonNoiseest;
class TovixPlotterCategory;
class registerSigenhCombpfPlotSignals;
struct tVadPlotObject;
struct tLocadvPlotObject;
struct tTovixAlgCoreSpeechenhIccSigenh;

class TovixAlgstructSpeechenhIccSigenh : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSpeechenhIccSigenh(tTovixAlgCoreSpeechenhIccSigenh* psSigenh, TovixPlotterCategory* pParent);
    ~TovixAlgstructSpeechenhIccSigenh();
    TovixAlgstructSpeechenhIccSigenh(const TovixAlgstructSpeechenhIccSigenh&) = delete;
    TovixAlgstructSpeechenhIccSigenh& operator=(const TovixAlgstructSpeechenhIccSigenh&) = delete;

    // The whole signal-enhancement section (CR LF line ends).
    QString generateIniText() const override;

    tTovixAlgCoreSpeechenhIccSigenh* core() const { return m_psSigenh; }
    // The last seat's plot object (null without seats).
    registerSigenhCombpfPlotSignals* seatPlotObject() const;
    // Null when the noise estimation is off or its signals could not be
    // registered.
    TovixAlgstructCommonNoiseest* noiseestObject() const { return m_pNoiseest.get(); }
    TovixPlotterCategory* locadvCategory() const { return m_pLocadvCategory; }
    TovixPlotterCategory* combpfCategory() const { return m_pCombpfCategory; }
    // The voice activity detection's plots (null when it is not enabled).
    tVadPlotObject* vadPlots() const { return m_pVadPlots.get(); }
    // The advanced localisation's plots (null when it is not enabled).
    tLocadvPlotObject* locadvPlots() const { return m_pLocadvPlots.get(); }

private:
    tTovixAlgCoreSpeechenhIccSigenh* m_psSigenh;        // not owned
    TovixPlotterCategory* m_pLocadvCategory = nullptr;  // owned by the plot tree
    TovixPlotterCategory* m_pCombpfCategory = nullptr;
    // Kept for the object's life (the plot tree holds the scenarios).
    std::vector<std::unique_ptr<registerSigenhCombpfPlotSignals>> m_seatPlots;
    std::unique_ptr<TovixAlgstructCommonNoiseest> m_pNoiseest;
    std::unique_ptr<tVadPlotObject> m_pVadPlots;
    std::unique_ptr<tLocadvPlotObject> m_pLocadvPlots;
};

// The combiner-and-postfilter sub-section appended to result, indent I.
QString writeSigenhCombpfIniSection(QString result, const tTovixAlgCoreSpeechenhIccSigenh* psSigenh,
                                    const QString& indent);

// Whole Hz written for a VAD cut-off bin: the smallest the reader maps back
// to iBin (sample rate fs, K subbands, FFT length N); the largest value the
// reader accepts when no value reaches the bin.
int sigenhVadCutoffHz(int iBin, T_FLOAT fSampleRate, int iNumSubbands, int iFftOrder);
// Whole percentage written for a VAD threshold: the smallest that the
// reader turns into iThreshold with 1/S = fInvNumSeats and B bands; the
// rounded ratio when none does.
int sigenhVadThresholdPercent(int iThreshold, T_FLOAT fInvNumSeats, int iNumBands);

#endif
