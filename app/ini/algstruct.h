#ifndef TOVIX_APP_INI_ALGSTRUCT_H
#define TOVIX_APP_INI_ALGSTRUCT_H

// Root parameter object: the application-side mirror of the algorithmic
// core's record.  It owns parameters.ini (writes its text from the core's
// main parameters), builds the parameter objects of the enabled families
// and of the resource management, and offers the core's main input, output
// and internal signals to the plotter in the category "Tovix main signals".
// It keeps no values of its own; the core record is shared with the GUI.
//
// Built by the start-up job after a successful core init, deleted by the
// shut-down job before the core is freed.

#include "ini/config_ini.h"

#include <memory>

struct tTovixAlgCore;
class TovixAlgstructCtcPost;
class TovixAlgstructCtcPre;
class TovixAlgstructAudioenh;
class TovixAlgstructCommonDevparams;
class TovixAlgstructDialog;
class TovixAlgstructHwtest;
class TovixAlgstructMixer;
class TovixAlgstructResman;
class TovixAlgstructSpeechenh;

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
    // The audio enhancement's object, or null when the family is not enabled.
    TovixAlgstructAudioenh* audioenh() const { return m_audioenh; }
    // Parameter objects of the families that have one (null while the
    // family is off).
    TovixAlgstructCommonDevparams* devparams() const { return m_devparams.get(); }
    TovixAlgstructHwtest* hwtest() const { return m_hwtest.get(); }
    TovixAlgstructMixer* mixer() const { return m_mixer.get(); }
    TovixAlgstructDialog* dialog() const { return m_dialog.get(); }
    TovixAlgstructSpeechenh* speechenh() const { return m_speechenh.get(); }

private:
    void buildParameterObjects();
    bool registerMainSignals(int* piSids);

    tTovixAlgCore* m_psCore;
    TovixAlgstructAudioenh* m_audioenh = nullptr;
    TovixAlgstructResman* m_resman = nullptr;
    TovixAlgstructCtcPost* m_ctcPost = nullptr;  // while CTC post exists
    TovixAlgstructCtcPre* m_ctcPre = nullptr;    // while CTC pre exists
    std::unique_ptr<TovixAlgstructCommonDevparams> m_devparams;
    std::unique_ptr<TovixAlgstructHwtest> m_hwtest;
    std::unique_ptr<TovixAlgstructMixer> m_mixer;
    std::unique_ptr<TovixAlgstructDialog> m_dialog;
    std::unique_ptr<TovixAlgstructSpeechenh> m_speechenh;
    bool m_complete = false;
};

#endif
