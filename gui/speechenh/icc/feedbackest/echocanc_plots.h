#ifndef TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_ECHOCANC_PLOTS_H
#define TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_ECHOCANC_PLOTS_H

// Plot registration of the echo canceller: the constructor registers the
// canceller's buffers in the signal abstraction layer (the local and remote
// noise estimations' buffers in their own memory contexts) and builds the
// category "Echo cancelation" with its scenarios under the given parent.
// Per-pair names carry "_ref<j>_mic<i>" with microphones outside.  The first
// failed registration ends the registration: no later buffer, no scenario.
// Built on the start-up job after the canceller's init; the canceller must
// outlive the registration.

class TovixPlotterCategory;
struct tTovixAlgCoreSpeechenhIccEchocanc;

class TovixAlgstructSpeechenhIccEchocanc
{
public:
    TovixAlgstructSpeechenhIccEchocanc(tTovixAlgCoreSpeechenhIccEchocanc* psEchocanc, TovixPlotterCategory* pParent);
    tTovixAlgCoreSpeechenhIccEchocanc* echocanc() const { return m_psEchocanc; }
    TovixPlotterCategory* category() const { return m_pCategory; }
    // Every buffer registered (then every scenario was built).
    bool isComplete() const { return m_bComplete; }

private:
    tTovixAlgCoreSpeechenhIccEchocanc* m_psEchocanc;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;       // owned by the plot tree
    bool m_bComplete = false;
};

#endif
