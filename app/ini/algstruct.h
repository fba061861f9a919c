#ifndef TOVIX_APP_INI_ALGSTRUCT_H
#define TOVIX_APP_INI_ALGSTRUCT_H

// Root parameter object: the application-side mirror of the algorithmic
// core's record.  It owns parameters.ini (writes its text from the core's
// main parameters), builds the parameter objects of the device parameters,
// of the enabled families (each through its application row,
// app/family/family_row.h) and of the resource management, and offers the
// core's main input, output and internal signals to the plotter in the
// category "Tovix main signals".  It keeps no values of its own; the core
// record is shared with the GUI.
//
// Built by the start-up job after a successful core init, deleted by the
// shut-down job before the core is freed.

#include "ini/config_ini.h"

#include <memory>
#include <utility>
#include <vector>

struct tTovixAlgCore;
class TovixAlgstructCommonDevparams;
class TovixAlgstructResman;

// Scratch texts (256 characters each) for names and descriptions of
// numbered signals, valid only while the root object is constructed.
extern char* pcConfigKey1;
extern char* pcConfigKey2;

class TovixAlgstruct final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstruct(tTovixAlgCore* psCore);
    ~TovixAlgstruct();

    TovixAlgstruct(const TovixAlgstruct&) = delete;
    TovixAlgstruct& operator=(const TovixAlgstruct&) = delete;

    // The parameters.ini text.
    QString generateIniText() const override;

    // False when the main signals could not all be offered for plotting.
    bool isComplete() const { return m_complete; }
    TovixAlgstructResman* resman() const { return m_resman; }
    TovixAlgstructCommonDevparams* devparams() const { return m_devparams.get(); }
    // The parameter object of a family (TOVIX_FAMILY_), or null while the
    // family is off or has none.
    TovixAlgstructConfigIni* familyObject(int iFamily) const;

private:
    void buildParameterObjects();
    bool registerMainSignals(int* piSids);

    tTovixAlgCore* m_psCore;
    TovixAlgstructResman* m_resman = nullptr;
    std::unique_ptr<TovixAlgstructCommonDevparams> m_devparams;
    // (family, object) in the order they were built.
    std::vector<std::pair<int, std::shared_ptr<TovixAlgstructConfigIni>>> m_families;
    bool m_complete = false;
};

#endif
