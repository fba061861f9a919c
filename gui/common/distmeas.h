#ifndef TOVIX_GUI_COMMON_DISTMEAS_H
#define TOVIX_GUI_COMMON_DISTMEAS_H
// Application side of an embedded distance measurement: the parameter object
// with the module's part of "parksigpro.ini" (the "DISTMEAS" keys).  GUI
// thread only; the module must outlive it.

#include <QString>

struct tTovixAlgCoreCommonDistmeas;

class TovixAlgstructCommonDistmeas
{
public:
    explicit TovixAlgstructCommonDistmeas(tTovixAlgCoreCommonDistmeas* psDistmeas) : m_psDistmeas(psDistmeas) {}
    tTovixAlgCoreCommonDistmeas* distmeas() const { return m_psDistmeas; }
    // Every "DISTMEAS" key in sections with comment lines, numbers with six
    // significant digits, lines ended by CR LF; the noise estimation's rates
    // as "DISTMEASNoiseestBasic" keys.
    QString generateIniText() const;

private:
    tTovixAlgCoreCommonDistmeas* m_psDistmeas;  // not owned
};

#endif
