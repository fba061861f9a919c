#ifndef TOVIX_GUI_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_STAGE_ALGSTRUCT_H
#define TOVIX_GUI_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_STAGE_ALGSTRUCT_H
// Parameter side of the analog telephony's stages: each object holds its
// stage, makes the plot objects of the common modules inside it, and writes
// the stage's section of "sonar_processing_underwatertelephony.ini".  Every
// key is written behind the prefix under which the telephony's init reads
// the stage ("MicBandpass", "HydBandpassCh<c>", "SpeechEnh", "Nele",
// "TalkInt"), so that a written file restores what it shows.  Lines end in
// CR LF.  GUI thread; the stages must outlive the objects; values are read
// while frames may run.

#include <QString>

#include <memory>

struct tTovixAlgCoreUnderwaterTelephonyBandpass;
struct tTovixAlgCoreUnderwaterTelephonyNele;
struct tTovixAlgCoreUnderwaterTelephonySpeechEnh;
struct tTovixAlgCoreUnderwaterTelephonyNoiseSup;
struct tTovixAlgCoreUnderwaterTelephonyTalkInt;
class TovixAlgstructCommonAgc;
class TovixAlgstructCommonNoiseestAdvancedRobust;
class TovixPlotterCategory;

class TovixAlgstructUnderwaterTelephonyBandpass
{
public:
    TovixAlgstructUnderwaterTelephonyBandpass(tTovixAlgCoreUnderwaterTelephonyBandpass* ps, const QString& key);
    QString writeUnderwaterTelephonyBandpassIniSection(const QString& indent) const;

private:
    tTovixAlgCoreUnderwaterTelephonyBandpass* m_ps;  // not owned
    QString m_key;
};

class TovixAlgstructUnderwaterTelephonyNele
{
public:
    TovixAlgstructUnderwaterTelephonyNele(tTovixAlgCoreUnderwaterTelephonyNele* ps, TovixPlotterCategory* pCategory);
    ~TovixAlgstructUnderwaterTelephonyNele();
    // The NELE's switches, its AGC and its noise-dependent gain control.
    QString writeUnderwaterTelephonyNeleIniSection(const QString& indent) const;

private:
    tTovixAlgCoreUnderwaterTelephonyNele* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructCommonAgc> m_pAgc;
};

class TovixAlgstructUnderwaterTelephonyNoiseSup
{
public:
    TovixAlgstructUnderwaterTelephonyNoiseSup(tTovixAlgCoreUnderwaterTelephonyNoiseSup* ps,
                                              TovixPlotterCategory* pCategory);
    ~TovixAlgstructUnderwaterTelephonyNoiseSup();
    QString writeUnderwaterTelephonyNoiseSupIniSection(const QString& indent, const QString& prefix) const;
    QString writeUnderwaterTelephonyWienerIniSection(const QString& indent, const QString& prefix) const;

private:
    tTovixAlgCoreUnderwaterTelephonyNoiseSup* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructCommonNoiseestAdvancedRobust> m_pNoiseEst;
};

class TovixAlgstructUnderwaterTelephonySpeechEnh
{
public:
    TovixAlgstructUnderwaterTelephonySpeechEnh(tTovixAlgCoreUnderwaterTelephonySpeechEnh* ps,
                                               TovixPlotterCategory* pCategory);
    ~TovixAlgstructUnderwaterTelephonySpeechEnh();
    QString writeUnderwaterTelephonySpeechEnhIniSection(const QString& indent) const;

private:
    tTovixAlgCoreUnderwaterTelephonySpeechEnh* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructUnderwaterTelephonyNoiseSup> m_pNoiseSup;
};

class TovixAlgstructUnderwaterTelephonyTalkInt
{
public:
    explicit TovixAlgstructUnderwaterTelephonyTalkInt(tTovixAlgCoreUnderwaterTelephonyTalkInt* ps);
    QString writeUnderwaterTelephonyTalkIntIniSection(const QString& indent) const;

private:
    tTovixAlgCoreUnderwaterTelephonyTalkInt* m_ps;  // not owned
};

#endif
