// Sonar coprocessor device and ADC inputs over the host device models: receive sizes from the
// commands, the bounded receive, ADC refreshes, the no_adc fallback, missing devices, and the
// transmit power table.
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "drivers/h_coproc.h"
#include "platform/host_root.h"
#include "platform/plat_dev.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_options.h"
#include "system/task_layer_env.h"

namespace {

using namespace std::chrono_literals;

// A command of the given {samples, noise samples} sequences.
std::vector<U8> command(std::vector<std::pair<U16, U16>> sequences) {
  std::vector<U8> cmd(247, 0);
  for (size_t k = 0; k < sequences.size(); ++k) {
    U8* p = &cmd[41 * k];
    p[33] = sequences[k].first & 0xff;
    p[34] = sequences[k].first >> 8;
    p[35] = sequences[k].second & 0xff;
    p[36] = sequences[k].second >> 8;
  }
  cmd[246] = static_cast<U8>(sequences.size());
  return cmd;
}

// The task layer and an empty data store.
void s_initStore() { InitTaskLayerAndDatabase(); }

// The value of a data-store item, or 0xDEADBEEF when it was never written.
U32 s_fetch(FOURCHARID id, BOOLEAN* pbValid = nullptr) {
  U32 u32 = 0xDEADBEEF;
  H_DATABASE_bFetchU32(id, &u32, pbValid, nullptr);
  return u32;
}

class HCoproc : public ::testing::Test {
 protected:
  void SetUp() override {
    s_initStore();
    root = TEST_sUseFreshRoot();
    H_COPROC_vCloseForTests();  // the devices opened afresh on the new root
    opt_noadc = FALSE;
    H_COPROC_vInitialize();
    ASSERT_TRUE(H_COPROC_bCoprocessorReady());
    ASSERT_NE(gpu8NonCachedDataBlock, nullptr);
  }
  S32 send(std::vector<U8> cmd) { return H_COPROC_s32Transfer(cmd.data(), 247, SEND_TO_COPROC); }
  S32 receive(U32 size = H_COPROC_DATA_BLOCK_BYTES) {
    return H_COPROC_s32Transfer(gpu8NonCachedDataBlock, size, RECEIVE_FROM_COPROC);
  }
  std::string root;
};

TEST_F(HCoproc, ReceiveSizeFollowsTheCommands) {
  ASSERT_EQ(send(command({{1000, 50}, {2000, 20}})), 247);
  EXPECT_EQ(H_COPROC_u32ReceiveSize(), 6195u);  // 45 + 3 x (2,000 + 50)
  EXPECT_EQ(receive(), 45 + 3 * 1050);           // the device answers the first ping
  EXPECT_EQ(receive(), 45 + 3 * 2020);

  ASSERT_EQ(send(command({{100, 10}})), 247);
  EXPECT_EQ(H_COPROC_u32ReceiveSize(), 45u + 3 * (100 + 50));  // noise never shrinks

  ASSERT_EQ(send(command({})), 247);  // 0 sequences: written, size unchanged
  EXPECT_EQ(H_COPROC_u32ReceiveSize(), 45u + 3 * (100 + 50));
  EXPECT_EQ(H_COPROC_s32Transfer(gpu8NonCachedDataBlock, 0, static_cast<COPROC_DATA_DIRECTION>(3)), -1);
}

TEST_F(HCoproc, ReceiveNeverExceedsTheBlockOrTheTransferSize) {
  // The largest counts the command format allows ask for 393,255 bytes.
  ASSERT_EQ(send(command({{65535, 65535}})), 247);
  EXPECT_EQ(receive(), static_cast<S32>(H_COPROC_DATA_BLOCK_BYTES));
  std::vector<U8> small(100, 0xCC);
  EXPECT_EQ(H_COPROC_s32Transfer(small.data(), 64, RECEIVE_FROM_COPROC), 64);
  EXPECT_EQ(small[64], 0xCC);
}

TEST_F(HCoproc, AdcReadingsAreRefreshedByReceivesAndSeenWhenTheFileChanges) {
  ASSERT_EQ(send(command({{10, 5}})), 247);
  U32 au32[3];
  EXPECT_EQ(receive(8), 8);  // 8 bytes or fewer: no refresh
  EXPECT_FALSE(H_COPROC_bGetAdcValues(au32));
  EXPECT_GT(receive(), 8);
  ASSERT_TRUE(H_COPROC_bGetAdcValues(au32));
  EXPECT_EQ(au32[0], 1992u * 16);  // AD05: 12 V supply
  EXPECT_EQ(au32[2], 2400u * 16);  // AD02: 17 degrees C
  BOOLEAN bValid = FALSE;
  EXPECT_EQ(s_fetch(FCID_AD05, &bValid), 1992u * 16);
  EXPECT_TRUE(bValid);
  EXPECT_EQ(s_fetch(FCID_AD00), 2400u * 16);
  EXPECT_EQ(s_fetch(FCID_AD02), 2400u * 16);
  DB_ATTRIBUTES attributes{};
  U32 u32;
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_AD05, &u32, nullptr, &attributes));
  EXPECT_EQ(attributes.u32TimeOut, 4000u);
  EXPECT_EQ(attributes.ppcText, nullptr);

  TEST_vWriteFile(root + "/dev/ainput2", "3000\n");
  H_COPROC_vReadAdcInputs();  // within 500 ms of the last read: nothing
  ASSERT_TRUE(H_COPROC_bGetAdcValues(au32));
  EXPECT_EQ(au32[2], 2400u * 16);
  std::this_thread::sleep_for(520ms);
  H_COPROC_vReadAdcInputs();
  ASSERT_TRUE(H_COPROC_bGetAdcValues(au32));
  EXPECT_EQ(au32[2], 3000u * 16);
  EXPECT_EQ(s_fetch(FCID_AD02), 3000u * 16);
}

TEST(HCoprocDevices, NoAdcOptionWritesNoItem) {
  s_initStore();
  TEST_sUseFreshRoot();
  H_COPROC_vCloseForTests();
  opt_noadc = TRUE;
  H_COPROC_vInitialize();
  std::vector<U8> cmd = command({{10, 5}});
  ASSERT_EQ(H_COPROC_s32Transfer(cmd.data(), 247, SEND_TO_COPROC), 247);
  EXPECT_GT(H_COPROC_s32Transfer(gpu8NonCachedDataBlock, H_COPROC_DATA_BLOCK_BYTES, RECEIVE_FROM_COPROC), 8);
  H_COPROC_vReadAdcInputs();
  U32 au32[3];
  EXPECT_FALSE(H_COPROC_bGetAdcValues(au32));
  EXPECT_FALSE(H_DATABASE_bFetchU32(FCID_AD05, &au32[0], nullptr, nullptr));
}

TEST(HCoprocDevices, AMissingAdcDeviceTurnsAdcReadingOff) {
  s_initStore();
  TEST_sUseFreshRoot();
  H_COPROC_vCloseForTests();
  opt_noadc = FALSE;
  PLAT_vSetDeviceAbsent("/dev/ainput1", true);
  H_COPROC_vInitialize();
  EXPECT_TRUE(opt_noadc);
  EXPECT_TRUE(H_COPROC_bCoprocessorReady());
  H_COPROC_vReadAdcInputs();
  U32 au32[3];
  EXPECT_FALSE(H_COPROC_bGetAdcValues(au32));
}

TEST(HCoprocDevices, AMissingCoprocessorFailsTransfers) {
  TEST_sUseFreshRoot();
  H_COPROC_vCloseForTests();
  PLAT_vSetDeviceAbsent("/dev/sonar0", true);
  H_COPROC_vInitialize();
  EXPECT_FALSE(H_COPROC_bCoprocessorReady());
  std::vector<U8> cmd = command({{10, 5}});
  EXPECT_EQ(H_COPROC_s32Transfer(cmd.data(), 247, SEND_TO_COPROC), -1);
  EXPECT_EQ(H_COPROC_s32Transfer(gpu8NonCachedDataBlock, 99251, RECEIVE_FROM_COPROC), -1);
}

TEST(HXmitPower, DepthBoundsGiveMedium) {
  struct {
    float depth;
    BOOLEAN bIce;
    TXPOWER expected;
  } cases[] = {
      {14.99f, FALSE, TXPOWER_LOW}, {15.0f, FALSE, TXPOWER_MED}, {55.0f, FALSE, TXPOWER_MED},
      {55.01f, FALSE, TXPOWER_HI},  {3.0f, TRUE, TXPOWER_LOW},   {3.048f, TRUE, TXPOWER_MED},
      {18.28f, TRUE, TXPOWER_MED},  {18.3f, TRUE, TXPOWER_HI},   {10.0f, TRUE, TXPOWER_MED},
  };
  for (auto& c : cases) {
    EXPECT_EQ(H_XMITPOWER_eSelectTransmitPower(c.depth, c.bIce), c.expected) << c.depth << " " << int(c.bIce);
  }
}

}  // namespace
