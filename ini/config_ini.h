#ifndef TOVIX_INI_CONFIG_INI_H
#define TOVIX_INI_CONFIG_INI_H

#include <QString>

// Base of every object that owns a configuration file: it can produce, at
// any moment, the complete text of its INI file from the live module structs
// it points to.  The text is built on demand only; nothing is saved
// automatically.  Owners delete writers through their concrete types, so the
// destructor is protected; it is virtual all the same, so that deleting a
// concrete type that another class could derive from stays sound.
class TovixAlgstructConfigIni
{
public:
    virtual QString generateIniText() const = 0;

protected:
    TovixAlgstructConfigIni() = default;
    TovixAlgstructConfigIni(const TovixAlgstructConfigIni&) = default;
    TovixAlgstructConfigIni& operator=(const TovixAlgstructConfigIni&) = default;
    virtual ~TovixAlgstructConfigIni() = default;
};

#endif
