#ifndef TOVIX_GUI_COMMON_NLMS_H
#define TOVIX_GUI_COMMON_NLMS_H
// Parameter object of an NLMS filter matrix (core/common/nlms.h), made by its
// owner's parameter side: it registers the module's buffers in the module's
// memory context, so that plots and recordings find them by path
// ("<context path>.ppppcFilterMatrix[o][i][p][k]").  Outputs are shown on the
// microphone axis and inputs on the loudspeaker axis, whatever the owner uses
// them for.  No scenario of its own.  GUI thread; the module must outlive
// the object.

struct tTovixAlgCoreCommonNlms;

class TovixAlgstructCommonNlms
{
public:
    // Registers the twelve buffers in order; the first failing registration
    // ends it (the layer reports the failure), the object stays usable.
    explicit TovixAlgstructCommonNlms(tTovixAlgCoreCommonNlms* psNlms);
    tTovixAlgCoreCommonNlms* nlms() const { return m_psNlms; }

private:
    tTovixAlgCoreCommonNlms* m_psNlms;  // not owned
};

#endif
