// Data-box slot requests: the search order of the free slots, items already shown, slots
// whose setting does not exist, and the kept requests with their replay.
#include <gtest/gtest.h>

#include <array>

#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "ui/u_info.h"

namespace {

constexpr FOURCHARID kSlots[5] = {FCID_SIS1, FCID_SIS2, FCID_SIS3, FCID_SIS4, FCID_SIS5};
constexpr FOURCHARID kSpeed = FOURCHARID_MAKE("BSPD");
constexpr FOURCHARID kTemp = FOURCHARID_MAKE("BTMP");
constexpr FOURCHARID kOther = FOURCHARID_MAKE("BDPT");

class DataBoxSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTaskLayerAndDatabase();
    U_INFO_vForgetRequestsForTests();
  }

  // Slot i (0-based) holds items[i]; a slot given as ~0u is left without a setting.
  static void Slots(std::array<U32, 5> items) {
    for (int i = 0; i < 5; ++i) {
      if (items[i] != ~0u) H_DATABASE_bUpdateValueU32(kSlots[i], items[i], P_NORMAL);
    }
  }
  static std::array<U32, 5> Read() {
    std::array<U32, 5> out{};
    for (int i = 0; i < 5; ++i) {
      out[i] = ~0u;
      H_DATABASE_bFetchU32(kSlots[i], &out[i], nullptr, nullptr);
    }
    return out;
  }
};

TEST_F(DataBoxSlots, FreeSlotsFromTheWantedOneOnThenFromTheFirst) {
  struct Case {
    std::array<U32, 5> before;
    U32 wanted;
    BOOLEAN result;
    std::array<U32, 5> after;
  } const cases[] = {
      {{0, 0, 0, kOther, kOther}, 4, TRUE, {kSpeed, 0, 0, kOther, kOther}},
      {{kOther, 0, 0, kOther, kOther}, 4, TRUE, {kOther, kSpeed, 0, kOther, kOther}},
      {{0, 0, 0, 0, 0}, 3, TRUE, {0, 0, kSpeed, 0, 0}},
      {{0, 0, kSpeed, 0, 0}, 1, TRUE, {0, 0, kSpeed, 0, 0}},  // already shown: nothing written
      {{kOther, kOther, kOther, kOther, kOther}, 1, FALSE, {kOther, kOther, kOther, kOther, kOther}},
      {{~0u, ~0u, 0, kOther, kOther}, 4, TRUE, {~0u, ~0u, kSpeed, kOther, kOther}},  // no setting: not free
      {{~0u, ~0u, ~0u, ~0u, ~0u}, 2, FALSE, {~0u, ~0u, ~0u, ~0u, ~0u}},
      {{0, 0, 0, 0, 0}, 6, FALSE, {0, 0, 0, 0, 0}},
      {{0, 0, 0, 0, 0}, 0, FALSE, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wanted " << c.wanted);
    for (FOURCHARID id : kSlots) H_DATABASE_vDeleteEntry(id);
    Slots(c.before);
    EXPECT_EQ(U_INFO_bSelectBox(kSpeed, c.wanted), c.result);
    EXPECT_EQ(Read(), c.after);
  }
}

TEST_F(DataBoxSlots, KeptRequestsAreReplayedAndASixthIsRefused) {
  Slots({kOther, kOther, kOther, kOther, kOther});
  EXPECT_FALSE(U_INFO_bDisplayInInfoBox(kTemp, 1));  // kept though not placed
  EXPECT_FALSE(U_INFO_bDisplayInInfoBox(kSpeed, 4));
  for (int i = 0; i < 3; ++i) U_INFO_bDisplayInInfoBox(kOther, 1);
  Slots({0, 0, 0, 0, 0});
  EXPECT_FALSE(U_INFO_bDisplayInInfoBox(FOURCHARID_MAKE("BVLT"), 1));  // a sixth: neither kept nor placed
  EXPECT_EQ(Read(), (std::array<U32, 5>{0, 0, 0, 0, 0}));
  U_INFO_vReinitializeInfoBoxes();
  EXPECT_EQ(Read(), (std::array<U32, 5>{kTemp, kOther, 0, kSpeed, 0}));
}

}  // namespace
