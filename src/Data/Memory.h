// Allocation that ends the program with a message when memory runs out.
#pragma once
#include <cstddef>

// malloc(size); on failure shows the memory error (naming `file` and `line`)
// owned by the main window when there is one, and exits with code 1.
// Release with free().
wchar_t* allocateMemory(size_t size, const char* file, int line);

#define ALLOCATE_MEMORY(size) allocateMemory((size), __FILE__, __LINE__)
