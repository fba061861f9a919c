#ifndef TOVIX_GUI_SPEECHENH_ICC_ICC_ALGSTRUCT_H
#define TOVIX_GUI_SPEECHENH_ICC_ICC_ALGSTRUCT_H
// Parameter object of the in-car communication (ICC) family.  The
// speech-enhancement parameter object builds it (through the family factory
// installed by the application) when the ICC exists, with the ICC struct and
// its category "Speech enhancement".  On construction it registers
// "speechenh_icc.ini", builds the categories "In-car communication" with
// "Signal enhancement" and "Postprocessing" below it, creates the parameter
// objects of the enabled parts (pre-processing, echo and feedback
// estimation, signal enhancement, splitter and equaliser, post-processing,
// additional outputs, feedback-cancellation test, phone signal enhancement,
// hardware buttons, in that order), registers the ICC's own buffers with
// the SAL and fills the ICC scenarios.  generateIniText writes the whole of
// "speechenh_icc.ini" from the live structs (icc_ini_text.cpp).
//
// The parameter objects of the splitter and equaliser, the additional
// outputs and the phone signal enhancement are made by part factories
// (installIccFamilyParameterObject installs the real ones); without one the
// part has no object, and its section is missing from the text.  The enable flags are fixed after the
// core's init; every member is touched only under its flag.
//
// GUI thread or the start-up job (the SAL names go through the shared
// formatting buffers, so registration is single-threaded).  The ICC struct
// must outlive the object; the categories and scenarios belong to the plot
// tree.

#include <QString>

#include <functional>
#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreSpeechenhIcc;
struct tTovixAlgCoreSpeechenhIccHwbuttons;
class TovixAlgstructSpeechenhIccFctest;
class TovixAlgstructSpeechenhIccFeedbackest;
class TovixAlgstructSpeechenhIccPostproc;
class TovixAlgstructSpeechenhIccPreproc;
class TovixAlgstructSpeechenhIccSigenh;
class TovixPlotterCategory;
class TovixPlotterScenario;

// The hardware buttons have no plots: their object only keeps the struct for
// the section writer.
class TovixAlgstructSpeechenhIccHwbuttons
{
public:
    explicit TovixAlgstructSpeechenhIccHwbuttons(tTovixAlgCoreSpeechenhIccHwbuttons* ps) : m_ps(ps) {}
    QString writeIniSection() const;
    tTovixAlgCoreSpeechenhIccHwbuttons* module() const { return m_ps; }

private:
    tTovixAlgCoreSpeechenhIccHwbuttons* m_ps;  // not owned
};

class TovixAlgstructSpeechenhIcc final : public TovixAlgstructConfigIni
{
public:
    // Parts whose objects come from a factory.
    enum class Part
    {
        SplitterEq,
        AdditionalOutputs,
        PhoneSigEnh
    };
    // Builds a part's object from the ICC struct and the part's category
    // (std::make_shared of the concrete class, so that its own destructor
    // runs); its generateIniText gives the part's section.  Null: no object.
    using PartFactory = std::function<std::shared_ptr<TovixAlgstructConfigIni>(tTovixAlgCoreSpeechenhIcc* psIcc,
                                                                               TovixPlotterCategory* pCategory)>;
    static void setPartFactory(Part ePart, PartFactory factory);

    TovixAlgstructSpeechenhIcc(tTovixAlgCoreSpeechenhIcc* psIcc, TovixPlotterCategory* pParent);
    ~TovixAlgstructSpeechenhIcc();
    TovixAlgstructSpeechenhIcc(const TovixAlgstructSpeechenhIcc&) = delete;
    TovixAlgstructSpeechenhIcc& operator=(const TovixAlgstructSpeechenhIcc&) = delete;

    // The whole of "speechenh_icc.ini" (CR LF line ends).
    QString generateIniText() const override;

    tTovixAlgCoreSpeechenhIcc* icc() const { return m_ps; }
    TovixPlotterCategory* category() const { return m_pCategory; }
    TovixPlotterCategory* sigenhCategory() const { return m_pSigenhCategory; }
    TovixPlotterCategory* postprocCategory() const { return m_pPostprocCategory; }
    // Null when the scenarios were not made.
    TovixPlotterCategory* internalCategory() const { return m_pInternalCategory; }
    // False when a registration of the ICC's buffers failed.
    bool signalsRegistered() const { return m_bSignals; }
    // Part objects, null when the part is disabled.
    TovixAlgstructSpeechenhIccPreproc* preproc() const { return m_pPreproc.get(); }
    TovixAlgstructSpeechenhIccFeedbackest* feedbackest() const { return m_pFeedbackest.get(); }
    TovixAlgstructSpeechenhIccSigenh* sigenh() const { return m_pSigenh.get(); }
    TovixAlgstructSpeechenhIccPostproc* postproc() const { return m_pPostproc.get(); }
    TovixAlgstructSpeechenhIccHwbuttons* hwbuttons() const { return m_pHwbuttons.get(); }
    TovixAlgstructSpeechenhIccFctest* fctest() const { return m_pFctest.get(); }
    TovixAlgstructConfigIni* part(Part ePart) const;

private:
    void registerSignals();
    void buildScenarios();

    // In the member order of the family's object: the struct, then the part
    // objects.
    tTovixAlgCoreSpeechenhIcc* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructSpeechenhIccPostproc> m_pPostproc;
    std::shared_ptr<TovixAlgstructConfigIni> m_pSplitterEq;
    std::shared_ptr<TovixAlgstructConfigIni> m_pAddout;
    std::unique_ptr<TovixAlgstructSpeechenhIccFctest> m_pFctest;
    std::unique_ptr<TovixAlgstructSpeechenhIccFeedbackest> m_pFeedbackest;
    std::shared_ptr<TovixAlgstructConfigIni> m_pPhoneSigEnh;
    std::unique_ptr<TovixAlgstructSpeechenhIccPreproc> m_pPreproc;
    std::unique_ptr<TovixAlgstructSpeechenhIccSigenh> m_pSigenh;
    std::unique_ptr<TovixAlgstructSpeechenhIccHwbuttons> m_pHwbuttons;
    TovixPlotterCategory* m_pCategory = nullptr;  // the plot tree owns the categories
    TovixPlotterCategory* m_pSigenhCategory = nullptr;
    TovixPlotterCategory* m_pPostprocCategory = nullptr;
    TovixPlotterCategory* m_pInternalCategory = nullptr;
    bool m_bSignals = false;
    // Size of the last INI text: the next one is reserved at about this size
    // and grows by appends without moving.
    mutable int m_iLastIniTextChars = 0;
};

// Installs the ICC family's parameter object in the speech-enhancement
// parameter object (called once by the application at start-up).
void installIccFamilyParameterObject();

#endif
