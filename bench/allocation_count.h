// Counts every heap allocation of the benchmark program that includes it:
// its operator new replaces the library's. Include it in one file of a
// program only; read HeapAllocations() before and after the timed work.
#pragma once

#include <cstdlib>
#include <new>

inline long long& HeapAllocations()
{
    static long long count = 0;
    return count;
}

void* operator new(std::size_t size)
{
    ++HeapAllocations();
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
