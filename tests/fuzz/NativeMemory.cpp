// allocateMemory for native fuzz builds, which have no message box: the
// sanitizers report an allocation failure themselves.
#include <cstdio>
#include <cstdlib>

#include "Memory.h"

wchar_t* allocateMemory(size_t size, const char* file, int line)
{
    void* memory = std::malloc(size);
    if (!memory) {
        std::fprintf(stderr, "allocateMemory failed at %s:%d\n", file, line);
        std::abort();
    }
    return static_cast<wchar_t*>(memory);
}
