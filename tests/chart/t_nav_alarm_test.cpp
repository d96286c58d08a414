// Navigation alarms, notes and errors through a test mailbox registered as the alarm task's:
// the raise-once alarms and their dismissal, the arrival timeline and its hand-off to the
// route logic, the AIS alarm text, and the notes' parameter and time-out.
#include "chart/t_nav_alarm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/host_root.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_tables.h"
#include "util/u_wstring.h"

namespace {

using Msgs = std::vector<std::string>;

// What reached the alarm mailbox: "+13 text" for a set, "-13" for a clear. The cancel
// callback of each set is kept so the test can play the angler's dismissal.
struct AlarmLog {
  std::vector<ALARM_CALLBACK*> cancels;
  std::vector<std::string> wide;  // texts of sets posted in a wide language, as bytes
  Msgs Take() {
    Msgs out;
    while (void* pv = L_MBOX_Receive(M_ALARM)) {
      auto* pMsg = static_cast<GENERIC_MESSAGE*>(pv);
      if (pMsg->Cmd == CMD_ID_SET_ALARM) {
        auto* p = static_cast<ALARM_SET_MESSAGE*>(pv);
        out.push_back("+" + std::to_string(p->Priority) + " " + (p->pMessageString ? p->pMessageString : "(null)"));
        cancels.push_back(p->pFunctionAlarmCancel);
        if (U_WSTRING_bIsUnicodeLanguage() && p->pMessageString) {
          wide.emplace_back(p->pMessageString, U_WSTRING_u32w_strlen(p->pMessageString, TRUE));
        }
      } else {
        out.push_back("-" + std::to_string(static_cast<ALARM_CLEAR_MESSAGE*>(pv)->Priority));
      }
      H_MEMORY_vDumpMail(pv);
    }
    return out;
  }
};

// The route logic as the alarm module sees it: counts the hand-offs and reports each done
// at once, as the navigation task does for a leg that advances.
int g_nArrivals = 0;
bool g_bCompleteAtOnce = true;
NAV_COMPLETE_FUNCTION* g_pPending = nullptr;
void Arrival(NAV_COMPLETE_FUNCTION* pComplete) {
  ++g_nArrivals;
  if (g_bCompleteAtOnce) {
    pComplete();
  } else {
    g_pPending = pComplete;
  }
}

class NavAlarm : public ::testing::Test {
 protected:
  void SetUp() override {
    TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    T_NAV_ALARM_vInit();  // as at the navigation task's start: no alarm of an earlier test
    H_DATABASE_bUpdateEverythingU32(FCID_SLNG, LANGUAGE_ENGLISH, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
    U_WSTRING_vUpdateCurrentLanguage();  // not the wide language an earlier test chose
    if (MailboxAtStart()) Mailbox();
    g_nArrivals = 0;
    g_bCompleteAtOnce = true;
    g_pPending = nullptr;
  }
  virtual bool MailboxAtStart() { return true; }
  static void Mailbox() {
    H_DATABASE_bUpdateEverythingU32(FCID_TALR, M_ALARM, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  }
  static void Update(BOOLEAN bOff = FALSE, BOOLEAN bDrift = FALSE, BOOLEAN bPast = FALSE, BOOLEAN bArr = FALSE) {
    T_NAV_vUpdateAlarms(bOff, bDrift, bPast, bArr, Arrival);
  }
  AlarmLog log;
};

TEST_F(NavAlarm, OffCourseAndDriftRaiseOnceAndStayQuietAfterADismissal) {
  struct Case {
    BOOLEAN bOff, bDrift;
    int slot;
    const char* text;
    ALARM_CALLBACK* cancel;
  };
  for (const Case& c : {Case{TRUE, FALSE, 7, "Off Course Alarm", T_NAV_vOffCourseAlarmCancelled},
                        Case{FALSE, TRUE, 12, "Drift Alarm", T_NAV_vDriftAlarmCancelled}}) {
    const std::string set = "+" + std::to_string(c.slot) + " " + c.text;
    const std::string clear = "-" + std::to_string(c.slot);
    for (int i = 0; i < 3; ++i) Update(c.bOff, c.bDrift);
    Update();
    EXPECT_EQ(log.Take(), (Msgs{set, clear})) << c.slot;
    EXPECT_EQ(log.cancels.back(), c.cancel);

    // Dismissed while still off: no second alarm, and no clear when the boat is back.
    Update(c.bOff, c.bDrift);
    c.cancel();
    Update(c.bOff, c.bDrift);
    Update();
    EXPECT_EQ(log.Take(), Msgs{set}) << c.slot;
    Update(c.bOff, c.bDrift);
    EXPECT_EQ(log.Take(), Msgs{set}) << "a new excursion gives a new alarm";
    Update();
    log.Take();
  }
}

TEST_F(NavAlarm, OffCourseAndDriftSoundTheirOwnBursts) {
  Update(TRUE, TRUE);
  int n = 0;
  while (void* pv = L_MBOX_Receive(M_ALARM)) {
    auto* p = static_cast<ALARM_SET_MESSAGE*>(pv);
    EXPECT_EQ(p->InitialToneID, TONE_USE_CUSTOM);
    EXPECT_EQ(p->pInitialCustomTone, &OffCourseTone);
    EXPECT_EQ(p->pReminderCustomTone, &OffCourseReminderTone);
    ++n;
    H_MEMORY_vDumpMail(pv);
  }
  EXPECT_EQ(n, 2);
  EXPECT_EQ(OffCourseTone.tone[1].ticksToneDuration, 400u);
  EXPECT_EQ(OffCourseReminderTone.tone[1].ticksSpaceDuration, 1500u);
}

TEST_F(NavAlarm, ArrivalIsTakenDownAndHandedOnTheFifthUpdateAfterIt) {
  Update(FALSE, FALSE, FALSE, TRUE);
  EXPECT_EQ(log.Take(), Msgs{"+10 Arrival Alarm"});
  for (int i = 1; i <= 4; ++i) Update(FALSE, FALSE, FALSE, TRUE);
  EXPECT_EQ(g_nArrivals, 0);
  EXPECT_EQ(log.Take(), Msgs{});
  Update(FALSE, FALSE, FALSE, TRUE);
  EXPECT_EQ(g_nArrivals, 1);
  EXPECT_EQ(log.Take(), Msgs{"-10"});
  // Completed at once: re-armed, so the next leg's arrival raises again.
  Update(FALSE, FALSE, FALSE, TRUE);
  EXPECT_EQ(log.Take(), Msgs{"+10 Arrival Alarm"});
}

TEST_F(NavAlarm, ADismissalHandsOnAtOnceAndTheExpiryNeverCallsASecondTime) {
  g_bCompleteAtOnce = false;  // the route logic has not reported back yet
  Update(FALSE, FALSE, TRUE, TRUE);
  EXPECT_EQ(log.Take(), Msgs{"+9 Past Waypoint"}) << "past waypoint wins";
  Update(FALSE, FALSE, TRUE, FALSE);
  Update(FALSE, FALSE, TRUE, FALSE);
  log.cancels.back()();  // the angler dismisses it (alarm task's thread)
  EXPECT_EQ(g_nArrivals, 1);
  log.cancels.back()();  // a replacement calls back again: still one hand-off
  for (int i = 0; i < 6; ++i) Update(FALSE, FALSE, TRUE, FALSE);
  EXPECT_EQ(g_nArrivals, 1);
  EXPECT_EQ(log.Take(), Msgs{}) << "no clear and no new alarm before the route logic reports";
  g_pPending();
  Update(FALSE, FALSE, TRUE, FALSE);
  EXPECT_EQ(log.Take(), Msgs{"+9 Past Waypoint"});
}

// The alarm task's dismissal and the navigation task's expiry racing for the same alarm hand
// it on once.
std::atomic<int> g_nRaceArrivals{0};
std::atomic<NAV_COMPLETE_FUNCTION*> g_pRaceComplete{nullptr};

TEST_F(NavAlarm, ADismissalRacingTheExpiryHandsOnOnce) {
  std::atomic<int>& nArrivals = g_nRaceArrivals;
  // The route logic reports back after the race (reporting inside the hand-on would let the
  // racing update, whose arrival flag was worked out before, raise the next alarm at once).
  NAV_ARRIVAL_FUNCTION* pfn = [](NAV_COMPLETE_FUNCTION* pComplete) {
    g_nRaceArrivals.fetch_add(1);
    g_pRaceComplete = pComplete;
  };
  for (int round = 1; round <= 200; ++round) {
    for (int i = 0; i < 5; ++i) T_NAV_vUpdateAlarms(FALSE, FALSE, FALSE, TRUE, pfn);
    std::atomic<bool> go{false};
    std::thread angler([&] {
      while (!go.load()) {
      }
      T_NAV_vArrivalAlarmCancelled();
    });
    go = true;
    T_NAV_vUpdateAlarms(FALSE, FALSE, FALSE, TRUE, pfn);  // the fifth update after the raise
    angler.join();
    ASSERT_EQ(nArrivals.load(), round);
    ASSERT_NE(g_pRaceComplete.load(), nullptr);
    g_pRaceComplete.exchange(nullptr)();
    T_NAV_vUpdateAlarms(FALSE, FALSE, FALSE, FALSE, pfn);
    log.Take();
  }
}

// Early in start-up the alarm task has not published its mailbox yet.
class NavAlarmEarly : public NavAlarm {
  bool MailboxAtStart() override { return false; }
};

TEST_F(NavAlarmEarly, WithoutTheAlarmMailboxTheStateStillMoves) {
  Update(TRUE);
  EXPECT_EQ(log.Take(), Msgs{});
  Mailbox();
  Update();
  EXPECT_EQ(log.Take(), Msgs{"-7"}) << "the alarm counted as raised";
}

TEST_F(NavAlarm, AisAlarmNamesTheTargetAndADismissalSilencesItsClear) {
  T_NMEA_vAisInit();
  AISPOOL* pPool = T_NMEA_pGetAisPool();
  pPool->NumOfTargets = 2;
  pPool->TargetStruct[0].aisInfo.MMSI = 123456789;
  pPool->TargetStruct[1].aisInfo.MMSI = 987;
  ais_DeviceInfo* a = &pPool->TargetStruct[0];
  ais_DeviceInfo* b = &pPool->TargetStruct[1];

  T_NAV_vUpdateAisAlarm(TRUE, a);
  T_NAV_vUpdateAisAlarm(TRUE, a);
  EXPECT_EQ(log.Take(), Msgs{"+15 AIS Alarm for <123456789>"}) << "the whole text, once";
  EXPECT_EQ(std::string(a->sAlarmString), "AIS Alarm for <12345") << "the record's copy is cut to its field";
  T_NAV_vUpdateAisAlarm(FALSE, a);
  EXPECT_EQ(log.Take(), Msgs{"-15"});

  // b's alarm replaces a's; the replacement's callback marks both dismissed.
  T_NAV_vUpdateAisAlarm(TRUE, a);
  T_NAV_vUpdateAisAlarm(TRUE, b);
  const Msgs sets = log.Take();
  EXPECT_EQ(sets, (Msgs{"+15 AIS Alarm for <123456789>", "+15 AIS Alarm for <987>"}));
  log.cancels.front()();
  EXPECT_TRUE(a->bAisAlarmCleared && b->bAisAlarmCleared);
  T_NAV_vUpdateAisAlarm(FALSE, a);
  T_NAV_vUpdateAisAlarm(FALSE, b);
  EXPECT_EQ(log.Take(), Msgs{});
  EXPECT_FALSE(a->bAisAlarmCleared || b->bAisAlarmCleared);
}

TEST_F(NavAlarm, AisAlarmTextInAWideLanguage) {
  H_DATABASE_bUpdateEverythingU32(FCID_SLNG, 26, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
  U_WSTRING_vUpdateCurrentLanguage();
  T_NMEA_vAisInit();
  AISPOOL* pPool = T_NMEA_pGetAisPool();
  pPool->NumOfTargets = 1;
  pPool->TargetStruct[0].aisInfo.MMSI = 366123456;
  T_NAV_vUpdateAisAlarm(TRUE, &pPool->TargetStruct[0]);
  log.Take();
  ASSERT_EQ(log.wide.size(), 1u);
  std::string expected;
  for (char c : std::string("AIS Alarm for <366123456>")) expected += std::string{'\0', c};
  EXPECT_EQ(log.wide[0], expected);
  const char* rec = pPool->TargetStruct[0].sAlarmString;
  EXPECT_EQ(rec[18], 0);
  EXPECT_EQ(rec[19], 0);
  EXPECT_EQ(std::string(rec, 2), std::string("\0A", 2)) << "the record keeps a cut wide copy";
}

// ---- Notes and errors.

const char* const kCopied[27] = {"Total {XXX} items copied."};
const char* const kPlain[27] = {"Nothing to replace"};
const char* const kOpen[27] = {"Cut {here"};
const char* const kError[27] = {"GPS Fix required for this operation"};

TEST_F(NavAlarm, NoteTextsTakeTheirParameter) {
  struct Case {
    const char* const* msg;
    const char* param;
    const char* shown;
  } cases[] = {
      {kCopied, "12", "Total 12 items copied."},
      {kCopied, nullptr, "Total  items copied."},
      {kPlain, "12", "Nothing to replace"},
      {kOpen, "X", "Cut X"},
  };
  for (const Case& c : cases) {
    T_NAV_vSetNavUINote(c.msg, c.param, FALSE);
    EXPECT_EQ(log.Take(), Msgs{std::string("+13 ") + c.shown});
  }
  // A parameter too long for the note is cut, never overrun.
  const std::string longName(400, 'n');
  T_NAV_vSetNavUINote(kCopied, longName.c_str(), FALSE);
  const Msgs m = log.Take();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].size(), std::string("+13 ").size() + 254);
}

TEST_F(NavAlarm, WideLanguageNotesKeepAPlaceholderWithoutParameter) {
  H_DATABASE_bUpdateEverythingU32(FCID_SLNG, 26, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
  U_WSTRING_vUpdateCurrentLanguage();
  ASSERT_TRUE(U_WSTRING_bIsUnicodeLanguage());
  char acWide[64] = {};
  U_WSTRING_vAscii2Unicode(acWide, "Total {XXX} items copied.", 0, TRUE);
  const char* const wideMsg[27] = {acWide, acWide, acWide, acWide, acWide, acWide, acWide, acWide, acWide,
                                   acWide, acWide, acWide, acWide, acWide, acWide, acWide, acWide, acWide,
                                   acWide, acWide, acWide, acWide, acWide, acWide, acWide, acWide, acWide};
  auto narrow = [](const std::string& w) {
    std::string s;
    for (size_t i = 1; i < w.size(); i += 2) s += w[i];
    return s;
  };
  // Every note shows the one note buffer: read each before the next post.
  T_NAV_vSetNavUINote(wideMsg, nullptr, FALSE);
  log.Take();
  T_NAV_vSetNavUINote(wideMsg, "7", FALSE);
  log.Take();
  char acName[16] = {};
  U_WSTRING_vAscii2Unicode(acName, "Dock", 0, TRUE);
  T_NAV_vSetNavUINote(wideMsg, acName, TRUE);
  log.Take();
  T_NAV_vSetNavUINoteWithTimeout(wideMsg, acName, 2, TRUE);  // the name flag comes last
  log.Take();
  ASSERT_EQ(log.wide.size(), 4u);
  EXPECT_EQ(narrow(log.wide[0]), "Total {XXX} items copied.");
  EXPECT_EQ(narrow(log.wide[1]), "Total 7 items copied.");
  EXPECT_EQ(narrow(log.wide[2]), "Total Dock items copied.");
  EXPECT_EQ(narrow(log.wide[3]), "Total Dock items copied.");
}

TEST_F(NavAlarm, NotesTimeOutOnTheirTickUnlessDismissedOrReplacedByAnError) {
  T_NAV_vSetNavUINote(kCopied, "1", FALSE);
  for (int i = 1; i <= 4; ++i) Update();
  EXPECT_EQ(log.Take(), Msgs{"+13 Total 1 items copied."});
  Update();
  EXPECT_EQ(log.Take(), Msgs{"-13"}) << "taken down on the fifth update";

  T_NAV_vSetNavUINoteWithTimeout(kCopied, "2", 2, FALSE);
  Update();
  Update();
  EXPECT_EQ(log.Take(), (Msgs{"+13 Total 2 items copied.", "-13"}));

  // Dismissing the only note stops its countdown.
  T_NAV_vSetNavUINote(kCopied, "3", FALSE);
  log.Take();
  log.cancels.back()();
  for (int i = 0; i < 8; ++i) Update();
  EXPECT_EQ(log.Take(), Msgs{});

  // An error over a note: the note's callback (run by the alarm task as the error replaces
  // it) stops the countdown, so the error stays.
  T_NAV_vSetNavUINote(kCopied, "4", FALSE);
  T_NAV_vSetNavUIError(kError);
  const Msgs m = log.Take();
  EXPECT_EQ(m, (Msgs{"+13 Total 4 items copied.", "+13 GPS Fix required for this operation"}));
  log.cancels[log.cancels.size() - 2]();
  for (int i = 0; i < 8; ++i) Update();
  EXPECT_EQ(log.Take(), Msgs{});
}

TEST_F(NavAlarm, ErrorsReplaceEachOtherAndClearTakesTheSlotDown) {
  T_NAV_vSetNavUIError(kError);
  T_NAV_vSetNavUIError(kError);
  EXPECT_EQ(log.Take(), (Msgs{"+13 GPS Fix required for this operation", "-13",
                              "+13 GPS Fix required for this operation"}));
  log.cancels.back()();  // dismissed: the next error sends no clear first
  T_NAV_vSetNavUIError(kError);
  EXPECT_EQ(log.Take(), Msgs{"+13 GPS Fix required for this operation"});
  T_NAV_vSetNavUINote(kPlain, nullptr, FALSE);
  T_NAV_vClearNavUIError();
  EXPECT_EQ(log.Take(), (Msgs{"+13 Nothing to replace", "-13"}));
}

TEST_F(NavAlarmEarly, NotesWithoutMailboxCountButShowNothing) {
  T_NAV_vSetNavUINote(kCopied, "1", FALSE);
  Mailbox();
  for (int i = 0; i < 5; ++i) Update();
  EXPECT_EQ(log.Take(), Msgs{"-13"});
}

}  // namespace
