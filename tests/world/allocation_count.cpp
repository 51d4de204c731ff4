// The test binary's operator new and delete, counting while asked to.
#include "allocation_count.h"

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
