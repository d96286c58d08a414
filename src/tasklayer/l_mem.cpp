// Memory maps: pools of equal-sized blocks over caller-supplied areas, with the owning task of
// every block recorded for the state dump. Any thread allocates and frees; each map's owner
// table is guarded by the map's own lock, and its condition wakes threads waiting for a block.
#include "tasklayer/l_mem.h"

#include <pthread.h>

#include <atomic>
#include <bit>
#include <new>

#include "system/lm_log.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_task.h"

namespace {

typedef struct tag_MAP_PARAM {
  U32 MParamBlockSize;
  U32 MParamBlockMax;
} MAP_PARAM;

typedef struct tag_BLOCK_CTRL_INFO {
  TASK BlockOwner;  // 0 when free
} BLOCK_CTRL_INFO;

typedef struct tag_MAP_INFO {
  MAP_PARAM MapParam;
  BLOCK_CTRL_INFO *MapCtrlArray;  // one per block; from the general heap
  U8 *MapBlockArray;              // the first block
  U32 u32Free;                    // free blocks, so a full map answers without a scan
  // Free blocks as set bits (bit i of word i / 64), and a summary with a bit set for every
  // word that has a free block: the lowest free block is found in a few word steps, however
  // full the map is. Both from the general heap, like the owner table.
  U64 *pu64FreeBits;
  U64 *pu64FreeWords;
  U32 u32SummaryWords;
  pthread_mutex_t MapMutex;       // recursive
  pthread_condattr_t MapCondAttr;
  pthread_cond_t MapCond;         // signalled when a block is freed
} MAP_INFO;

constexpr S32 MAPS = nmaps + dnmaps;

MAP_INFO s_maps[MAPS + 1];
std::atomic<S32> s_mapsUsed{0};
pthread_mutex_t s_createMutex = PTHREAD_MUTEX_INITIALIZER;  // hands out descriptors
std::atomic<bool> s_bInit{false};

bool s_valid(MAP map) { return s_bInit.load() && map >= 1 && map <= s_mapsUsed.load(); }

void s_markFree(MAP_INFO &info, U32 i) {
  info.pu64FreeBits[i / 64] |= U64{1} << (i % 64);
  info.pu64FreeWords[i / 4096] |= U64{1} << ((i / 64) % 64);
}

// Lowest-numbered free block, owned by the caller; the map's lock is held.
void *s_takeLocked(MAP_INFO &info) {
  if (info.u32Free == 0) return nullptr;
  for (U32 s = 0; s < info.u32SummaryWords; ++s) {
    if (info.pu64FreeWords[s] == 0) continue;
    const U32 word = s * 64 + static_cast<U32>(std::countr_zero(info.pu64FreeWords[s]));
    const U32 i = word * 64 + static_cast<U32>(std::countr_zero(info.pu64FreeBits[word]));
    info.pu64FreeBits[word] &= info.pu64FreeBits[word] - 1;
    if (info.pu64FreeBits[word] == 0) info.pu64FreeWords[s] &= ~(U64{1} << (word % 64));
    info.MapCtrlArray[i].BlockOwner = L_TASK_GetID(0);
    --info.u32Free;
    return info.MapBlockArray + static_cast<size_t>(i) * info.MapParam.MParamBlockSize;
  }
  return nullptr;
}

// Waits for a block; deadline none waits without limit.
void *s_allocateWait(MAP map, const struct timespec *deadline) {
  if (!s_valid(map)) return nullptr;
  MAP_INFO &info = s_maps[map];
  pthread_mutex_lock(&info.MapMutex);
  void *block = s_takeLocked(info);
  while (block == nullptr) {
    const int rc = deadline != nullptr ? pthread_cond_timedwait(&info.MapCond, &info.MapMutex, deadline)
                                       : pthread_cond_wait(&info.MapCond, &info.MapMutex);
    block = s_takeLocked(info);
    if (rc != 0 && block == nullptr) break;
  }
  pthread_mutex_unlock(&info.MapMutex);
  return block;
}

}  // namespace

ERC MEM_Init(void) {
  if (s_bInit.load()) return lsSUCCESS;
  for (MAP map = 1; map <= MAPS; ++map) {
    MAP_INFO &info = s_maps[map];
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&info.MapMutex, &attr);
    pthread_mutexattr_destroy(&attr);
    pthread_condattr_init(&info.MapCondAttr);
    pthread_condattr_setclock(&info.MapCondAttr, CLOCK_MONOTONIC);
    pthread_cond_init(&info.MapCond, &info.MapCondAttr);
  }
  s_bInit.store(true);
  return lsSUCCESS;
}

S32 L_MEM_Create(void *area, U32 block_size, U32 count) {
  if (area == nullptr || block_size == 0 || count == 0) return -lsMAP_INVALID;
  if (!s_bInit.load()) return -lsMAP_NO_MEMORY;
  pthread_mutex_lock(&s_createMutex);
  const MAP map = s_mapsUsed.load() + 1;
  if (map > MAPS) {
    pthread_mutex_unlock(&s_createMutex);
    return -lsMAP_NONE_AVAIL;
  }
  const U32 u32BitWords = (count + 63) / 64;
  const U32 u32SummaryWords = (u32BitWords + 63) / 64;
  BLOCK_CTRL_INFO *owners = new (std::nothrow) BLOCK_CTRL_INFO[count]();
  U64 *pu64Bits = new (std::nothrow) U64[u32BitWords]();
  U64 *pu64Words = new (std::nothrow) U64[u32SummaryWords]();
  if (owners == nullptr || pu64Bits == nullptr || pu64Words == nullptr) {
    delete[] owners;
    delete[] pu64Bits;
    delete[] pu64Words;
    pthread_mutex_unlock(&s_createMutex);
    return -lsMAP_NO_MEMORY;
  }
  MAP_INFO &info = s_maps[map];
  info.MapParam = {block_size, count};
  info.MapCtrlArray = owners;
  info.MapBlockArray = static_cast<U8 *>(area);
  info.u32Free = count;
  info.pu64FreeBits = pu64Bits;
  info.pu64FreeWords = pu64Words;
  info.u32SummaryWords = u32SummaryWords;
  for (U32 i = 0; i < count; ++i) s_markFree(info, i);
  s_mapsUsed.store(map);  // published only once the descriptor is complete
  pthread_mutex_unlock(&s_createMutex);
  return map;
}

void *L_MEM_Allocate(MAP map) {
  if (!s_valid(map)) return nullptr;
  MAP_INFO &info = s_maps[map];
  pthread_mutex_lock(&info.MapMutex);
  void *block = s_takeLocked(info);
  pthread_mutex_unlock(&info.MapMutex);
  return block;
}

void *L_MEM_AllocateWait(MAP map) { return s_allocateWait(map, nullptr); }

void *L_MEM_AllocateWaitTicks(MAP map, TICKS ticks) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutTicks(&deadline, ticks);
  return s_allocateWait(map, &deadline);
}

void *L_MEM_AllocateWaitSeconds(MAP map, U32 seconds) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutSeconds(&deadline, seconds);
  return s_allocateWait(map, &deadline);
}

ERC L_MEM_Free(MAP map, void *block) {
  if (!s_valid(map)) return -lsMAP_INVALID;
  MAP_INFO &info = s_maps[map];
  const U8 *address = static_cast<const U8 *>(block);
  const size_t span = static_cast<size_t>(info.MapParam.MParamBlockSize) * info.MapParam.MParamBlockMax;
  if (address < info.MapBlockArray || address >= info.MapBlockArray + span) return -lsMAP_CROSSED;
  const size_t offset = static_cast<size_t>(address - info.MapBlockArray);
  if (offset % info.MapParam.MParamBlockSize != 0) return -lsMAP_CROSSED;
  const size_t index = offset / info.MapParam.MParamBlockSize;
  pthread_mutex_lock(&info.MapMutex);
  // A block that is already free is refused: counting it twice would hand it out twice.
  const bool held = info.MapCtrlArray[index].BlockOwner != 0;
  if (held) {
    info.MapCtrlArray[index].BlockOwner = 0;
    s_markFree(info, static_cast<U32>(index));
    ++info.u32Free;
    pthread_cond_signal(&info.MapCond);
  }
  pthread_mutex_unlock(&info.MapMutex);
  return held ? lsSUCCESS : -lsMAP_CROSSED;
}

S32 L_MEM_GetBlockSize(MAP map) {
  if (!s_valid(map)) return -lsMAP_INVALID;
  return static_cast<S32>(s_maps[map].MapParam.MParamBlockSize);
}

void L_MEM_Debug(void) {
  log_me("memory block information (%d static %d dynamic)", nmaps, dnmaps);
  const S32 used = s_mapsUsed.load();
  for (MAP map = 1; map <= MAPS; ++map) {
    MAP_INFO &info = s_maps[map];
    if (map > used) {
      log_me("  %02d %s: available %d size %d max %d mutex.lock %d", map, str_memblocks[0], 0, 0, 0, 0);
      continue;
    }
    const int lockWord = info.MapMutex.__data.__lock;
    pthread_mutex_lock(&info.MapMutex);
    log_me("  %02d %s: available %d size %d max %d mutex.lock %d", map, str_memblocks[0],
           static_cast<int>(info.u32Free), static_cast<int>(info.MapParam.MParamBlockSize),
           static_cast<int>(info.MapParam.MParamBlockMax), lockWord);
    for (U32 i = 0; i < info.MapParam.MParamBlockMax; ++i) {
      const TASK owner = info.MapCtrlArray[i].BlockOwner;
      if (owner != 0)
        log_me("    blk #%d owned by task #%d (%s)", static_cast<int>(i + 1), owner,
               owner > 0 && owner <= MAIN_THREAD_TASK ? str_tasks[owner] : "INVALID");
    }
    pthread_mutex_unlock(&info.MapMutex);
  }
}
