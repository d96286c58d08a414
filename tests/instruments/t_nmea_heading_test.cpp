// Heading, attitude and proprietary sentences: HDG with the offset and the smoothing of the
// true heading across north, HDT, HDM, ROT; the maker's heading sensor identified, set up and
// its commands; the remote's receiver turned into messages for the remote task and
// acknowledged.
#include <cmath>
#include <cstring>
#include <vector>

#include "lang_messages.h"
#include "nmea_fixture.h"
#include "system/menu_priority.h"
#include "ui/u_menu.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_tables.h"

namespace {

class NmeaHeading : public NmeaModule {
 protected:
  void SetUp() override {
    NmeaModule::SetUp();
    L_QUEUE_Define(Q_TRANSMIT_UART2, 1, 8192, nullptr, 0);
    T_NMEA_vResetHeadingState();
    g_sNmea.bcompassIdentified = FALSE;
    g_sNmea.bCompassMenusOn = FALSE;
    // With this flag TRUE the loss of the compass GPS counts as already reported, so a port set-up
    // leaves GPSC as it is; the test of that loss sets it FALSE itself.
    g_sNmea.balready_disconnected = TRUE;
  }
  void TearDown() override {
    while (void* p = L_MBOX_Receive(M_BT_REMOTE)) H_MEMORY_vFree(p);
  }
  // A whole sentence (with "$", checksum and line end) through the framing.
  void in(const std::string& body, bool bChecksum = true) {
    feed(bChecksum ? NmeaSentence(body) : "$" + body + "\r\n");
    receive();
  }
  // What the unit has sent on the external port since the last call.
  static std::string sent() {
    std::string s;
    // Reading empties the queue, so a check sees just the sentences sent since the previous call,
    // and a call whose result is dropped discards them.
    U8 c = 0;
    while (L_QUEUE_Get(Q_TRANSMIT_UART2, &c) == 0) s.push_back(static_cast<char>(c));
    return s;
  }
  // Null when the mailbox is empty; otherwise the caller owns the block and frees it with
  // H_MEMORY_vFree. Look at eMsgtype before casting to the button or status layout.
  static MSG_BLUETOOTH_REMOTE_GENERIC* remote() {
    return static_cast<MSG_BLUETOOTH_REMOTE_GENERIC*>(L_MBOX_Receive(M_BT_REMOTE));
  }
};

TEST_F(NmeaHeading, HdgAppliesTheOffsetAndFormsTheTrueHeading) {
  // The offset of 20 carries 350.0 across north: 370 - 360 = 10 magnetic, then 5.0 west gives 5
  // true. The deviation of 1.5 E is kept for T_NMEA_vGetMagDeviation but not added, or the results
  // would be 11.5 and 6.5.
  H_DATABASE_bUpdateEverythingS32(FCID_SCHO, 20, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
  in("HCHDG,350.0,1.5,E,5.0,W");
  EXPECT_FLOAT_EQ(f("IHDM"), 10.0f);
  EXPECT_FLOAT_EQ(f("IHDC"), 5.0f);
  float fDeviation = 0.0f;
  char cDirection = 0;
  T_NMEA_vGetMagDeviation(&fDeviation, &cDirection);
  EXPECT_FLOAT_EQ(fDeviation, 1.5f);
  EXPECT_EQ(cDirection, 'E');
}

TEST_F(NmeaHeading, TheSmoothedHeadingTurnsThroughNorthWithoutAJump) {
  struct Step {
    float fTrue;
    float fPublished;  // IHDC after the reading; NAN: not written by this reading
  };
  // Every second reading is published. 340, 350 and 358 come out unsmoothed; from 6 on the value
  // is the mean of the last five readings, taken across north: 350, 355, 358, 362 and 366 give
  // 358.2, while a plain mean of 350, 355, 358, 2 and 6 would be 214.2. Turning back, 10, 2, -6,
  // -10 and -14 give -3.6, that is 356.4.
  const Step steps[] = {{340, 340}, {345, NAN}, {350, 350}, {355, NAN}, {358, 358},  {2, NAN},
                        {6, 358.2f}, {10, NAN}, {14, 6},   {18, NAN},  {22, 14.0f}, {18, NAN},
                        {10, 16.4f}, {2, NAN},  {354, 9.2f}, {350, NAN}, {346, 356.4f}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.fTrue);
    // Without the deletion the value of the reading before would still be there, and a reading
    // that publishes nothing could not be told from one that does.
    H_DATABASE_vDeleteEntry(FCID_IHDC);
    char ac[64];
    std::snprintf(ac, sizeof ac, "HCHDG,%.1f,0.0,E,0.0,E", s.fTrue);
    in(ac);
    if (std::isnan(s.fPublished)) {
      EXPECT_FALSE(present("IHDC"));
    } else {
      EXPECT_NEAR(f("IHDC"), s.fPublished, 1e-3);
    }
  }
}

TEST_F(NmeaHeading, HeadingSentencesAndTheirFailures) {
  struct Case {
    const char* pcName;
    std::string input;
    const char* pcItem;
    float fValue;  // NAN: the item is not written
  };
  // The variation of 520 needs more than one turn of correction: 10 - 520 = -510, and adding 360
  // twice gives 210. An HDT of "nan" still writes the item, as 0, whereas a void ROT or a bad
  // direction letter leaves it out.
  const Case cases[] = {
      {"HDG without checksum: magnetic only", "$HCHDG,100.0,0.0,E,3.0,W\r\n", "IHDM", 100.0f},
      {"HDG without checksum: no true heading", "$HCHDG,100.0,0.0,E,3.0,W\r\n", "IHDC", NAN},
      {"HDG with a bad direction", NmeaSentence("HCHDG,100.0,0.0,X,3.0,W"), "IHDC", NAN},
      {"HDG with a variation beyond a turn", NmeaSentence("HCHDG,10.0,1.5,E,520.0,W"), "IHDC", 210.0f},
      {"HDT", NmeaSentence("HEHDT,271.5,T"), "IHDT", 271.5f},
      {"HDT that is no number", NmeaSentence("HEHDT,nan,T"), "IHDT", 0.0f},
      {"HDM", NmeaSentence("HCHDM,12.25,M"), "IHDM", 12.25f},
      {"ROT valid", NmeaSentence("TIROT,-3.5,A"), "IROT", -3.5f},
      {"ROT void", NmeaSentence("TIROT,-3.5,V"), "IROT", NAN},
      {"ROT valid without checksum", "$TIROT,12.0,A\r\n", "IROT", 12.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pcName);
    ASSERT_NO_FATAL_FAILURE(reset());
    // The smoothing publishes the first reading after a reset and skips the second, so the IHDC
    // rows need fresh state to see a value at once.
    T_NMEA_vResetHeadingState();
    feed(c.input);
    receive();
    // Packs the name with its first character in the lowest byte, the order the database ids use:
    // "IHDM" becomes 0x4D444849.
    const FOURCHARID id = static_cast<U32>(c.pcItem[0]) | (static_cast<U32>(c.pcItem[1]) << 8) |
                          (static_cast<U32>(c.pcItem[2]) << 16) | (static_cast<U32>(c.pcItem[3]) << 24);
    if (std::isnan(c.fValue)) {
      EXPECT_FALSE(H_DATABASE_bFetch(id, nullptr, nullptr, nullptr));
    } else {
      EXPECT_FLOAT_EQ(H_DATABASE_fFetchOr(id, -1.0f), c.fValue);
    }
  }
}

// The main-menu rows registered since the last call (the menu task's mailbox, read here).
std::vector<const char* const*> RegisteredRows(const char* const* pTab) {
  std::vector<const char* const*> rows;
  // Empties the mailbox: rows of other tables are dropped and freed too, so a second call for
  // another table finds nothing of the same batch.
  while (void* p = L_MBOX_Receive(M_MENU)) {
    const auto* pMsg = static_cast<const MSG_ADD_MENU_ITEM*>(p);
    if (pMsg->Header.Cmd == CMD_ID_REGISTER_MENU_ITEM && pMsg->pTabName == pTab) {
      rows.push_back(pMsg->descriptor.pMenuName);
      if (pTab == Accessories) {
        EXPECT_EQ(pMsg->descriptor.menuPriority, MENU_COMPASS_CALIBRATION);
      }
    }
    H_MEMORY_vFree(p);
  }
  return rows;
}

TEST_F(NmeaHeading, TheSensorIsIdentifiedByItsOwnSentencesAndSetUpOnce) {
  H_DATABASE_bUpdateEverythingU32(FCID_TMNU, M_MENU, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SMSU, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  in("PKVX160,3,-2,7");
  EXPECT_EQ(s32("IPTH"), 3);
  EXPECT_EQ(s32("IROL"), -2);
  EXPECT_EQ(port->eGPSType, GPS_TYPE_COMPASS);
  EXPECT_TRUE(g_sNmea.bcompassIdentified);
  EXPECT_TRUE(g_sNmea.bCompassMenusOn);
  EXPECT_EQ(sent(), NmeaSentence("PKVX153,5"));
  EXPECT_EQ(s32("CHDR"), 5);
  EXPECT_EQ(u32("BHDI"), FCID_IHDC);
  EXPECT_EQ(RegisteredRows(Nav), (std::vector<const char* const*>{Heading_Offset, Heading_Line}));
  in("PKVX160,4,-1,");
  EXPECT_TRUE(RegisteredRows(Nav).empty()) << "the heading menus appear once";
  EXPECT_EQ(s32("IPTH"), 4);
  EXPECT_EQ(sent(), "");
  // Calibration values.
  in("PKVX151,1,-12,34,56,");
  EXPECT_EQ(s32("JCSV"), -12);
  EXPECT_EQ(s32("JCHV"), 34);
  EXPECT_EQ(u32("JCCB"), 56u);
  in("PKVX151,5,1,2,3,4,5,0.5,-0.25,");
  // The first number picks the layout: after 1 come three values, after 5 seven, of which the
  // fifth goes to JCHY and the last to JCSY.
  EXPECT_EQ(s32("JCHY"), 5);
  EXPECT_FLOAT_EQ(f("JCSY"), -0.25f);
  // Other numbers of the maker are nothing.
  in("PKVX130,1,2,");
  EXPECT_EQ(sent(), "");
}

TEST_F(NmeaHeading, SensorCommandsSendOnlyAcceptedValues) {
  struct Case {
    CMD_ID cmd;
    S32 value;
    const char* pcSentenceBody;  // nullptr: nothing sent
  };
  // Mode 257 is taken as 1 because only its low byte counts (257 = 256 + 1). The baud rate is
  // judged at full width: 9600 + 65536 has 9600 in its low 16 bits and must still be refused. The
  // heading rate is tried at both edges: 0 and 11 are refused, 10 is accepted.
  const Case cases[] = {
      {CMD_ID_COMPASS_MODE_CMD, 0, nullptr},          {CMD_ID_COMPASS_MODE_CMD, 5, nullptr},
      {CMD_ID_COMPASS_MODE_CMD, 257, "PKVX150,1"},    {CMD_ID_COMPASS_MODE_CMD, 1, "PKVX150,1"},
      {CMD_ID_COMPASS_TEST_CMD, 6, nullptr},          {CMD_ID_COMPASS_TEST_CMD, 3, "PKVX151,3"},
      {CMD_ID_COMPASS_HDG_RATE, 0, nullptr},          {CMD_ID_COMPASS_HDG_RATE, 11, nullptr},
      {CMD_ID_COMPASS_HDG_RATE, 10, "PKVX153,10"},    {CMD_ID_COMPASS_PNR_RATE, 2, "PKVX154,2"},
      {CMD_ID_COMPASS_BAUD_RATE, 19200, nullptr},     {CMD_ID_COMPASS_BAUD_RATE, 9600, "PKVX152,9600"},
      {CMD_ID_COMPASS_BAUD_RATE, 9600 + 65536, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cmd << " " << c.value);
    T_NMEA_vHandleCompassMessage(c.cmd, c.value);
    EXPECT_EQ(sent(), c.pcSentenceBody != nullptr ? NmeaSentence(c.pcSentenceBody) : "");
  }
  EXPECT_EQ(port->pSerialInfo->nBaudRate, 9600);
  EXPECT_EQ(port->pSerialInfo->nNewBaudRate, 9600);
}

TEST_F(NmeaHeading, CalibrationStopGivesUpOnASilentSensorAndStartsAgainFromTheMenu) {
  H_DATABASE_bUpdateEverythingU32(FCID_TMNU, M_MENU, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  T_NMEA_vCompassCalibrationStart();
  EXPECT_EQ(sent(), NmeaSentence("PKVX150,1") + NmeaSentence("PKVX151,3"));
  EXPECT_EQ(RegisteredRows(Accessories), std::vector<const char* const*>{Compass_Calibration_Stop});
  // The sensor answers the first normal-mode sentence.
  U16 element = 'x';
  // An element already waiting in the receive queue counts as the sensor's answer, so the stop
  // sends its mode sentence once and does not repeat it.
  L_QUEUE_Put(port->pSerialInfo->RxDataQueue, &element);
  T_NMEA_vCompassCalibrationStop();
  EXPECT_EQ(sent(), NmeaSentence("PKVX151,4") + NmeaSentence("PKVX150,2"));
  EXPECT_EQ(RegisteredRows(Accessories), std::vector<const char* const*>{Compass_Calibration_Start});
  // An unplugged sensor: a bounded number of tries, then the menu is free again.
  T_NMEA_vCompassCalibrationStart();
  sent();
  T_NMEA_vCompassCalibrationStop();
  const std::string out = sent();
  const std::string mode = NmeaSentence("PKVX150,2");
  size_t nTries = 0;
  for (size_t at = out.find(mode); at != std::string::npos; at = out.find(mode, at + 1)) ++nTries;
  EXPECT_GT(nTries, 1u);
  EXPECT_LE(nTries, 100u);
  // The mailbox was not read after the restart, so its Stop row is still waiting ahead of the
  // Start row that the stop registers.
  EXPECT_EQ(RegisteredRows(Accessories),
            (std::vector<const char* const*>{Compass_Calibration_Stop, Compass_Calibration_Start}));
}

TEST_F(NmeaHeading, TheCompassGpsIsLostWhenTheSensorPortIsSetUpAgain) {
  g_sNmea.balready_disconnected = FALSE;
  g_sNmea.bcompassIdentified = TRUE;
  T_NMEA_vTransmitCompassInitialization();
  EXPECT_EQ(u32("GPSC"), 0u);
  EXPECT_FALSE(g_sNmea.bcompassIdentified);
  // The 5 serves as a marker: if the second call reported the loss again, GPSC would go back to 0.
  H_DATABASE_bUpdateEverythingU32(FCID_GPSC, 5, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  T_NMEA_vTransmitCompassInitialization();  // already lost: nothing more
  EXPECT_EQ(u32("GPSC"), 5u);
}

struct RemoteCase {
  const char* pcName;
  std::string body;
  REMOTE_MSG_TYPE eType;  // NONE: nothing posted
  U8 u8Value;             // generic value, or key for a button
  bool bAcknowledged;
};

TEST_F(NmeaHeading, RemoteReceiverSentencesBecomeMessagesAndStatusAndHelloAreAcknowledged) {
  // The data fields are hexadecimal: "5A" becomes 0x5A, and the key codes 3C and 40, four apart,
  // give the keys 2 and 6.
  const RemoteCase cases[] = {
      {"key press of PLUS", "PKVX100,3C,01,00", BLUETOOTH_TYPE_BUTTON, 2, false},
      {"key release of VIEW2", "PKVX100,40,00,", BLUETOOTH_TYPE_BUTTON, 6, false},
      {"status", "PKVX101,02,ABCDEFGHIJKL", BLUETOOTH_TYPE_STATUS, 2, true},
      {"hello", "PKVX102,hello", BLUETOOTH_TYPE_HELLO, 0, true},
      {"heartbeat", "PKVX103,5A", BLUETOOTH_TYPE_HB, 0x5A, false},
      {"acknowledgement", "PKVX125,A7", BLUETOOTH_TYPE_ACK, 0xA7, false},
      {"button without its state", "PKVX100,3C", BLUETOOTH_TYPE_NONE, 0, false},
      {"status without a type", "PKVX101,", BLUETOOTH_TYPE_NONE, 0, false},
  };
  for (const RemoteCase& c : cases) {
    SCOPED_TRACE(c.pcName);
    const std::string sentence = NmeaSentence(c.body);
    in(c.body);
    // The sentence ends in two checksum digits, CR and LF, so the digits start four from the end.
    // The acknowledgement carries them as its data and gets a checksum of its own.
    const std::string checksum = sentence.substr(sentence.size() - 4, 2);
    EXPECT_EQ(sent(), c.bAcknowledged ? NmeaSentence("PKVX125," + checksum) : "");
    auto* p = remote();
    if (c.eType == BLUETOOTH_TYPE_NONE) {
      EXPECT_EQ(p, nullptr);
      continue;
    }
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->header.Cmd, CMD_ID_BLUETOOTH_REMOTE_RX);
    EXPECT_EQ(p->eMsgtype, c.eType);
    if (c.eType == BLUETOOTH_TYPE_BUTTON) {
      const auto* pButton = reinterpret_cast<const MSG_BLUETOOTH_REMOTE_BUTTON*>(p);
      EXPECT_EQ(pButton->eRemoteKey, c.u8Value);
      EXPECT_EQ(pButton->eRemoteKeyState, c.body.find(",01,") != std::string::npos ? REMOTE_KEY_PRESS : REMOTE_KEY_RELEASE);
    } else if (c.eType == BLUETOOTH_TYPE_STATUS) {
      const auto* pStatus = reinterpret_cast<const MSG_BLUETOOTH_REMOTE_STATUS*>(p);
      EXPECT_EQ(pStatus->eStatusType, c.u8Value);
      // Twelve letters are sent and the first eight compared; the explicit length means that no
      // terminating zero is needed in au8Status.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(pStatus->au8Status), 8), "ABCDEFGH");
    } else {
      EXPECT_EQ(p->u8Value, c.u8Value);
    }
    H_MEMORY_vFree(p);
    EXPECT_FALSE(port->bSentenceReceived) << "receiver sentences are not instrument data";
  }
}

}  // namespace
