#ifndef TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_FEEDBACKEST_INI_H
#define TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_FEEDBACKEST_INI_H

// Section of "speechenh_icc.ini" with every setting of the feedback
// estimation: frame and top switches, signal flow, signal selection, then
// the echo, feedback, combined, residual echo and residual feedback
// sub-sections, each written only while its module exists.
//
// Form: CR LF after every line; rule lines of 114 characters at indents of
// 0, 3 and 6 blanks; headings as iniSectionHeader gives them; values as
// "true"/"false", decimal integers, fixed-point with n decimals or %g with six
// significant digits, some right-justified (never cut).  Values held in
// another unit than their key (linear factors, frames, subband indices,
// smoothing constants) are converted back in single precision.  A value that
// is not a number is written as 0 (with a warning), never as "nan";
// infinities are written as "inf"/"-inf", which the reader takes back.
//
// Keys are read back by the module inits with the blanks removed.  The text
// deliberately omits a few settings that the module inits read
// ("EnabledFeedbackEstSigSel", "EnabledFCCouplingFactorsTest"), documents a
// few that nobody reads (the combined canceller's ICC/external adaptation,
// "EC StepSizeThreshold"), and with both the feedback and the combined
// canceller holds the shared "FC" keys twice (the first place counts).
//
// The writers only read the structs, and follow a child pointer only under
// the switch that created it.  Call them while the modules exist and no
// init or free runs.

#include <QString>

struct tTovixAlgCoreSpeechenhIccFeedbackest;
struct tTovixAlgCoreSpeechenhIccEchocanc;
struct tTovixAlgCoreSpeechenhIccFeedbcanc;
struct tTovixAlgCoreSpeechenhIccCombCanc;
struct tTovixAlgCoreSpeechenhIccResidualEcho;
struct tTovixAlgCoreSpeechenhIccResidualFeedback;

// The whole section, from its first rule line to the last line of the last
// sub-section written.
QString tovixFeedbackestIniSection(const tTovixAlgCoreSpeechenhIccFeedbackest* ps);

// The sub-sections of the feedback estimation's children on their own (empty
// for a child not built); the feedback estimation's table spells each
// child's run switch.
QString tovixEchocancIniSection(const tTovixAlgCoreSpeechenhIccFeedbackest* ps);
QString tovixFeedbcancIniSection(const tTovixAlgCoreSpeechenhIccFeedbackest* ps);
QString tovixCombCancIniSection(const tTovixAlgCoreSpeechenhIccFeedbackest* ps);
QString tovixResidualEchoIniSection(const tTovixAlgCoreSpeechenhIccFeedbackest* ps);
QString tovixResidualFeedbackIniSection(const tTovixAlgCoreSpeechenhIccFeedbackest* ps);

#endif
