#ifndef TOVIX_TESTS_GUI_IO_IO_GUI_FIXTURE_H
#define TOVIX_TESTS_GUI_IO_IO_GUI_FIXTURE_H

// A real core and I/O manager with the file device as master: two file
// channels playing one generated stereo WAV into the core's two audio
// inputs; the core has two headphone outputs, the file device none.  Extra
// io.ini lines can switch on chain modules or pacing options.

#include "core_fixture.h"
#include "io/io_manager.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline std::string ioTestLe16(int v)
{
    std::string s(2, '\0');
    s[0] = static_cast<char>(v & 0xff);
    s[1] = static_cast<char>((v >> 8) & 0xff);
    return s;
}

// 16-bit PCM at 44.1 kHz.
inline std::string ioTestWav(int iChannels, const std::vector<int16_t>& interleaved)
{
    const uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
    std::string s = "RIFF" + littleEndian32(36 + dataBytes) + "WAVEfmt " + littleEndian32(16) + ioTestLe16(1) +
                    ioTestLe16(iChannels) + littleEndian32(44100) + littleEndian32(44100u * 2u * iChannels) +
                    ioTestLe16(2 * iChannels) + ioTestLe16(16) + "data" + littleEndian32(dataBytes);
    for (int16_t v : interleaved)
        s += ioTestLe16(v);
    return s;
}

class IoGuiFileMaster
{
public:
    // False when the core or the manager did not start.
    bool start(const std::string& extraIo = "", int iFrames = 64 * 50)
    {
        if (!test.start({{"parameters.ini", "fSampleRate = 44100\niFrameshift = 64\niNumAudioIn = 2\n"
                                            "iNumHeadphoneOut = 2\n"}}))
            return false;
        folder = test.folder;
        std::vector<int16_t> signal;
        for (int n = 0; n < iFrames; n++)
        {
            signal.push_back(static_cast<int16_t>((n * 37) % 65536 - 32768));
            signal.push_back(static_cast<int16_t>(32767 - (n * 53) % 65536));
        }
        writeFileBytes(folder + "in.wav", ioTestWav(2, signal));
        writeFileBytes(folder + "io.ini", "bPortaudioEnabled = false\neMasterIOType = FILE\n"
                                          "FILE iNumChannelsIn = 2\n"
                                          "FILE pcFileDir0 = \"" + folder + "\"\nFILE pcFileName0 = \"in.wav\"\n"
                                          "FILE pcFileDir1 = \"" + folder + "\"\nFILE pcFileName1 = \"in.wav\"\n" +
                                              extraIo);
        io.reset(new IOManager(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false));
        return io->init() == 0;
    }
    ~IoGuiFileMaster()
    {
        if (io)
            setRealtimeProcessing(io.get(), false);
        io.reset();
    }

    TestCore test;
    std::string folder;
    std::unique_ptr<IOManager> io;
};

#endif
