#ifndef TOVIX_TESTS_GUI_SPEECHENH_ICC_SPLITTEREQ_SPLITTEREQ_FIXTURE_H
#define TOVIX_TESTS_GUI_SPEECHENH_ICC_SPLITTEREQ_SPLITTEREQ_FIXTURE_H
// A real splitter and equaliser built from a "speechenh_icc.ini" text in a
// temporary folder (every sub-module created by its own init), with the seat
// tables it borrows, and helpers to read generated INI text line by line.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/speechenh/icc/splittereq/splittereq.h"
#include "test_support_gui.h"

struct tSplittereqSizes
{
    int iFft;
    int iK;
    float fFs;
    int iR;
    std::vector<T_INT> talkers;    // per row
    std::vector<T_INT> listeners;  // per row
    int iLsp;
    int iMics;
    int iRefs;
};

// N 128, K 65, 16 kHz, R 64 (4 ms frames); one row of two talkers and two
// listeners; two loudspeakers, two microphones, one music reference.
inline tSplittereqSizes splittereqSmallSizes()
{
    return {128, 65, 16000.0f, 64, {2}, {2}, 2, 2, 1};
}

class SplittereqModules
{
public:
    SplittereqModules()
    {
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    }
    ~SplittereqModules()
    {
        for (tTovixAlgCoreSpeechenhIccSplitterEq* ps : m_modules)
            EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFree(ps), 0);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
    SplittereqModules(const SplittereqModules&) = delete;
    SplittereqModules& operator=(const SplittereqModules&) = delete;

    // The module of the sizes with the text as its configuration (an empty
    // text: no configuration at all).  Null when its init fails.
    tTovixAlgCoreSpeechenhIccSplitterEq* make(const tSplittereqSizes& s, const std::string& text)
    {
        m_sizes.push_back(s);
        const tSplittereqSizes& own = m_sizes.back();
        tTovixAlgCoreConfig* psConfig = nullptr;
        if (!text.empty())
        {
            const std::string path =
                m_dir.path().toStdString() + "/speechenh_icc_" + std::to_string(m_sizes.size()) + ".ini";
            writeFileBytes(path, text);
            psConfig = TovixAlgCoreConfigLoad(path.c_str());
            EXPECT_NE(psConfig, nullptr);
        }
        tTovixAlgCoreSpeechenhIccSplitterEq* ps = TovixAlgCoreSpeechenhIccSplitterEqInit(
            psConfig, psRoot, nullptr, own.iR, own.fFs, own.iFft, own.iK, own.iMics, own.iLsp,
            T_INT(own.talkers.size()), own.talkers.data(), own.listeners.data(), own.iRefs);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        if (ps != nullptr)
            m_modules.push_back(ps);
        return ps;
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;

private:
    QTemporaryDir m_dir;
    // The modules keep pointers into the seat tables: a deque never moves them.
    std::deque<tSplittereqSizes> m_sizes;
    std::vector<tTovixAlgCoreSpeechenhIccSplitterEq*> m_modules;
};

// "key = value" lines, each ending with CR LF.
inline std::string splittereqConfigText(const std::vector<std::pair<std::string, std::string>>& keys)
{
    std::string text;
    for (const auto& kv : keys)
        text += kv.first + " = " + kv.second + "\r\n";
    return text;
}

// The lines of a generated text without their CR LF (the text ends with one).
inline QStringList splittereqLines(const QString& text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

#endif
