// Counts heap allocations made by the process: every operator new and every
// malloc, calloc and realloc, whoever calls them.
#pragma once

#include <cstdint>

std::uint64_t heapAllocations();
