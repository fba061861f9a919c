#ifndef TOVIX_CORE_RUNTIME_PUBLISHED_SET_H
#define TOVIX_CORE_RUNTIME_PUBLISHED_SET_H
// Whole result sets one writer thread publishes for readers on any thread,
// with nothing allocated, locked or waited for on either side.
//
// The writer owns a few sets allocated at init (three: the published one,
// one held by a slow reader, one to fill).  For each result it picks a set
// that is neither the published one nor held by a reader, fills it and
// publishes it; when every set is taken it drops the result (the caller
// counts that).  A reader counts itself in on the published set and checks
// that it is still the published one: from then on the writer leaves it
// alone until the reader counts itself out.  Its content is that of one
// publication, never a mix.
//
// The set type carries `std::atomic<int> iReaders` (0 at init).  All
// accesses are sequentially consistent: the reader's count-then-check and
// the writer's check of the count must not both miss each other.
#include <atomic>

// Writer side: a set of psSets[0 .. iNumSets) no reader holds and not the
// published one, or null.
template <typename T>
inline T* TovixAlgCorePublishedSetFree(T* psSets, int iNumSets, const std::atomic<T*>* ppsPublished)
{
    const T* psCurrent = ppsPublished->load();
    for (int k = 0; k < iNumSets; ++k)
        if (&psSets[k] != psCurrent && psSets[k].iReaders.load() == 0)
            return &psSets[k];
    return nullptr;
}

// Writer side: publishes a filled set (from TovixAlgCorePublishedSetFree).
template <typename T>
inline void TovixAlgCorePublishedSetPublish(std::atomic<T*>* ppsPublished, T* psSet)
{
    ppsPublished->store(psSet);
}

// Reader side: the published set (null before the first), held until
// released.
template <typename T>
inline T* TovixAlgCorePublishedSetAcquire(std::atomic<T*>* ppsPublished)
{
    for (;;)
    {
        T* psSet = ppsPublished->load();
        if (psSet == nullptr)
            return nullptr;
        psSet->iReaders.fetch_add(1);
        // Still the published one: from now on the writer skips it.
        if (ppsPublished->load() == psSet)
            return psSet;
        psSet->iReaders.fetch_sub(1);
    }
}

template <typename T>
inline void TovixAlgCorePublishedSetRelease(const T* psSet)
{
    if (psSet != nullptr)
        const_cast<T*>(psSet)->iReaders.fetch_sub(1);
}

// Reader side: holds the published set (null before the first, or for a
// null pointer) for the lifetime of the scope.
template <typename T>
class TovixAlgCorePublishedSetHold
{
public:
    explicit TovixAlgCorePublishedSetHold(const std::atomic<T*>* ppsPublished)
        : m_ps(ppsPublished != nullptr ? TovixAlgCorePublishedSetAcquire(const_cast<std::atomic<T*>*>(ppsPublished))
                                       : nullptr)
    {
    }
    ~TovixAlgCorePublishedSetHold() { TovixAlgCorePublishedSetRelease(m_ps); }
    TovixAlgCorePublishedSetHold(const TovixAlgCorePublishedSetHold&) = delete;
    TovixAlgCorePublishedSetHold& operator=(const TovixAlgCorePublishedSetHold&) = delete;
    const T* get() const { return m_ps; }

private:
    const T* m_ps;
};

#endif
