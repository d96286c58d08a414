// The internal flash (MoviNAND) as one stream of raw bytes, for the base-map service's
// compare, image and load: opening, reading, writing and closing it, its capacity and the
// folder that shows its file system.
#pragma once

#include <cstddef>
#include <cstdint>

// Unit path of the folder that shows the flash's file system.
inline constexpr const char* H_MOVINAND_FILE_TREE = "/usr/tessil";
// Bytes the device holds.
inline constexpr std::uint64_t H_MOVINAND_CAPACITY = std::uint64_t{4} << 30;

struct H_MOVINAND;

// Opens the raw content for reading from its start, or (bWrite) for writing from its start
// with the old content dropped. NULL when it cannot be opened.
H_MOVINAND* H_MOVINAND_pOpen(bool bWrite);
// Reads up to nBytes at the current position: the bytes read, 0 at the end, -1 on error.
long H_MOVINAND_lRead(H_MOVINAND* pFlash, void* pBuffer, std::size_t nBytes);
// Writes nBytes at the current position: the bytes written (fewer at the capacity), -1 on
// error.
long H_MOVINAND_lWrite(H_MOVINAND* pFlash, const void* pBuffer, std::size_t nBytes);
// Flushes a written device to storage and closes it; FALSE when the flush failed or pFlash
// is NULL.
bool H_MOVINAND_bClose(H_MOVINAND* pFlash);
