#ifndef TOVIX_GUI_AMBSIM_SMALL_ALGSTRUCT_H
#define TOVIX_GUI_AMBSIM_SMALL_ALGSTRUCT_H
// Parameter objects of the signal splitting ("Signal splitting": the
// loudspeakers' and subwoofers' frequency ranges and crossover) and of the
// video control ("Video Player": its switch and the current video, quoted).
// GUI thread; the records must outlive the objects.

#include <QString>

struct tTovixAlgCoreAmbsimSigsplit;
struct tTovixAlgCoreAmbsimVidplay;

class TovixAlgstructAmbsimSigsplit
{
public:
    explicit TovixAlgstructAmbsimSigsplit(tTovixAlgCoreAmbsimSigsplit* psSigsplit) : m_psSigsplit(psSigsplit) {}
    QString writeIniSection(QString indent, QString keyPrefix) const;

private:
    tTovixAlgCoreAmbsimSigsplit* m_psSigsplit;  // not owned
};

class TovixAlgstructAmbsimVidPlay
{
public:
    explicit TovixAlgstructAmbsimVidPlay(tTovixAlgCoreAmbsimVidplay* psVidplay) : m_psVidplay(psVidplay) {}
    QString writeIniSection(QString indent, QString keyPrefix) const;

private:
    tTovixAlgCoreAmbsimVidplay* m_psVidplay;  // not owned
};

#endif
