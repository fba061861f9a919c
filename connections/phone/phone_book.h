#ifndef TOVIX_CONNECTIONS_PHONE_PHONE_BOOK_H
#define TOVIX_CONNECTIONS_PHONE_PHONE_BOOK_H

// What the telephone devices (GSM modem, hands-free unit) share: the phone
// book of "connections.ini" under the device's prefix ("GSMNumberOfEntries",
// "GSMLabelEntry%d", "GSMNumberEntry%d"; the same with "Handsfree") and the
// check of a dial string.
//
// The entry count is kept to 0..MAX_ENTRIES (else 0, with a warning); labels
// and numbers hold at most 255 bytes and are written between quotes (blanks
// and ';' survive; '%', '"', CR and LF are written as '_' with a warning).
// A dial string holds dial characters only ("0-9 * # + , p P w W", and for
// the hands-free unit also "A-D"): a phone-book number or a typed number
// with anything else is never sent, so no text can append a command.

#include <QString>
#include <QVector>

#include "core/runtime/param_table.h"

struct tTovixAlgCoreConfig;

class TovixPhoneBook
{
public:
    enum
    {
        MAX_ENTRIES = 999,
        TEXT_MAX_BYTES = 255
    };

    // Reads the book under the prefix from a loaded list (null: empty).
    void read(const char* pcPrefix, const tTovixAlgCoreConfig* psList);
    // The section's book part: a heading with the indent and the title
    // ("GSM Set telephone book entries"), the count right-aligned in three
    // places, each entry's label and number followed by an empty line.
    QString writeSection(const QString& indent, const QString& prefix, const QString& title) const;

    int count() const { return iNumberOfEntries; }
    QString label(int i) const { return i >= 0 && i < iNumberOfEntries ? m_labels[i] : QString(); }
    QString number(int i) const { return i >= 0 && i < iNumberOfEntries ? m_numbers[i] : QString(); }
    // Replaces the book (tests and a future editor).
    void set(const QVector<QString>& labels, const QVector<QString>& numbers);

    static const tTovixAlgCoreParamTable* countTable();
    static const tTovixAlgCoreParamTable* entriesTable();

private:
    int iNumberOfEntries = 0;
    QVector<QString> m_labels;
    QVector<QString> m_numbers;
};

// True when the text is a dial string: not empty, dial characters only
// ("A" to "D" too when bLetters).
bool TovixPhoneDialStringOk(const QString& text, bool bLetters);

#endif
