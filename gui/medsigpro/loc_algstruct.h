#ifndef TOVIX_GUI_MEDSIGPRO_LOC_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_LOC_ALGSTRUCT_H
// Parameter objects of the localisation: "localization.ini" and
// "arraygeometry.ini" written from the live module structs (CR LF line
// ends, the "=" of each block in one column) and the plot registrations of
// the localisation's buffers.  TovixAlgstructMedsigproLoc owns the first
// file and creates its children for the sub-modules that exist when it is
// built; the array geometry's object owns the second file.  Every key a
// core init reads is written under the name it reads; the switches that no
// init reads (the conversion's, the geometry's and the Kalman filter's
// bActive, set by their owner) are written for the reader of the file.  A
// failed plot registration ends the registrations of that object (its
// scenarios stay empty); its text still works.  GUI thread (or the
// start-up job); the module structs must outlive the objects.

#include <QDateTime>
#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreMedsigproLoc;
struct tTovixAlgCoreMedsigproLocArraygeometry;
struct tTovixAlgCoreMedsigproLocBpsrc;
struct tTovixAlgCoreMedsigproLocKalman;
class TovixAlgstructCommonEqualizerFir;
class TovixAlgstructCommonSigsel;
class TovixAlgstructMedsigproLocPosest;
class TovixPlotterCategory;

class TovixAlgstructMedsigproLocArraygeometry final : public TovixAlgstructConfigIni
{
public:
    // Registers "arraygeometry.ini" as "      Array geometry".
    TovixAlgstructMedsigproLocArraygeometry(tTovixAlgCoreMedsigproLocArraygeometry* psGeometry,
                                            TovixPlotterCategory* pParent);
    ~TovixAlgstructMedsigproLocArraygeometry();
    TovixAlgstructMedsigproLocArraygeometry(const TovixAlgstructMedsigproLocArraygeometry&) = delete;
    TovixAlgstructMedsigproLocArraygeometry& operator=(const TovixAlgstructMedsigproLocArraygeometry&) = delete;

    QString generateIniText() const override;
    // The same with the header dated `when` (the golden texts).
    QString iniText(const QDateTime& when) const;

private:
    tTovixAlgCoreMedsigproLocArraygeometry* m_ps;  // not owned
};

class TovixAlgstructMedsigproLocBpsrc final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructMedsigproLocBpsrc(tTovixAlgCoreMedsigproLocBpsrc* psBpsrc) : m_ps(psBpsrc) {}
    // Four blanks, "BPSRC" and the key: bActive; the edges and the section
    // count.
    QString generateIniText() const override;

private:
    tTovixAlgCoreMedsigproLocBpsrc* m_ps;  // not owned
};

class TovixAlgstructMedsigproLocKalman final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructMedsigproLocKalman(tTovixAlgCoreMedsigproLocKalman* psKalman) : m_ps(psKalman) {}
    // Four blanks, "Kalman bActive".
    QString generateIniText() const override;

private:
    tTovixAlgCoreMedsigproLocKalman* m_ps;  // not owned
};

class TovixAlgstructMedsigproLoc final : public TovixAlgstructConfigIni
{
public:
    // Registers "localization.ini" as "   Localization".  pParent: the
    // category the medical root gives (null: top level).
    TovixAlgstructMedsigproLoc(tTovixAlgCoreMedsigproLoc* psLoc, TovixPlotterCategory* pParent);
    ~TovixAlgstructMedsigproLoc();
    TovixAlgstructMedsigproLoc(const TovixAlgstructMedsigproLoc&) = delete;
    TovixAlgstructMedsigproLoc& operator=(const TovixAlgstructMedsigproLoc&) = delete;

    // The whole file, its header dated now.
    QString generateIniText() const override;
    // The same with the header dated `when` (the golden texts).
    QString iniText(const QDateTime& when) const;

    TovixAlgstructMedsigproLocArraygeometry* arraygeometry() const { return m_pArraygeometry.get(); }
    TovixAlgstructMedsigproLocKalman* kalman() const { return m_pKalman.get(); }
    TovixAlgstructMedsigproLocPosest* posest() const { return m_pPosest.get(); }
    TovixAlgstructMedsigproLocBpsrc* bpsrc() const { return m_pBpsrc.get(); }
    bool hasEqualizer() const { return m_pEqualizer != nullptr; }
    bool hasSigsel() const { return m_pSigsel != nullptr; }
    // Registrations made, in the order of the table (7 with the analysis,
    // 5 without, fewer after a failure).
    int signalsRegistered() const { return m_iRegistered; }

private:
    tTovixAlgCoreMedsigproLoc* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructMedsigproLocArraygeometry> m_pArraygeometry;
    std::unique_ptr<TovixAlgstructMedsigproLocKalman> m_pKalman;
    std::unique_ptr<TovixAlgstructMedsigproLocPosest> m_pPosest;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigsel;
    std::unique_ptr<TovixAlgstructCommonEqualizerFir> m_pEqualizer;
    std::unique_ptr<TovixAlgstructMedsigproLocBpsrc> m_pBpsrc;
    int m_iRegistered = 0;
};

#endif
