// Raw content of the unit's internal flash (the MoviNAND device) on the host.
//
// The base-map service reads the flash as one stream of bytes (to compare it with an image
// or to image it onto a card) and writes it (to load an image). On a PC the device's bytes
// are the file "dev/movinand" under UNIT_ROOT, from offset 0; a missing file is an empty
// device. Writing starts at offset 0 and replaces the whole content, and stops at the
// device's capacity. The flash's own file system shows its files in the unit's data
// directory, which the service compares file by file.
#pragma once

#include <cstddef>
#include <cstdint>

// Unit path of the raw device and of the folder that shows the flash's file system.
inline constexpr const char* PLAT_MOVINAND_DEVICE = "/dev/movinand";
inline constexpr const char* PLAT_MOVINAND_FILE_TREE = "/usr/tessil";
// Bytes the device holds.
inline constexpr std::uint64_t PLAT_MOVINAND_CAPACITY = std::uint64_t{4} << 30;

struct PLAT_MOVINAND;

// Opens the raw content for reading from its start, or (bWrite) for writing from its start
// with the old content dropped. NULL when it cannot be opened (reading an absent device
// gives an empty one, not NULL).
PLAT_MOVINAND* PLAT_MOVINAND_pOpen(bool bWrite);
// Reads up to nBytes at the current position: the bytes read, 0 at the end, -1 on error.
long PLAT_MOVINAND_lRead(PLAT_MOVINAND* pFlash, void* pBuffer, std::size_t nBytes);
// Writes nBytes at the current position: the bytes written (fewer at the capacity), -1 on
// error.
long PLAT_MOVINAND_lWrite(PLAT_MOVINAND* pFlash, const void* pBuffer, std::size_t nBytes);
// Flushes a written device to storage and closes it; FALSE when the flush failed.
bool PLAT_MOVINAND_bClose(PLAT_MOVINAND* pFlash);
