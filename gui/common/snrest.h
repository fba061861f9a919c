#ifndef TOVIX_GUI_COMMON_SNREST_H
#define TOVIX_GUI_COMMON_SNREST_H
// Application side of an embedded SNR estimation: its parameter object and
// the writer of its INI section.  GUI thread only; the module must outlive
// both.

#include <QString>

struct tTovixAlgCoreCommonSnrest;

// Parameter object: the module, for the section writer.
class TovixAlgstructCommonSnrest
{
public:
    explicit TovixAlgstructCommonSnrest(tTovixAlgCoreCommonSnrest* psSnrest) : m_psSnrest(psSnrest) {}
    tTovixAlgCoreCommonSnrest* snrest() const { return m_psSnrest; }

private:
    tTovixAlgCoreCommonSnrest* m_psSnrest;  // not owned
};

// The module's section: activation, type, switches, the threshold (whole dB)
// and the FFT order, then the smoothing's keys; every line led by indent,
// every key by "<prefix> Snrest" (the prefix and its blank only when it is
// not empty), lines ended by CR LF.  Read back, the keys are the ones init
// reads under "<prefix>Snrest".
QString writeSnrestIniSection(const TovixAlgstructCommonSnrest* pObject, const QString& indent,
                              const QString& prefix);

#endif
