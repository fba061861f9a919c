#ifndef TOVIX_GUI_SPEECHENH_ICC_SYNFB_LSP_TEXT_H
#define TOVIX_GUI_SPEECHENH_ICC_SYNFB_LSP_TEXT_H
// The comments around the loudspeaker synthesis filter bank in the
// postprocessing files of the in-car and the public-address system (both
// write the same text).

#include <QString>

#include "ini/ini_line_break.h"
#include "ini/ini_text.h"

// The rule, the note on the parameters all synthesis filter banks share,
// the rule.
inline QString iccSynFbLspOutHead(const QString& indent)
{
    QString text = iniRuleLine(indent);
    text += QStringLiteral("   % Synthesis filter bank for loudspeaker output signals ") + kCrLf;
    text += QStringLiteral("   %    Note: The parameters are used globally for all synthesis filterbanks in the "
                           "ICC system, except for the") +
            kCrLf;
    text += QStringLiteral("   %          activation and the pre-/de-emphasis filters of the uncorrelated "
                           "loudspeaker output components. ") +
            kCrLf;
    text += iniRuleLine(indent);
    return text;
}

// The note before the de-emphasis filter coefficients.
inline QString iccDeEmphaseNote()
{
    QString text = QStringLiteral("   % --- De-emphase filter coefficients, note:") + kCrLf;
    text += QStringLiteral("   %        - should be matched to the pre-emphase filters") + kCrLf;
    text += QStringLiteral("   %        - the number of biquad filters is the same as for the pre-emphase filters") +
            kCrLf;
    return text;
}

#endif
