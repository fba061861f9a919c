#ifndef TOVIX_GUI_SPEECHENH_ICC_FCTEST_ALGSTRUCT_H
#define TOVIX_GUI_SPEECHENH_ICC_FCTEST_ALGSTRUCT_H
// Parameter object of the ICC feedback-cancellation test: registers the
// test's buffers with the SAL (reference and accumulated responses per
// microphone-loudspeaker pair, error measures, the magnitude-squared
// coherence), builds the category "Feedback cancellation test" with its six
// scenarios, and writes the test's section of "speechenh_icc.ini".
//
// The section's keys are those the test's init reads once the blanks are
// removed (the fixed-step flag as "FCTestMeasureUseFixedStepSize").  The
// reference file names are written as stored; a name that the reader would
// not give back unchanged (a blank or tab, ';', '%', '"', a line break) or
// that the test would not look for in the recordings folder (a ".." step,
// an absolute name outside it) is reported at level 2 each time the text is
// written.
//
// The ICC parameter object builds it when the test is enabled.  GUI thread
// or the start-up job; the test struct must outlive the object.

#include <QString>

#include "ini/config_ini.h"

struct tTovixAlgCoreSpeechenhIccFctest;
class TovixPlotterCategory;

class TovixAlgstructSpeechenhIccFctest final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSpeechenhIccFctest(tTovixAlgCoreSpeechenhIccFctest* psFctest, TovixPlotterCategory* pParent);
    ~TovixAlgstructSpeechenhIccFctest();
    TovixAlgstructSpeechenhIccFctest(const TovixAlgstructSpeechenhIccFctest&) = delete;
    TovixAlgstructSpeechenhIccFctest& operator=(const TovixAlgstructSpeechenhIccFctest&) = delete;

    // The section (CR LF line ends).
    QString writeIccFcTestIniSection() const;
    QString generateIniText() const override { return writeIccFcTestIniSection(); }

    tTovixAlgCoreSpeechenhIccFctest* module() const { return m_ps; }
    TovixPlotterCategory* category() const { return m_pCategory; }
    // False when a registration failed (no scenarios then).
    bool signalsRegistered() const { return m_bSignals; }

private:
    bool registerSignals();
    void buildScenarios();

    tTovixAlgCoreSpeechenhIccFctest* m_ps;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;  // owned by the plot tree
    bool m_bSignals = false;
};

// True when the reader gives the name back as written and it stays inside
// pcFolder (no ".." step; an absolute name only below the folder).  An
// empty name counts as fine.
bool fctestFileNameReadsBack(const char* pcName, const char* pcFolder);

#endif
