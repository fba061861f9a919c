#ifndef TOVIX_GUI_AMBSIM_RENDERING_ALGSTRUCT_H
#define TOVIX_GUI_AMBSIM_RENDERING_ALGSTRUCT_H
// Parameter object of the spatial rendering: its section of the ambience
// simulation's INI text (the module switches and the four renderer flags,
// keys under the rendering's memory-context key).  It registers no file of
// its own; the ambience simulation's object appends the text.  The
// rendering reads none of these keys.  GUI thread; the record must outlive
// the object.

#include <QString>

#include "ini/config_ini.h"

struct tTovixAlgCoreAmbsimSpatial;

class TovixAlgstructAmbsimRendering final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructAmbsimRendering(tTovixAlgCoreAmbsimSpatial* psSpatial);
    ~TovixAlgstructAmbsimRendering() = default;
    TovixAlgstructAmbsimRendering(const TovixAlgstructAmbsimRendering&) = delete;
    TovixAlgstructAmbsimRendering& operator=(const TovixAlgstructAmbsimRendering&) = delete;

    QString generateIniText() const override;

private:
    tTovixAlgCoreAmbsimSpatial* m_psSpatial;  // not owned
};

#endif
