#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_INI_SUPPORT_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_INI_SUPPORT_H
// Number texts shared by the signal-enhancement section writers.
//
// The sections keep their fixed-point layouts (two or five decimals), with
// two exceptions so that a saved file reads back to the same behaviour:
//  - a non-zero value the fixed format would print as zero (a step size of
//    0.004 as "0.00" would switch adaptation off) is written with six
//    significant digits ("0.004");
//  - a value that is not finite is never written: its default takes its
//    place, with a level-2 warning naming the key.

#include <QString>

#include "core/runtime/types.h"
#include "ini/ini_param_text.h"

namespace sigenh_ini
{

// The key a warning names, made only where a warning is given (the sections
// write thousands of values that are finite): a text, or the written key of
// a writer's element with the text before it and " = " after it.  Lives for
// the call it is given to.
class WarnKey
{
public:
    WarnKey(const QString& text) : m_pText(&text) {}
    WarnKey(const IniParamWriter& w, const void* pvElement, const QString* pLead = nullptr)
        : m_pWriter(&w), m_pvElement(pvElement), m_pText(pLead)
    {
    }
    QString text() const
    {
        if (m_pWriter == nullptr)
            return *m_pText;
        return (m_pText != nullptr ? *m_pText : QString()) + m_pWriter->key(m_pvElement) + QStringLiteral(" = ");
    }

private:
    const IniParamWriter* m_pWriter = nullptr;
    const void* m_pvElement = nullptr;
    const QString* m_pText;
};

// Fixed-point text with the given decimals, padded on the left to width.
// key names the value in the warning (with its blanks, as written).
QString fixedText(double value, int decimals, double fallback, const WarnKey& key, int width = 0);
// As fixedText, but a value the fixed text would not read back to (as a
// float) is written with as many significant digits as it needs (6 .. 9),
// so that the file holds the value itself ("0.046" rather than "0.05").
QString exactText(double value, int decimals, double fallback, const WarnKey& key, int width = 0);
// Six significant digits; a value that is not finite is written as its
// fallback (fixedText gives the warning).
QString generalText(T_FLOAT value, double fallback, const WarnKey& key);
// Signed decimal integer right-justified to width.
QString intText(int value, int width = 0);
QString crlf();

// The seats of a row table, rows in order, positions in order.
template <typename Seat, typename Visit>
void forEachSeat(Seat*** pppsSeat, int iNumRows, const T_INT* piNumTalkersPerRow, Visit visit)
{
    if (pppsSeat == nullptr || piNumTalkersPerRow == nullptr)
        return;
    for (int r = 0; r < iNumRows; ++r)
        for (int p = 0; p < piNumTalkersPerRow[r]; ++p)
            if (pppsSeat[r] != nullptr && pppsSeat[r][p] != nullptr)
                visit(r, p, pppsSeat[r][p]);
}

}  // namespace sigenh_ini

#endif
