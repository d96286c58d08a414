// Data store: the write rule with priorities and time-outs, change notices, fetch validity,
// walks, replays, defaults and the unit helpers.

#include "system/h_database.h"

#include <gtest/gtest.h>

#include "system/task_layer_env.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "lang_messages.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"

namespace {

U32 g_u32Now = 1000000;
U32 TestClock() { return g_u32Now; }

constexpr FOURCHARID ID_TEST = FOURCHARID_MAKE("STST");
constexpr MBOX MBOX_A = 40;
constexpr MBOX MBOX_B = 41;

struct Notice {
  FOURCHARID id;
  U32 u32Value;
  BOOLEAN bValid;
};

// Takes every notice waiting in the mailbox.
std::vector<Notice> Drain(MBOX mbox) {
  std::vector<Notice> notices;
  while (void* p = L_MBOX_Receive(mbox)) {
    auto* pMsg = static_cast<MESSAGE_NEW_DATA*>(p);
    EXPECT_EQ(pMsg->Header.Cmd, CMD_ID_NEW_DATA);
    notices.push_back({pMsg->FourCharId, pMsg->dbValue.u32Val, pMsg->bValid});
    H_MEMORY_vDumpMail(p);
  }
  return notices;
}

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_u32Now = 1000000;
    H_DATABASE_vSetClock(TestClock);
    InitTaskLayerAndDatabase();
  }
  void TearDown() override {
    Drain(MBOX_A);
    Drain(MBOX_B);
    H_DATABASE_vSetClock(nullptr);
  }
  static U32 Fetch(FOURCHARID id, BOOLEAN* pbValid = nullptr) {
    U32 u32 = 0xDEADBEEF;
    EXPECT_TRUE(H_DATABASE_bFetchU32(id, &u32, pbValid, nullptr));
    return u32;
  }
};

TEST(FourCharIdTest, PacksFirstCharacterInLowByte) {
  EXPECT_EQ(FCID_CCST, 0x54534343u);
  EXPECT_EQ(FOURCHARID_CHAR(FCID_SLNG, 0), 'S');
  EXPECT_EQ(FOURCHARID_CHAR(FCID_SLNG, 3), 'G');
}

TEST_F(DatabaseTest, WriteRuleByPriority) {
  // A setting at priority 2, then a default at 15: refused, TRUE, the value stays.
  EXPECT_FALSE(H_DATABASE_bUpdateValueU32(ID_TEST, 7, P_NORMAL));
  EXPECT_TRUE(H_DATABASE_bUpdateValueU32(ID_TEST, 3, P_DEFAULT_SETTING));
  EXPECT_EQ(Fetch(ID_TEST), 7u);
  // Refused, but the stored value happens to equal the value passed: FALSE.
  EXPECT_FALSE(H_DATABASE_bUpdateValueU32(ID_TEST, 7, P_DEFAULT_SETTING));
  // Equal and stronger priorities are accepted.
  EXPECT_FALSE(H_DATABASE_bUpdateValueU32(ID_TEST, 8, P_NORMAL));
  EXPECT_FALSE(H_DATABASE_bUpdateValueU32(ID_TEST, 9, P_HIGHEST));
  EXPECT_EQ(Fetch(ID_TEST), 9u);

  // The reverse order: a default then a setting, both accepted.
  const FOURCHARID id2 = FOURCHARID_MAKE("STS2");
  EXPECT_FALSE(H_DATABASE_bUpdateValueU32(id2, 3, P_DEFAULT_SETTING));
  EXPECT_FALSE(H_DATABASE_bUpdateValueU32(id2, 7, P_NORMAL));
  EXPECT_EQ(Fetch(id2), 7u);
}

TEST_F(DatabaseTest, StrongerWriterHoldsUntilItsTimeOut) {
  EXPECT_FALSE(H_DATABASE_bUpdateEverythingU32(ID_TEST, 1, P_SELECTED_GPS_OVERRIDE, D_UNKNOWN, nullptr, 4));
  g_u32Now += 3;
  EXPECT_TRUE(H_DATABASE_bUpdateValueU32(ID_TEST, 2, P_EXTERNAL_GPS));
  BOOLEAN bValid = FALSE;
  EXPECT_EQ(Fetch(ID_TEST, &bValid), 1u);
  EXPECT_TRUE(bValid);
  g_u32Now += 1;  // 4 s old: stale
  EXPECT_EQ(Fetch(ID_TEST, &bValid), 1u);
  EXPECT_FALSE(bValid);
  EXPECT_FALSE(H_DATABASE_bUpdateValueU32(ID_TEST, 2, P_EXTERNAL_GPS));
  EXPECT_EQ(Fetch(ID_TEST, &bValid), 2u);
  EXPECT_TRUE(bValid);
}

TEST_F(DatabaseTest, TimeOutZeroIsNeverValidAndAnyWriterWins) {
  // A new item made with time-out 0 is stale at once and open to every writer.
  EXPECT_FALSE(H_DATABASE_bUpdateEverythingU32(ID_TEST, 1, P_HIGHEST, D_UNKNOWN, nullptr, 0));
  BOOLEAN bValid = TRUE;
  Fetch(ID_TEST, &bValid);
  EXPECT_FALSE(bValid);
  EXPECT_FALSE(H_DATABASE_bUpdateValueU32(ID_TEST, 5, P_UNOWNED));
  EXPECT_EQ(Fetch(ID_TEST), 5u);

  // On an existing item a time-out of 0 in a write keeps the old time-out.
  const FOURCHARID id2 = FOURCHARID_MAKE("STS2");
  H_DATABASE_bUpdateValueU32(id2, 1, P_NORMAL);
  H_DATABASE_bUpdateEverythingU32(id2, 2, P_NORMAL, D_DEPTH, nullptr, 0);
  DB_ATTRIBUTES a{};
  EXPECT_EQ(Fetch(id2, &bValid), 2u);
  EXPECT_TRUE(bValid);
  H_DATABASE_bFetch(id2, nullptr, nullptr, &a);
  EXPECT_EQ(a.u32TimeOut, DB_NEVER_STALE);
  EXPECT_EQ(a.DataType, D_DEPTH);
}

TEST_F(DatabaseTest, FetchOfUnwrittenAndDeletedItems) {
  BOOLEAN bValid = TRUE;
  U32 u32 = 0;
  EXPECT_FALSE(H_DATABASE_bFetchU32(ID_TEST, &u32, &bValid, nullptr));
  EXPECT_FALSE(bValid);

  // A node made by a subscription only is not fetchable.
  EXPECT_TRUE(H_DATABASE_bRegisterForDataWithConditions(ID_TEST, MBOX_A, TRUE, FALSE, FALSE));
  bValid = TRUE;
  EXPECT_FALSE(H_DATABASE_bFetchU32(ID_TEST, &u32, &bValid, nullptr));
  EXPECT_FALSE(bValid);

  // Deleted: not fetchable; a write re-creates it and keeps the subscriber.
  H_DATABASE_bUpdateValueU32(ID_TEST, 4, P_NORMAL);
  Drain(MBOX_A);
  H_DATABASE_vDeleteEntry(ID_TEST);
  EXPECT_FALSE(H_DATABASE_bFetchU32(ID_TEST, &u32, nullptr, nullptr));
  H_DATABASE_bUpdateValueU32(ID_TEST, 5, P_NORMAL);
  EXPECT_EQ(Fetch(ID_TEST), 5u);
  const auto notices = Drain(MBOX_A);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].u32Value, 5u);
}

// A wait for an item ends at the item's first write, made by another thread after other
// items' writes, and at once when the item is there; without a write it ends at its limit.
TEST_F(DatabaseTest, WaitForItemEndsAtItsFirstWrite) {
  const TICKS t0 = TEST_ticksNow();
  EXPECT_FALSE(H_DATABASE_bWaitForItem(ID_TEST, 50));
  EXPECT_GE(TEST_ticksNow() - t0, 50u);
  H_DATABASE_bRegisterForDataWithConditions(ID_TEST, MBOX_A, TRUE, FALSE, FALSE);  // a node, unwritten
  std::thread writer([] {
    L_CLOCK_Sleep(100);
    H_DATABASE_bUpdateValueU32(FOURCHARID_MAKE("SOTH"), 1, P_NORMAL);
    L_CLOCK_Sleep(100);
    H_DATABASE_bUpdateValueU32(ID_TEST, 7, P_NORMAL);
  });
  EXPECT_TRUE(H_DATABASE_bWaitForItem(ID_TEST, 60000));
  EXPECT_EQ(Fetch(ID_TEST), 7u);
  writer.join();
  EXPECT_TRUE(H_DATABASE_bWaitForItem(ID_TEST, 0));
  // Deleted, then written again.
  H_DATABASE_vDeleteEntry(ID_TEST);
  std::thread rewriter([] {
    L_CLOCK_Sleep(100);
    H_DATABASE_bUpdateValueU32(ID_TEST, 8, P_NORMAL);
  });
  H_DATABASE_vWaitForItem(ID_TEST);
  EXPECT_EQ(Fetch(ID_TEST), 8u);
  rewriter.join();
}

// The setting reads give the default only when the item cannot be read: a stale value is
// still the value, and a read never creates or writes the item.
TEST_F(DatabaseTest, SettingReadsFallBackToTheDefaultOnlyWhenUnreadable) {
  EXPECT_EQ(H_DATABASE_u32FetchOr(ID_TEST, 17), 17u);
  EXPECT_EQ(H_DATABASE_s32FetchOr(ID_TEST, -3), -3);
  EXPECT_EQ(H_DATABASE_fFetchOr(ID_TEST, 2.5f), 2.5f);
  EXPECT_EQ(H_DATABASE_bFetchBooleanOr(ID_TEST, TRUE), TRUE);
  EXPECT_FALSE(H_DATABASE_bFetchU32(ID_TEST, nullptr, nullptr, nullptr));

  H_DATABASE_bUpdateEverythingU32(ID_TEST, 0x200, P_NORMAL, D_UNKNOWN, nullptr, 1);
  g_u32Now += 10000;  // stale now
  EXPECT_EQ(H_DATABASE_u32FetchOr(ID_TEST, 17), 0x200u);
  EXPECT_EQ(H_DATABASE_bFetchBooleanOr(ID_TEST, TRUE), FALSE);  // the low byte only
  H_DATABASE_bUpdateValueS32(ID_TEST, -9, P_NORMAL);
  EXPECT_EQ(H_DATABASE_s32FetchOr(ID_TEST, 0), -9);
  H_DATABASE_bUpdateValueFloat(ID_TEST, 0.0f, P_NORMAL);
  EXPECT_EQ(H_DATABASE_fFetchOr(ID_TEST, 2.5f), 0.0f);

  H_DATABASE_vDeleteEntry(ID_TEST);
  EXPECT_EQ(H_DATABASE_u32FetchOr(ID_TEST, 17), 17u);
}

TEST_F(DatabaseTest, NoticesByWantedEvents) {
  H_DATABASE_bRegisterForDataWithConditions(ID_TEST, MBOX_A, TRUE, FALSE, FALSE);  // changes
  H_DATABASE_bRegisterForDataWithConditions(ID_TEST, MBOX_B, FALSE, FALSE, TRUE);  // updates
  H_DATABASE_bUpdateValueU32(ID_TEST, 1, P_NORMAL);
  EXPECT_EQ(Drain(MBOX_A).size(), 1u);  // first write: was invalid, so changed
  EXPECT_EQ(Drain(MBOX_B).size(), 1u);

  // The same value again: only the subscriber wanting updates hears of it.
  H_DATABASE_bUpdateValueU32(ID_TEST, 1, P_NORMAL);
  EXPECT_TRUE(Drain(MBOX_A).empty());
  const auto updates = Drain(MBOX_B);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].id, ID_TEST);
  EXPECT_EQ(updates[0].u32Value, 1u);
  EXPECT_TRUE(updates[0].bValid);

  // A refused write tells nobody (the item is valid).
  H_DATABASE_bUpdateValueU32(ID_TEST, 2, P_DEFAULT_SETTING);
  EXPECT_TRUE(Drain(MBOX_A).empty());
  EXPECT_TRUE(Drain(MBOX_B).empty());

  // The except-variant spares one mailbox.
  H_DATABASE_bUpdateValueU32Except(ID_TEST, 3, P_NORMAL, MBOX_A);
  EXPECT_TRUE(Drain(MBOX_A).empty());
  EXPECT_EQ(Drain(MBOX_B).size(), 1u);
}

TEST_F(DatabaseTest, SecondSubscriptionReplacesWantedEvents) {
  H_DATABASE_bRegisterForDataWithConditions(ID_TEST, MBOX_A, FALSE, FALSE, TRUE);
  H_DATABASE_bRegisterForDataWithConditions(ID_TEST, MBOX_A, TRUE, FALSE, FALSE);
  H_DATABASE_bUpdateValueU32(ID_TEST, 1, P_NORMAL);
  EXPECT_EQ(Drain(MBOX_A).size(), 1u);  // one subscriber, one notice
  H_DATABASE_bUpdateValueU32(ID_TEST, 1, P_NORMAL);
  EXPECT_TRUE(Drain(MBOX_A).empty());  // it no longer wants updates

  H_DATABASE_vUnregisterMailbox(ID_TEST, MBOX_A);
  H_DATABASE_bUpdateValueU32(ID_TEST, 2, P_NORMAL);
  EXPECT_TRUE(Drain(MBOX_A).empty());
}

TEST_F(DatabaseTest, StaleSweepNotifiesOnceAndInvalidSubscribersHearRefusedWrites) {
  H_DATABASE_bRegisterForDataWithConditions(ID_TEST, MBOX_A, TRUE, FALSE, FALSE);  // changes only
  H_DATABASE_bUpdateEverythingU32(ID_TEST, 9, P_NORMAL, D_UNKNOWN, nullptr, 10);
  Drain(MBOX_A);
  g_u32Now += 9;
  H_DATABASE_vSendAllInvalidData();
  EXPECT_TRUE(Drain(MBOX_A).empty());
  g_u32Now += 1;
  H_DATABASE_vSendAllInvalidData();
  auto notices = Drain(MBOX_A);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_FALSE(notices[0].bValid);
  EXPECT_EQ(notices[0].u32Value, 9u);
  H_DATABASE_vSendAllInvalidData();  // already invalid: no second notice
  EXPECT_TRUE(Drain(MBOX_A).empty());

  // Fetch of a stale item: TRUE, its last value, not valid.
  BOOLEAN bValid = TRUE;
  EXPECT_EQ(Fetch(ID_TEST, &bValid), 9u);
  EXPECT_FALSE(bValid);


  // Still marked invalid but made fresh again (a default that makes it never stale): a
  // refused write then notifies only the subscribers that want invalidity.
  DB_ATTRIBUTES never = {D_UNKNOWN, nullptr, DB_NEVER_STALE};
  DB_DATA_TYPE v{};
  H_DATABASE_vReadOrSetDefault(ID_TEST, &v, P_DEFAULT_SETTING, &never);
  H_DATABASE_bRegisterForDataWithConditions(ID_TEST, MBOX_B, FALSE, TRUE, FALSE);
  EXPECT_TRUE(H_DATABASE_bUpdateValueU32(ID_TEST, 4, P_DEFAULT_SETTING));
  EXPECT_TRUE(Drain(MBOX_A).empty());
  notices = Drain(MBOX_B);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_FALSE(notices[0].bValid);
}

TEST_F(DatabaseTest, RelinquishNotifiesAndLetsAnyWriterIn) {
  H_DATABASE_bUpdateValueU32(ID_TEST, 1, P_HIGHEST);
  H_DATABASE_bRegisterForDataWithConditions(ID_TEST, MBOX_A, FALSE, TRUE, FALSE);
  H_DATABASE_bRegisterForDataWithConditions(ID_TEST, MBOX_B, TRUE, FALSE, TRUE);
  H_DATABASE_vRelinquishOwnership(ID_TEST);
  EXPECT_EQ(Drain(MBOX_A).size(), 1u);
  EXPECT_EQ(Drain(MBOX_B).size(), 1u);
  // Relinquished: priority 16, so even the weakest writer is accepted.
  EXPECT_FALSE(H_DATABASE_bUpdateValueU32(ID_TEST, 2, P_UNOWNED));
  EXPECT_EQ(Fetch(ID_TEST), 2u);
}

TEST_F(DatabaseTest, AttributesAttachOnRefusedWriteOnlyWhenNone) {
  H_DATABASE_bUpdateValueU32(ID_TEST, 1, P_HIGHEST);
  H_DATABASE_bUpdateEverythingU32(ID_TEST, 2, P_NORMAL, D_DEPTH, Unit_Metres, 30);
  DB_ATTRIBUTES a{};
  U32 u32 = 0;
  ASSERT_TRUE(H_DATABASE_bFetchU32(ID_TEST, &u32, nullptr, &a));
  EXPECT_EQ(u32, 1u);
  EXPECT_EQ(a.DataType, D_DEPTH);
  EXPECT_EQ(a.ppcText, Unit_Metres);
  EXPECT_EQ(a.u32TimeOut, 30u);
  // Now it has attributes: a second refused write leaves them.
  H_DATABASE_bUpdateValueU32(ID_TEST, 1, P_HIGHEST);
  H_DATABASE_bUpdateEverythingU32(ID_TEST, 2, P_NORMAL, D_SPEED, nullptr, 5);
  ASSERT_TRUE(H_DATABASE_bFetchU32(ID_TEST, &u32, nullptr, &a));
  EXPECT_EQ(a.DataType, D_DEPTH);
}

TEST_F(DatabaseTest, ReadOrSetDefaultReplacesAttributesWithoutNotice) {
  H_DATABASE_bRegisterForDataWithConditions(ID_TEST, MBOX_A, TRUE, TRUE, TRUE);
  DB_ATTRIBUTES a1 = {D_DEPTH, Unit_Feet, 60};
  DB_DATA_TYPE v{};
  v.u32Val = 11;
  H_DATABASE_vReadOrSetDefault(ID_TEST, &v, P_DEFAULT_SETTING, &a1);
  EXPECT_TRUE(Drain(MBOX_A).empty());
  EXPECT_EQ(Fetch(ID_TEST), 11u);

  // Existing: value comes back, all attributes (time-out too) replaced, no notice.
  DB_ATTRIBUTES a2 = {D_SPEED, nullptr, DB_NEVER_STALE};
  DB_DATA_TYPE v2{};
  v2.u32Val = 99;
  H_DATABASE_vReadOrSetDefault(ID_TEST, &v2, P_DEFAULT_SETTING, &a2);
  EXPECT_EQ(v2.u32Val, 11u);
  DB_ATTRIBUTES a{};
  H_DATABASE_bFetch(ID_TEST, nullptr, nullptr, &a);
  EXPECT_EQ(a.DataType, D_SPEED);
  EXPECT_EQ(a.ppcText, nullptr);
  EXPECT_EQ(a.u32TimeOut, DB_NEVER_STALE);
  EXPECT_TRUE(Drain(MBOX_A).empty());
}

TEST_F(DatabaseTest, TypedWritesUseTheWholeHostWord) {
  int anchor = 0;
  H_DATABASE_bUpdateValueVoidPointer(ID_TEST, &anchor, P_NORMAL);
  void* p = nullptr;
  ASSERT_TRUE(H_DATABASE_bFetchVoidPointer(ID_TEST, &p, nullptr, nullptr));
  EXPECT_EQ(p, &anchor);
  // A U32 write over a pointer clears the upper bytes: the same U32 again compares equal.
  EXPECT_FALSE(H_DATABASE_bUpdateValueU32(ID_TEST, 5, P_NORMAL));
  DB_DATA_TYPE v{};
  H_DATABASE_bFetch(ID_TEST, &v, nullptr, nullptr);
  EXPECT_EQ(v.uHostWord, 5u);
  EXPECT_FALSE(H_DATABASE_bUpdateValueFloat(ID_TEST, -1.5f, P_NORMAL));
  float f = 0;
  H_DATABASE_bFetchFloat(ID_TEST, &f, nullptr, nullptr);
  EXPECT_EQ(f, -1.5f);
  EXPECT_FALSE(H_DATABASE_bUpdateValueS32(ID_TEST, -7, P_NORMAL));
  S32 s = 0;
  H_DATABASE_bFetchS32(ID_TEST, &s, nullptr, nullptr);
  EXPECT_EQ(s, -7);
  EXPECT_FALSE(H_DATABASE_bUpdateValueU32(ID_TEST, 0x201, P_NORMAL));
  BOOLEAN b = 9;
  H_DATABASE_bFetchBoolean(ID_TEST, &b, nullptr, nullptr);
  EXPECT_EQ(b, 1);  // the low byte only
}

TEST_F(DatabaseTest, WalkByFirstLetter) {
  const std::vector<FOURCHARID> sIds = {FCID_SLNG, FCID_SMDL, FCID_SUDP, FCID_SIMT, FOURCHARID_MAKE("S000")};
  for (FOURCHARID id : sIds) {
    H_DATABASE_bUpdateValueU32(id, 1, P_NORMAL);
  }
  H_DATABASE_bUpdateValueU32(FCID_CCST, 1, P_NORMAL);
  H_DATABASE_bRegisterForDataWithConditions(FCID_SFVR, MBOX_A, TRUE, FALSE, FALSE);  // node only
  H_DATABASE_vDeleteEntry(FCID_SIMT);

  MULTI_FETCH_CONTROL_STRUCTURE c{};
  c.cMatch = 'S';
  std::vector<FOURCHARID> seen;
  while (H_DATABASE_bFetchNextBeginningWith(&c)) {
    seen.push_back(c.id);
    EXPECT_TRUE(c.bValid);
  }
  EXPECT_EQ(seen.size(), 4u);
  for (FOURCHARID id : {FCID_SLNG, FCID_SMDL, FCID_SUDP, FOURCHARID_MAKE("S000")}) {
    EXPECT_EQ(std::count(seen.begin(), seen.end(), id), 1) << id;
  }
  EXPECT_FALSE(H_DATABASE_bFetchNextBeginningWith(&c));

  MULTI_FETCH_CONTROL_STRUCTURE lower{};
  lower.cMatch = 's';
  EXPECT_FALSE(H_DATABASE_bFetchNextBeginningWith(&lower));
  EXPECT_FALSE(lower.__bNotFirst);
}

TEST_F(DatabaseTest, Replays) {
  H_DATABASE_bUpdateValueU32(FCID_SLNG, 3, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SMDL, 4, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_CCST, 5, P_NORMAL);
  H_DATABASE_bRegisterForDataWithConditions(FCID_SLNG, MBOX_A, FALSE, TRUE, FALSE);
  H_DATABASE_bRegisterForDataWithConditions(FCID_SFVR, MBOX_A, TRUE, TRUE, TRUE);  // not written

  H_DATABASE_vSendMailboxAllRegisteredItems(MBOX_A);
  auto notices = Drain(MBOX_A);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].id, FCID_SLNG);
  EXPECT_EQ(notices[0].u32Value, 3u);

  H_DATABASE_vSendMailboxAllItemsBeginningWith('S', MBOX_B);
  EXPECT_EQ(Drain(MBOX_B).size(), 2u);
  H_DATABASE_vSendMailboxAllItemsBeginningWith(0, MBOX_B);
  EXPECT_EQ(Drain(MBOX_B).size(), 3u);
}

TEST_F(DatabaseTest, HashSpreadsIdsOverBuckets) {
  // Many ids of one namespace: every one stays reachable (chains append at the end).
  std::vector<FOURCHARID> ids;
  for (char a = 'A'; a <= 'Z'; ++a) {
    for (char b = '0'; b <= '9'; ++b) {
      const char text[5] = {'S', 'X', a, b, 0};
      ids.push_back(FOURCHARID_MAKE(text));
    }
  }
  for (size_t i = 0; i < ids.size(); ++i) {
    H_DATABASE_bUpdateValueU32(ids[i], static_cast<U32>(i), P_NORMAL);
  }
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(Fetch(ids[i]), i);
  }
}

TEST_F(DatabaseTest, WalkFollowsTheHashBuckets) {
  // Items come in bucket order, (id ^ id >> 10 ^ id >> 5) & 0x1FF, then in the order their
  // chain got them.
  std::vector<FOURCHARID> written;
  for (FOURCHARID id : {FCID_SLNG, FCID_SMDL, FCID_SUDP, FCID_SUTE, FCID_SIMT, FCID_SFVR, FCID_SAGS, FCID_SAGE,
                        FOURCHARID_MAKE("S000"), FOURCHARID_MAKE("SZZZ")}) {
    written.push_back(id);
    H_DATABASE_bUpdateValueU32(id, 0, P_NORMAL);
  }
  auto bucket = [](FOURCHARID id) { return (id ^ (id >> 10) ^ (id >> 5)) & 0x1FF; };
  std::vector<FOURCHARID> expected = written;
  std::stable_sort(expected.begin(), expected.end(), [&](FOURCHARID a, FOURCHARID b) { return bucket(a) < bucket(b); });
  MULTI_FETCH_CONTROL_STRUCTURE c{};
  c.cMatch = 'S';
  std::vector<FOURCHARID> seen;
  while (H_DATABASE_bFetchNextBeginningWith(&c)) {
    seen.push_back(c.id);
  }
  EXPECT_EQ(seen, expected);
}

TEST_F(DatabaseTest, ConcurrentWritersKeepTheTableWhole) {
  // Eight threads (none of them a task) make new items in the same chains and rewrite one
  // shared item; every item stays reachable and the shared one saw every accepted write.
  H_DATABASE_bRegisterForDataWithConditions(ID_TEST, MBOX_A, FALSE, FALSE, TRUE);
  constexpr int kThreads = 8;
  constexpr int kItems = 140;  // 1,120 new items: within the store's item limit
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kItems; ++i) {
        const FOURCHARID id = FOURCHARID_MAKE("X000") + (static_cast<U32>(t) << 24) + (static_cast<U32>(i) << 8);
        H_DATABASE_bUpdateValueU32(id, static_cast<U32>(i), P_NORMAL);
        H_DATABASE_bUpdateValueU32(ID_TEST, static_cast<U32>(i), P_NORMAL);
        U32 u32 = 0;
        H_DATABASE_bFetchU32(id, &u32, nullptr, nullptr);
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kItems; ++i) {
      const FOURCHARID id = FOURCHARID_MAKE("X000") + (static_cast<U32>(t) << 24) + (static_cast<U32>(i) << 8);
      ASSERT_EQ(Fetch(id), static_cast<U32>(i));
    }
  }
  EXPECT_EQ(Drain(MBOX_A).size(), static_cast<size_t>(kThreads * kItems));
}

TEST(DatabaseFormatTest, DataTypeFormatsAndUnitTexts) {
  EXPECT_EQ(H_DATABASE_DataType(D_UNKNOWN), DF_UNSIGNED32);
  EXPECT_EQ(H_DATABASE_DataType(D_UNITS), DF_ENUMERATED);
  EXPECT_EQ(H_DATABASE_DataType(D_POINTER), DF_VOID_POINTER);
  EXPECT_EQ(H_DATABASE_DataType(D_DEPTH), DF_FLOAT);
  EXPECT_EQ(H_DATABASE_DataType(D_PERCENT), DF_SIGNED32);
  EXPECT_STREQ(H_DATABASE_pcUnitsString(U_FEET, LANGUAGE_ENGLISH), "ft");
  EXPECT_STREQ(H_DATABASE_pcUnitsString(U_CELSIUS, LANGUAGE_ENGLISH), "\xBA" "C");
  EXPECT_STREQ(H_DATABASE_pcUnitsString(U_AMPERES, LANGUAGE_GERMAN), "");
  EXPECT_EQ(std::memcmp(H_DATABASE_pcUnitsString(U_KNOTS, LANGUAGE_ENGLISH_UNICODE), "\0k\0t\0s\0", 8), 0);
}

TEST(DatabaseFormatDeathTest, KindsAndUnitsWithoutEntryAreFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a whole run may have task threads up
  EXPECT_EXIT(H_DATABASE_DataType(D_POSITION), ::testing::ExitedWithCode(10), "");
  EXPECT_EXIT(H_DATABASE_DataType(static_cast<DATA_TYPE>(38)), ::testing::ExitedWithCode(10), "");
  EXPECT_EXIT(H_DATABASE_pcUnitsString(U_MINUTES, 0), ::testing::ExitedWithCode(10), "");
  EXPECT_EXIT(H_DATABASE_pcUnitsString(U_USGAL_PER_HR, 0), ::testing::ExitedWithCode(10), "");
}

TEST_F(DatabaseTest, RelinquishingAnAbsentIdIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a whole run may have task threads up
  EXPECT_EXIT(H_DATABASE_vRelinquishOwnership(ID_TEST), ::testing::ExitedWithCode(10), "");
}

TEST_F(DatabaseTest, CurrentUnitsFollowTheUnitSettings) {
  EXPECT_EQ(H_DATABASE_CurrentUnits(D_DEPTH), U_NONE);
  H_DATABASE_bUpdateValueU32(FCID_SUDP, U_FATHOMS, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SUTE, U_FAHRENHEIT, P_NORMAL);
  EXPECT_EQ(H_DATABASE_CurrentUnits(D_DEPTH), U_FATHOMS);
  EXPECT_EQ(H_DATABASE_CurrentUnits(D_TEMPERATURE_OFFSET), U_FAHRENHEIT);
  EXPECT_EQ(H_DATABASE_CurrentUnits(D_VOLUME), U_NONE);  // no unit setting
  EXPECT_EQ(H_DATABASE_CurrentUnits(D_UNITS), U_NONE);   // outside 3..33
}

TEST_F(DatabaseTest, CheckForValidUnitsActsOnDomesticModelsOnly) {
  const UNIT_TYPE allowed[] = {U_FEET, U_METRES};
  H_DATABASE_bUpdateValueU32(FCID_SUDP, U_FATHOMS, P_NORMAL);
  // SMDL missing: model 593, international.
  H_DATABASE_vCheckForValidUnits(FCID_SUDP, allowed, 2, U_FEET);
  EXPECT_EQ(Fetch(FCID_SUDP), static_cast<U32>(U_FATHOMS));
  H_DATABASE_bUpdateValueU32(FCID_SMDL, 700, P_NORMAL);  // not in the table: domestic
  H_DATABASE_vCheckForValidUnits(FCID_SUDP, allowed, 2, U_FEET);
  EXPECT_EQ(Fetch(FCID_SUDP), static_cast<U32>(U_FEET));
  H_DATABASE_vCheckForValidUnits(FCID_SUDP, allowed, 2, U_METRES);  // allowed: unchanged
  EXPECT_EQ(Fetch(FCID_SUDP), static_cast<U32>(U_FEET));
  H_DATABASE_vCheckForValidUnits(FCID_SUDP, allowed, 0, U_METRES);  // no list: always
  EXPECT_EQ(Fetch(FCID_SUDP), static_cast<U32>(U_METRES));
}

// The store filled up by ANewItemBeyondTheStoresMemoryIsRefusedWithoutWaiting, run by it as a
// program of its own: exit status kFilledAsExpected when it refused new items and kept the old
// ones (a status no test run gives, so a helper that did not run cannot pass).
constexpr int kFilledAsExpected = 3;
TEST_F(DatabaseTest, DISABLED_FillTheStoreAndExit) {
  if (getenv("UNIT_TEST_FILL_STORE") == nullptr) GTEST_SKIP() << "run by ANewItemBeyondTheStoresMemoryIsRefusedWithoutWaiting";
  H_DATABASE_bUpdateValueU32(ID_TEST, 7, P_NORMAL);
  U32 u32Made = 0;
  for (U32 n = 0; n < 50000; ++n) {
    const FOURCHARID id = FOURCHARID_MAKE("S000") + ((n % 36) << 24) + ((n / 36 % 36) << 16) + ((n / 1296) << 8);
    H_DATABASE_bUpdateValueU32(id, n, P_NORMAL);
    U32 u32 = 0;
    if (H_DATABASE_bFetchU32(id, &u32, nullptr, nullptr)) ++u32Made;
  }
  U32 u32 = 0;
  bool bOld = H_DATABASE_bFetchU32(ID_TEST, &u32, nullptr, nullptr) && u32 == 7;
  H_DATABASE_bUpdateValueU32(ID_TEST, 8, P_NORMAL);
  bOld = bOld && H_DATABASE_bFetchU32(ID_TEST, &u32, nullptr, nullptr) && u32 == 8;
  std::_Exit(u32Made > 100 && u32Made < 50000 && bOld ? kFilledAsExpected : 1);
}

// A store that is out of memory, or holds as many items as it makes, refuses a new item
// at once and with a log line, instead of waiting for memory while it holds its lock; the
// items it has keep working. The child runs this program afresh rather than going on after
// fork(): threads of earlier tests may run on, and a forked copy of a threaded process can
// wait for ever on a lock one of them held.
TEST_F(DatabaseTest, ANewItemBeyondTheStoresMemoryIsRefusedWithoutWaiting) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("UNIT_TEST_FILL_STORE", "1", 1);
    execl("/proc/self/exe", "test_system", "--gtest_filter=DatabaseTest.DISABLED_FillTheStoreAndExit",
          "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      FAIL() << "the store waited for memory";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kFilledAsExpected) << "1: no item refused, or the items already made stopped working";
}

}  // namespace
