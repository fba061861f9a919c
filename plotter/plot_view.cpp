// Display copies of captured plot data.

#include "plotter/plot_view.h"

#include <cstring>

#include "plotter/plot_mutex.h"

void tovixPlotCopyShared(double* destination, const double* source, std::size_t count)
{
    if (destination == nullptr || source == nullptr)
        return;
    // 64 KiB per lock: a few microseconds, well below one frame.
    const std::size_t piece = 8192;
    for (std::size_t done = 0; done < count; done += piece)
    {
        const std::size_t n = count - done < piece ? count - done : piece;
        TovixPlotLock lock(*plotMutex());
        std::memcpy(destination + done, source + done, n * sizeof(double));
    }
}
