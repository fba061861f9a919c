/*
 * Holds a phone book as two parallel lists, labels and numbers, with a count that equals the
 * length of both and stays within MAX_ENTRIES. Reading takes two passes, since the count must be
 * known before the lists can be sized and filled. set replaces the contents under the same limit,
 * and writeSection turns them into settings text. The dial string check at the end uses none of
 * this state.
 */
#include "connections/phone/phone_book.h"

#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "ini/ini_param_text.h"
#include "ini/ini_read.h"
#include "ini/ini_text.h"

namespace
{

int parsePhoneText(void* pvField, const char* pcText)
{
    QByteArray bytes(pcText);
    int n = bytes.size() < TovixPhoneBook::TEXT_MAX_BYTES ? bytes.size() : TovixPhoneBook::TEXT_MAX_BYTES;
    // bytes[n] is the first byte to be dropped. While it is a UTF-8 continuation byte the cut lies
    // inside a character, so it moves back to that character's lead byte. If the limit were 10 and
    // a three-byte character began at offset 8, n would go from 10 to 8 and the whole character
    // would be dropped.
    if (n < bytes.size())
        while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0u) == 0x80u)
            --n;
    *static_cast<QString*>(pvField) = QString::fromUtf8(bytes.left(n));
    return 0;
}

bool phoneCountCheck(const tTovixAlgCoreParam*, const char* pcFile, const char* pcKey, double dValue, double)
{
    // The range is tested first, so the cast to int only sees values that fit. A fraction such as
    // 2.5 fails the last comparison, and NaN fails the first.
    if (dValue >= 0 && dValue <= TovixPhoneBook::MAX_ENTRIES && dValue == static_cast<int>(dValue))
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: %s = %g is not an entry count (0..%d): the phone book is empty.",
                         pcFile, pcKey, dValue, static_cast<int>(TovixPhoneBook::MAX_ENTRIES));
    return false;
}

}  // namespace

const tTovixAlgCoreParamTable* TovixPhoneBook::countTable()
{
    typedef TovixPhoneBook T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, iNumberOfEntries, "NumberOfEntries")
            .byDefault(0)
            .range(0, MAX_ENTRIES)
            .ownerChecks(phoneCountCheck)
            .shape()
            .written("%p NumberOfEntries"),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Phone book", kParams);
    return &kTable;
}

const tTovixAlgCoreParamTable* TovixPhoneBook::entriesTable()
{
    typedef TovixPhoneBook T;
    // The number of items comes from the current list sizes, so the lists must be resized before
    // this table is read.
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM_ITEMS_CUSTOM(T, m_labels, "LabelEntry%d", ps->m_labels.size(), parsePhoneText, iniFormatQString)
            .written("%p Label  Entry%d  "),
        TOVIX_PARAM_ITEMS_CUSTOM(T, m_numbers, "NumberEntry%d", ps->m_numbers.size(), parsePhoneText,
                                 iniFormatQString)
            .written("%p Number Entry%d  "),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Phone book entries", kParams);
    return &kTable;
}

void TovixPhoneBook::read(const char* pcPrefix, const tTovixAlgCoreConfig* psList)
{
    // Clearing comes before the null test, so a call without a configuration leaves an empty book
    // and not the previous one.
    iNumberOfEntries = 0;
    m_labels.clear();
    m_numbers.clear();
    if (psList == nullptr)
        return;
    TovixAlgCoreParamTableRead(countTable(), this, pcPrefix, psList, 1, 1.0f);
    // Checked again here because the value sizes both lists next.
    if (iNumberOfEntries < 0 || iNumberOfEntries > MAX_ENTRIES)
        iNumberOfEntries = 0;
    m_labels.resize(iNumberOfEntries);
    m_numbers.resize(iNumberOfEntries);
    TovixAlgCoreParamTableRead(entriesTable(), this, pcPrefix, psList, 1, 1.0f);
}

void TovixPhoneBook::set(const QVector<QString>& labels, const QVector<QString>& numbers)
{
    // The shorter list decides: five labels with three numbers give three entries, and the surplus
    // labels are dropped.
    const int n = labels.size() < numbers.size() ? labels.size() : numbers.size();
    iNumberOfEntries = n < MAX_ENTRIES ? n : static_cast<int>(MAX_ENTRIES);
    m_labels = labels.mid(0, iNumberOfEntries);
    m_numbers = numbers.mid(0, iNumberOfEntries);
}

QString TovixPhoneBook::writeSection(const QString& indent, const QString& prefix, const QString& title) const
{
    QString t = iniSectionHeader(indent, title);
    const IniParamWriter count(countTable(), this, prefix);
    // The count is padded to three places, so 7 is written with two blanks before it.
    t += indent + count.key(&iNumberOfEntries) + QStringLiteral(" = ") +
         QStringLiteral("%1").arg(iNumberOfEntries, 3) + QStringLiteral("\r\n\r\n");
    const IniParamWriter items(entriesTable(), this, prefix);
    for (int i = 0; i < iNumberOfEntries; i++)
    {
        // at() returns a reference to the stored element, so the address passed on is that of the
        // list's own entry and not of a temporary copy.
        t += items.lineWithValue(indent, &m_labels.at(i), iniQuotedText(m_labels.at(i)));
        t += items.lineWithValue(indent, &m_numbers.at(i), iniQuotedText(m_numbers.at(i)));
        t += QStringLiteral("\r\n");
    }
    return t;
}

bool TovixPhoneDialStringOk(const QString& text, bool bLetters)
{
    // The loop below would accept an empty text, as it has no character to refuse.
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
    {
        const char a = c.toLatin1();
        const bool bDigit = a >= '0' && a <= '9';
        const bool bSign = a == '*' || a == '#' || a == '+' || a == ',' || a == 'p' || a == 'P' || a == 'w' ||
                           a == 'W';
        // Only capital A to D count, and only when the caller allows letters: "12A" passes with
        // bLetters and fails without it.
        const bool bLetter = bLetters && a >= 'A' && a <= 'D';
        // One bad character refuses the whole text, so "+12,3#" passes and "1-2" does not. The
        // test on the full UTF-16 unit keeps the verdict from resting on the narrowed Latin-1
        // value alone.
        if (c.unicode() > 0x7F || !(bDigit || bSign || bLetter))
            return false;
    }
    return true;
}
