// The test binary's operator new and delete, counting while asked to.
#include "support/allocation_count.h"

#include <cstdlib>
#include <new>

namespace {
// Lives for the test binary's run.
bool Counting = false;
int Count = 0;
} // namespace

void StartCountingAllocations()
{
    Count = 0;
    Counting = true;
}

int StopCountingAllocations()
{
    Counting = false;
    return Count;
}

void* operator new(size_t size)
{
    if (Counting)
        ++Count;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
// The standard library's temporary buffers take the nothrow forms: they
// must pair with the free above.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    if (Counting)
        ++Count;
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
