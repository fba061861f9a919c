/*
 * Owns one value array of length K per seat and lays two levels of raw pointers over them, so
 * tests write through at() while processing code reaches the same memory through ptr(). The
 * pointers stay valid only while the vectors keep their size after construction.
 */
#ifndef TOVIX_TESTS_CORE_SPEECHENH_ICC_SPLITTEREQ_FSEQCOMB_FIXTURE_H
#define TOVIX_TESTS_CORE_SPEECHENH_ICC_SPLITTEREQ_FSEQCOMB_FIXTURE_H
// Buffers of the frequency-shift equaliser combination tests: per-seat
// arrays [rows][talkers of the row][K] with the pointer tables the
// processing functions take.
#include <vector>

#include "core/runtime/types.h"

template <typename T>
struct SeatArrays
{
    SeatArrays(const std::vector<T_INT>& talkers, int K, T value = T())
    {
        data.resize(talkers.size());
        rows.resize(talkers.size());
        for (size_t r = 0; r < talkers.size(); ++r)
        {
            data[r].assign(static_cast<size_t>(talkers[r]), std::vector<T>(static_cast<size_t>(K), value));
            for (auto& v : data[r])
                rows[r].push_back(v.data());
        }
        // Runs after the rows are filled, because push_back can move a row's storage. A row
        // without talkers gets a null entry.
        for (auto& v : rows)
            table.push_back(v.empty() ? nullptr : v.data());
    }
    T*** ptr() { return table.data(); }
    std::vector<T>& at(int r, int s) { return data[static_cast<size_t>(r)][static_cast<size_t>(s)]; }
    std::vector<std::vector<std::vector<T>>> data;
    std::vector<std::vector<T*>> rows;
    std::vector<T**> table;
};

typedef SeatArrays<tTovixAlgCoreComplex> SeatSpectra;

#endif
