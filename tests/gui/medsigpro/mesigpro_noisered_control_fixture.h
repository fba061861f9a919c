#ifndef TOVIX_TESTS_GUI_MEDSIGPRO_MESIGPRO_NOISERED_CONTROL_FIXTURE_H
#define TOVIX_TESTS_GUI_MEDSIGPRO_MESIGPRO_NOISERED_CONTROL_FIXTURE_H
// The noise reduction made by the real init from a temporary
// "medsigpro_mesigpro.ini" (1000 Hz, frame shift 64, FFT length 1024, K
// subbands), with its control switched on by the file, and the values of
// every control field the page or the file sets, in a fixed order, for
// comparing what a step changed.

#include <string>
#include <vector>

#include "core/medsigpro/mesigpro_noisered.h"
#include "core_root_fixture.h"

class NoiseredControlTest : public CoreRootTest
{
protected:
    using tNr = tTovixAlgCoreMedsigproMesigproSigproNoisered;
    using tCtl = tTovixAlgCoreMedsigproMesigproSigproNoiseredControl;

    void TearDown() override;

    // A noise reduction made from the file's text (with the control switch
    // set first unless bWithControl is false), and its control.
    tNr* makeNoisered(const std::string& ini, int iMe, int iRef, int iSubbands = kK, bool bWithControl = true);
    tCtl* makeControl(const std::string& ini, int iMe, int iRef, int iSubbands = kK);

    static constexpr int kF = 64;
    static constexpr float kFs = 1000.0f;
    static constexpr int kN = 1024;
    static constexpr int kK = 120;

private:
    std::vector<tNr*> m_modules;
};

// One entry per field value: the field's name with its indices, and the value.
struct ControlField
{
    std::string name;
    double dValue;
};
std::vector<ControlField> controlFields(const tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* ps);
// The names of the fields that differ between two snapshots of equal shape.
std::vector<std::string> changedFields(const std::vector<ControlField>& a, const std::vector<ControlField>& b);

#endif
