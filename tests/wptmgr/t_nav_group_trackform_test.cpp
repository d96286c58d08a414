// Track forms of the waypoint manager: Edit Track's rows and what it writes, and Save as
// Track's copy of the points and appearance, also after a restart of the store.
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr_track.h"
#include "platform/plat_fs.h"
#include "wptmgr_fixture.h"

using namespace nav_group;

namespace {

class TrackForm : public WptMgrTree {
 protected:
  void SetUp() override {
    WptMgrTree::SetUp();
    vSetInputState(STATE_ITEM_LIST);
    vSetGroupPathDepth(1);
  }
  // A saved track of 1,234 points in the store and its file, linked into the group.
  static U16 savedTrack(const char* pcName, U16 u16Group) {
    auto pTrack = std::make_unique<TRACK>();
    std::memset(pTrack.get(), 0, sizeof(TRACK));
    pTrack->sHeader.u16Count = 1234;
    pTrack->sHeader.ptFirst = {100, 200};
    for (int i = 0; i < 1233; ++i) pTrack->aDelta[i] = {static_cast<S16>(i % 7), static_cast<S16>(-i % 5), 9};
    const U16 u16Index = T_NAV_nAddTrack(pTrack.get(), 1700000300, pcName, TRUE);
    EXPECT_NE(u16Index, NONE);
    const U16 u16Id = static_cast<U16>(TRACK_ID_BASE | T_NAV_GROUP_DATA_u16Getu7UnitID() | u16Index);
    EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Group, u16Id));
    return u16Id;
  }
  static POPUP_EDIT_WINDOW* form() {
    return sWindow().pPopupWindow != nullptr && sWindow().pPopupWindow->bActive ? reinterpret_cast<POPUP_EDIT_WINDOW*>(sWindow().pPopupWindow)
                                                                : nullptr;
  }
  static void setName(const char* pc) {
    char* p = form()->pEditFields[0].value_string;
    std::memset(p, 0, 20);
    std::memcpy(p, pc, std::strlen(pc));
  }
  static std::string name(U16 u16Id) { return std::string(T_NAV_pGetTrackHeader(u16Id & 0x3F)->sName, 0, 20).c_str(); }
  // The track's points as its file holds them.
  static std::vector<U8> points(U16 u16Id) {
    TRACK* p = T_NAV_NVRAM_pLoadTrack(u16Id & 0x3F);
    std::vector<U8> v(reinterpret_cast<U8*>(p->aDelta), reinterpret_cast<U8*>(p->aDelta) + sizeof p->aDelta);
    v.push_back(static_cast<U8>(p->sHeader.u16Count & 0xFF));
    v.push_back(static_cast<U8>(p->sHeader.u16Count >> 8));
    T_NAV_NVRAM_vReleaseTrack();
    return v;
  }
};

TEST_F(TrackForm, EditTrackRowsAndWhatItWrites) {
  const U16 t = savedTrack("Morning", root);
  const U16 i = t & 0x3F;
  T_NAV_bSetTrackStyle(i, 0);  // large dots: no colour
  T_NAV_bSetTrackColor(i, 5);
  T_NAV_GROUP_bEnterGroup(root, t);
  T_NAV_GROUP_vEditTrack(0);
  ASSERT_NE(form(), nullptr);
  EXPECT_STREQ(form()->pEditFields[0].value_string, "Morning");
  EXPECT_TRUE(form()->pEditFields[3].bInactive);
  // The footer: the creation line lowest, the point count above it.
  EXPECT_EQ(std::string(form()->parent.ppStrFooter[1]), "1234 Trackpoints");
  EXPECT_EQ(std::string(form()->parent.ppStrFooter[0]).rfind("Created: ", 0), 0u);
  form()->pEditFields[2].value_string[0] = 2;  // thin line: the colour row appears
  T_NAV_GROUP_vEditTrackStyleChange(form());
  EXPECT_FALSE(form()->pEditFields[3].bInactive);
  form()->pEditFields[3].value_string[0] = 11;
  form()->pEditFields[1].value_string[0] = 0;
  setName("Dawn ");
  const std::vector<U8> before = points(t);
  T_NAV_GROUP_vEditWindowSaveAndExit();
  EXPECT_EQ(name(t), "Dawn");
  EXPECT_EQ(T_NAV_nGetTrackStyle(i), 2u);
  EXPECT_EQ(T_NAV_nGetTrackColor(i), 11u);
  EXPECT_FALSE(T_NAV_bGetTrackVisibility(i));
  EXPECT_EQ(points(t), before);
  EXPECT_EQ(u16HighlightedId(), t);
}

// Every file under the unit's root with its time of last change and its size.
std::map<std::string, std::pair<std::filesystem::file_time_type, std::uintmax_t>> Files() {
  std::map<std::string, std::pair<std::filesystem::file_time_type, std::uintmax_t>> m;
  for (const auto& e : std::filesystem::recursive_directory_iterator(PLAT_sRoot())) {
    if (e.is_regular_file()) m[e.path().string()] = {e.last_write_time(), e.file_size()};
  }
  return m;
}

// Saving Edit Track as it opened writes nothing: not the track's file (a rename rewrites all
// of its 128 KiB), nor its appearance; also for a name of the full 19 characters and a track
// whose appearance was never set.
TEST_F(TrackForm, EditTrackSavedUnchangedWritesNothing) {
  struct Case {
    const char* pcName;
    int nStyle, nColor;  // -1: never set
    bool bVisible;
  };
  for (const Case& c : {Case{"Morning", 2, 11, true}, Case{"ABCDEFGHIJKLMNOPQRS", 0, 5, false},
                        Case{"Dusk", -1, -1, true}}) {
    SCOPED_TRACE(c.pcName);
    const U16 t = savedTrack(c.pcName, root);
    const U16 i = t & 0x3F;
    if (c.nStyle >= 0) T_NAV_bSetTrackStyle(i, static_cast<U32>(c.nStyle));
    if (c.nColor >= 0) T_NAV_bSetTrackColor(i, static_cast<U32>(c.nColor));
    T_NAV_vSetTrackVisibility(i, c.bVisible ? TRUE : FALSE);
    const U32 u32Style = T_NAV_nGetTrackStyle(i), u32Color = T_NAV_nGetTrackColor(i);
    T_NAV_GROUP_bEnterGroup(root, t);
    T_NAV_GROUP_vEditTrack(0);
    ASSERT_NE(form(), nullptr);
    const auto before = Files();
    T_NAV_GROUP_vEditWindowSaveAndExit();
    EXPECT_EQ(form(), nullptr);
    EXPECT_TRUE(Files() == before) << "a file was written";
    EXPECT_EQ(name(t), c.pcName);
    EXPECT_EQ(T_NAV_nGetTrackStyle(i), u32Style);
    EXPECT_EQ(T_NAV_nGetTrackColor(i), u32Color);
    EXPECT_EQ(T_NAV_bGetTrackVisibility(i) != FALSE, c.bVisible);
  }
}

TEST_F(TrackForm, SaveAsTrackCopiesPointsAndAppearanceIntoTheGroup) {
  const U16 g = group("G", root);
  const U16 t = savedTrack("Source", g);
  const U16 i = t & 0x3F;
  T_NAV_bSetTrackStyle(i, 3);
  T_NAV_bSetTrackColor(i, 7);
  T_NAV_vSetTrackVisibility(i, FALSE);
  T_NAV_GROUP_bEnterGroup(g, t);
  T_NAV_GROUP_vSaveAsTrack(0);
  ASSERT_NE(form(), nullptr);
  T_NAV_GROUP_vEditWindowSaveAndExit();
  ASSERT_NE(form(), nullptr);  // the old name is refused
  setName("Copy");
  T_NAV_GROUP_vEditWindowSaveAndExit();
  EXPECT_EQ(form(), nullptr);
  EXPECT_EQ(u16HighlightedId(), t);  // the source stays highlighted
  ASSERT_EQ(list().size(), 2u);
  const U16 c = list()[0] == t ? list()[1] : list()[0];
  ASSERT_TRUE(T_NAV_GROUP_bIsOwnTrackId(c));
  auto check = [&] {
    const U16 j = c & 0x3F;
    EXPECT_EQ(name(c), "Copy");
    EXPECT_EQ(T_NAV_pGetTrackHeader(j)->u32DateTime, 1700000300u);
    EXPECT_EQ(T_NAV_nGetTrackStyle(j), 3u);
    EXPECT_EQ(T_NAV_nGetTrackColor(j), 7u);
    EXPECT_FALSE(T_NAV_bGetTrackVisibility(j));
    EXPECT_EQ(points(c), points(t));
  };
  check();
  T_NAV_vInitTracksWaypointsRoutes();  // a restart of the store
  check();
  T_NAV_GROUP_bEnterGroup(g, NONE);
  EXPECT_EQ(list().size(), 2u);
}

}  // namespace
