#ifndef TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_SPLITTER_ALGSTRUCT_H
#define TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_SPLITTER_ALGSTRUCT_H
// Parameter-side object of the adaptive splitter: registers, for every seat
// row with talkers, that row of the loss-control attenuation factors
// ("ppfLossControlAtt_row%d", one Seat axis of the row's talker count) in the
// splitter's memory context; after the first failed registration no further
// row is registered.  It makes no plot node and writes no INI text (the
// splitter's keys are in the splitter and equaliser's section).  With the
// loss control enabled it also holds the loss control's object.  Built once
// on the GUI thread while the parameter tree is built.
#include <memory>

struct tTovixAlgCoreSpeechenhIccSplitterEqSplitter;
struct tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol;

class TovixAlgstructSpeechenhIccSplittereqSplitterLosscontrol
{
public:
    explicit TovixAlgstructSpeechenhIccSplittereqSplitterLosscontrol(
        tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* ps)
        : m_ps(ps)
    {
    }
    tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* module() const { return m_ps; }

private:
    tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* m_ps;  // not owned
};

class TovixAlgstructSpeechenhIccSplittereqSplitter
{
public:
    explicit TovixAlgstructSpeechenhIccSplittereqSplitter(tTovixAlgCoreSpeechenhIccSplitterEqSplitter* ps);
    ~TovixAlgstructSpeechenhIccSplittereqSplitter();
    TovixAlgstructSpeechenhIccSplittereqSplitter(const TovixAlgstructSpeechenhIccSplittereqSplitter&) = delete;
    TovixAlgstructSpeechenhIccSplittereqSplitter& operator=(const TovixAlgstructSpeechenhIccSplittereqSplitter&) =
        delete;

    tTovixAlgCoreSpeechenhIccSplitterEqSplitter* module() const { return m_ps; }
    // Null unless the loss control is enabled.
    TovixAlgstructSpeechenhIccSplittereqSplitterLosscontrol* lossControl() const { return m_pLosscontrol.get(); }
    bool registrationFailed() const { return m_bFailed; }

private:
    tTovixAlgCoreSpeechenhIccSplitterEqSplitter* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructSpeechenhIccSplittereqSplitterLosscontrol> m_pLosscontrol;
    bool m_bFailed = false;
};

#endif
