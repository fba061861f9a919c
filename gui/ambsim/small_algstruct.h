#ifndef TOVIX_GUI_AMBSIM_SMALL_ALGSTRUCT_H
#define TOVIX_GUI_AMBSIM_SMALL_ALGSTRUCT_H
// Parameter objects of the signal splitting ("Signal splitting": the
// loudspeakers' and subwoofers' frequency ranges and crossover) and of the
// video control ("Video Player": its switch and the current video, quoted)
// and of the virtual sources ("Virtual sources": the sources' wave files and
// their trajectories, the keys the module's wave reader and trajectory read).
// GUI thread; the records must outlive the objects.

#include <QString>

struct tTovixAlgCoreAmbsimSigsplit;
struct tTovixAlgCoreAmbsimVidplay;
struct tTovixAlgCoreAmbsimVsources;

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

// The wave reader's keys under its own key ("Vsources") and the trajectory's
// under its key ("Traject"), both without the family prefix, as the module
// reads them from ambsim.ini.
class TovixAlgstructAmbsimVsources
{
public:
    explicit TovixAlgstructAmbsimVsources(tTovixAlgCoreAmbsimVsources* psVsources) : m_psVsources(psVsources) {}
    QString writeIniSection(QString indent) const;

private:
    tTovixAlgCoreAmbsimVsources* m_psVsources;  // not owned
};

#endif
