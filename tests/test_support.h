#ifndef TOVIX_TESTS_TEST_SUPPORT_H
#define TOVIX_TESTS_TEST_SUPPORT_H

// Small helpers shared by the tests (Qt Core only; the helpers for widget
// tests are in test_support_gui.h).

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct TovixMessage;

// Collects the messages stored after its construction.
class MessageCapture
{
public:
    MessageCapture();
    struct Entry
    {
        std::string text;
        int level;
    };
    std::vector<Entry> entries() const;
    // Number of messages whose text contains the fragment (at the level, or
    // at any level with -1).
    int count(const std::string& fragment, int level = -1) const;
    bool contains(const std::string& fragment, int level = -1) const { return count(fragment, level) > 0; }
    std::string dump() const;

private:
    TovixMessage* m_last;
};

// Reads a whole file as bytes ("" when it cannot be opened).
std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);

// The values of a file of raw machine-order numbers (a reference a script
// wrote with numpy's tofile); a trailing partial value is left out.
template <typename T>
std::vector<T> readRawValues(const std::string& path)
{
    const std::string bytes = readFileBytes(path);
    std::vector<T> values(bytes.size() / sizeof(T));
    if (!values.empty())
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

// Runs a shell command, appends what it printed on standard output to
// *pOutput and returns its wait status (-1 when it could not be started).
int runCommand(const std::string& command, std::string* pOutput);

// Writes script to scriptPath, runs it with /usr/bin/python3 and the given
// arguments, and returns what it printed ("" when it could not be started).
std::string runPythonScript(const std::string& script, const std::string& scriptPath, const std::string& args);

// Little-endian bytes of a 32-bit value, as file formats store them.
std::string littleEndian32(uint32_t value);
// A mono 16-bit PCM WAV file of n frames of silence at the rate.
void writeSilentMonoWav(const std::string& path, int frames, int rate);

// Sets the configuration folder of the core for the lifetime of the object.
class ScopedConfigPath
{
public:
    explicit ScopedConfigPath(const std::string& folder);
    ~ScopedConfigPath();

private:
    char m_buffer[256];
    char* m_previous;
};

// Rows of values with the T** view the processing functions take; data[r]
// is row r, every value starts as `value`.
template <typename T>
struct TestRows
{
    TestRows(int iRows, int iCols, T value = T())
        : data(static_cast<size_t>(iRows), std::vector<T>(static_cast<size_t>(iCols), value)),
          rows(static_cast<size_t>(iRows))
    {
        for (size_t r = 0; r < data.size(); ++r)
            rows[r] = data[r].data();
    }
    T** ptr() { return rows.data(); }
    std::vector<std::vector<T>> data;
    std::vector<T*> rows;
};

// 64-bit FNV-1a over the bytes of a module's results: the recorded value of
// many frames pins every result bit, so a faster loop that rounds or orders
// anything differently shows at once.
struct ResultDigest
{
    uint64_t u = 1469598103934665603ull;
    void add(const void* pv, size_t n)
    {
        const unsigned char* p = static_cast<const unsigned char*>(pv);
        for (size_t i = 0; i < n; ++i)
            u = (u ^ p[i]) * 1099511628211ull;
    }
};

#endif
