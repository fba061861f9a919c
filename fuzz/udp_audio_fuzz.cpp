// UDP audio datagrams as a receiver gets them.  The first input byte picks
// the receiver's configuration (one source of 2 x 60 float samples, or two
// sources of 2 x 60 and 4 x 30; loss analysis and experimental concealment
// on or off); the rest is a sequence of datagrams, each preceded by its
// length (two bytes, little-endian, cut to what is left) and the source it
// comes from (one byte).
//
// Checked: every block handed on has the expected length of its source and
// goes to a channel of that source; a single datagram hands on no more
// blocks than the ring can hold; the receiver never reads beyond a datagram
// (address sanitizer in the fuzz build).

#include "connections/common/udp_audio_datagram.h"
#include "fuzz_support.h"

#include <cstdlib>
#include <vector>

namespace
{

const int kRingWords = 600;

struct Sink
{
    int source;
    int first;
    int channels;
    int words;
    long blocks;
};

bool writeBlock(void* pContext, int iChannel, const float* pf, int n)
{
    Sink* s = static_cast<Sink*>(pContext);
    if (iChannel < s->first || iChannel >= s->first + s->channels || n != s->words || (n > 0 && pf == nullptr))
        std::abort();
    s->blocks++;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        tovixfuzz::quietMessages();
        return true;
    }();
    (void)quiet;
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    std::vector<UdpAudioReceiver::Source> sources = {{2, 60}};
    if (mode & 1)
        sources.push_back({4, 30});
    UdpAudioReceiver r;
    if (!r.configure(1, 4, sources, (mode & 2) != 0, kRingWords))
        std::abort();
    r.bExperimentalConcealment.store((mode & 4) != 0);
    size_t pos = 1;
    while (pos + 3 <= size)
    {
        size_t n = static_cast<size_t>(data[pos]) | (static_cast<size_t>(data[pos + 1]) << 8);
        const int source = data[pos + 2] % r.numSources();
        pos += 3;
        if (n > size - pos)
            n = size - pos;
        Sink sink = {source, r.firstChannel(source), sources[static_cast<size_t>(source)].iNumChannels,
                     sources[static_cast<size_t>(source)].iSamplesPerChannel, 0};
        // An exact copy, so the sanitizer sees any read beyond the datagram.
        std::vector<uint8_t> datagram(data + pos, data + pos + n);
        r.receive(datagram.data(), datagram.size(), source, &writeBlock, &sink);
        const long maxCopies = kRingWords / sink.words;
        if (sink.blocks > maxCopies * sink.channels)
            std::abort();
        pos += n;
    }
    return 0;
}
