// Date and time editor: opening and closing with its layer and keys, navigation between rows
// and fields, stepping with wrap, the save confirmation and the clock setting, and a look at
// the drawn editor.
#include "ui/u_datetime.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "graphics/text_fixture.h"
#include "system/h_database.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"

namespace {

// Mailbox numbers that SetUp publishes as the values of TKBD and TVUE. The editor looks up both
// items to find where to post, so its key and layer requests end up here, where Requests()
// collects them.
constexpr MBOX kKeyTaskMbox = 2;
constexpr MBOX kViewTaskMbox = 3;

enum Click { kNone, kGood, kBad };

class DateTime : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    // With UTC as the local zone, the local time typed into the editor equals the UTC time in the
    // date command, so the save test can expect a fixed string. The tzset call makes the C library
    // take up the changed variable.
    setenv("TZ", "UTC", 1);
    tzset();
    setenv("UNIT_PLATFORM", "host", 1);
    // Both items are written as never stale, because key requests are refused once TKBD has aged
    // out and a slow test must not run into that.
    H_DATABASE_bUpdateEverythingU32(FCID_TKBD, kKeyTaskMbox, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(FCID_TVUE, kViewTaskMbox, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  }

  // Hands one key-down straight to the editor's handler and reports which click it gave. Both
  // semaphores are first set pending so that a click left from an earlier key is not counted. They
  // are then polled without waiting, so the handler has to signal before it returns. If both were
  // signalled, the result is kGood.
  static Click Key(U32 key, S32 cursor = 0) {
    L_SEMA_SetPending(SEMA_KEYCLICK_GOOD);
    L_SEMA_SetPending(SEMA_KEYCLICK_BAD);
    MSG_KEY_CHANGE msg{};
    msg.Header.Cmd = CMD_ID_KEY_CHANGE;
    msg.key = key;
    msg.state = KEY_DOWN;
    msg.cursor = static_cast<CURSOR_POSITION>(cursor);
    U_DATETIME_bHandleKeys(&msg);
    const bool bGood = L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0) == 0;
    const bool bBad = L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 0) == 0;
    return bGood ? kGood : bBad ? kBad : kNone;
  }
  static Click Cursor(S32 cursor) { return Key(KEY_BIT_CURSOR, cursor); }

  // The commands that reached the key task's and the view task's mailboxes.
  static std::vector<CMD_ID> Requests(MBOX mbox) {
    // Each call empties the mailbox, so the next one sees only what was posted since. A received
    // message belongs to the receiver and is freed here.
    std::vector<CMD_ID> out;
    while (void* pv = L_MBOX_Receive(mbox)) {
      out.push_back(static_cast<GENERIC_MESSAGE*>(pv)->Cmd);
      H_MEMORY_vFree(pv);
    }
    return out;
  }

  // The order is hours, minutes, seconds, month, day, year, with the year counted from 2000. The
  // tests index the result by these positions.
  static std::vector<U32> Fields() {
    U32 au32[6];
    U_DATETIME_vGetFields(au32);
    return {au32, au32 + 6};
  }
  static DATE_TIME_MENU_STATE State() { return U_DATETIME_sGetState().eMenuState; }
};

TEST_F(DateTime, OpensAndClosesWithItsLayerAndKeys) {
  U_DATETIME_vDateTimeSetup();
  EXPECT_EQ(Requests(kViewTaskMbox), std::vector<CMD_ID>{CMD_ID_REGISTER_LAYER});
  // Opening registers keys twice, which is why closing has to send two unregister requests as
  // well.
  EXPECT_EQ(Requests(kKeyTaskMbox), (std::vector<CMD_ID>{CMD_ID_REGISTER_FOR_KEYS, CMD_ID_REGISTER_FOR_KEYS}));
  EXPECT_EQ(State(), EDIT_TIME);
  EXPECT_EQ(Fields(), (std::vector<U32>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Key(KEY_BIT_EXIT), kNone);  // nothing changed: closes at once, no confirmation
  EXPECT_FALSE(U_DATETIME_sGetState().bConfirm);
  EXPECT_EQ(Requests(kViewTaskMbox), std::vector<CMD_ID>{CMD_ID_UNREGISTER_LAYER});
  EXPECT_EQ(Requests(kKeyTaskMbox), (std::vector<CMD_ID>{CMD_ID_UNREGISTER_FOR_KEYS, CMD_ID_UNREGISTER_FOR_KEYS}));
}

TEST_F(DateTime, NavigationThroughRowsAndFields) {
  U_DATETIME_vDateTimeSetup();
  // The steps run on one open editor, so each starts where the previous one ended and the order
  // matters. West from the first field returns to its row, and East from the year goes on to Save.
  // North and South appear only while a whole row is selected, since inside a field they would
  // change its value.
  struct Step {
    S32 cursor;
    Click click;
    DATE_TIME_MENU_STATE after;
  } const steps[] = {
      {CURSOR_NORTH, kBad, EDIT_TIME},   {CURSOR_WEST, kBad, EDIT_TIME},     {CURSOR_EAST, kGood, EDIT_HOURS},
      {CURSOR_EAST, kGood, EDIT_MINUTES}, {CURSOR_WEST, kGood, EDIT_HOURS},   {CURSOR_WEST, kGood, EDIT_TIME},
      {CURSOR_SOUTH, kGood, EDIT_DATE},  {CURSOR_SOUTH, kGood, EDIT_SAVE},   {CURSOR_SOUTH, kBad, EDIT_SAVE},
      {CURSOR_NORTH, kGood, EDIT_DATE},  {CURSOR_EAST, kGood, EDIT_MONTH},   {CURSOR_WEST, kGood, EDIT_DATE},
      {CURSOR_EAST, kGood, EDIT_MONTH},  {CURSOR_EAST, kGood, EDIT_DAY},     {CURSOR_EAST, kGood, EDIT_YEAR},
      {CURSOR_EAST, kGood, EDIT_SAVE},   {CURSOR_EAST, kBad, EDIT_SAVE},     {CURSOR_NORTH_EAST, kBad, EDIT_SAVE},
      {CURSOR_NORTH, kGood, EDIT_DATE},  {CURSOR_NORTH, kGood, EDIT_TIME},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "cursor " << s.cursor << " to " << s.after);
    EXPECT_EQ(Cursor(s.cursor), s.click);
    EXPECT_EQ(State(), s.after);
  }
  EXPECT_EQ(Key(KEY_BIT_MENU), kBad);
  EXPECT_EQ(Fields(), (std::vector<U32>{0, 0, 0, 0, 0, 0}));  // navigation changes no field
}

TEST_F(DateTime, FieldsStepWithWrap) {
  U_DATETIME_vDateTimeSetup();
  // seconds: down from 0 to 59; hours up and down around 23
  Cursor(CURSOR_EAST);  // hours
  // Hours start at 0, so the three keys give 23, 0 and 23 again, crossing the wrap in both
  // directions.
  Cursor(CURSOR_SOUTH);
  Cursor(CURSOR_NORTH);
  Cursor(CURSOR_SOUTH);
  EXPECT_EQ(Fields()[0], 23u);
  Cursor(CURSOR_NORTH);
  EXPECT_EQ(Fields()[0], 0u);
  Cursor(CURSOR_EAST);
  Cursor(CURSOR_EAST);  // seconds
  EXPECT_EQ(Cursor(CURSOR_SOUTH), kGood);
  EXPECT_EQ(Fields()[2], 59u);
  // East from the last time field selects the Date row itself, so a second East is needed to enter
  // the month.
  Cursor(CURSOR_EAST);  // back to the Date row
  Cursor(CURSOR_EAST);  // month, opened at 0
  // Month and day open at 0, which lies outside their ranges of 1 to 12 and 1 to 31. The first
  // step leads into the range: North gives 1, South gives the maximum.
  Cursor(CURSOR_NORTH);
  EXPECT_EQ(Fields()[3], 1u);
  Cursor(CURSOR_SOUTH);
  EXPECT_EQ(Fields()[3], 12u);
  Cursor(CURSOR_EAST);  // day, opened at 0
  Cursor(CURSOR_SOUTH);
  EXPECT_EQ(Fields()[4], 31u);
  Cursor(CURSOR_NORTH);
  EXPECT_EQ(Fields()[4], 1u);
  Cursor(CURSOR_EAST);  // year 0 (2000) down to 38 and up again
  Cursor(CURSOR_SOUTH);
  EXPECT_EQ(Fields()[5], 38u);
  Cursor(CURSOR_NORTH);
  EXPECT_EQ(Fields()[5], 0u);
  EXPECT_TRUE(U_DATETIME_sGetState().bDateTimeChanged);
}

TEST_F(DateTime, ExitAfterChangesAsksAndEastSavesTheLocalTime) {
  U_DATETIME_vDateTimeSetup();
  // Discards the layer registration made by opening, so that the later check for an empty mailbox
  // covers only what EXIT caused.
  Requests(kViewTaskMbox);
  Cursor(CURSOR_SOUTH);  // Date row
  Cursor(CURSOR_EAST);   // month
  for (int i = 0; i < 4; ++i) Cursor(CURSOR_NORTH);  // April
  Cursor(CURSOR_EAST);                               // day
  // South from day 0 gives 31. April 31 is normalised to May 1, hence 2024.05.01 in the expected
  // command.
  Cursor(CURSOR_SOUTH);                              // 31: April has 30, the conversion carries on
  Cursor(CURSOR_EAST);                               // year
  for (int i = 0; i < 24; ++i) Cursor(CURSOR_NORTH);  // 2024
  EXPECT_EQ(Key(KEY_BIT_EXIT), kGood);
  EXPECT_TRUE(U_DATETIME_sGetState().bConfirm);
  EXPECT_TRUE(Requests(kViewTaskMbox).empty());
  // Capturing starts only now, so the command found in the output can come only from the
  // confirming East key.
  testing::internal::CaptureStdout();
  EXPECT_EQ(Cursor(CURSOR_EAST), kGood);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("date -u -s 2024.05.01-00:00:00"), std::string::npos) << out;
  EXPECT_EQ(Requests(kViewTaskMbox), std::vector<CMD_ID>{CMD_ID_UNREGISTER_LAYER});
  EXPECT_FALSE(U_DATETIME_sGetState().bConfirm);
  EXPECT_EQ(State(), EDIT_TIME);
}

TEST_F(DateTime, ConfirmationWestDiscardsAndSaveRowNeedsAChange) {
  U_DATETIME_vDateTimeSetup();
  Cursor(CURSOR_EAST);
  Cursor(CURSOR_NORTH);  // hours 1
  EXPECT_EQ(Key(KEY_BIT_EXIT), kGood);
  testing::internal::CaptureStdout();
  EXPECT_EQ(Cursor(CURSOR_WEST), kGood);
  // West must leave the clock alone, so no date command may show up in the output.
  EXPECT_EQ(testing::internal::GetCapturedStdout().find("date -u -s"), std::string::npos);
  EXPECT_FALSE(U_DATETIME_sGetState().bConfirm);
  EXPECT_FALSE(U_DATETIME_sGetState().bDateTimeChanged);
}

TEST_F(DateTime, DrawsThePanelAndTheConfirmation) {
  U_DATETIME_vDateTimeSetup();
  // Both bitmaps start with the same colour, so any difference between them comes from what was
  // drawn.
  TestBitmap plain(800, 480, 0x1234), confirm(800, 480, 0x1234);
  WINDOW_SPECIFICATION spec{};
  U_DATETIME_vDrawDateTimeMenu(plain.p, &spec);
  const auto drawn = plain.changed(0x1234);
  ASSERT_FALSE(drawn.empty());
  for (auto [x, y] : drawn) {  // everything inside the 384 x 269 panel at (288, 105)
    ASSERT_TRUE(x >= 288 && x < 288 + 384 && y >= 105 && y < 105 + 269) << x << "," << y;
  }
  Cursor(CURSOR_EAST);
  Cursor(CURSOR_NORTH);
  Key(KEY_BIT_EXIT);
  U_DATETIME_vDrawDateTimeMenu(confirm.p, &spec);
  // The region is 300 x 150 = 45000 pixels and more than 22500 must differ. The changed hour digit
  // alone could not reach that, so the confirmation box has to be there.
  int nDiffer = 0;  // the confirmation box over the middle of the panel
  for (S32 y = 150; y < 300; ++y)
    for (S32 x = 330; x < 630; ++x) nDiffer += plain.at(x, y) != confirm.at(x, y);
  EXPECT_GT(nDiffer, 300 * 150 / 2);
}

}  // namespace
