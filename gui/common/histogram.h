#ifndef TOVIX_GUI_COMMON_HISTOGRAM_H
#define TOVIX_GUI_COMMON_HISTOGRAM_H
// Application side of an embedded histogram: parameter object with the INI
// text of the module.  GUI thread only; the module must outlive it.

#include <QString>

struct tTovixAlgCoreCommonHistogram;

class TovixAlgstructCommonHistogram
{
public:
    explicit TovixAlgstructCommonHistogram(tTovixAlgCoreCommonHistogram* psHistogram) : m_psHistogram(psHistogram) {}
    tTovixAlgCoreCommonHistogram* histogram() const { return m_psHistogram; }
    // Four blanks, the module key, " bActive = " and the switch, CR LF, then
    // an empty line; read back as <module key>bActive.
    QString generateIniText() const;

private:
    tTovixAlgCoreCommonHistogram* m_psHistogram;  // not owned
};

#endif
