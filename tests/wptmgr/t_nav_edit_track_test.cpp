// Track appearance pages: the rows each page shows as visibility and style change, the
// clicks of steps and refusals, the Random colour choice, what a save writes and in which
// order, EXIT with and without changes, and the edit-track page's name, style and save.
#include "nav_edit_fixture.h"

#include <memory>

#include "nav/t_nav_twr_track.h"
#include "nav/u_nav_track.h"

namespace {

class TrackPages : public NavEditTest {
 protected:
  static constexpr MBOX kNotices = 20;  // receives the settings' change notices

  // The settings written since the last call, in order.
  static std::vector<FOURCHARID> Written() {
    std::vector<FOURCHARID> out;
    while (void* pv = L_MBOX_Receive(kNotices)) {
      out.push_back(static_cast<MESSAGE_NEW_DATA*>(pv)->FourCharId);
      H_MEMORY_vFree(pv);
    }
    return out;
  }

  static void Watch(std::initializer_list<FOURCHARID> ids) {
    for (FOURCHARID id : ids) H_DATABASE_bRegisterForDataWithConditions(id, kNotices, TRUE, FALSE, TRUE);
  }
};

constexpr FOURCHARID kCurrentTrackItems[] = {FCID_SCTV, FCID_SNCP, FCID_SNCC};

TEST_F(TrackPages, CurrentTrackHiddenShowsOnlyVisibilityAndSave) {
  H_DATABASE_bUpdateValueBoolean(FCID_SCTV, TRUE, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SNCP, 2, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SNCC, 9, P_NORMAL);
  T_NAV_EDIT_vCurrentTrackAppearanceSetup();
  EXPECT_TRUE(Up().good);  // nothing above Visibility
  KeyResult r = Left();    // hide
  EXPECT_TRUE(r.good && !r.bad);
  r = Left();  // already hidden: refused, then the accepted click
  EXPECT_TRUE(r.bad && r.good);
  Down();                   // straight to Save
  Up();                     // back to Visibility
  EXPECT_TRUE(Left().bad);  // still on Visibility
  Down();
  Watch({FCID_SCTV, FCID_SNCP, FCID_SNCC});
  r = Right();  // save
  EXPECT_TRUE(r.good && !r.bad);
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
  EXPECT_EQ(Written(), std::vector<FOURCHARID>{FCID_SCTV});
  EXPECT_FALSE(H_DATABASE_bFetchBooleanOr(FCID_SCTV, TRUE));
}

TEST_F(TrackPages, CurrentTrackSavesStyleBeforeColourAndLeavesVisibility) {
  H_DATABASE_bUpdateValueU32(FCID_SNCP, 3, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SNCC, 9, P_NORMAL);
  T_NAV_EDIT_vCurrentTrackAppearanceSetup();  // SCTV absent: visible
  Down();
  EXPECT_TRUE(Right().bad);  // style 3 is the last
  EXPECT_TRUE(Left().good);  // 2
  Down();
  EXPECT_TRUE(Right().good);  // right lowers the colour: 8
  Watch({FCID_SCTV, FCID_SNCP, FCID_SNCC});
  Down();
  EXPECT_TRUE(Down().bad);  // Save: down and left are refused here
  EXPECT_TRUE(Left().bad);
  Right();
  EXPECT_EQ(Written(), (std::vector<FOURCHARID>{FCID_SNCP, FCID_SNCC}));
  EXPECT_EQ(U32Item(FCID_SNCP), 2u);
  EXPECT_EQ(U32Item(FCID_SNCC), 8u);
}

TEST_F(TrackPages, StyleZeroHasNoColourRowOnEitherPage) {
  H_DATABASE_bUpdateValueU32(FCID_SNDS, 1, P_NORMAL);
  T_NAV_EDIT_vTrackDefaultsSetup();
  Down();
  EXPECT_TRUE(Left().good);  // style 0
  EXPECT_TRUE(Left().bad);
  Down();                    // to Save, not Color
  Watch({FCID_SNDV, FCID_SNDS, FCID_SNRC, FCID_SNDC});
  EXPECT_TRUE(Down().good);  // the defaults page's Save row takes down and left with the good click
  EXPECT_TRUE(Left().good);
  Up();                      // back to Style
  Left();                    // refused at 0: still on Style, still 0
  Down();
  Right();
  EXPECT_EQ(Written(), std::vector<FOURCHARID>{FCID_SNDS});
  EXPECT_EQ(U32Item(FCID_SNDS), 0u);
}

TEST_F(TrackPages, DefaultsRandomColourIsTheChoiceAfterWhite) {
  H_DATABASE_bUpdateValueU32(FCID_SNDS, 2, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SNRC, 15, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SNDC, 15, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SNDV, 0xFFFFFFFF, P_NORMAL);
  T_NAV_EDIT_vTrackDefaultsSetup();
  Down();
  Down();
  EXPECT_TRUE(Left().good);  // choice 16: Random
  EXPECT_TRUE(Left().bad);   // nothing beyond Random
  Down();
  Right();  // save while Random is on
  EXPECT_EQ(U32Item(FCID_SNRC), 16u);
  EXPECT_LT(U32Item(FCID_SNDC), 15u);

  T_NAV_EDIT_vTrackDefaultsSetup();
  Down();
  Down();
  EXPECT_TRUE(Right().good);  // back to white, Random off
  Down();
  Right();
  EXPECT_EQ(U32Item(FCID_SNRC), 15u);
  EXPECT_EQ(U32Item(FCID_SNDC), 15u);
}

TEST_F(TrackPages, DefaultsSavingOnlyAHiddenVisibilityWritesNothingElse) {
  H_DATABASE_bUpdateValueU32(FCID_SNDV, 0xFFFFFFFF, P_NORMAL);
  T_NAV_EDIT_vTrackDefaultsSetup();
  Left();
  Down();  // Style: the defaults page shows it also for hidden tracks
  Down();  // style 0 (absent): Save
  Watch({FCID_SNDV, FCID_SNDS, FCID_SNRC, FCID_SNDC});
  Right();
  EXPECT_EQ(Written(), std::vector<FOURCHARID>{FCID_SNDV});
  EXPECT_EQ(U32Item(FCID_SNDV), 0u);
}

TEST_F(TrackPages, ExitAsksOnlyWithChangesAndNoDropsThem) {
  T_NAV_EDIT_vCurrentTrackAppearanceSetup();
  KeyResult r = Exit();
  EXPECT_TRUE(r.good && r.consumed);
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
  EXPECT_FALSE(ConfirmationShown());

  T_NAV_EDIT_vCurrentTrackAppearanceSetup();
  Left();
  r = Exit();
  EXPECT_TRUE(r.good);
  EXPECT_TRUE(ConfirmationShown());
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_CURRENT_TRACK_APPEARANCE);
  Watch({FCID_SCTV, FCID_SNCP, FCID_SNCC});
  T_NAV_vETCancel();  // the box's No
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
  EXPECT_TRUE(Written().empty());

  T_NAV_EDIT_vCurrentTrackAppearanceSetup();
  Left();
  Exit();
  T_NAV_vECTSave();  // the box's Yes
  EXPECT_EQ(Written(), std::vector<FOURCHARID>{FCID_SCTV});
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
}

// ---- Edit track ----------------------------------------------------------------------------------

std::vector<U32> g_saved, g_cancelled;
void OnSave(U32 u32Index) { g_saved.push_back(u32Index); }
void OnCancel(U32 u32Index) { g_cancelled.push_back(u32Index); }

class EditTrack : public TrackPages {
 protected:
  void SetUp() override {
    TrackPages::SetUp();
    g_saved.clear();
    g_cancelled.clear();
    auto pTrack = std::make_unique<TRACK>();
    U_NAV_vClearTrack(&pTrack->sHeader);
    U_NAV_vAddTrackPoint(pTrack.get(), {100, 200}, 0, FALSE);
    U_NAV_vAddTrackPoint(pTrack.get(), {150, 260}, 9, FALSE);
    ASSERT_EQ(T_NAV_nAddTrack(pTrack.get(), 1700000000, "AB", FALSE), 0);
    T_NAV_bSetTrackStyle(0, TRACK_STYLE_THIN_LINE);
    T_NAV_bSetTrackColor(0, 4);
    T_NAV_vSetTrackVisibility(0, TRUE);
  }
};

TEST_F(EditTrack, NameStepsThroughTheAlphabetAndTheSaveRenamesAndRestyles) {
  T_NAV_EDIT_vEditTrackSetup(0, OnSave, OnCancel, Current_Track);
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_TRACK);
  Right();                                      // into the name
  EXPECT_TRUE(Cursor(CURSOR_NORTH, 1).good);    // A -> B
  EXPECT_FALSE(Cursor(CURSOR_NORTH, 2).good);   // B -> C, silently
  Right();                                      // second unit
  Cursor(CURSOR_SOUTH);                         // B -> A
  Right();                                      // third unit: empty, a blank is put there
  Left();                                       // a trailing blank is taken out again
  Exit();                                       // back to the Name row
  Down();                                       // Visibility
  Down();                                       // Style
  Right();                                      // style value
  KeyResult r = Down();                         // style 3: the step's click and a second good one
  EXPECT_TRUE(r.good && !r.bad);
  r = Down();                                   // refused at 3
  EXPECT_TRUE(r.bad && r.good);
  Right();                                      // Color (style 3 has one)
  Right();                                      // colour value
  Right();                                      // Save
  EXPECT_TRUE(Right().good);
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
  EXPECT_STREQ(T_NAV_pGetTrackHeader(0)->sName, "CA");
  EXPECT_EQ(T_NAV_nGetTrackStyle(0), static_cast<U32>(TRACK_STYLE_WIDE_LINE));
  EXPECT_EQ(T_NAV_nGetTrackColor(0), 4u);
  EXPECT_EQ(g_saved, std::vector<U32>{0});
}

TEST_F(EditTrack, AlphabetWrapsAtBothEnds) {
  T_NAV_EDIT_vEditTrackSetup(0, OnSave, OnCancel, Current_Track);
  Right();
  Cursor(CURSOR_SOUTH);  // A -> '+' (before the first comes the last)
  Cursor(CURSOR_NORTH);  // '+' -> A
  Cursor(CURSOR_NORTH);  // B
  Right();
  Cursor(CURSOR_NORTH);  // B -> C
  for (int i = 0; i < 3; ++i) Right();  // units 3 and 4 get blanks, then one further
  for (int i = 0; i < 3; ++i) Left();   // trailing blanks go as the cursor passes back
  Exit();
  T_NAV_vETSave();
  EXPECT_STREQ(T_NAV_pGetTrackHeader(0)->sName, "BC");
}

TEST_F(EditTrack, ANarrowNameLongerThanTheEditedUnitsKeepsItsEnd) {
  T_NAV_vRenameTrack(0, "Harbour Mouth");
  T_NAV_EDIT_vEditTrackSetup(0, OnSave, OnCancel, Current_Track);
  Right();
  Cursor(CURSOR_NORTH);  // H -> I
  Exit();
  T_NAV_vETSave();
  EXPECT_STREQ(T_NAV_pGetTrackHeader(0)->sName, "Iarbour Mouth");

  // Clearing one of the nine edited characters ends the name there.
  T_NAV_EDIT_vEditTrackSetup(0, OnSave, OnCancel, Current_Track);
  Right();
  for (int i = 0; i < 8; ++i) Right();  // the ninth character, "M"
  for (int i = 0; i < 16; ++i) Cursor(CURSOR_SOUTH, 2);  // "M" back past "A" and "+/-" to the blank
  Left();  // a last blank goes when the cursor passes back
  Exit();
  T_NAV_vETSave();
  EXPECT_STREQ(T_NAV_pGetTrackHeader(0)->sName, "Iarbour ");
}

TEST_F(EditTrack, ExitWithoutChangesCancelsAtOnceWithChangesAsks) {
  T_NAV_EDIT_vEditTrackSetup(0, OnSave, OnCancel, Current_Track);
  EXPECT_TRUE(Exit().good);
  EXPECT_EQ(g_cancelled, std::vector<U32>{0});
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);

  T_NAV_EDIT_vEditTrackSetup(0, OnSave, OnCancel, Current_Track);
  Down();
  Right();
  Cursor(CURSOR_NORTH);  // hide
  Exit();                // back to the field
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_TRACK);
  Exit();
  EXPECT_TRUE(ConfirmationShown());
  T_NAV_vETSave();
  EXPECT_FALSE(T_NAV_bGetTrackVisibility(0));
  EXPECT_STREQ(T_NAV_pGetTrackHeader(0)->sName, "AB");  // the name written back unchanged
  EXPECT_EQ(g_saved, std::vector<U32>{0});
}

}  // namespace
