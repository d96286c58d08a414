// NMEA framing: which sentences of a receive queue reach the handlers (a GGA's satellite
// count marks the one parsed), the length limits of the 150-character buffer, the limit of
// twelve checked sentences a call, ignored input and the simulation and shop-demo states.
#include <vector>

#include "nmea_fixture.h"

namespace {

struct FramingCase {
  const char* pcName;
  std::string input;
  U32 u32ExpectedSats;  // ISAN after the input; 0 = nothing parsed
  size_t errorAt = std::string::npos;
};

TEST_F(NmeaModule, FramingTakesOnlyWholeSentencesWithAMatchingChecksum) {
  const std::string good = NmeaSentence(GgaBody(7));
  std::string lower = NmeaSentence(GgaBody(7));
  for (size_t i = lower.size() - 4; i < lower.size() - 2; ++i) lower[i] = static_cast<char>(std::tolower(lower[i]));
  std::string wrong = NmeaSentence(GgaBody(5));
  wrong[wrong.size() - 3] = wrong[wrong.size() - 3] == '1' ? '2' : '1';
  const std::vector<FramingCase> cases = {
      {"a good sentence, CR LF ignored", good, 7},
      {"no checksum, ended by CR", "$" + GgaBody(7) + "\r\n", 7},
      {"no checksum, ended by LF alone", "$" + GgaBody(5) + "\n", 0},
      {"wrong checksum, then a good one", wrong + good, 7},
      {"'*' followed by CR", "$" + GgaBody(5) + "*\r\n", 0},
      {"lower-case checksum digits", lower, 7},
      {"'$' inside a body starts again", "$GPGGA,1235" + good, 7},
      {"'$' in place of a checksum digit is no start", "$" + GgaBody(5) + "*" + good, 0},
      {"'$' as the second checksum digit", "$" + GgaBody(5) + "*4" + good.substr(0, good.size() - 5) + "\r\n", 0},
      {"an error element inside a body", NmeaSentence(GgaBody(5)) + good, 7, 10},
      {"a control character inside a body", "$GPGGA,\x01" + NmeaSentence(GgaBody(5)).substr(7) + good, 7},
      {"text before the start character", "garbage" + good, 7},
      {"'!' starts a sentence too", "!" + good.substr(1), 7},
  };
  for (const FramingCase& c : cases) {
    SCOPED_TRACE(c.pcName);
    ASSERT_NO_FATAL_FAILURE(reset());
    feed(c.input, c.errorAt);
    receive();
    EXPECT_EQ(u32("ISAN", 0), c.u32ExpectedSats);
    EXPECT_EQ(queued(port->pSerialInfo->RxDataQueue), 0);
  }
}

TEST_F(NmeaModule, ASentenceSplitAcrossReceiveCallsIsFramedAsOne) {
  const std::string good = NmeaSentence(GgaBody(9));
  for (size_t cut : {size_t{1}, size_t{20}, good.size() - 4, good.size() - 3}) {
    SCOPED_TRACE(cut);
    ASSERT_NO_FATAL_FAILURE(reset());
    feed(good.substr(0, cut));
    receive();
    EXPECT_FALSE(present("ISAN"));
    feed(good.substr(cut));
    receive();
    EXPECT_EQ(u32("ISAN"), 9u);
  }
}

// The geoid field is skipped by the GGA handler, so zeros there set a body's length.
std::string GgaBodyOfLength(size_t length, int nSats) {
  std::string body = GgaBody(nSats, "");
  return GgaBody(nSats, std::string(length - body.size(), '0'));
}

TEST_F(NmeaModule, BodyLengthsTheBufferHolds) {
  struct Case {
    size_t length;
    bool bChecksum;
    bool bParsed;
  };
  for (const Case& c : {Case{146, true, true}, Case{147, true, false}, Case{148, true, false}, Case{149, false, true},
                        Case{150, false, false}, Case{200, false, false}}) {
    SCOPED_TRACE(testing::Message() << c.length << (c.bChecksum ? " with" : " without") << " checksum");
    ASSERT_NO_FATAL_FAILURE(reset());
    const std::string body = GgaBodyOfLength(c.length, 3);
    ASSERT_EQ(body.size(), c.length);
    feed(c.bChecksum ? NmeaSentence(body) : "$" + body + "\r\n");
    feed(NmeaSentence(GgaBody(1)).substr(0, 20));  // a following start is taken normally
    receive();
    EXPECT_EQ(u32("ISAN", 0), c.bParsed ? 3u : 0u);
  }
}

TEST_F(NmeaModule, OneCallTakesAtMostTwelveCheckedSentences) {
  std::string input;
  for (int i = 1; i <= 20; ++i) input += NmeaSentence(GgaBody(i));
  feed(input);
  receive();
  EXPECT_EQ(u32("ISAN"), 12u);
  EXPECT_GT(queued(port->pSerialInfo->RxDataQueue), 0);
  receive();
  EXPECT_EQ(u32("ISAN"), 20u);
  // Sentences without checksum do not count.
  input.clear();
  for (int i = 21; i <= 35; ++i) input += "$" + GgaBody(i) + "\r";
  feed(input);
  receive();
  EXPECT_EQ(u32("ISAN"), 35u);
}

TEST_F(NmeaModule, IgnoredInputIsEmptiedUnlessSimulating) {
  feed(NmeaSentence(GgaBody(4)));
  receive(TRUE);
  EXPECT_EQ(queued(port->pSerialInfo->RxDataQueue), 0);
  EXPECT_FALSE(port->bDataReceived);
  EXPECT_FALSE(present("ISAN"));

  // Simulating: framed and counted as received, never parsed, with or without checksum.
  g_sNmea.u32SystemState = STATE_SIMULATION;
  feed(NmeaSentence(GgaBody(4)) + "$" + GgaBody(4) + "\r");
  receive(TRUE);
  EXPECT_TRUE(port->bDataReceived);
  EXPECT_TRUE(port->bSentenceReceived);
  EXPECT_FALSE(present("ISAN"));

  // Shop demo: a sentence with checksum is parsed, one without only counted.
  g_sNmea.u32SystemState = STATE_POINT_OF_SALE;
  port->bSentenceReceived = FALSE;
  feed("$" + GgaBody(6) + "\r");
  receive();
  EXPECT_TRUE(port->bSentenceReceived);
  EXPECT_FALSE(present("ISAN"));
  feed(NmeaSentence(GgaBody(8)));
  receive();
  EXPECT_EQ(u32("ISAN"), 8u);
}

TEST_F(NmeaModule, DispatchByAddress) {
  // A sentence no handler takes counts as reception: the detection names the source.
  parse("GPVTG,221.54,T,,M,32.273,N,59.802,K,A*3C");
  EXPECT_TRUE(port->bSentenceReceived);
  EXPECT_EQ(u32("CGPS"), U32{ID_EXTERNAL_GPS});
  EXPECT_EQ(port->eGPSType, GPS_TYPE_LEGACY);
  // A maker sentence of another number: received, nothing more.
  ASSERT_NO_FATAL_FAILURE(reset());
  parse("PKVX130,1*00");
  EXPECT_TRUE(port->bSentenceReceived);
  EXPECT_FALSE(present("CGPS"));
  // A sentence without a comma stops after the reception mark.
  ASSERT_NO_FATAL_FAILURE(reset());
  parse("GPGGA*00");
  EXPECT_TRUE(port->bSentenceReceived);
  EXPECT_FALSE(present("CGPS"));
  // Receiver types.
  parse("PUBX,00,1*00");
  EXPECT_EQ(port->eGPSType, GPS_TYPE_UBLOX);
  parse("PSRF150,1*00");
  EXPECT_EQ(port->eGPSType, GPS_TYPE_NAVMAN);
  port->pSerialInfo->nNewBaudRate = 4800;
  port->eGPSType = GPS_TYPE_COMPASS;
  port->eState = NMEA_STATE_ONLINE;
  parse("PSRF150,1*00");
  EXPECT_EQ(port->eGPSType, GPS_TYPE_COMPASS);
  EXPECT_EQ(port->pSerialInfo->nNewBaudRate, 38400);
}

// An AIS line marks the port as one that carries AIS and keeps it counted as talking, but is
// no GPS data; the GPS sentences of a receiver with a GPS inside are still taken from the port.
TEST_F(NmeaModule, APortThatCarriesAisStillTakesItsGpsSentences) {
  port->nDataTimeout = 9;
  parse("AIVDM,1,1,,A,B3KQD@0000LT6U8Vjm9Ea4P63P06,0*71");
  EXPECT_TRUE(port->bChannelIsAIS);
  EXPECT_TRUE(g_sNmea.bAisMenuSetup);
  EXPECT_EQ(port->nDataTimeout, 0);
  EXPECT_FALSE(present("CGPS"));  // AIS sentences do not tell the detection
  EXPECT_FALSE(present("IPFI"));
  parse("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230326,003.1,W*6A");
  EXPECT_TRUE(present("ILAT"));
  EXPECT_EQ(u32("CGPS"), static_cast<U32>(ID_EXTERNAL_GPS));
  // Every AIS line marks the port, also after the port was started afresh.
  port = T_NMEA_pInitPortInfo(ID_EXTERNAL_GPS);
  parse("AIVDM,1,1,,A,B3KQD@0000LT6U8Vjm9Ea4P63P06,0*71");
  EXPECT_TRUE(port->bChannelIsAIS);
}

}  // namespace
