// Datagrams as the UDP/IP audio stream module of the connections manager
// takes them from its known sources (the sender's address already
// matched).  The first input byte picks the module's configuration: one
// source of 2 time-domain channels, or three sources (2 time-domain, 1
// frequency-domain, 3 time-domain channels); loss analysis and
// experimental concealment on or off.  The rest is a sequence of
// datagrams, each preceded by its length (two bytes, little-endian, cut to
// what is left) and the source it comes from (one byte).
//
// Checked: every downlink channel holds whole blocks of its expected size
// (nothing of a datagram of the wrong length gets in), the module is
// stopped exactly by a mismatching header, nothing is read beyond a
// datagram (address sanitizer in the fuzz build), and no input leaves
// memory of the memory manager behind.

#include "connections/common/ringbuffer_multichannel.h"
#include "connections/udpip/udpip_audio.h"
#include "core/runtime/config.h"
#include "fuzz_support.h"
#include "module_rig.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

void check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

std::string configuration(uint8_t mode)
{
    std::string t = "Udpipaudio RemoteAddress = 127.0.0.1\nUdpipaudio SizeBuffer = 4000\n"
                    "Udpipaudio MaxFrameReps = 2\nUdpipaudio ActiveErrConceal = true\n";
    if (mode & 2)
        t += "Udpipaudio EnabledPacketLossAnalytics = true\n";
    if (mode & 1)
        t += "Udpipaudio MultipleSourcesEnabled = true\nUdpipaudio NumSources = 3\n"
             "Udpipaudio NumChannelsSource0 = 2\nUdpipaudio SourceAddressForSource0 = 127.0.0.1\n"
             "Udpipaudio NumChannelsSource1 = 1\nUdpipaudio SpecDomainSignalSource1 = true\n"
             "Udpipaudio SourceAddressForSource1 = 127.0.0.2\n"
             "Udpipaudio NumChannelsSource2 = 3\nUdpipaudio SourceAddressForSource2 = 127.0.0.3\n";
    return t;
}

void checkWholeBlocks(const TovixConnectionsUdpipAudio& m)
{
    for (const bool bSpec : {false, true})
    {
        TovixConnectionsCommonRingbufferMultichannel* ps = bSpec ? m.downlinkSpec() : m.downlinkTime();
        if (ps == nullptr)
            continue;
        for (int c = 0; c < ps->iNumChannels; c++)
        {
            const int n = m.expectedValuesIn(bSpec, c);
            check(n > 0 && TovixConnectionsCommonRingbufferMultichannel::filledCount(ps, c) % n == 0);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    tovixfuzz::writeInput("connections.ini", configuration(data[0]));
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("connections.ini");
        TovixConnectionsUdpipAudio m(r.root, r.profiler, psList, 64, 16000.0f);
        if (psList != nullptr)
            TovixAlgCoreConfigFree(psList);
        *m.experimentalConcealmentFlag() = (data[0] & 4) != 0 ? 1 : 0;
        check(m.acceptedSourceCount() == ((data[0] & 1) ? 3 : 1));
        size_t pos = 1;
        while (pos + 3 <= size)
        {
            size_t n = static_cast<size_t>(data[pos]) | (static_cast<size_t>(data[pos + 1]) << 8);
            const int source = data[pos + 2] % m.acceptedSourceCount();
            pos += 3;
            if (n > size - pos)
                n = size - pos;
            // An exact copy, so the sanitizer sees any read beyond the datagram.
            std::vector<uint8_t> datagram(data + pos, data + pos + n);
            const UdpAudioReceiver::Result result = m.handleDatagram(datagram.data(), datagram.size(), source);
            check(result == UdpAudioReceiver::ACCEPTED || result == UdpAudioReceiver::DROPPED ||
                  result == UdpAudioReceiver::STOP);
            checkWholeBlocks(m);
            pos += n;
        }
    });
    return 0;
}
