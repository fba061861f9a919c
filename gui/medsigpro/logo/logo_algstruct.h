#ifndef TOVIX_GUI_MEDSIGPRO_LOGO_LOGO_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_LOGO_LOGO_ALGSTRUCT_H
// Parameter object of the logopedic module: its part of "medsigpro.ini"
// (the medical top's object puts it under its banner): the "LOGO" keys in
// three aligned groups (activation and switch, channel counts, factors),
// then the sections of the module's four signal selections, which it reads
// from the same file (without them a saved file would reset the routing).
// With a plot category it also makes the category "Logo" under it and, with
// the Parkinson switch, "Parkinson signal processing" under that, holding
// the Parkinson top's parameter object.  The core struct must outlive the
// object.
#include <QString>

#include <memory>

class TovixAlgstructCommonSigsel;
class TovixAlgstructLogoPark;
class TovixPlotterCategory;
struct tTovixAlgCoreLogo;

class TovixAlgstructLogo
{
public:
    explicit TovixAlgstructLogo(tTovixAlgCoreLogo* ps, TovixPlotterCategory* pParent = nullptr);
    ~TovixAlgstructLogo();
    QString generateIniText() const;
    TovixPlotterCategory* category() const { return m_pCategory; }
    TovixAlgstructLogoPark* parksigpro() const { return m_pPark.get(); }

private:
    tTovixAlgCoreLogo* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructCommonSigsel> m_apSigsel[4];
    TovixPlotterCategory* m_pCategory = nullptr;  // owned by the plot tree
    std::unique_ptr<TovixAlgstructLogoPark> m_pPark;
};

#endif
