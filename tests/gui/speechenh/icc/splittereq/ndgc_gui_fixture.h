/*
 * Builds a working NDGC inside a fresh memory-management root for each test and runs it a frame at
 * a time. A test calls make() first, which lays out seats, loudspeaker slots, settings and signal
 * buffers in fixture members and then initialises the module on them. frame() hands those same
 * buffers to the processing, so results can be read from the module or from the gain rows.
 * TearDown releases the module before the root it was created under.
 */
#ifndef TOVIX_TESTS_GUI_SPEECHENH_ICC_SPLITTEREQ_NDGC_GUI_FIXTURE_H
#define TOVIX_TESTS_GUI_SPEECHENH_ICC_SPLITTEREQ_NDGC_GUI_FIXTURE_H
// A real NDGC for the tab and registration tests: rows of listener seats
// with one loudspeaker slot each, settings given as key/value pairs (a list
// in memory, no file), and one frame of processing on demand.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/speechenh/icc/splittereq/ndgc.h"
#include "test_support_gui.h"

class NdgcGuiTest : public ::testing::Test
{
protected:
    typedef tTovixAlgCoreSpeechenhIccSplitterEqNDGC tNd;
    // With these values a frame lasts 128 / 16000 s, giving 125 frames per second, and subbands
    // lie 16000 / 256 = 62.5 Hz apart.
    static constexpr float kFs = 16000.0f;
    static constexpr int kFft = 256;
    static constexpr int kR = 128;
    static constexpr int kK = 113;

    void SetUp() override
    {
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
    }
    void TearDown() override
    {
        // A test that frees the module itself, for example to call make() again, must set ps back
        // to null, or it would be freed twice here.
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps), 0);
        }
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
    // Listener seats per row, each with one slot (loudspeaker 10 + seat).
    tNd* make(std::vector<T_INT> listeners, const std::vector<std::pair<std::string, std::string>>& keys = {},
              int iRefs = 1)
    {
        m_listeners = std::move(listeners);
        int iSeats = 0;
        for (T_INT n : m_listeners)
            iSeats += n;
        // Both vectors get their full size before addresses of their elements are taken below;
        // growing them later would leave those pointers dangling.
        m_lspIdx.assign(size_t(iSeats), 0);
        m_lsps.assign(size_t(iSeats), {});
        m_rows.clear();
        int k = 0;
        for (T_INT n : m_listeners)
        {
            // k runs on across rows, so each row points at its first seat in the flat array. For
            // {2, 2}, row 1 starts at k = 2 with loudspeaker 12.
            m_rows.push_back(n > 0 ? &m_lsps[size_t(k)] : nullptr);
            for (int p = 0; p < n; ++p, ++k)
            {
                m_lspIdx[size_t(k)] = 10 + k;
                m_lsps[size_t(k)] = {1, &m_lspIdx[size_t(k)]};
            }
        }
        m_config.assign(keys.size(), tTovixAlgCoreConfig{});
        for (size_t i = 0; i < keys.size(); ++i)
        {
            std::snprintf(m_config[i].pcKey, sizeof m_config[i].pcKey, "%s", keys[i].first.c_str());
            std::snprintf(m_config[i].pcValue, sizeof m_config[i].pcValue, "%s", keys[i].second.c_str());
            // The links point into m_config itself, which is why it was sized in one go; the last
            // entry ends the list with null.
            m_config[i].psNext = i + 1 < keys.size() ? &m_config[i + 1] : nullptr;
        }
        ps = TovixAlgCoreSpeechenhIccSplitterEqNDGCInit(m_config.empty() ? nullptr : m_config.data(), psRoot, nullptr,
                                                        m_rows.data(), 2, kFft, kK, kFs, kR, T_INT(m_listeners.size()),
                                                        m_listeners.data(), iRefs);
        m_mic.reset(new TestRows<T_FLOAT>(2, kK, 0.01f));
        m_music.reset(new TestRows<tTovixAlgCoreComplex>(iRefs > 0 ? iRefs : 1, kK));
        // One slot per seat: seat k's slot table is gain row k.
        m_gain.reset(new TestRows<T_FLOAT>(iSeats, kK, 0.0f));
        m_gainSeat.clear();
        for (k = 0; k < iSeats; ++k)
            m_gainSeat.push_back(&m_gain->rows[size_t(k)]);
        m_gainRows.clear();
        k = 0;
        for (T_INT n : m_listeners)
        {
            // The check also keeps the index in range: after a trailing empty row's predecessors,
            // k already equals the seat count.
            m_gainRows.push_back(n > 0 ? &m_gainSeat[size_t(k)] : nullptr);
            k += n;
        }
        return ps;
    }
    void frame()
    {
        TovixAlgCoreSpeechenhIccSplitterEqNDGCProcess(ps, m_mic->ptr(), m_music->ptr(), m_gainRows.data(), &m_average);
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tNd* ps = nullptr;
    std::vector<T_INT> m_listeners;
    std::vector<T_INT> m_lspIdx;
    std::vector<tTovixAlgCoreSpeechenhIccLspsForListener> m_lsps;
    std::vector<tTovixAlgCoreSpeechenhIccLspsForListener*> m_rows;
    std::vector<tTovixAlgCoreConfig> m_config;
    std::unique_ptr<TestRows<T_FLOAT>> m_mic;
    std::unique_ptr<TestRows<tTovixAlgCoreComplex>> m_music;
    std::unique_ptr<TestRows<T_FLOAT>> m_gain;  // [seat][K], one slot per seat
    std::vector<T_FLOAT**> m_gainSeat;
    std::vector<T_FLOAT***> m_gainRows;
    T_FLOAT m_average = 0.0f;
};

#endif
