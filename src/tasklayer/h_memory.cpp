// The allocator of the application's dynamic data: eight fixed-block partitions over one static
// area, each a memory map of the lower layer. Every block starts with a header whose first byte
// names its map; the caller gets the memory behind the header. Any thread allocates and frees.
#include "tasklayer/h_memory.h"

#include <string.h>

#include <algorithm>
#include <array>
#include <mutex>

#include "system/error.h"
#include "system/lm_log.h"
#include "system/u_reset.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mem.h"
#include "tasklayer/l_task.h"

namespace {

// One row per partition: block size including the 4-byte tag, and the number of blocks.
struct PARTITION_CONFIG {
  U32 u32BlockSize;
  U32 u32Blocks;
};
constexpr std::array<PARTITION_CONFIG, 8> s_partitionConfig = {{
    {64, 4050}, {344, 1500}, {1028, 120}, {4100, 600}, {8800, 250}, {16388, 15}, {131080, 10}, {409700, 8},
}};
constexpr U32 TAG_BYTES = 4;
// The rows are in order of block size, so the partitions come out sorted by usable size.
static_assert(std::is_sorted(s_partitionConfig.begin(), s_partitionConfig.end(),
                             [](const PARTITION_CONFIG &a, const PARTITION_CONFIG &b) {
                               return a.u32BlockSize < b.u32BlockSize;
                             }));

// On the host the tag is padded so that every payload is aligned for any type; usable sizes and
// the choice of a partition stay those of the table.
constexpr size_t HEADER_BYTES = 16;
constexpr size_t stride(const PARTITION_CONFIG &row) {
  return (row.u32BlockSize - TAG_BYTES + HEADER_BYTES + 15) / 16 * 16;
}
constexpr size_t areaBytes() {
  size_t total = 0;
  for (const PARTITION_CONFIG &row : s_partitionConfig) total += stride(row) * row.u32Blocks;
  return total;
}

alignas(16) U8 s_area[areaBytes()];

// In order of usable size, smallest first.
struct PARTITION {
  size_t usable;
  MAP map;
};
std::array<PARTITION, s_partitionConfig.size()> s_partitions;
size_t s_partitionCount = 0;
size_t s_usableOfMap[nmaps + dnmaps + 1];
std::once_flag s_created;
// Each table row's map (0 when not made) and where its blocks start in the area.
std::array<MAP, s_partitionConfig.size()> s_mapOfRow{};
std::array<size_t, s_partitionConfig.size()> s_offsetOfRow{};

void s_createPartitions() {
  U8 *area = s_area;
  for (size_t r = 0; r < s_partitionConfig.size(); ++r) {
    const PARTITION_CONFIG &row = s_partitionConfig[r];
    if (row.u32BlockSize == 0 || row.u32Blocks == 0) continue;
    const S32 map = L_MEM_Create(area, static_cast<U32>(stride(row)), row.u32Blocks);
    s_offsetOfRow[r] = static_cast<size_t>(area - s_area);
    area += stride(row) * row.u32Blocks;
    if (map <= 0) {
      log_me("partition of %u-byte blocks not made: %d", row.u32BlockSize, map);
      continue;
    }
    s_mapOfRow[r] = map;
    s_partitions[s_partitionCount++] = {row.u32BlockSize - TAG_BYTES, map};
    s_usableOfMap[map] = row.u32BlockSize - TAG_BYTES;
  }
}

// Index of the smallest partition whose usable size fits size, or s_partitionCount.
size_t s_fitting(size_t size) {
  std::call_once(s_created, s_createPartitions);
  size_t i = 0;
  while (i < s_partitionCount && s_partitions[i].usable < size) ++i;
  return i;
}

void *s_tag(void *block, MAP map) {
  if (block == nullptr) return nullptr;
  U8 *header = static_cast<U8 *>(block);
  memset(header, 0, HEADER_BYTES);
  const U32 tag = static_cast<U32>(map);
  for (U32 i = 0; i < TAG_BYTES; ++i) header[i] = static_cast<U8>(tag >> (8 * i));  // LSB first
  return header + HEADER_BYTES;
}

[[noreturn]] void s_tooLarge() {
  // The record has always carried line 520 of this module.
  ERROR_error(__FILE__, 520, "Requesting a partition that is too large");
  U_RESET_vReset(0, 0);
}

// Tries the fitting partition and every larger one without waiting.
void *s_tryUpward(size_t first) {
  for (size_t i = first; i < s_partitionCount; ++i) {
    void *block = L_MEM_Allocate(s_partitions[i].map);
    if (block != nullptr) return s_tag(block, s_partitions[i].map);
  }
  return nullptr;
}

// The map a payload belongs to, 0 when the pointer is not a payload of the partitions.
MAP s_mapOf(const void *payload) {
  const U8 *address = static_cast<const U8 *>(payload);
  if (address < s_area + HEADER_BYTES || address >= s_area + sizeof s_area) return 0;
  const MAP map = address[-static_cast<ptrdiff_t>(HEADER_BYTES)];  // only the tag's first byte counts
  return map >= 1 && map <= nmaps + dnmaps && s_usableOfMap[map] != 0 ? map : 0;
}

}  // namespace

void *H_MEMORY_pvMalloc(size_t size) {
  const size_t first = s_fitting(size);
  if (first == s_partitionCount) s_tooLarge();
  void *payload = s_tryUpward(first);
  if (payload != nullptr) return payload;
  return s_tag(L_MEM_AllocateWait(s_partitions[first].map), s_partitions[first].map);
}

void *H_MEMORY_pvMallocNoWait(size_t size) {
  const size_t first = s_fitting(size);
  if (first == s_partitionCount) s_tooLarge();
  void *payload = s_tryUpward(first);
  if (payload != nullptr) return payload;
  return s_tag(L_MEM_Allocate(s_partitions[first].map), s_partitions[first].map);
}

void *H_MEMORY_pvCalloc(size_t count, size_t size) {
  // A product that overflows is as fatal as any other request above the largest partition.
  if (size != 0 && count > H_MEMORY_MAX_REQUEST / size) s_tooLarge();
  void *payload = H_MEMORY_pvMalloc(count * size);
  memset(payload, 0, count * size);
  return payload;
}

void *H_MEMORY_pvRealloc(void *block, size_t size) {
  if (block == nullptr) return H_MEMORY_pvMalloc(size);
  const size_t fitting = s_fitting(size);
  if (fitting == s_partitionCount) s_tooLarge();
  const MAP own = s_mapOf(block);
  if (own == 0) {
    log_me("H_MEMORY_pvRealloc: %p is not a partition block", block);
    return H_MEMORY_pvMalloc(size);
  }
  if (s_partitions[fitting].map == own) return block;
  void *moved = H_MEMORY_pvMalloc(size);
  memcpy(moved, block, std::min(s_usableOfMap[own], s_partitions[fitting].usable));
  H_MEMORY_vFree(block);
  return moved;
}

void H_MEMORY_vFree(void *block) {
  if (block == nullptr) return;
  const MAP map = s_mapOf(block);
  const ERC rc = map == 0 ? -lsMAP_INVALID : L_MEM_Free(map, static_cast<U8 *>(block) - HEADER_BYTES);
  if (rc != lsSUCCESS) log_me("H_MEMORY_vFree: %p refused (%d)", block, rc);
}

void H_MEMORY_vFreeAllForTests(void) {
  std::call_once(s_created, s_createPartitions);
  for (size_t row = 0; row < s_partitionConfig.size(); ++row) {
    const MAP map = s_mapOfRow[row];
    if (map == 0) continue;
    U8 *const first = s_area + s_offsetOfRow[row];
    // A block that is free already is refused; every other one goes back.
    for (U32 i = 0; i < s_partitionConfig[row].u32Blocks; ++i) L_MEM_Free(map, first + stride(s_partitionConfig[row]) * i);
  }
}

void H_MEMORY_vDumpMail(void *msg) {
  if (msg == nullptr) return;
  // A message whose acknowledgement is wanted goes back to its sender; any other is freed here.
  if (!L_MBOX_bAcknowledge(msg)) H_MEMORY_vFree(msg);
}
