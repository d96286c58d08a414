// The data store: a hash table of 512 chains of items keyed by four-character ids, with
// the writer-priority rule, validity by time-out, change notices to subscribed mailboxes,
// walks by first letter, replays, defaults and the unit helpers. Runs on the caller's
// thread; resource 1 (RES_DATABASE) guards the table, and notices are posted under it.

#include "system/h_database.h"

#include <pthread.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>

#include "lang_messages.h"
#include "system/error.h"
#include "system/lm_log.h"
#include "system/model.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_task.h"

namespace {

// One subscriber of an item.
struct MAILBOX_LIST_NODE {
  DB_CONDITION_FLAGS Wanted;
  MBOX mbox;
  MAILBOX_LIST_NODE* pNext;
};

struct DATABASE_ELEMENT {
  FOURCHARID Id;
  DB_DATA_TYPE dbValue;
  DB_ATTRIBUTES ExtraData;
  U32 TimeStamp;  // calendar seconds of the last accepted write
  U32 u32Priority;
  MBOX mboxOwner;  // always 0
  MAILBOX_LIST_NODE* pMboxList;
  DB_CONDITION_FLAGS Condition;
  BOOLEAN bCreated;
};

// A node of a hash chain; nodes are never freed, so walks that run without the lock
// never meet a freed node.
struct LlistDatabase {
  DATABASE_ELEMENT Element;
  LlistDatabase* pNext;
};

// The table's own lock. Resource 1 is owned by task number, and every thread that is not
// a task counts as task 72, so it does not keep two such threads apart (and their nesting
// would upset its count); this lock does, for every thread. Taken after resource 1.
std::recursive_mutex s_tableMutex;

// Holds resource 1 (on task threads) and the table lock for a scope.
class DatabaseLock {
 public:
  DatabaseLock() : m_bTask(L_TASK_GetID(0) != MAIN_THREAD_TASK) {
    if (m_bTask) {
      L_MUTEX_LockWait(RES_DATABASE);
    }
    s_tableMutex.lock();
  }
  ~DatabaseLock() {
    s_tableMutex.unlock();
    if (m_bTask) {
      L_MUTEX_Unlock(RES_DATABASE);
    }
  }
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;

 private:
  const bool m_bTask;
};

// Holds the table lock only, for reads: a fetch changes nothing, so it needs no more than the
// table lock that every change also takes, and spares the resource's task lookup and second
// lock on every read.
class TableReadLock {
 public:
  TableReadLock() { s_tableMutex.lock(); }
  ~TableReadLock() { s_tableMutex.unlock(); }
  TableReadLock(const TableReadLock&) = delete;
  TableReadLock& operator=(const TableReadLock&) = delete;
};

}  // namespace

static constexpr U32 s_u32Buckets = 512;
static constexpr PRIORITY s_NoticePriority = 3;
static constexpr DB_ATTRIBUTES s_NoAttributes = {D_UNKNOWN, nullptr, DB_NEVER_STALE};

static LlistDatabase* s_pDataBase[s_u32Buckets];

static U32 s_u32TimeNow(void) { return static_cast<U32>(std::time(nullptr)); }
static U32 (*s_pfnNow)(void) = s_u32TimeNow;

static U32 s_u32Bucket(FOURCHARID id) { return (id ^ (id >> 10) ^ (id >> 5)) & 0x1FF; }

static DB_DATA_TYPE s_dbFromU32(U32 u32Value) {
  DB_DATA_TYPE v{};
  v.u32Val = u32Value;
  return v;
}

static DB_DATA_TYPE s_dbFromS32(S32 s32Value) {
  DB_DATA_TYPE v{};
  v.s32Val = s32Value;
  return v;
}

static DB_DATA_TYPE s_dbFromFloat(float fValue) {
  DB_DATA_TYPE v{};
  v.fVal = fValue;
  return v;
}

static DB_DATA_TYPE s_dbFromPointer(void* pValue) {
  DB_DATA_TYPE v{};
  v.vpPointer = pValue;
  return v;
}

static bool s_bSameValue(const DB_DATA_TYPE& a, const DB_DATA_TYPE& b) { return a.uHostWord == b.uHostWord; }

[[noreturn]] static void s_vFatal(const char* pcDescription, U32 u32Line) {
  ERROR_error(__FILE__, u32Line, pcDescription);
  U_RESET_vReset(0, 0);
}

static LlistDatabase* s_pFind(FOURCHARID id) {
  for (LlistDatabase* p = s_pDataBase[s_u32Bucket(id)]; p != nullptr; p = p->pNext) {
    if (p->Element.Id == id) {
      return p;
    }
  }
  return nullptr;
}

// Blocks the store could not get; the first failure and every 1000th are logged.
static U32 s_u32AllocFailures = 0;

// Items the store holds, and the most it makes: the program uses a few hundred, and a
// settings file or a card script naming thousands of ids must not take the memory every
// task's mail comes from.
static U32 s_u32Items = 0;
static constexpr U32 DB_MAX_ITEMS = 1200;

// Takes a block without waiting: the store's lock is held, and a wait for memory there
// would stop every task that reads or writes an item. None is logged and refused.
static void* s_pvAllocate(size_t size, const char* pcWhat, FOURCHARID id) {
  void* pv = H_MEMORY_pvMallocNoWait(size);
  if (pv == nullptr && s_u32AllocFailures++ % 1000 == 0) {
    log_me("Database: no memory for %s of %c%c%c%c, refused (%u so far)", pcWhat, static_cast<char>(id),
           static_cast<char>(id >> 8), static_cast<char>(id >> 16), static_cast<char>(id >> 24), s_u32AllocFailures);
  }
  return pv;
}

// Finds the item or appends a new, unwritten node at the end of its chain; none when no
// memory is left for a new one.
static LlistDatabase* s_pFindOrMake(FOURCHARID id, const DB_ATTRIBUTES* pAttributes) {
  LlistDatabase* p = s_pFind(id);
  if (p != nullptr) {
    return p;
  }
  p = s_u32Items < DB_MAX_ITEMS ? static_cast<LlistDatabase*>(s_pvAllocate(sizeof(LlistDatabase), "a new item", id))
                                 : nullptr;
  if (p == nullptr) {
    if (s_u32Items >= DB_MAX_ITEMS && s_u32AllocFailures++ % 1000 == 0) {
      log_me("Database: %u items, no new item %c%c%c%c made (%u refused so far)", s_u32Items, static_cast<char>(id),
             static_cast<char>(id >> 8), static_cast<char>(id >> 16), static_cast<char>(id >> 24), s_u32AllocFailures);
    }
    return nullptr;
  }
  ++s_u32Items;
  std::memset(static_cast<void*>(p), 0, sizeof(LlistDatabase));
  DATABASE_ELEMENT& e = p->Element;
  e.Id = id;
  e.ExtraData = pAttributes != nullptr ? *pAttributes : s_NoAttributes;
  e.TimeStamp = s_pfnNow();
  e.u32Priority = P_UNOWNED;
  e.Condition = {FALSE, FALSE, TRUE};
  e.bCreated = FALSE;
  LlistDatabase** ppTail = &s_pDataBase[s_u32Bucket(id)];
  while (*ppTail != nullptr) {
    ppTail = &(*ppTail)->pNext;
  }
  *ppTail = p;
  return p;
}

// Valid for a fetch: never stale, or younger than the time-out (unsigned seconds).
static bool s_bFresh(const DATABASE_ELEMENT& e) {
  return e.ExtraData.u32TimeOut == DB_NEVER_STALE || s_pfnNow() - e.TimeStamp < e.ExtraData.u32TimeOut;
}

static bool s_bHasNoAttributes(const DB_ATTRIBUTES& a) {
  return a.DataType == D_UNKNOWN && a.ppcText == nullptr && a.u32TimeOut == DB_NEVER_STALE;
}

static void s_vSendNotice(MBOX mbox, const DATABASE_ELEMENT& e) {
  auto* pMsg = static_cast<MESSAGE_NEW_DATA*>(s_pvAllocate(sizeof(MESSAGE_NEW_DATA), "a notice", e.Id));
  if (pMsg == nullptr) {
    return;
  }
  std::memset(static_cast<void*>(pMsg), 0, sizeof(MESSAGE_NEW_DATA));
  pMsg->Header.Cmd = CMD_ID_NEW_DATA;
  pMsg->FourCharId = e.Id;
  pMsg->dbValue = e.dbValue;
  pMsg->bValid = e.Condition.bInvalid ? FALSE : TRUE;
  L_MBOX_Send(mbox, pMsg, s_NoticePriority, 0);
}

// Step 3 of a write: one notice per subscriber whose wanted events occurred.
static void s_vNotify(const DATABASE_ELEMENT& e, MBOX mboxExcept) {
  for (const MAILBOX_LIST_NODE* n = e.pMboxList; n != nullptr; n = n->pNext) {
    if (n->mbox == 0 || n->mbox == mboxExcept) {
      continue;
    }
    if ((n->Wanted.bChanged && e.Condition.bChanged) || (n->Wanted.bUpdated && e.Condition.bUpdated) ||
        (n->Wanted.bInvalid && e.Condition.bInvalid)) {
      s_vSendNotice(n->mbox, e);
    }
  }
}

// The waits for an item's first write (H_DATABASE_bWaitForItem): a count of first writes
// and the condition they are announced on (monotonic clock, for the task layer's deadlines).
// Its mutex is taken after the table's lock and never held while the table is locked.
namespace {
struct CREATED_SIGNAL {
  pthread_mutex_t mutex;
  pthread_cond_t cond;
  U64 u64Count = 0;
  CREATED_SIGNAL() {
    pthread_mutex_init(&mutex, nullptr);
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&cond, &attr);
    pthread_condattr_destroy(&attr);
  }
};
CREATED_SIGNAL& s_Created() {
  static CREATED_SIGNAL s;
  return s;
}
U64 s_u64CreatedCount() {
  CREATED_SIGNAL& c = s_Created();
  pthread_mutex_lock(&c.mutex);
  const U64 u64 = c.u64Count;
  pthread_mutex_unlock(&c.mutex);
  return u64;
}
void s_vAnnounceCreated() {
  CREATED_SIGNAL& c = s_Created();
  pthread_mutex_lock(&c.mutex);
  ++c.u64Count;
  pthread_cond_broadcast(&c.cond);
  pthread_mutex_unlock(&c.mutex);
}
}  // namespace

// Step 2 of a write: the write rule. Returns true when the write was accepted.
static bool s_bApplyWriteRule(DATABASE_ELEMENT& e, const DB_DATA_TYPE& value, U32 u32Priority,
                              const DB_ATTRIBUTES* pAttributes) {
  if (e.u32Priority < u32Priority && e.bCreated && s_bFresh(e)) {
    if (pAttributes != nullptr && s_bHasNoAttributes(e.ExtraData)) {
      e.ExtraData = *pAttributes;
    }
    return false;
  }
  e.u32Priority = u32Priority;
  e.TimeStamp = s_pfnNow();
  e.Condition.bUpdated = TRUE;
  e.Condition.bChanged = (e.Condition.bInvalid || !s_bSameValue(value, e.dbValue)) ? TRUE : FALSE;
  e.Condition.bInvalid = FALSE;
  e.dbValue = value;
  const bool bFirstWrite = !e.bCreated;
  e.bCreated = TRUE;
  if (bFirstWrite) s_vAnnounceCreated();
  if (pAttributes != nullptr) {
    e.ExtraData.DataType = pAttributes->DataType;
    e.ExtraData.ppcText = pAttributes->ppcText;
    if (pAttributes->u32TimeOut != 0) {
      e.ExtraData.u32TimeOut = pAttributes->u32TimeOut;
    }
  }
  return true;
}

static BOOLEAN s_bWrite(FOURCHARID id, DB_DATA_TYPE value, U32 u32Priority, const DB_ATTRIBUTES* pAttributes,
                        MBOX mboxExcept) {
  DatabaseLock lock;
  LlistDatabase* p = s_pFindOrMake(id, pAttributes);
  if (p == nullptr) {
    return FALSE;
  }
  DATABASE_ELEMENT& e = p->Element;
  s_bApplyWriteRule(e, value, u32Priority, pAttributes);
  // Runs after refused writes too: only subscribers wanting invalidity of an item still
  // marked invalid hear of those.
  s_vNotify(e, mboxExcept);
  e.Condition.bChanged = FALSE;
  e.Condition.bUpdated = FALSE;
  return s_bSameValue(e.dbValue, value) ? FALSE : TRUE;
}

BOOLEAN H_DATABASE_bUpdateValue(FOURCHARID id, DB_DATA_TYPE value, U32 u32Priority) {
  return s_bWrite(id, value, u32Priority, nullptr, 0);
}

BOOLEAN H_DATABASE_bUpdateValueU32(FOURCHARID id, U32 u32Value, U32 u32Priority) {
  return s_bWrite(id, s_dbFromU32(u32Value), u32Priority, nullptr, 0);
}

BOOLEAN H_DATABASE_bUpdateValueS32(FOURCHARID id, S32 s32Value, U32 u32Priority) {
  return s_bWrite(id, s_dbFromS32(s32Value), u32Priority, nullptr, 0);
}

BOOLEAN H_DATABASE_bUpdateValueFloat(FOURCHARID id, float fValue, U32 u32Priority) {
  return s_bWrite(id, s_dbFromFloat(fValue), u32Priority, nullptr, 0);
}

BOOLEAN H_DATABASE_bUpdateValueVoidPointer(FOURCHARID id, void* pValue, U32 u32Priority) {
  return s_bWrite(id, s_dbFromPointer(pValue), u32Priority, nullptr, 0);
}

BOOLEAN H_DATABASE_bUpdateValueBoolean(FOURCHARID id, BOOLEAN bValue, U32 u32Priority) {
  return s_bWrite(id, s_dbFromU32(bValue), u32Priority, nullptr, 0);
}

BOOLEAN H_DATABASE_bUpdateValueU32Except(FOURCHARID id, U32 u32Value, U32 u32Priority, MBOX mboxExcept) {
  return s_bWrite(id, s_dbFromU32(u32Value), u32Priority, nullptr, mboxExcept);
}

BOOLEAN H_DATABASE_bUpdateEverything(FOURCHARID id, DB_DATA_TYPE value, U32 u32Priority, DATA_TYPE DataType,
                                     const char* const* ppcText, U32 u32TimeOut) {
  const DB_ATTRIBUTES attributes = {DataType, ppcText, u32TimeOut};
  return s_bWrite(id, value, u32Priority, &attributes, 0);
}

BOOLEAN H_DATABASE_bUpdateEverythingU32(FOURCHARID id, U32 u32Value, U32 u32Priority, DATA_TYPE DataType,
                                        const char* const* ppcText, U32 u32TimeOut) {
  return H_DATABASE_bUpdateEverything(id, s_dbFromU32(u32Value), u32Priority, DataType, ppcText, u32TimeOut);
}

BOOLEAN H_DATABASE_bUpdateEverythingS32(FOURCHARID id, S32 s32Value, U32 u32Priority, DATA_TYPE DataType,
                                        const char* const* ppcText, U32 u32TimeOut) {
  return H_DATABASE_bUpdateEverything(id, s_dbFromS32(s32Value), u32Priority, DataType, ppcText, u32TimeOut);
}

BOOLEAN H_DATABASE_bUpdateEverythingFloat(FOURCHARID id, float fValue, U32 u32Priority, DATA_TYPE DataType,
                                          const char* const* ppcText, U32 u32TimeOut) {
  return H_DATABASE_bUpdateEverything(id, s_dbFromFloat(fValue), u32Priority, DataType, ppcText, u32TimeOut);
}

BOOLEAN H_DATABASE_bUpdateEverythingVoidPointer(FOURCHARID id, void* pValue, U32 u32Priority, DATA_TYPE DataType,
                                                const char* const* ppcText, U32 u32TimeOut) {
  return H_DATABASE_bUpdateEverything(id, s_dbFromPointer(pValue), u32Priority, DataType, ppcText, u32TimeOut);
}

BOOLEAN H_DATABASE_bUpdateEverythingBoolean(FOURCHARID id, BOOLEAN bValue, U32 u32Priority, DATA_TYPE DataType,
                                            const char* const* ppcText, U32 u32TimeOut) {
  return H_DATABASE_bUpdateEverything(id, s_dbFromU32(bValue), u32Priority, DataType, ppcText, u32TimeOut);
}

BOOLEAN H_DATABASE_bWaitForItem(FOURCHARID id, TICKS u32MaxTicks) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutTicks(&deadline, u32MaxTicks);
  CREATED_SIGNAL& c = s_Created();
  for (;;) {
    // The count is read before the look, so a first write between the two is not missed.
    const U64 u64Seen = s_u64CreatedCount();
    if (H_DATABASE_bFetch(id, nullptr, nullptr, nullptr)) return TRUE;
    pthread_mutex_lock(&c.mutex);
    int rc = 0;
    while (c.u64Count == u64Seen && rc == 0) rc = L_TASK_iWaitCondition(&c.cond, &c.mutex, &deadline);
    pthread_mutex_unlock(&c.mutex);
    if (rc == ECANCELED) L_TASK_Terminate(0);  // a task asked to stop ends here, the lock let go
    if (rc != 0) return H_DATABASE_bFetch(id, nullptr, nullptr, nullptr);
  }
}

void H_DATABASE_vWaitForItem(FOURCHARID id) {
  constexpr TICKS kLongWait = 60000;
  while (!H_DATABASE_bWaitForItem(id, kLongWait)) {
  }
}

BOOLEAN H_DATABASE_bFetch(FOURCHARID id, DB_DATA_TYPE* pValue, BOOLEAN* pbValid, DB_ATTRIBUTES* pAttributes) {
  TableReadLock lock;
  const LlistDatabase* p = s_pFind(id);
  if (p == nullptr || !p->Element.bCreated) {
    if (pbValid != nullptr) {
      *pbValid = FALSE;
    }
    return FALSE;
  }
  const DATABASE_ELEMENT& e = p->Element;
  if (pValue != nullptr) {
    *pValue = e.dbValue;
  }
  if (pbValid != nullptr) {
    *pbValid = s_bFresh(e) ? TRUE : FALSE;
  }
  if (pAttributes != nullptr) {
    *pAttributes = e.ExtraData;
  }
  return TRUE;
}

namespace {

// The typed fetches: the item's value through pick into *pOut when it is found and pOut is
// given; what H_DATABASE_bFetch returns.
template <typename T, typename Pick>
BOOLEAN s_bFetchAs(FOURCHARID id, T* pOut, BOOLEAN* pbValid, DB_ATTRIBUTES* pAttributes, Pick pick) {
  DB_DATA_TYPE v{};
  const BOOLEAN bFound = H_DATABASE_bFetch(id, &v, pbValid, pAttributes);
  if (bFound && pOut != nullptr) *pOut = pick(v);
  return bFound;
}

}  // namespace

BOOLEAN H_DATABASE_bFetchU32(FOURCHARID id, U32* pu32Value, BOOLEAN* pbValid, DB_ATTRIBUTES* pAttributes) {
  return s_bFetchAs(id, pu32Value, pbValid, pAttributes, [](const DB_DATA_TYPE& v) { return v.u32Val; });
}

BOOLEAN H_DATABASE_bFetchS32(FOURCHARID id, S32* ps32Value, BOOLEAN* pbValid, DB_ATTRIBUTES* pAttributes) {
  return s_bFetchAs(id, ps32Value, pbValid, pAttributes, [](const DB_DATA_TYPE& v) { return v.s32Val; });
}

BOOLEAN H_DATABASE_bFetchFloat(FOURCHARID id, float* pfValue, BOOLEAN* pbValid, DB_ATTRIBUTES* pAttributes) {
  return s_bFetchAs(id, pfValue, pbValid, pAttributes, [](const DB_DATA_TYPE& v) { return v.fVal; });
}

BOOLEAN H_DATABASE_bFetchVoidPointer(FOURCHARID id, void** ppValue, BOOLEAN* pbValid, DB_ATTRIBUTES* pAttributes) {
  return s_bFetchAs(id, ppValue, pbValid, pAttributes, [](const DB_DATA_TYPE& v) { return v.vpPointer; });
}

BOOLEAN H_DATABASE_bFetchBoolean(FOURCHARID id, BOOLEAN* pbValue, BOOLEAN* pbValid, DB_ATTRIBUTES* pAttributes) {
  return s_bFetchAs(id, pbValue, pbValid, pAttributes,
                    [](const DB_DATA_TYPE& v) { return static_cast<BOOLEAN>(v.RawData & 0xFF); });
}

U32 H_DATABASE_u32FetchOr(FOURCHARID id, U32 u32Default) {
  U32 u32 = u32Default;
  H_DATABASE_bFetchU32(id, &u32, nullptr, nullptr);
  return u32;
}

S32 H_DATABASE_s32FetchOr(FOURCHARID id, S32 s32Default) {
  S32 s32 = s32Default;
  H_DATABASE_bFetchS32(id, &s32, nullptr, nullptr);
  return s32;
}

float H_DATABASE_fFetchOr(FOURCHARID id, float fDefault) {
  float f = fDefault;
  H_DATABASE_bFetchFloat(id, &f, nullptr, nullptr);
  return f;
}

BOOLEAN H_DATABASE_bFetchBooleanOr(FOURCHARID id, BOOLEAN bDefault) {
  BOOLEAN b = bDefault;
  H_DATABASE_bFetchBoolean(id, &b, nullptr, nullptr);
  return b;
}

BOOLEAN H_DATABASE_bRegisterForDataWithConditions(FOURCHARID id, MBOX mbox, BOOLEAN bChanged, BOOLEAN bInvalid,
                                                  BOOLEAN bUpdated) {
  DatabaseLock lock;
  LlistDatabase* p = s_pFindOrMake(id, nullptr);
  if (p == nullptr) {
    return FALSE;
  }
  DATABASE_ELEMENT& e = p->Element;
  const DB_CONDITION_FLAGS wanted = {bChanged, bUpdated, bInvalid};
  for (MAILBOX_LIST_NODE* n = e.pMboxList; n != nullptr; n = n->pNext) {
    if (n->mbox == mbox) {
      n->Wanted = wanted;
      return TRUE;
    }
  }
  auto* n = static_cast<MAILBOX_LIST_NODE*>(s_pvAllocate(sizeof(MAILBOX_LIST_NODE), "a subscription", id));
  if (n == nullptr) {
    return FALSE;
  }
  n->Wanted = wanted;
  n->mbox = mbox;
  n->pNext = e.pMboxList;
  e.pMboxList = n;
  return TRUE;
}

void H_DATABASE_vUnregisterMailbox(FOURCHARID id, MBOX mbox) {
  DatabaseLock lock;
  LlistDatabase* p = s_pFind(id);
  if (p == nullptr || !p->Element.bCreated) {
    return;
  }
  MAILBOX_LIST_NODE** pp = &p->Element.pMboxList;
  while (*pp != nullptr) {
    if ((*pp)->mbox == mbox) {
      MAILBOX_LIST_NODE* pGone = *pp;
      *pp = pGone->pNext;
      H_MEMORY_vFree(pGone);
    } else {
      pp = &(*pp)->pNext;
    }
  }
}

void H_DATABASE_vSendAllInvalidData(void) {
  DatabaseLock lock;
  const U32 u32Now = s_pfnNow();
  for (U32 b = 0; b < s_u32Buckets; ++b) {
    for (LlistDatabase* p = s_pDataBase[b]; p != nullptr; p = p->pNext) {
      DATABASE_ELEMENT& e = p->Element;
      if (!e.bCreated || e.Condition.bInvalid || e.ExtraData.u32TimeOut == DB_NEVER_STALE ||
          u32Now - e.TimeStamp < e.ExtraData.u32TimeOut) {
        continue;
      }
      e.Condition = {TRUE, TRUE, TRUE};
      s_vNotify(e, 0);
      e.Condition.bChanged = FALSE;
      e.Condition.bUpdated = FALSE;
    }
  }
}

void H_DATABASE_vRelinquishOwnership(FOURCHARID id) {
  DatabaseLock lock;
  LlistDatabase* p = s_pFind(id);
  if (p == nullptr || !p->Element.bCreated) {
    s_vFatal("Requested ID not found", __LINE__);
  }
  DATABASE_ELEMENT& e = p->Element;
  e.u32Priority = P_UNOWNED;
  e.Condition = {TRUE, TRUE, TRUE};
  s_vNotify(e, 0);
  e.Condition.bChanged = FALSE;
  e.Condition.bUpdated = FALSE;
}

void H_DATABASE_vDeleteEntry(FOURCHARID id) {
  DatabaseLock lock;
  LlistDatabase* p = s_pFind(id);
  if (p != nullptr) {
    p->Element.bCreated = FALSE;
  }
}

U32 H_DATABASE_u32RoomForItems(void) {
  DatabaseLock lock;
  return s_u32Items < DB_MAX_ITEMS ? DB_MAX_ITEMS - s_u32Items : 0;
}

void H_DATABASE_vInit(void) {
  DatabaseLock lock;
  // A table emptied again (each test of a test program starts with an empty one) gives its
  // items and their subscriptions back to the partitions they came from.
  for (LlistDatabase*& pHead : s_pDataBase) {
    while (pHead != nullptr) {
      LlistDatabase* pGone = pHead;
      pHead = pGone->pNext;
      while (MAILBOX_LIST_NODE* n = pGone->Element.pMboxList) {
        pGone->Element.pMboxList = n->pNext;
        H_MEMORY_vFree(n);
      }
      H_MEMORY_vFree(pGone);
    }
  }
  s_u32Items = 0;
}

// ---- Walks and replays.

static bool s_bIsUpperLetter(BYTE c) { return c >= 'A' && c <= 'Z'; }

BOOLEAN H_DATABASE_bFetchNextBeginningWith(MULTI_FETCH_CONTROL_STRUCTURE* pControl) {
  if (!pControl->__bNotFirst) {
    if (!s_bIsUpperLetter(pControl->cMatch)) {
      return FALSE;
    }
    pControl->__bNotFirst = TRUE;
    pControl->__index = 0;
    pControl->__pItem = nullptr;
    pControl->__cMatch = pControl->cMatch;
  }
  DatabaseLock lock;
  auto* p = static_cast<LlistDatabase*>(pControl->__pItem);
  U32 b = pControl->__index;
  p = p != nullptr ? p->pNext : (b < s_u32Buckets ? s_pDataBase[b] : nullptr);
  while (b < s_u32Buckets) {
    for (; p != nullptr; p = p->pNext) {
      const DATABASE_ELEMENT& e = p->Element;
      if (e.bCreated && static_cast<BYTE>(FOURCHARID_CHAR(e.Id, 0)) == pControl->__cMatch) {
        pControl->__index = b;
        pControl->__pItem = p;
        pControl->id = e.Id;
        pControl->data = e.dbValue;
        pControl->extras = e.ExtraData;
        pControl->bValid = s_bFresh(e) ? TRUE : FALSE;
        return TRUE;
      }
    }
    if (++b < s_u32Buckets) {
      p = s_pDataBase[b];
    }
  }
  // At the end: later calls keep answering FALSE.
  pControl->__index = s_u32Buckets;
  pControl->__pItem = nullptr;
  return FALSE;
}

static bool s_bSubscribes(const DATABASE_ELEMENT& e, MBOX mbox) {
  for (const MAILBOX_LIST_NODE* n = e.pMboxList; n != nullptr; n = n->pNext) {
    if (n->mbox == mbox) {
      return true;
    }
  }
  return false;
}

// The replays do not take resource 1, so a value written meanwhile may be replayed before
// or after the write; the table lock keeps each item's fields whole while it is read.
void H_DATABASE_vSendMailboxAllRegisteredItems(MBOX mbox) {
  std::lock_guard<std::recursive_mutex> lock(s_tableMutex);
  for (U32 b = 0; b < s_u32Buckets; ++b) {
    for (const LlistDatabase* p = s_pDataBase[b]; p != nullptr; p = p->pNext) {
      if (p->Element.bCreated && s_bSubscribes(p->Element, mbox)) {
        s_vSendNotice(mbox, p->Element);
      }
    }
  }
}

void H_DATABASE_vSendMailboxAllItemsBeginningWith(BYTE cLetter, MBOX mbox) {
  std::lock_guard<std::recursive_mutex> lock(s_tableMutex);
  for (U32 b = 0; b < s_u32Buckets; ++b) {
    for (const LlistDatabase* p = s_pDataBase[b]; p != nullptr; p = p->pNext) {
      const DATABASE_ELEMENT& e = p->Element;
      if (e.bCreated && (cLetter == 0 || static_cast<BYTE>(FOURCHARID_CHAR(e.Id, 0)) == cLetter)) {
        s_vSendNotice(mbox, e);
      }
    }
  }
}

void H_DATABASE_vReadOrSetDefault(FOURCHARID id, DB_DATA_TYPE* pValue, U32 u32Priority,
                                  const DB_ATTRIBUTES* pAttributes) {
  // The attributes must be given; none stands for "no attributes" rather than a crash.
  if (pAttributes == nullptr) {
    pAttributes = &s_NoAttributes;
  }
  DatabaseLock lock;
  LlistDatabase* p = s_pFind(id);
  if (p != nullptr && p->Element.bCreated) {
    p->Element.ExtraData = *pAttributes;
    *pValue = p->Element.dbValue;
    return;
  }
  LlistDatabase* pNew = s_pFindOrMake(id, pAttributes);
  if (pNew == nullptr) {
    return;
  }
  DATABASE_ELEMENT& e = pNew->Element;
  s_bApplyWriteRule(e, *pValue, u32Priority, pAttributes);
  e.Condition.bChanged = FALSE;
  e.Condition.bUpdated = FALSE;
}

// ---- Value kinds and units.

DATA_FORMAT H_DATABASE_DataType(DATA_TYPE DataType) {
  switch (DataType) {
    case D_UNKNOWN:
    case D_DATETIME:
    case D_TIME:
    case D_LONG_TIME:
    case D_MAILBOX:
    case D_FCID:
    case D_SAT_DATA:
    case D_FREQUENCY:
      return DF_UNSIGNED32;
    case D_UNITS:
      return DF_ENUMERATED;
    case D_POINTER:
      return DF_VOID_POINTER;
    case D_TEMPERATURE:
    case D_SPEED:
    case D_DISTANCE:
    case D_HEADING:
    case D_DEPTH:
    case D_PRESSURE:
    case D_VOLUME:
    case D_PH:
    case D_CONCENTRATION:
    case D_VOLTAGE:
    case D_CURRENT:
    case D_POSITION_LAT:
    case D_POSITION_LON:
    case D_ALTITUDE:
    case D_FLOAT:
    case D_TEMPERATURE_OFFSET:
    case D_FREQUENCY_MHZ:
    case D_FUEL_RATE:
    case D_FUEL_ECON:
      return DF_FLOAT;
    case D_POSITION_LAT_MM:
    case D_POSITION_LON_MM:
    case D_PERCENT:
    case D_SIGNED32:
    case D_ELEVATION_ANGLE:
      return DF_SIGNED32;
    default:
      break;
  }
  s_vFatal("Invalid data type", __LINE__);
}

UNIT_TYPE H_DATABASE_CurrentUnits(DATA_TYPE DataType) {
  FOURCHARID id = 0;
  switch (DataType) {
    case D_TEMPERATURE:
    case D_TEMPERATURE_OFFSET:
      id = FCID_SUTE;
      break;
    case D_SPEED:
      id = FCID_SUSP;
      break;
    case D_DISTANCE:
      id = FCID_SUDS;
      break;
    case D_HEADING:
      id = FCID_SUHD;
      break;
    case D_DEPTH:
      id = FCID_SUDP;
      break;
    case D_PRESSURE:
      id = FCID_SUPR;
      break;
    case D_ALTITUDE:
      id = FCID_SUAT;
      break;
    default:
      return U_NONE;
  }
  U32 u32Units = U_NONE;
  if (!H_DATABASE_bFetchU32(id, &u32Units, nullptr, nullptr)) {
    return U_NONE;
  }
  return static_cast<UNIT_TYPE>(u32Units);
}

// The language message of each unit; nullptr for the units without one (fatal).
static const char* const* s_ppcUnitMessage(UNIT_TYPE Units) {
  switch (Units) {
    case U_NONE:
    case U_MPS:
    case U_NAUT_MILES:
    case U_LATLON:
    case U_INCH:
    case U_M3:
    case U_PPMO2:
    case U_MOLPERM3:
    case U_AMPERES:
    case U_MILLIAMPERES:
      return Unit_None;
    case U_STAT_MILES:
      return Unit_Statute_Miles;
    case U_KM:
      return Unit_Km;
    case U_KNOTS:
      return Unit_Knots;
    case U_MPH:
      return Unit_Mph;
    case U_KPH:
      return Unit_Kph;
    case U_METRES:
      return Unit_Metres;
    case U_FEET:
      return Unit_Feet;
    case U_FATHOMS:
      return Unit_Fathoms;
    case U_SECONDS:
      return Unit_Seconds;
    case U_INCHESHG:
      return Unit_Inches_Hg;
    case U_MMHG:
      return Unit_mmHg;
    case U_MILLIBAR:
      return Unit_Millibar;
    case U_HECTOPASCALS:
      return Unit_Hectopascals;
    case U_USGALLONS:
      return Unit_US_Gallons;
    case U_UKGALLONS:
      return Unit_UK_Gallons;
    case U_LITRES:
      return Unit_Liters;
    case U_VOLTS:
      return Unit_Volts;
    case U_CELSIUS:
      return Unit_Celsius;
    case U_FAHRENHEIT:
      return Unit_Fahrenheit;
    case U_DEG_TRUE:
      return Unit_Deg_True;
    case U_DEG_MAGNETIC:
      return Unit_Deg_Magnetic;
    case U_NAUT_MILES_FT:
    case U_NAUT_MILES_M:
      return Unit_Naut_Miles;
    case U_DEG_GEOMETRIC:
      return Unit_Degrees;
    case U_PSI:
      return Unit_PSI;
    case U_KPA:
      return Unit_kPa;
    default:
      return nullptr;
  }
}

const char* H_DATABASE_pcUnitsString(UNIT_TYPE Units, U32 u32Language) {
  const char* const* ppcMessage = s_ppcUnitMessage(Units);
  if (ppcMessage == nullptr) {
    s_vFatal("Unknown units", __LINE__);
  }
  // A language outside the table reads as English rather than past the message's end.
  return ppcMessage[u32Language < static_cast<U32>(NUMBER_OF_LANGUAGES) ? u32Language : 0u];
}

void H_DATABASE_vCheckForValidUnits(FOURCHARID id, const UNIT_TYPE* pAllowed, U32 u32Count, UNIT_TYPE eDefault) {
  if (!MODEL_bDomesticModel()) {
    return;
  }
  U32 u32Value = 0;
  H_DATABASE_bFetchU32(id, &u32Value, nullptr, nullptr);
  for (U32 i = 0; i < u32Count; ++i) {
    if (static_cast<U32>(pAllowed[i]) == u32Value) {
      return;
    }
  }
  H_DATABASE_bUpdateValueU32(id, static_cast<U32>(eDefault), P_NORMAL);
}

void H_DATABASE_vSetClock(U32 (*pfnNowSeconds)(void)) { s_pfnNow = pfnNowSeconds != nullptr ? pfnNowSeconds : s_u32TimeNow; }
