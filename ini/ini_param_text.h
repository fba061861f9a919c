#ifndef TOVIX_INI_INI_PARAM_TEXT_H
#define TOVIX_INI_INI_PARAM_TEXT_H
// Writer side of the parameter tables (core/runtime/param_table.h): the text
// of each value exactly as the INI text functions write it, so a writer keeps
// its own layout, comments and order and takes each value from the table:
//
//   text += iniKeyPadding("iNumAudioIn", 24) + iniParamValueText(&table, "iNumAudioIn", p);
//
// Booleans "true"/"false", integers in decimal, floats and doubles 'g' with
// six digits, texts between quotes (as they are where the entry is bare),
// dB, seconds and dB/s with their unit comment.  A complex value gives
// "re im" of its two keys through iniParamLines only.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/runtime/param_table.h"

// Element (iRow, iCol) of the entry (scalars: 0, 0).
QString iniParamValueText(const tTovixAlgCoreParam* psParam, const void* pvOwner, int iRow = 0, int iCol = 0,
                          float fSampleRate = 0.0f, int iFrameshift = 0);
// The entry with this key pattern; an unknown key gives an empty text and a
// level-3 message (a writer naming a key its table lacks is a bug).
QString iniParamValueText(const tTovixAlgCoreParamTable* psTable, const char* pcKey, const void* pvOwner,
                          int iRow = 0, int iCol = 0, float fSampleRate = 0.0f, int iFrameshift = 0);
// The value of a numeric entry (in the file's unit) in fixed-point notation
// with the given decimals, right-justified to the width (iniFixedText), for
// writers whose layout fixes the digits; other entries as above.
QString iniParamFixedText(const tTovixAlgCoreParamTable* psTable, const char* pcKey, const void* pvOwner, int width,
                          int decimals, int iRow = 0, int iCol = 0, float fSampleRate = 0.0f, int iFrameshift = 0);
// Key of element (iRow, iCol) as writers write it: the prefix, one blank and
// the key ("Icc bActive"; the reader removes the blank), or the prefix where
// the pattern places it.  An empty text when the element has no key (an
// entry whose key parts come from its owner needs pvOwner).
QString iniParamKeyText(const tTovixAlgCoreParam* psParam, const QString& prefix, int iRow = 0, int iCol = 0,
                        const void* pvOwner = nullptr);
// Every key line of the table in table order, each "key<padding>= value"
// with the value at column c; a complex value takes two lines (".re", ".im").
// Elements without a key are left out.
QString iniParamLines(const tTovixAlgCoreParamTable* psTable, const void* pvOwner, const QString& prefix,
                      int column, float fSampleRate = 0.0f, int iFrameshift = 0);

// Lines of one owner's keys, each named by the address of what it writes, so
// that the key is spelled only in the owner's table:
//
//   IniParamWriter w({&kSettingsTable, &kChannelsTable}, ps, "HighpassMic");
//   text += w.line(&ps->iNumBiquads);              // "HighpassMic NumBiquads = 2\r\n"
//   text += w.line("   ", &ps->pbChannelActive[n]); // an array element, indented
//   text += w.key(&ps->fCutoff) + " = " + w.fixed(&ps->fCutoff, 8, 2) + "\r\n";
//
// The key comes from the entry's written spelling (".written()", blanks
// allowed) or from its key pattern, with the prefix where "%p" stands or in
// front followed by one blank; a line pads it so the value starts at the
// entry's column (".column()", counted from the line start with the indent;
// without one: " = "), then the value as iniParamValueText writes it and the
// entry's comment.  An address that no table holds is a bug of the writer: it
// gives an empty text and a level-3 message.  An element without a key (its
// owner gives no key parts for it) gives an empty line text.
class IniParamWriter
{
public:
    IniParamWriter(std::initializer_list<const tTovixAlgCoreParamTable*> tables, const void* pvOwner,
                   const QString& prefix = QString(), float fSampleRate = 0.0f, int iFrameshift = 0);
    IniParamWriter(const tTovixAlgCoreParamTable* psTable, const void* pvOwner, const QString& prefix = QString(),
                   float fSampleRate = 0.0f, int iFrameshift = 0);

    // Writes the keys in the entries' second spelling of this name, where
    // they have one (the others as usual).
    IniParamWriter& spelling(const char* pcName)
    {
        m_pcSpelling = pcName;
        return *this;
    }

    // The entry holding the element, and the element's row and column.
    const tTovixAlgCoreParam* entry(const void* pvElement, int* piRow = nullptr, int* piCol = nullptr) const;
    QString key(const void* pvElement) const;
    QString value(const void* pvElement) const;
    // A numeric value (in the file's unit) in fixed-point notation with the
    // given decimals, right-justified to the width (iniFixedText).
    QString fixed(const void* pvElement, int width, int decimals) const;
    // indent, key, padding, "= ", value, comment, CR LF.  A column given here
    // replaces the entry's (for a file that aligns one key differently in two
    // places).
    QString line(const void* pvElement) const;
    QString line(const QString& indent, const void* pvElement, int column = -1) const;
    // As line(), with the value text given (a value the writer formats
    // itself, e.g. with fixed()).
    QString lineWithValue(const QString& indent, const void* pvElement, const QString& valueText,
                          int column = -1) const;
    // As line(), with the "=" a fixed number of blanks after the key rather
    // than at a column (iniPaddedLine); valueText null: the entry's value.
    QString paddedLine(const QString& indent, const void* pvElement, int blanks,
                       const QString* pValueText = nullptr) const;
    // As line() and lineWithValue(), appended to the text (a writer of
    // thousands of lines builds no text per line).
    void appendLine(QString& text, const QString& indent, const void* pvElement, int column = -1) const;
    void appendLineWithValue(QString& text, const QString& indent, const void* pvElement, const QString& valueText,
                             int column = -1) const;

private:
    // Where the entries' elements lie, read from the owner after the first
    // few look-ups (the owner's arrays stay where they are while one writer
    // writes; a writer for a few lines asks the tables directly): a
    // look-up asks only the entries with a block around the address.
    enum BlockKind
    {
        kStrided,  // a scalar or an array: the row follows from the address
        kRow,      // a matrix row: the column follows from the address
        kElement,  // one element (of an entry whose elements lie one by one, or a column entry's)
        kAsk       // a packed block: the entry tells
    };
    struct Block
    {
        const char* pcLow;
        const char* pcHigh;
        int iEntry;           // index into m_entries
        const char* pcReach;  // the largest pcHigh of this and every block before it
        std::ptrdiff_t iStride;
        BlockKind eKind;
        int iRow, iCol;  // kRow: the row; kElement: the element's
        int iOrder;      // blocks in the order TovixAlgCoreParamFindElement asks them
        bool bAlone;     // no other block shares a byte with this one
    };
    void readBlocks() const;
    // The element in the block, or null (an address inside that is not one
    // of the block's elements).
    const tTovixAlgCoreParam* inBlock(const Block& block, const char* pcElement, int* piRow, int* piCol) const;
    const char* prefixUtf8() const;
    // The element's key after the text; false (nothing appended): the
    // element has no key.
    bool appendKey(QString& text, const tTovixAlgCoreParam* p, int iRow, int iCol) const;

    // The line appended to the text (value text given, or the entry's when
    // pValueText is null); the "=" at the column, or iBlanks blanks after
    // the key where iBlanks is not negative.  false, with nothing
    // appended: the element has no key.
    bool appendLineText(QString& text, const tTovixAlgCoreParam* p, int iRow, int iCol, const QString& indent,
                        const QString* pValueText, int column, int iBlanks = -1) const;
    QString lineText(const tTovixAlgCoreParam* p, int iRow, int iCol, const QString& indent,
                     const QString* pValueText, int column, int iBlanks = -1) const;
    void appendElementLine(QString& text, const QString& indent, const void* pvElement, const QString* pValueText,
                           int column) const;

    std::vector<const tTovixAlgCoreParamTable*> m_tables;
    const void* m_pvOwner;
    QString m_prefix;
    float m_fSampleRate;
    int m_iFrameshift;
    const char* m_pcSpelling = nullptr;
    mutable std::vector<const tTovixAlgCoreParam*> m_entries;  // in table order
    mutable std::vector<Block> m_blocks;                         // by pcLow
    mutable bool m_bBlocksRead = false;
    mutable int m_iLookups = 0;
    mutable int m_iHint = -1;  // the block of the last look-up (writers write in address order mostly)
    mutable QByteArray m_prefixUtf8;
    mutable bool m_bPrefixUtf8 = false;
};

// Writers kept while one text is written, for writers that write the lines
// of one owner a few at a time (one line per seat and parameter): the writer
// of an owner reads where the owner's entries lie once, and its prefix is
// made once.  One cache per prefix form (a writer is found by its tables,
// owner and spelling only):
//
//   IniParamWriterCache seats;
//   seats.get(psTable, ps, [&] { return seatPrefix(r, p); }).appendLine(t, I, &ps->bActive);
class IniParamWriterCache
{
public:
    template <class MakePrefix>
    const IniParamWriter& get(const tTovixAlgCoreParamTable* psTable, const void* pvOwner, MakePrefix makePrefix,
                              const char* pcSpelling = nullptr)
    {
        return get(psTable, nullptr, pvOwner, makePrefix, pcSpelling);
    }
    // A writer of two tables (psTable2 may be null).
    template <class MakePrefix>
    const IniParamWriter& get(const tTovixAlgCoreParamTable* psTable1, const tTovixAlgCoreParamTable* psTable2,
                              const void* pvOwner, MakePrefix makePrefix, const char* pcSpelling = nullptr)
    {
        for (Item& item : m_items)
            if (item.pvOwner == pvOwner && item.psTable1 == psTable1 && item.psTable2 == psTable2 &&
                item.pcSpelling == pcSpelling)
                return *item.pWriter;
        Item item{psTable1, psTable2, pvOwner, pcSpelling, nullptr};
        if (psTable2 != nullptr)
            item.pWriter.reset(new IniParamWriter({psTable1, psTable2}, pvOwner, makePrefix()));
        else
            item.pWriter.reset(new IniParamWriter(psTable1, pvOwner, makePrefix()));
        item.pWriter->spelling(pcSpelling);
        m_items.push_back(std::move(item));
        return *m_items.back().pWriter;
    }

private:
    struct Item
    {
        const tTovixAlgCoreParamTable* psTable1;
        const tTovixAlgCoreParamTable* psTable2;
        const void* pvOwner;
        const char* pcSpelling;
        std::unique_ptr<IniParamWriter> pWriter;
    };
    std::vector<Item> m_items;
};

// Key of element (iRow, iCol) as writers write it, from the entry's written
// spelling where it has one (see IniParamWriter), else as iniParamKeyText;
// pcSpelling names the entry's second spelling where the writer wants it.
QString iniParamWrittenKeyText(const tTovixAlgCoreParam* psParam, const QString& prefix, int iRow = 0, int iCol = 0,
                               const char* pcSpelling = nullptr, const void* pvOwner = nullptr);

#endif
