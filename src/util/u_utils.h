// Small string helpers over the memory partitions.
#pragma once

// A copy of the 8-bit string pcSource in a block from H_MEMORY_pvMalloc of strlen + 1
// bytes; the caller frees it with H_MEMORY_vFree. nullptr for a nullptr source.
char* U_UTILS_strdup(const char* pcSource);
