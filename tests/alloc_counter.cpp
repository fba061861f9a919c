#include "alloc_counter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

#include <unistd.h>

namespace
{
std::atomic<long> g_lNewCalls{0};
std::atomic<long> g_lCHeapCalls{0};
// Allocations of the calling thread (operator new and, where watched, the C
// heap); a plain zero-initialised thread-local, so reaching it allocates
// nothing.
thread_local long t_lThreadCalls = 0;
}  // namespace

long tovixTestThreadAllocations()
{
    return t_lThreadCalls;
}

long tovixTestNewCalls()
{
    return g_lNewCalls.load();
}

long tovixTestCHeapCalls()
{
    return g_lCHeapCalls.load();
}

long tovixTestAllocations()
{
    return tovixTestNewCalls() + tovixTestCHeapCalls();
}

int64_t tovixTestStillClock()
{
    return 0;
}

int64_t tovixTestLateClock()
{
    static std::atomic<int64_t> s_i64Now{0};
    return s_i64Now.fetch_add(1000000000) + 1000000000;
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
bool tovixTestCountsCHeap()
{
    return true;
}

// glibc's own entry points stay reachable under these names, so the
// replacements only count and pass on.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n)
{
    g_lCHeapCalls.fetch_add(1, std::memory_order_relaxed);
    ++t_lThreadCalls;
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t s)
{
    g_lCHeapCalls.fetch_add(1, std::memory_order_relaxed);
    ++t_lThreadCalls;
    return __libc_calloc(n, s);
}
void* realloc(void* pv, size_t n)
{
    g_lCHeapCalls.fetch_add(1, std::memory_order_relaxed);
    ++t_lThreadCalls;
    return __libc_realloc(pv, n);
}
// The aligned forms (FFTW allocates its buffers through posix_memalign).
void* memalign(size_t a, size_t n)
{
    g_lCHeapCalls.fetch_add(1, std::memory_order_relaxed);
    ++t_lThreadCalls;
    return __libc_memalign(a, n);
}
void* aligned_alloc(size_t a, size_t n)
{
    return memalign(a, n);
}
int posix_memalign(void** ppv, size_t a, size_t n)
{
    // An alignment that is no power of two times the size of a pointer is
    // refused, as glibc refuses it.
    if (a % sizeof(void*) != 0 || (a & (a - 1)) != 0 || a == 0)
        return EINVAL;
    void* pv = memalign(a, n);
    if (pv == nullptr)
        return ENOMEM;
    *ppv = pv;
    return 0;
}
void* valloc(size_t n)
{
    return memalign(size_t(sysconf(_SC_PAGESIZE)), n);
}
void free(void* pv)
{
    __libc_free(pv);
}
}
#else
bool tovixTestCountsCHeap()
{
    return false;
}
#endif

void* operator new(std::size_t n)
{
    g_lNewCalls.fetch_add(1, std::memory_order_relaxed);
    ++t_lThreadCalls;
    if (void* pv = std::malloc(n ? n : 1))
        return pv;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n)
{
    return operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    g_lNewCalls.fetch_add(1, std::memory_order_relaxed);
    ++t_lThreadCalls;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept
{
    return operator new(n, t);
}
void operator delete(void* pv) noexcept
{
    std::free(pv);
}
void operator delete[](void* pv) noexcept
{
    std::free(pv);
}
void operator delete(void* pv, std::size_t) noexcept
{
    std::free(pv);
}
void operator delete[](void* pv, std::size_t) noexcept
{
    std::free(pv);
}
