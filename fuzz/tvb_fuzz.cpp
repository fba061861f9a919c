// Binary data files (".tvb"): the header checks at open, the dimension
// getters, and reading the elements into an array of the sizes the file
// claims (only when that array is small: the header is checked against the
// file's length, so a file that passes claims no more than it holds).  Then
// the shaped load with the file's own shape and with a wrong one.

#include "core/runtime/datafile.h"
#include "core/runtime/memman.h"
#include "fuzz_support.h"

#include <cstdlib>

namespace {

const long kMaxElements = 1 << 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tTovixAlgCoreMemManagement* psMem = [] {
        tovixfuzz::quietMessages();
        return TovixAlgCoreMemmanInit(nullptr, "Fuzz", "Data file fuzzing");
    }();
    const std::string path = tovixfuzz::writeInput("input.tvb", data, size);

    tTovixAlgCoreTvbFileInfo* info = TovixAlgCoreTvbReaderOpen(path.c_str(), psMem);
    if (!info)
        std::abort();
    int dims[TOVIX_TVB_MAX_DIMS] = {0};
    int numDims = 0;
    long elements = 1;
    if (TovixAlgCoreTvbGetError(info) == 0)
    {
        numDims = info->iNumDims;
        if (numDims < 1 || numDims > TOVIX_TVB_MAX_DIMS)
            std::abort();
        for (int d = 0; d < numDims; ++d)
        {
            dims[d] = TovixAlgCoreTvbGetDimensionSize(info, d);
            if (dims[d] < 0)
                std::abort();
            elements = elements * dims[d] > kMaxElements ? kMaxElements + 1 : elements * dims[d];
        }
        if (TovixAlgCoreTvbGetDimensionSize(info, numDims) != TOVIX_TVB_ERR_DIMENSIONS)
            std::abort();
        if (elements > 0 && elements <= kMaxElements &&
            static_cast<size_t>(elements) * static_cast<size_t>(info->iElementSize) > size)
            std::abort(); // claims more than the file holds, yet was accepted
        const int elementSize = info->iElementSize;
        if (elements > 0 && elements <= kMaxElements && elementSize > 0)
        {
            void* array = nullptr;
            if (TovixAlgCoreMemmanAllocND(&array, "pvArray", psMem, elementSize, numDims, dims) == 0)
            {
                TovixAlgCoreTvbReaderRead(info, array);
                TovixAlgCoreMemmanFreeND(&array, psMem, elementSize, numDims, dims);
            }
        }
    }
    TovixAlgCoreTvbGetDimensionSize(info, -1);
    TovixAlgCoreTvbReaderClose(info, psMem);

    // The shaped load: the file's shape (up to three dimensions here) and
    // one element more in the last dimension.
    if (numDims >= 1 && numDims <= 3 && elements > 0 && elements <= kMaxElements)
    {
        const int format = data[12] == 0 ? 2 : data[12];
        const int elementSize = format == 3 ? 8 : 4;
        for (int extra = 0; extra < 2; ++extra)
        {
            int shape[3] = {dims[0], numDims > 1 ? dims[1] : 0, numDims > 2 ? dims[2] : 0};
            shape[numDims - 1] += extra;
            void* array = nullptr;
            if (TovixAlgCoreMemmanAllocND(&array, "pvLoad", psMem, elementSize, numDims, shape) != 0)
                continue;
            if (numDims == 1)
                TovixAlgCoreTvbLoad(array, psMem, path.c_str(), format, elementSize, 1, shape[0]);
            else if (numDims == 2)
                TovixAlgCoreTvbLoad(array, psMem, path.c_str(), format, elementSize, 2, shape[0], shape[1]);
            else
                TovixAlgCoreTvbLoad(array, psMem, path.c_str(), format, elementSize, 3, shape[0], shape[1],
                                    shape[2]);
            TovixAlgCoreMemmanFreeND(&array, psMem, elementSize, numDims, shape);
        }
    }
    return 0;
}
