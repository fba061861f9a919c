#ifndef TOVIX_GUI_MEDSIGPRO_LOGO_LOGO_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_LOGO_LOGO_ALGSTRUCT_H
// Parameter object of the logopedic module: its part of "medsigpro.ini"
// (the medical top's object puts it under its banner): the "LOGO" keys in
// three aligned groups (activation and switch, channel counts, factors),
// then the sections of the module's four signal selections, which it reads
// from the same file (without them a saved file would reset the routing).
// The core struct must outlive the object.
#include <QString>

#include <memory>

class TovixAlgstructCommonSigsel;
struct tTovixAlgCoreLogo;

class TovixAlgstructLogo
{
public:
    explicit TovixAlgstructLogo(tTovixAlgCoreLogo* ps);
    ~TovixAlgstructLogo();
    QString generateIniText() const;

private:
    tTovixAlgCoreLogo* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructCommonSigsel> m_apSigsel[4];
};

#endif
