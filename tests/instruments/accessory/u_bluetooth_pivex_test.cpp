// Anchor-accessory protocol: framing, parsing and its refusals, composing round trips, the
// requests and their answers through a test sink, the callback table and its time-outs, and
// the two commands the unit serves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "instruments/accessory/u_authentication.h"
#include "instruments/accessory/u_bluetooth_pivex.h"
#include "platform/host_root.h"

namespace {

// Braced values fill the address from BD_ADDR0 upwards, so 0x66 lands in BD_ADDR5. The second
// member is the channel, which together with the six bytes tells one peer from another.
const pivexAddress s_anchor = {{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, 1};
const pivexAddress s_other = {{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, 2};  // same device, other channel

// ---- the outgoing-message sink ----

std::vector<pivexMessage> g_sent;
// Tests set this to a distinctive number, such as 42 or 3, to prove that a request or an answer
// hands back the sink's own result. SetUp puts it back to 0.
int g_sinkResult = 0;

// Stands in for the transport: it keeps a copy of each outgoing message in order of sending, so
// g_sent[i] is the i-th message since SetUp. The parameter must be the pointer registered along
// with the sink, which shows that it is passed through untouched.
int sink(pivexMessage* pMsg, void* pParam) {
  EXPECT_EQ(pParam, &g_sent);
  g_sent.push_back(*pMsg);
  return g_sinkResult;
}

// ---- callbacks: each records what it was called with ----

struct Call {
  // One record type serves all callback signatures. The kind tells which function ran, and with it
  // how many entries values has and in what order.
  pivexCallbackType kind;
  pivexAddress source;
  U32 id;
  pivexMsgType type;
  pivexMethod method;
  pivexResultCode result;
  // The arguments special to a callback type, widened to one integer type so that a test can
  // compare them with a single vector. Enumerations and booleans go in as their numbers.
  std::vector<long long> values;
  // Filled by onDeviceInfo alone; for the other callbacks they stay empty.
  std::string name, serial;
  // Keeps a null address pointer apart from an address of zeros, because a time-out reports device
  // information without an address.
  bool macGiven = false;
  BD_ADDR_t mac{};
  void* param;
};
std::vector<Call> g_calls;
// Differs from the 0 and -1 that the dispatcher itself gives. A receive() that returns 7 therefore
// proves that a callback ran and that its result was passed on.
int g_callbackResult = 7;

// Appends one call and returns a reference to it, so that a callback can add further fields. The
// reference holds only until the next push_back, which may move the vector's storage. The source
// pointer is dereferenced, so it must not be null.
Call& record(pivexCallbackType kind, const pivexAddress* src, U32 id, pivexMsgType type, pivexMethod method,
             pivexResultCode result, std::vector<long long> values, void* param) {
  // The initialisers follow the order in which Call declares its members. A member added to the
  // struct needs its place here too, or the later values shift.
  g_calls.push_back(Call{kind, *src, id, type, method, result, std::move(values), "", "", false, {}, param});
  return g_calls.back();
}

int onResult(const pivexAddress* s, U32 id, pivexMsgType t, pivexMethod m, pivexResultCode r, void* p) {
  record(pivexCallbackTypeResult, s, id, t, m, r, {}, p);
  return g_callbackResult;
}
int onMode(const pivexAddress* s, U32 id, pivexMsgType t, pivexMethod m, pivexResultCode r, pivexModeType mode,
           void* p) {
  // The mode is the single value. A time-out shows up here as -1, which is outside what a parsed
  // message delivers in these tests.
  record(pivexCallbackTypeMode, s, id, t, m, r, {mode}, p);
  return g_callbackResult;
}
int onState(const pivexAddress* s, U32 id, pivexMsgType t, pivexMethod m, pivexResultCode r, pivexStateType l,
            pivexStateType rr, void* p) {
  // Left comes before right, as in the other paired callbacks, so values[0] is the left side.
  record(pivexCallbackTypeState, s, id, t, m, r, {l, rr}, p);
  return g_callbackResult;
}
int onDepth(const pivexAddress* s, U32 id, pivexMsgType t, pivexMethod m, pivexResultCode r, int l, int rr, void* p) {
  record(pivexCallbackTypeDepth, s, id, t, m, r, {l, rr}, p);
  return g_callbackResult;
}
int onLeds(const pivexAddress* s, U32 id, pivexMsgType t, pivexMethod m, pivexResultCode r, pivexLedType a,
           pivexIntensityType b, pivexIntensityType c, void* p) {
  record(pivexCallbackTypeLeds, s, id, t, m, r, {a, b, c}, p);
  return g_callbackResult;
}
int onPower(const pivexAddress* s, U32 id, pivexMsgType t, pivexMethod m, pivexResultCode r, pivexPowerType l,
            pivexPowerType rr, void* p) {
  record(pivexCallbackTypeAccessoryPower, s, id, t, m, r, {l, rr}, p);
  return g_callbackResult;
}
int onDeviceInfo(const pivexAddress* s, U32 id, pivexMsgType t, pivexMethod m, pivexResultCode r, const BD_ADDR_t* mac,
                 pivexPeerType peer, const char* name, const char* serial, int version, int battery,
                 BOOLEAN connected, pivexDesignationType designation, void* p) {
  // The numbers are stored as peer type, version, battery, connected, designation. Name and serial
  // come between them in the signature but go to their own fields, so expected vectors must follow
  // this order and not that of the JSON text.
  Call& c = record(pivexCallbackTypeDeviceInfo, s, id, t, m, r, {peer, version, battery, connected, designation}, p);
  // Assigning a null char pointer to a std::string is undefined, so this relies on both texts
  // being non-null. The time-out test confirms that they arrive as empty strings when there is no
  // answer.
  c.name = name;
  c.serial = serial;
  c.macGiven = mac != nullptr;
  // The bytes are copied, so the test can look at them after the callback has returned without
  // keeping the pointer.
  if (mac != nullptr) c.mac = *mac;
  return g_callbackResult;
}
int onSwUpdate(const pivexAddress* s, U32 id, pivexMsgType t, pivexMethod m, pivexResultCode r, int n, void* p) {
  record(pivexCallbackTypeSwUpdate, s, id, t, m, r, {n}, p);
  return g_callbackResult;
}
int onAuth(const pivexAddress* s, U32 id, pivexMsgType t, pivexMethod m, pivexResultCode r, U64 data, void* p) {
  // The cast keeps all 64 bits: 18446744073709551615 is stored as -1, and a test that casts it
  // back to U64 gets the original value.
  record(pivexCallbackTypeAuthentication, s, id, t, m, r, {static_cast<long long>(data)}, p);
  return g_callbackResult;
}

class Pivex : public ::testing::Test {
 protected:
  // The protocol unit keeps its identifier counter, callback table and sink between calls, so each
  // test starts by putting them into a known state. Tests that name 1001, 1002 and so on depend on
  // the counter being reset here.
  void SetUp() override {
    U_BLUETOOTH_PIVEX_vResetForTests();  // identifiers from 1001, as at the start
    g_sent.clear();
    g_calls.clear();
    g_sinkResult = 0;
    // Registered afresh for every test, because some tests remove the sink to see what happens
    // without one.
    U_BLUETOOTH_PIVEX_nSetPivexControlMsgCallback(sink, &g_sent);
  }
  // Table entries hold pointers to locals of the test body, such as arg, so none may stay
  // registered once the test has ended. The null address asks for all entries to go and not just
  // those of one peer.
  void TearDown() override { U_BLUETOOTH_PIVEX_nClearAllCallbacks(nullptr); }

  // Parses a text from the anchor; the test fails when it is not a valid message.
  static pivexMessage parsed(const std::string& text, const pivexAddress& from = s_anchor) {
    // Left uninitialised on purpose of the check: the parser has to fill every field that a test
    // reads. A failed EXPECT does not stop the helper, so the record is returned even then.
    pivexMessage m;
    EXPECT_EQ(U_BLUETOOTH_PIVEX_nParsePivexMessage(&from, text.c_str(), 0, &m), 0) << text;
    return m;
  }
  // Parses and dispatches a text from the anchor; the handler's result.
  static int receive(const std::string& text, const pivexAddress& from = s_anchor) {
    // The result is that of the served command, the callback or the error path: 7 when a recording
    // callback ran, -1 when a response or notification found no entry.
    pivexMessage m = parsed(text, from);
    return U_BLUETOOTH_PIVEX_nExecutePivexMessage(&m);
  }
  // Builds the four common members and leaves the object open. The caller appends the remaining
  // members and the closing brace, so header(5, ...) + "}" is a message with the four members and
  // nothing more, which is the form of a negative acknowledgement.
  static std::string header(U32 id, const char* type, const char* method) {
    return R"({"apiver":1,"id":)" + std::to_string(id) + R"(,"type":")" + type + R"(","method":")" + method + "\"";
  }
  // The output argument is pasted in as raw JSON and not quoted: the text null gives a null
  // member, while a text in braces gives an object with parameters.
  static std::string response(U32 id, const char* method, const char* result, const std::string& output) {
    return header(id, "pivexMsgRsp", method) + R"(,"result":")" + result + R"(","output":)" + output + "}";
  }
  // The composer returns the length of the text without its NUL, so the string is built from
  // exactly n bytes. On failure the test is marked and an empty string comes back, which the
  // parser then refuses in turn.
  static std::string compose(const pivexMessage& m) {
    U8 buf[2048];
    const int n = U_BLUETOOTH_PIVEX_nComposePivexMessage(&m, buf, sizeof buf);
    EXPECT_GT(n, 0);
    return n > 0 ? std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(n)) : "";
  }
};

// ---- framing ----

TEST(PivexFraming, FindsTheFirstWholeMessage) {
  // Start and size describe the first balanced group of braces. With incomplete data the size is
  // 0, and start still tells where the opening brace was found, or 0 when there was none.
  struct Case {
    std::string data;
    bool complete;
    int start, size;
  };
  // In the first row the opening brace is at index 2 and the text up to its matching brace is 13
  // bytes long; the bytes on both sides are left out. In the sixth the quoted brace closes the
  // count after 7 bytes, although the object has 9. In the last, two closing braces ahead of any
  // opening one are skipped, giving start 2.
  const Case cases[] = {
      {R"(xx{"a":{"b":1}}yy)", true, 2, 13},
      {R"({"a":1)", false, 0, 0},
      {"abc", false, 0, 0},
      {"", false, 0, 0},
      {R"(ab{"a":1)", false, 2, 0},
      {R"({"a":"}"})", true, 0, 7},  // braces count inside strings too
      {R"({}{"b":2})", true, 0, 2},
      {"}}{}", true, 2, 2},
  };
  for (const Case& c : cases) {
    // Preset to -1, a value that no row expects, so the function must write both outputs even when
    // it reports that no message is complete.
    int start = -1, size = -1;
    // The length is passed separately, so the search is bounded by the byte count and the receive
    // buffer need not end in a NUL.
    EXPECT_EQ(U_BLUETOOTH_PIVEX_bCompletePivexMessage(reinterpret_cast<const U8*>(c.data.data()),
                                                      static_cast<int>(c.data.size()), &start, &size),
              c.complete ? TRUE : FALSE)
        << c.data;
    EXPECT_EQ(start, c.start) << c.data;
    EXPECT_EQ(size, c.size) << c.data;
  }
}

// ---- parsing ----

TEST_F(Pivex, ParsesACommand) {
  const std::string text = header(5, "pivexMsgCmd", "deployPivex") + R"(,"input":{"target": "pivexTargetAll"}})";
  const pivexMessage m = parsed(text);
  // The header mask has one bit for each member found. The four common members make 15 and input
  // adds 32, giving 47. A response has 15 plus 16 for result and 64 for output, which is 95; a
  // notification has 15 plus 128, which is 143.
  EXPECT_EQ(m.ePivexHeaderMask, 47);
  // Bit 0x80 marks the target as present. A parameter field counts only when its bit is set, since
  // the others hold reset values.
  EXPECT_EQ(m.sPivexParams.ePivexParamMask, 0x80);
  EXPECT_EQ(m.sPivexParams.eTarget, pivexTargetAll);
  EXPECT_EQ(m.sPivexParams.eMode, pivexModeUnknown);  // absent enumerations read as unknown
  EXPECT_EQ(m.u32MsgId, 5u);
  EXPECT_EQ(m.u32ApiVer, 1u);
  EXPECT_EQ(m.eMsgType, pivexMsgCmd);
  EXPECT_EQ(m.ePivexMethod, pivexMethodDeployPivex);
  // Neither the peer type nor the address is in the text: the parser sets them itself, the address
  // from the one it was given. The answer and the callback lookup later rely on that address.
  EXPECT_EQ(m.ePivexPeerType, pivexPeerTypePivex);
  EXPECT_EQ(m.sPivexAddress.nChannel, 1);
  EXPECT_EQ(m.sPivexAddress.addr.BD_ADDR5, 0x66);
  // Members in any order.
  parsed(R"({"input":{"target":"pivexTargetLeft"},"method":"deployPivex","type":"pivexMsgCmd","id":1,"apiver":1})");
}

// Each row is a text that the parser must turn down as a whole, with the reason as its label.
// Together they fix the strictness of the format: exact spelling and case, the right JSON type for
// every value, no unknown keys, and exactly the parameter set that belongs to the method and
// message type.
TEST_F(Pivex, RefusesWhatIsNotAValidMessage) {
  const std::string deploy = header(5, "pivexMsgCmd", "deployPivex");
  const std::pair<const char*, std::string> cases[] = {
      {"extra result member", deploy + R"(,"result":"pivexResultSuccess","input":{"target":"pivexTargetAll"}})"},
      {"no parameter member", deploy + "}"},
      {"apiver 2", R"({"apiver":2,"id":5,"type":"pivexMsgCmd","method":"deployPivex","input":null})"},
      {"apiver a string", R"({"apiver":"1","id":5,"type":"pivexMsgCmd","method":"deployPivex","input":null})"},
      {"id a string", R"({"apiver":1,"id":"5","type":"pivexMsgCmd","method":"deployPivex","input":null})"},
      {"type unknown", header(5, "pivexMsgUnknown", "deployPivex") + R"(,"input":null})"},
      {"type misspelt", header(5, "pivexmsgcmd", "deployPivex") + R"(,"input":null})"},
      {"method unknown", header(5, "pivexMsgCmd", "pivexMethodUnknown") + R"(,"input":null})"},
      {"header key in other case", R"({"Apiver":1,"id":5,"type":"pivexMsgCmd","method":"deployPivex","input":null})"},
      {"header key not in the table", deploy + R"(,"input":null,"extra":1})"},
      {"three members", R"({"apiver":1,"id":5,"type":"pivexMsgNak"})"},
      {"input a number", deploy + R"(,"input":5})"},
      {"mode unknown", header(5, "pivexMsgCmd", "setPivexMode") + R"(,"input":{"mode":"pivexModeUnknown"}})"},
      {"parameter key not in the table", deploy + R"(,"input":{"target":"pivexTargetAll","x":1}})"},
      {"parameter missing", header(5, "pivexMsgCmd", "setPivexLeds") + R"(,"input":{"ledType":"pivexLedWork"}})"},
      {"parameter too many", deploy + R"(,"input":{"target":"pivexTargetAll","enable":true}})"},
      {"boolean as number", header(5, "pivexMsgCmd", "notifyPivexMode") + R"(,"input":{"enable":1}})"},
      {"number as string", header(5, "pivexMsgCmd", "queryPort") + R"(,"input":{"port":"1"}})"},
      {"notification with parameters for a method without them",
       header(5, "pivexMsgNotify", "deployPivex") + R"(,"notify":{"target":"pivexTargetAll"}})"},
      {"name of 33 characters", header(5, "pivexMsgRsp", "queryPort") +
                                    R"(,"result":"pivexResultSuccess","output":{"deviceName":")" +
                                    std::string(33, 'n') + "\"}}"},
      {"serial number of 17 characters", header(5, "pivexMsgRsp", "queryPort") +
                                             R"(,"result":"pivexResultSuccess","output":{"serialNumber":")" +
                                             std::string(17, 's') + "\"}}"},
      {"address of five groups", header(5, "pivexMsgCmd", "forgetDevice") + R"(,"input":{"macAddress":"01:23:45:67:89"}})"},
      {"address empty", header(5, "pivexMsgCmd", "forgetDevice") + R"(,"input":{"macAddress":""}})"},
      {"address group of three digits",
       header(5, "pivexMsgCmd", "forgetDevice") + R"(,"input":{"macAddress":"01:23:45:67:89:ABC"}})"},
      {"not JSON", "{apiver:1}"},
      {"top-level array", R"([1,2,3,4])"},
  };
  for (const auto& [what, text] : cases) {
    pivexMessage m;
    // The capture keeps whatever the parser prints out of the test output. It has to be ended in
    // every round, because GoogleTest allows one stdout capture at a time.
    testing::internal::CaptureStdout();
    EXPECT_EQ(U_BLUETOOTH_PIVEX_nParsePivexMessage(&s_anchor, text.c_str(), 0, &m), -1) << what << ": " << text;
    testing::internal::GetCapturedStdout();
  }
  pivexMessage m;
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nParsePivexMessage(&s_anchor, nullptr, 0, &m), -1);
  // The header read before the fault stays in the record.
  const std::string extra = deploy + R"(,"result":"pivexResultSuccess","input":{"target":"pivexTargetAll"}})";
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nParsePivexMessage(&s_anchor, extra.c_str(), 0, &m), -1);
  // The mask is 47 for a complete command plus 16 for the result member that does not belong
  // there, so 63. A caller may use this to see how far the header got, but must go by the return
  // value to know whether the message is valid.
  EXPECT_EQ(m.ePivexHeaderMask, 63);
}

// A null parameter member is accepted whatever parameters the method would normally need, and
// leaves the parameter mask at 0. The response below would otherwise have to carry both states
// (0x600). Code that uses a parsed record must therefore look at the mask before it trusts a
// value.
TEST_F(Pivex, NullParametersAreNeverCompared) {
  const pivexMessage m = parsed(response(9, "getPivexState", "pivexResultFailure", "null"));
  EXPECT_EQ(m.ePivexHeaderMask, 95);
  EXPECT_EQ(m.sPivexParams.ePivexParamMask, 0);
  EXPECT_EQ(m.ePivexResult, pivexResultFailure);
  // A later null parameter member replaces an earlier object.
  parsed(header(5, "pivexMsgCmd", "deployPivex") + R"(,"input":{"target":"pivexTargetAll"},"input":null})");

  // A notification of a method without notifications parses with null and reaches the error
  // handler.
  testing::internal::CaptureStdout();
  EXPECT_EQ(receive(header(77, "pivexMsgNotify", "deployPivex") + R"(,"notify":null})"), -1);
  // The whole line is compared, line ending included. Type 2 is a notification, method 3 is
  // deployPivex, and 0x8f is 143, the header mask of a notification; the parameter mask is 0
  // because notify was null.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "U_BLUETOOTH_PIVEX_nHandleError: msgid = 77, type = 2, method = 3, header = 0x0000008f, "
            "param mask = 0x00000000\r\n");
}

// The first group of the text goes into BD_ADDR5 and the last into BD_ADDR0, the reverse of the
// order in which the struct is initialised. Composing must turn it round again, or an address
// would come back mirrored.
TEST_F(Pivex, MacAddressReadsMostSignificantFirstAndComposesBack) {
  const pivexMessage m =
      parsed(header(5, "pivexMsgCmd", "forgetDevice") + R"(,"input":{"macAddress":"01:23:45:67:89:AB"}})");
  const BD_ADDR_t& a = m.sPivexParams.tBdMacAddress;
  EXPECT_EQ(a.BD_ADDR5, 0x01);
  EXPECT_EQ(a.BD_ADDR4, 0x23);
  EXPECT_EQ(a.BD_ADDR1, 0x89);
  EXPECT_EQ(a.BD_ADDR0, 0xAB);
  EXPECT_NE(compose(m).find(R"("macAddress" : "01:23:45:67:89:AB")"), std::string::npos);
  // Other separators and single digits are read too.
  const pivexMessage b = parsed(header(5, "pivexMsgCmd", "forgetDevice") + R"(,"input":{"macAddress":"1-2-3-4-5-f"}})");
  // The single digit f is read as 0x0F, so a group may have one or two digits; three are refused
  // in the test above.
  EXPECT_EQ(b.sPivexParams.tBdMacAddress.BD_ADDR0, 0x0F);
  EXPECT_EQ(b.sPivexParams.tBdMacAddress.BD_ADDR5, 0x01);
}

// ---- composing ----

TEST_F(Pivex, ComposesTheEncodersLayout) {
  // A null callback is allowed: the command still goes out. The identifier in the expected text is
  // 1001 because this is the first request after SetUp.
  ASSERT_EQ(U_BLUETOOTH_PIVEX_nDeployPivex(&s_anchor, pivexTargetAll, nullptr, nullptr), 0);
  ASSERT_EQ(g_sent.size(), 1u);
  // The exact layout matters here: three spaces for each level, a space on both sides of the
  // colon, and a newline after the last brace.
  const std::string expected =
      "{\n   \"apiver\" : 1,\n   \"id\" : 1001,\n   \"type\" : \"pivexMsgCmd\",\n   \"method\" : \"deployPivex\",\n"
      "   \"input\" : {\n      \"target\" : \"pivexTargetAll\"\n   }\n}\n";
  EXPECT_EQ(compose(g_sent[0]), expected);

  // Text and its NUL must fit the buffer.
  std::vector<U8> buf(expected.size() + 1, 0xEE);
  // With room for the text but not for its NUL the call fails as a whole. One more byte is enough,
  // and the returned length still leaves the NUL out.
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nComposePivexMessage(&g_sent[0], buf.data(), static_cast<int>(expected.size())), -1);
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nComposePivexMessage(&g_sent[0], buf.data(), static_cast<int>(buf.size())),
            static_cast<int>(expected.size()));
  // The buffer was filled with 0xEE, so a zero in the last byte can only have been written by the
  // composer.
  EXPECT_EQ(buf.back(), 0);
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nComposePivexMessage(&g_sent[0], nullptr, 100), -1);

  // No parameters: the member is null. Unknown values write their Unknown name; values outside
  // the tables have no name and are not composed.
  pivexMessage m = g_sent[0];
  // The mask alone decides what is written. The target is still set in the record, yet with mask 0
  // the member becomes null.
  m.sPivexParams.ePivexParamMask = 0;
  EXPECT_NE(compose(m).find("\"input\" : null\n}"), std::string::npos);
  m.sPivexParams.ePivexParamMask = pivexParamMaskTarget;
  m.sPivexParams.eTarget = pivexTargetUnknown;
  EXPECT_NE(compose(m).find("pivexTargetUnknown"), std::string::npos);
  m.sPivexParams.eTarget = static_cast<pivexTargetType>(7);
  U8 out[1024];
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nComposePivexMessage(&m, out, sizeof out), -1);
  // The target is made valid again, so that the method is the one remaining cause of failure. The
  // methods run from 0 to 26, which makes 27 the first value without a name.
  m.sPivexParams.eTarget = pivexTargetLeft;
  m.ePivexMethod = static_cast<pivexMethod>(27);
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nComposePivexMessage(&m, out, sizeof out), -1);
}

// Every existing combination of method and message type, with every parameter it carries set
// to a value other than the reset one, composes and parses back to the same record.
TEST_F(Pivex, EveryMessageRoundTrips) {
  // Rows are the methods in the order of their enumeration; columns are command, response and
  // notification. An entry is the parameter mask, 0 means the parameter member is null, and -1
  // means the combination does not exist. Row 2, for example, sends enable (0x1) and gets the mode
  // (0x40) in both the response and the notifications. A new method needs its row at the same
  // position as its enumerator.
  const int expected[27][3] = {
      {0x40, 0, -1},       {0, 0x40, -1},       {0x1, 0x40, 0x40},         {0x80, 0, -1},   {0x80, 0, -1},
      {0x80, 0, -1},       {0, 0x600, -1},      {0x1, 0x600, 0x600},       {0, 0x6, -1},    {0x1, 0x6, 0x6},
      {0x1800, 0, -1},     {0, 0x3800, -1},     {0x1, 0x3800, 0x3800},     {0, 0, -1},      {0x88, 0, -1},
      {0, 0x30, -1},       {0x1, 0x30, 0x30},   {0x400000, 0, -1},         {0x100, 0, -1},  {0, 0, -1},
      {0x81, 0, -1},       {0x4000, 0, -1},     {0, 0x3BC100, -1},         {0x40000, 0x40000, -1},
      {0x800000, 0x3BC100, -1}, {0x800000, 0x3BC100, -1}, {0x3000000, 0x2000000, -1},
  };
  // Indexed by message type like the columns above: 15 for the common members, plus 32 for input,
  // 16 and 64 for result and output, or 128 for notify.
  const int headers[3] = {47, 95, 143};
  for (int method = 0; method < 27; ++method) {
    for (int type = 0; type < 3; ++type) {
      const int mask = expected[method][type];
      if (mask == -1) continue;
      // A failure names its method and type, so 3/0 is the deployPivex command.
      SCOPED_TRACE(std::to_string(method) + "/" + std::to_string(type));
      pivexMessage m{};
      m.sPivexAddress = s_anchor;
      m.ePivexHeaderMask = headers[type];
      m.u32ApiVer = 1;
      m.u32MsgId = 3000000000u + static_cast<U32>(method);  // beyond the signed range
      m.eMsgType = static_cast<pivexMsgType>(type);
      m.ePivexMethod = static_cast<pivexMethod>(method);
      // Set for all types although a response alone carries it. For the others the parsed record
      // must show the reset value instead, which proves that the composer left it out.
      m.ePivexResult = pivexResultUpdateComplete;
      pivexParams& p = m.sPivexParams;
      // All fields below are filled in every round, whatever the mask says. A composer that wrote
      // an unmasked field would produce a text with too many parameters, and the parser would
      // refuse it.
      p.ePivexParamMask = mask;
      p.bEnable = TRUE;
      p.nLeftDepth = -12;
      p.nRightDepth = 345;
      p.eAccessoryPower = pivexPowerOn;
      p.eLeftAccessoryPower = pivexPowerOff;
      p.eRightAccessoryPower = pivexPowerOn;
      p.eMode = pivexModeSoftBottom;
      p.eTarget = pivexTargetRight;
      p.eDesignation = pivexDesignationRight;
      p.eLeftState = pivexStatePausedRetracting;
      p.eRightState = pivexStateNotAvailable;
      p.eLedType = pivexLedPanel;
      p.eLedIntensity = pivexIntensityLow;
      p.ePanelIntensity = pivexIntensityHigh;
      // Given from BD_ADDR0 upwards, so the text reads 01:23:45:67:89:AB.
      p.tBdMacAddress = BD_ADDR_t{0xAB, 0x89, 0x67, 0x45, 0x23, 0x01};
      p.ePeerType = pivexPeerTypeFactoryTest;
      // A name of 32 characters is the longest the parser accepts, and with its NUL it takes 33
      // bytes of the field.
      std::strcpy(p.cDeviceName, std::string(32, 'N').c_str());
      std::strcpy(p.cSerialNumber, "SN-0042");
      p.nVersion = 1234;
      p.nNumBytes = 65536;
      p.bConnected = TRUE;
      p.nBattery = 87;
      p.ePairingEvent = pivexPairingEventPairedLowEnergy;
      p.nPort = 3;
      p.nKey = 9;
      // The top bit is set, so the value is beyond a signed 64-bit integer. It survives only if it
      // is written and read back as an unsigned number.
      p.u64AuthData = 0xFEDCBA9876543210ull;
      const std::string text = compose(m);
      pivexMessage back;
      // Stops the test on a refused text, since the comparisons that follow would read a record
      // that was not completely filled.
      ASSERT_EQ(U_BLUETOOTH_PIVEX_nParsePivexMessage(&s_anchor, text.c_str(), 0, &back), 0) << text;
      EXPECT_EQ(back.u32MsgId, m.u32MsgId);
      EXPECT_EQ(back.ePivexHeaderMask, m.ePivexHeaderMask);
      EXPECT_EQ(back.ePivexMethod, m.ePivexMethod);
      EXPECT_EQ(back.eMsgType, m.eMsgType);
      // Type 1 is the response. In the other types the result was never in the text, so the
      // parser's reset value is expected.
      EXPECT_EQ(back.ePivexResult, type == 1 ? pivexResultUpdateComplete : pivexResultInvalidHeader);
      const pivexParams& q = back.sPivexParams;
      EXPECT_EQ(q.ePivexParamMask, mask);
      // Fields are compared only when their bit is in the expected mask; the rest were not sent
      // and hold reset values. A new parameter needs a value above, a check here and its bit in
      // the table.
      auto has = [mask](int bit) { return (mask & bit) != 0; };
      if (has(0x1)) {
        EXPECT_EQ(q.bEnable, TRUE);
      }
      if (has(0x2)) {
        EXPECT_EQ(q.nLeftDepth, -12);
      }
      if (has(0x4)) {
        EXPECT_EQ(q.nRightDepth, 345);
      }
      if (has(0x8)) {
        EXPECT_EQ(q.eAccessoryPower, pivexPowerOn);
      }
      if (has(0x10)) {
        EXPECT_EQ(q.eLeftAccessoryPower, pivexPowerOff);
      }
      if (has(0x20)) {
        EXPECT_EQ(q.eRightAccessoryPower, pivexPowerOn);
      }
      if (has(0x40)) {
        EXPECT_EQ(q.eMode, pivexModeSoftBottom);
      }
      if (has(0x80)) {
        EXPECT_EQ(q.eTarget, pivexTargetRight);
      }
      if (has(0x100)) {
        EXPECT_EQ(q.eDesignation, pivexDesignationRight);
      }
      if (has(0x200)) {
        EXPECT_EQ(q.eLeftState, pivexStatePausedRetracting);
      }
      if (has(0x400)) {
        EXPECT_EQ(q.eRightState, pivexStateNotAvailable);
      }
      if (has(0x800)) {
        EXPECT_EQ(q.eLedType, pivexLedPanel);
      }
      if (has(0x1000)) {
        EXPECT_EQ(q.eLedIntensity, pivexIntensityLow);
      }
      if (has(0x2000)) {
        EXPECT_EQ(q.ePanelIntensity, pivexIntensityHigh);
      }
      if (has(0x4000)) {
        EXPECT_EQ(std::memcmp(&q.tBdMacAddress, &p.tBdMacAddress, sizeof q.tBdMacAddress), 0);
      }
      if (has(0x8000)) {
        EXPECT_EQ(q.ePeerType, pivexPeerTypeFactoryTest);
      }
      if (has(0x10000)) {
        EXPECT_STREQ(q.cDeviceName, p.cDeviceName);
      }
      if (has(0x20000)) {
        EXPECT_EQ(q.nVersion, 1234);
      }
      if (has(0x40000)) {
        EXPECT_EQ(q.nNumBytes, 65536);
      }
      if (has(0x80000)) {
        EXPECT_EQ(q.bConnected, TRUE);
      }
      if (has(0x100000)) {
        EXPECT_EQ(q.nBattery, 87);
      }
      if (has(0x200000)) {
        EXPECT_STREQ(q.cSerialNumber, p.cSerialNumber);
      }
      if (has(0x400000)) {
        EXPECT_EQ(q.ePairingEvent, pivexPairingEventPairedLowEnergy);
      }
      if (has(0x800000)) {
        EXPECT_EQ(q.nPort, 3);
      }
      if (has(0x1000000)) {
        EXPECT_EQ(q.nKey, 9);
      }
      if (has(0x2000000)) {
        EXPECT_EQ(q.u64AuthData, 0xFEDCBA9876543210ull);
      }
    }
  }
  // A negative acknowledgement: the four common members only.
  pivexMessage nak{};
  // Mask 15 means that no parameter member is written at all, not even a null one. The parser
  // accepts this for a negative acknowledgement, whereas a command without its input member is
  // refused.
  nak.ePivexHeaderMask = 15;
  nak.u32ApiVer = 1;
  nak.u32MsgId = 4;
  nak.eMsgType = pivexMsgNak;
  nak.ePivexMethod = pivexMethodAuthChallenge;
  EXPECT_EQ(parsed(compose(nak)).ePivexHeaderMask, 15);
}

// ---- requests and their answers ----

TEST_F(Pivex, IdentifiersCountFrom1001ForAllPeers) {
  // One counter serves all peers: the request to the other channel takes 1002, and the next one to
  // the anchor goes on with 1003. Answers are still told apart by address as well as by
  // identifier.
  U_BLUETOOTH_PIVEX_nGetPivexMode(&s_anchor, onMode, nullptr);
  U_BLUETOOTH_PIVEX_nCyclePivexLeds(&s_other, onResult, nullptr);
  U_BLUETOOTH_PIVEX_nGetDeviceInfo(&s_anchor, onDeviceInfo, nullptr);
  ASSERT_EQ(g_sent.size(), 3u);
  EXPECT_EQ(g_sent[0].u32MsgId, 1001u);
  EXPECT_EQ(g_sent[1].u32MsgId, 1002u);
  EXPECT_EQ(g_sent[2].u32MsgId, 1003u);
  EXPECT_EQ(g_sent[1].sPivexAddress.nChannel, 2);
}

// Each request's command: its method, parameters and the callback it carries; the sink's
// result comes back.
TEST_F(Pivex, RequestsBuildTheirCommands) {
  g_sinkResult = 42;
  const BD_ADDR_t mac = {1, 2, 3, 4, 5, 6};
  int arg = 0;
  // The result is obtained by making the request while the array is being built, so the table both
  // sends the commands and holds what is expected of them.
  struct Case {
    int result;
    pivexMethod method;
    int mask;
  };
  // Initialisers in braces are evaluated from left to right, so row i is the i-th request and
  // matches g_sent[i]. Masks are those of the command column in the round-trip table, for example
  // 0x88 for target (0x80) and power (0x8).
  const Case cases[] = {
      {U_BLUETOOTH_PIVEX_nSetPivexMode(&s_anchor, pivexModeRoughWater, onResult, &arg), pivexMethodSetPivexMode, 0x40},
      {U_BLUETOOTH_PIVEX_nGetPivexMode(&s_anchor, onMode, &arg), pivexMethodGetPivexMode, 0},
      {U_BLUETOOTH_PIVEX_nNotifyPivexMode(&s_anchor, TRUE, onMode, &arg), pivexMethodNotifyPivexMode, 0x1},
      {U_BLUETOOTH_PIVEX_nDeployPivex(&s_anchor, pivexTargetLeft, onResult, &arg), pivexMethodDeployPivex, 0x80},
      {U_BLUETOOTH_PIVEX_nRetractPivex(&s_anchor, pivexTargetLeft, onResult, &arg), pivexMethodRetractPivex, 0x80},
      {U_BLUETOOTH_PIVEX_nPausePivex(&s_anchor, pivexTargetLeft, onResult, &arg), pivexMethodPausePivex, 0x80},
      {U_BLUETOOTH_PIVEX_nGetPivexState(&s_anchor, onState, &arg), pivexMethodGetPivexState, 0},
      {U_BLUETOOTH_PIVEX_nNotifyPivexState(&s_anchor, FALSE, onState, &arg), pivexMethodNotifyPivexState, 0x1},
      {U_BLUETOOTH_PIVEX_nGetPivexDepth(&s_anchor, onDepth, &arg), pivexMethodGetPivexDepth, 0},
      {U_BLUETOOTH_PIVEX_nNotifyPivexDepth(&s_anchor, TRUE, onDepth, &arg), pivexMethodNotifyPivexDepth, 0x1},
      {U_BLUETOOTH_PIVEX_nSetPivexLeds(&s_anchor, pivexLedWork, pivexIntensityHigh, onResult, &arg),
       pivexMethodSetPivexLeds, 0x1800},
      {U_BLUETOOTH_PIVEX_nGetPivexLeds(&s_anchor, onLeds, &arg), pivexMethodGetPivexLeds, 0},
      {U_BLUETOOTH_PIVEX_nNotifyPivexLeds(&s_anchor, TRUE, onLeds, &arg), pivexMethodNotifyPivexLeds, 0x1},
      {U_BLUETOOTH_PIVEX_nCyclePivexLeds(&s_anchor, onResult, &arg), pivexMethodCyclePivexLeds, 0},
      {U_BLUETOOTH_PIVEX_nSetAccessoryPower(&s_anchor, pivexTargetAll, pivexPowerOn, onResult, &arg),
       pivexMethodSetAccessoryPower, 0x88},
      {U_BLUETOOTH_PIVEX_nGetAccessoryPower(&s_anchor, nullptr, &arg), pivexMethodGetAccessoryPower, 0},
      {U_BLUETOOTH_PIVEX_nNotifyAccessoryPower(&s_anchor, TRUE, nullptr, &arg), pivexMethodNotifyAccessoryPower, 0x1},
      {U_BLUETOOTH_PIVEX_nPairingEvent(&s_anchor, pivexPairingEventEnter, onResult, &arg), pivexMethodPairingEvent,
       0x400000},
      {U_BLUETOOTH_PIVEX_nSetPivexDesignation(&s_anchor, pivexDesignationLeft, onResult, &arg),
       pivexMethodSetPivexDesignation, 0x100},
      {U_BLUETOOTH_PIVEX_nReversePivexDesignation(&s_anchor, onResult, &arg), pivexMethodReversePivexDesignation, 0},
      {U_BLUETOOTH_PIVEX_nSetManualMode(&s_anchor, pivexTargetRight, TRUE, onResult, &arg), pivexMethodSetManualMode,
       0x81},
      {U_BLUETOOTH_PIVEX_nForgetDevice(&s_anchor, &mac, onResult, &arg), pivexMethodForgetDevice, 0x4000},
      {U_BLUETOOTH_PIVEX_nGetDeviceInfo(&s_anchor, onDeviceInfo, &arg), pivexMethodGetDeviceInfo, 0},
      {U_BLUETOOTH_PIVEX_nStartSwUpdate(&s_anchor, onSwUpdate, 4096, &arg), pivexMethodStartSwUpdate, 0x40000},
      {U_BLUETOOTH_PIVEX_nQueryPort(&s_anchor, 2, onDeviceInfo, &arg), pivexMethodQueryPort, 0x800000},
      {U_BLUETOOTH_PIVEX_nDisconnectPort(&s_anchor, 2, onDeviceInfo, &arg), pivexMethodDisconnectPort, 0x800000},
      {U_BLUETOOTH_PIVEX_nSendAuthenticationCommand(&s_anchor, onAuth, 3, 0x123456789ull, &arg),
       pivexMethodAuthChallenge, 0x3000000},
  };
  // Must hold before the loop, which indexes g_sent by table row.
  ASSERT_EQ(g_sent.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const pivexMessage& m = g_sent[i];
    EXPECT_EQ(cases[i].result, 42);
    EXPECT_EQ(m.ePivexMethod, cases[i].method);
    EXPECT_EQ(m.sPivexParams.ePivexParamMask, cases[i].mask);
    EXPECT_EQ(m.ePivexHeaderMask, 47);
    EXPECT_EQ(m.eMsgType, pivexMsgCmd);
    EXPECT_EQ(m.ePivexPeerType, pivexPeerTypePivex);
    EXPECT_EQ(m.pParam, &arg);
    // What is sent is a valid command.
    EXPECT_EQ(parsed(compose(m)).sPivexParams.ePivexParamMask, cases[i].mask);
  }
  // The numbers are row positions in the table above: 0 is setPivexMode, 3 deployPivex, 21
  // forgetDevice, 23 startSwUpdate and 26 authChallenge. A row inserted earlier shifts them.
  EXPECT_EQ(g_sent[0].sPivexParams.eMode, pivexModeRoughWater);
  EXPECT_EQ(g_sent[23].sPivexParams.nNumBytes, 4096);
  EXPECT_EQ(g_sent[26].sPivexParams.nKey, 3);
  EXPECT_EQ(g_sent[26].sPivexParams.u64AuthData, 0x123456789ull);
  EXPECT_EQ(g_sent[21].sPivexParams.tBdMacAddress.BD_ADDR5, 6);
  // The message carries its callback as a type-erased function pointer, so both sides are cast
  // before they are compared.
  EXPECT_EQ(reinterpret_cast<void*>(g_sent[3].pfCallback), reinterpret_cast<void*>(onResult));

  // Without an address there is nothing to forget, so the request is refused before anything is
  // sent. The same goes for the five notification senders when given null; the count at the end
  // shows that the sink was not called.
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nForgetDevice(&s_anchor, nullptr, onResult, &arg), -1);
  for (auto f : {U_BLUETOOTH_PIVEX_nSendPivexModeNotification, U_BLUETOOTH_PIVEX_nSendPivexStateNotification,
                 U_BLUETOOTH_PIVEX_nSendPivexDepthNotification, U_BLUETOOTH_PIVEX_nSendPivexLedsNotification,
                 U_BLUETOOTH_PIVEX_nSendAccessoryPowerNotification}) {
    EXPECT_EQ(f(nullptr), -1);
  }
  EXPECT_EQ(g_sent.size(), std::size(cases));
}

TEST_F(Pivex, DeployAnsweredOnce) {
  int arg = 0;
  ASSERT_EQ(U_BLUETOOTH_PIVEX_nDeployPivex(&s_anchor, pivexTargetAll, onResult, &arg), 0);
  const std::string rsp = response(1001, "deployPivex", "pivexResultSuccess", "null");
  EXPECT_EQ(receive(rsp, s_other), -1);  // another channel is another peer
  // The answer from the wrong channel did not use up the entry, so the right peer's answer still
  // finds it.
  EXPECT_EQ(receive(rsp), g_callbackResult);
  ASSERT_EQ(g_calls.size(), 1u);
  const Call& c = g_calls[0];
  EXPECT_EQ(c.kind, pivexCallbackTypeResult);
  EXPECT_EQ(c.id, 1001u);
  EXPECT_EQ(c.type, pivexMsgRsp);
  EXPECT_EQ(c.method, pivexMethodDeployPivex);
  EXPECT_EQ(c.result, pivexResultSuccess);
  EXPECT_EQ(c.param, &arg);
  EXPECT_EQ(c.source.nChannel, 1);
  EXPECT_EQ(receive(rsp), -1);  // one-time: gone
  EXPECT_EQ(g_calls.size(), 1u);
}

// Each response handler passes the values of its callback type.
TEST_F(Pivex, ResponsesCarryTheirValues) {
  U_BLUETOOTH_PIVEX_nGetPivexMode(&s_anchor, onMode, nullptr);           // 1001
  U_BLUETOOTH_PIVEX_nGetPivexState(&s_anchor, onState, nullptr);         // 1002
  U_BLUETOOTH_PIVEX_nGetPivexDepth(&s_anchor, onDepth, nullptr);         // 1003
  U_BLUETOOTH_PIVEX_nGetPivexLeds(&s_anchor, onLeds, nullptr);           // 1004
  U_BLUETOOTH_PIVEX_nGetAccessoryPower(&s_anchor, onPower, nullptr);     // 1005
  U_BLUETOOTH_PIVEX_nQueryPort(&s_anchor, 1, onDeviceInfo, nullptr);     // 1006
  U_BLUETOOTH_PIVEX_nStartSwUpdate(&s_anchor, onSwUpdate, 10, nullptr);  // 1007
  U_BLUETOOTH_PIVEX_nSendAuthenticationCommand(&s_anchor, onAuth, 0, 5, nullptr);  // 1008
  const char* ok = "pivexResultSuccess";
  EXPECT_EQ(receive(response(1001, "getPivexMode", ok, R"({"mode":"pivexModeRoughWater"})")), 7);
  EXPECT_EQ(receive(response(1002, "getPivexState", ok, R"({"leftState":"pivexStateDeployed","rightState":"pivexStateStop"})")), 7);
  EXPECT_EQ(receive(response(1003, "getPivexDepth", ok, R"({"leftDepth":12,"rightDepth":-3})")), 7);
  EXPECT_EQ(receive(response(1004, "getPivexLeds", ok,
                             R"({"ledType":"pivexLedAccent","ledIntensity":"pivexIntensityLow","panelIntensity":"pivexIntensityOff"})")),
            7);
  EXPECT_EQ(receive(response(1005, "getAccessoryPower", ok,
                             R"({"leftAccessoryPower":"pivexPowerOn","rightAccessoryPower":"pivexPowerOff"})")),
            7);
  // A device description has to carry all eight parameters, which together make the mask 0x3BC100.
  // Leaving one out would have the text refused.
  EXPECT_EQ(receive(response(1006, "queryPort", ok,
                             R"({"designation":"pivexDesignationLeft","macAddress":"01:02:03:04:05:06",)"
                             R"("peerType":"pivexPeerTypePivex","deviceName":"Bow","version":2100,"connected":true,)"
                             R"("battery":80,"serialNumber":"SN1"})")),
            7);
  EXPECT_EQ(receive(response(1007, "startSwUpdate", ok, R"({"numBytes":512})")), 7);
  // This is the largest unsigned 64-bit value. The recorder stores it as -1, and the check below
  // casts it back.
  EXPECT_EQ(receive(response(1008, "authChallenge", ok, R"({"data":18446744073709551615})")), 7);
  ASSERT_EQ(g_calls.size(), 8u);
  EXPECT_EQ(g_calls[0].values, (std::vector<long long>{pivexModeRoughWater}));
  EXPECT_EQ(g_calls[1].values, (std::vector<long long>{pivexStateDeployed, pivexStateStop}));
  EXPECT_EQ(g_calls[2].values, (std::vector<long long>{12, -3}));
  EXPECT_EQ(g_calls[3].values, (std::vector<long long>{pivexLedAccent, pivexIntensityLow, pivexIntensityOff}));
  EXPECT_EQ(g_calls[4].values, (std::vector<long long>{pivexPowerOn, pivexPowerOff}));
  // In the recorder's order: peer type, version, battery, connected, designation. The order of the
  // members in the text plays no part.
  EXPECT_EQ(g_calls[5].values,
            (std::vector<long long>{pivexPeerTypePivex, 2100, 80, TRUE, pivexDesignationLeft}));
  EXPECT_EQ(g_calls[5].name, "Bow");
  EXPECT_EQ(g_calls[5].serial, "SN1");
  ASSERT_TRUE(g_calls[5].macGiven);
  EXPECT_EQ(g_calls[5].mac.BD_ADDR0, 6);
  EXPECT_EQ(g_calls[6].values, (std::vector<long long>{512}));
  EXPECT_EQ(static_cast<U64>(g_calls[7].values[0]), 0xFFFFFFFFFFFFFFFFull);
  // The lasting authentication entry stays, without a time-out.
  for (int i = 0; i < 40; ++i) U_BLUETOOTH_PIVEX_vTimerTick();
  // Forty ticks are twice the time-out of 20, and no call is added. So the single-answer entries,
  // that of queryPort included, ended with their answers, while the software update and
  // authentication entries do not time out.
  EXPECT_EQ(g_calls.size(), 8u);
  EXPECT_EQ(receive(response(1008, "authChallenge", ok, R"({"data":1})")), 7);
}

TEST_F(Pivex, NegativeAcknowledgements) {
  int arg = 0;
  // Four requests whose entries react differently to a negative acknowledgement: an ordinary one,
  // a software update, an authentication and one registered without a function.
  U_BLUETOOTH_PIVEX_nGetPivexState(&s_anchor, onState, &arg);            // 1001
  U_BLUETOOTH_PIVEX_nStartSwUpdate(&s_anchor, onSwUpdate, 100, &arg);    // 1002
  U_BLUETOOTH_PIVEX_nSendAuthenticationCommand(&s_anchor, onAuth, 1, 2, &arg);  // 1003
  U_BLUETOOTH_PIVEX_nSetPivexMode(&s_anchor, pivexModeStandard, nullptr, &arg);  // 1004, no function
  EXPECT_EQ(receive(header(1001, "pivexMsgNak", "getPivexState") + "}"), 7);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].type, pivexMsgNak);
  EXPECT_EQ(g_calls[0].result, pivexResultInvalidHeader);  // a NAK has no result member
  // The values are zeros here, while a time-out reports -1 for both states. A callback should
  // judge by the type and the result before it looks at the values.
  EXPECT_EQ(g_calls[0].values, (std::vector<long long>{0, 0}));
  EXPECT_EQ(g_calls[0].param, &arg);
  // Software update: found, nothing called, the entry stays.
  EXPECT_EQ(receive(header(1002, "pivexMsgNak", "startSwUpdate") + "}"), 0);
  // The completion still reaches the callback, which shows that the acknowledgement before it left
  // the entry in place.
  EXPECT_EQ(receive(response(1002, "startSwUpdate", "pivexResultUpdateComplete", R"({"numBytes":100})")), 7);
  // authChallenge is never matched; a NAK without an entry or without a function gives 0.
  EXPECT_EQ(receive(header(1003, "pivexMsgNak", "authChallenge") + "}"), 0);
  // The first acknowledgement used up the entry. The second finds none and still gives 0, whereas
  // a response without an entry gives -1.
  EXPECT_EQ(receive(header(1001, "pivexMsgNak", "getPivexState") + "}"), 0);
  EXPECT_EQ(receive(header(1004, "pivexMsgNak", "setPivexMode") + "}"), 0);
  // The two calls are the acknowledgement for 1001 and the completion of 1002.
  EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(Pivex, SubscriptionHearsEveryNotification) {
  // The response and all later notifications carry the identifier of the request that subscribed,
  // so a lasting entry under 1001 serves both.
  ASSERT_EQ(U_BLUETOOTH_PIVEX_nNotifyPivexDepth(&s_anchor, TRUE, onDepth, nullptr), 0);
  EXPECT_EQ(receive(response(1001, "notifyPivexDepth", "pivexResultSuccess", R"({"leftDepth":1,"rightDepth":2})")),
            7);
  // In each round 25 ticks pass, more than the 20 after which an unanswered request is reported.
  // An armed time-out would add a call and upset the count of four.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(receive(header(1001, "pivexMsgNotify", "notifyPivexDepth") +
                      R"(,"notify":{"leftDepth":)" + std::to_string(10 + i) + R"(,"rightDepth":5}})"),
              7);
    for (int t = 0; t < 25; ++t) U_BLUETOOTH_PIVEX_vTimerTick();  // no time-out after the first answer
  }
  ASSERT_EQ(g_calls.size(), 4u);
  EXPECT_EQ(g_calls[0].type, pivexMsgRsp);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(g_calls[static_cast<size_t>(i)].type, pivexMsgNotify);
    // A notification has no result member, yet its callback is given success. This differs from a
    // negative acknowledgement, where the reset value is passed on.
    EXPECT_EQ(g_calls[static_cast<size_t>(i)].result, pivexResultSuccess);
    // Call 0 is the response, so call 1 is the first notification with left depth 10, and call i
    // has 9 + i.
    EXPECT_EQ(g_calls[static_cast<size_t>(i)].values[0], 9 + i);
  }
  // Another identifier is not the subscription.
  EXPECT_EQ(receive(header(1002, "pivexMsgNotify", "notifyPivexDepth") + R"(,"notify":{"leftDepth":1,"rightDepth":5}})"),
            -1);
  // Each of the five notifications finds its own subscription type.
  U_BLUETOOTH_PIVEX_nNotifyPivexMode(&s_anchor, TRUE, onMode, nullptr);          // 1002
  U_BLUETOOTH_PIVEX_nNotifyPivexState(&s_anchor, TRUE, onState, nullptr);        // 1003
  U_BLUETOOTH_PIVEX_nNotifyPivexLeds(&s_anchor, TRUE, onLeds, nullptr);          // 1004
  U_BLUETOOTH_PIVEX_nNotifyAccessoryPower(&s_anchor, TRUE, onPower, nullptr);   // 1005
  // No response has come for this subscription or the three after it. A notification is matched as
  // soon as the request is registered, so it may arrive ahead of the response.
  EXPECT_EQ(receive(header(1002, "pivexMsgNotify", "notifyPivexMode") + R"(,"notify":{"mode":"pivexModeStandard"}})"), 7);
  EXPECT_EQ(receive(header(1003, "pivexMsgNotify", "notifyPivexState") +
                    R"(,"notify":{"leftState":"pivexStateHome","rightState":"pivexStateHome"}})"),
            7);
  EXPECT_EQ(receive(header(1004, "pivexMsgNotify", "notifyPivexLeds") +
                    R"(,"notify":{"ledType":"pivexLedOff","ledIntensity":"pivexIntensityOff","panelIntensity":"pivexIntensityOff"}})"),
            7);
  EXPECT_EQ(receive(header(1005, "pivexMsgNotify", "notifyAccessoryPower") +
                    R"(,"notify":{"leftAccessoryPower":"pivexPowerOff","rightAccessoryPower":"pivexPowerOff"}})"),
            7);
  // Four calls from the depth subscription and one from each of the four others.
  EXPECT_EQ(g_calls.size(), 8u);
}

// ---- the callback table ----

TEST_F(Pivex, TableHoldsThirtyTwoEntries) {
  // Entries are added directly and not through requests, so the identifiers 0 to 31 can be chosen
  // and the sink stays unused.
  for (U32 i = 0; i < 32; ++i) {
    ASSERT_EQ(U_BLUETOOTH_PIVEX_nAddCallback(&s_anchor, i, pivexMethodDeployPivex, pivexCallbackTypeResult,
                                             reinterpret_cast<pivexAnyCallback>(onResult), nullptr, TRUE),
              0);
  }
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nAddCallback(&s_anchor, 32, pivexMethodDeployPivex, pivexCallbackTypeResult,
                                           reinterpret_cast<pivexAnyCallback>(onResult), nullptr, TRUE),
            -1);
  // The same five reuse their entry, with the new callback.
  int arg = 0;
  // Works although the table is full, because an existing entry is replaced and no free one is
  // needed. A null function is accepted and stored as such.
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nAddCallback(&s_anchor, 5, pivexMethodDeployPivex, pivexCallbackTypeResult, nullptr,
                                           &arg, TRUE),
            0);
  // Preset to a function, so that finding null after the lookup proves that the stored null was
  // written out.
  pivexAnyCallback pf = reinterpret_cast<pivexAnyCallback>(onResult);
  void* p = nullptr;
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nLookupCallback(&s_anchor, 5, pivexCallbackTypeResult, &pf, &p), 0);
  EXPECT_EQ(pf, nullptr);
  EXPECT_EQ(p, &arg);
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nLookupCallback(&s_anchor, 5, pivexCallbackTypeResult, &pf, &p), -1);  // one-time
  // A full table does not stop a request; its answer finds nothing.
  U_BLUETOOTH_PIVEX_nAddCallback(&s_anchor, 5, pivexMethodDeployPivex, pivexCallbackTypeResult, nullptr, nullptr, TRUE);
  // The entry freed by the lookup was filled again just before this; otherwise the request would
  // have found room. It still returns the sink's 0, so a caller cannot tell from the result that
  // no callback will follow.
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nDeployPivex(&s_anchor, pivexTargetAll, onResult, nullptr), 0);
  EXPECT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(receive(response(1001, "deployPivex", "pivexResultSuccess", "null")), -1);
  // The method is not compared by the lookup; the type is.
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nLookupCallback(&s_anchor, 7, pivexCallbackTypeMode, &pf, &p), -1);
  // Found after all, so the lookup with the wrong type did not consume the entry.
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nLookupCallback(&s_anchor, 7, pivexCallbackTypeResult, &pf, &p), 0);
  // The zero address marks empty entries and cannot be registered.
  const pivexAddress zero{};
  // The table is emptied first. The refusal that follows is then due to the zero address and not
  // to a lack of space.
  U_BLUETOOTH_PIVEX_nClearAllCallbacks(nullptr);
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nAddCallback(&zero, 1, pivexMethodDeployPivex, pivexCallbackTypeResult, nullptr, nullptr,
                                           TRUE),
            -1);
  // Empty entries carry the zero address, so a lookup for it must not match one of them and report
  // success.
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nLookupCallback(&zero, 0, pivexCallbackTypeResult, &pf, &p), -1);
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nLookupCallback(&s_anchor, 0, pivexCallbackTypeResult, &pf, &p), -1);  // cleared
}

TEST_F(Pivex, SingleAnswerTimesOutOnce) {
  // Without a sink the request returns -1 but its callback is registered before that. The caller
  // must be ready for both: the failed call now and a time-out later, with arg still valid by
  // then.
  U_BLUETOOTH_PIVEX_nSetPivexControlMsgCallback(nullptr, nullptr);
  int arg = 0;
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nGetPivexLeds(&s_anchor, onLeds, &arg), -1);  // no sink: registered all the same
  // After 19 ticks nothing may have happened; the twentieth brings the time-out. The pair of
  // checks pins the limit exactly.
  for (int i = 0; i < 19; ++i) U_BLUETOOTH_PIVEX_vTimerTick();
  EXPECT_TRUE(g_calls.empty());
  U_BLUETOOTH_PIVEX_vTimerTick();
  ASSERT_EQ(g_calls.size(), 1u);
  const Call& c = g_calls[0];
  EXPECT_EQ(c.id, 1001u);
  EXPECT_EQ(c.type, pivexMsgRsp);
  EXPECT_EQ(c.method, pivexMethodGetPivexLeds);
  // The time-out is delivered as if a response had come, with the request's own identifier and
  // method. The result code is what sets it apart.
  EXPECT_EQ(c.result, pivexResultTimeout);
  EXPECT_EQ(c.values, (std::vector<long long>{-1, -1, -1}));
  EXPECT_EQ(c.param, &arg);
  EXPECT_EQ(c.source.nChannel, s_anchor.nChannel);
  for (int i = 0; i < 50; ++i) U_BLUETOOTH_PIVEX_vTimerTick();
  // The time-out is reported once. The entry then waits on without a limit, so a late answer is
  // still delivered, and it is that answer which removes the entry.
  EXPECT_EQ(g_calls.size(), 1u);
  // The entry stays until its answer.
  EXPECT_EQ(receive(response(1001, "getPivexLeds", "pivexResultSuccess", "null")), 7);
  EXPECT_EQ(receive(response(1001, "getPivexLeds", "pivexResultSuccess", "null")), -1);
}

TEST_F(Pivex, DefaultsReportedOnATimeOut) {
  U_BLUETOOTH_PIVEX_nGetPivexMode(&s_anchor, onMode, nullptr);
  U_BLUETOOTH_PIVEX_nGetPivexDepth(&s_anchor, onDepth, nullptr);
  U_BLUETOOTH_PIVEX_nGetPivexState(&s_anchor, onState, nullptr);
  U_BLUETOOTH_PIVEX_nCyclePivexLeds(&s_anchor, onResult, nullptr);
  U_BLUETOOTH_PIVEX_nStartSwUpdate(&s_anchor, onSwUpdate, 1, nullptr);
  U_BLUETOOTH_PIVEX_nSendAuthenticationCommand(&s_anchor, onAuth, 1, 1, nullptr);
  // More than the 20 ticks needed, so every entry that can time out has done so once.
  for (int i = 0; i < 30; ++i) U_BLUETOOTH_PIVEX_vTimerTick();
  ASSERT_EQ(g_calls.size(), 4u);  // never software update nor authentication
  // The calls follow the order of the requests. Enumerations are reported as -1, but depths as 0,
  // which a real reading can be too, so a depth callback must look at the result code.
  EXPECT_EQ(g_calls[0].values, (std::vector<long long>{-1}));
  EXPECT_EQ(g_calls[1].values, (std::vector<long long>{0, 0}));
  EXPECT_EQ(g_calls[2].values, (std::vector<long long>{-1, -1}));
  EXPECT_EQ(g_calls[3].kind, pivexCallbackTypeResult);
}

TEST_F(Pivex, DeviceInformationInParts) {
  int arg = 0;
  U_BLUETOOTH_PIVEX_nGetDeviceInfo(&s_anchor, onDeviceInfo, &arg);
  const std::string part = response(1001, "getDeviceInfo", "pivexResultSuccess", "null");
  // Three rounds of 15 ticks make 45, well past the limit of 20, and still no time-out comes. That
  // works only if every part restarts the count.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 15; ++i) U_BLUETOOTH_PIVEX_vTimerTick();
    EXPECT_EQ(receive(part), 7);  // each part waits 20 ticks afresh
  }
  for (int i = 0; i < 19; ++i) U_BLUETOOTH_PIVEX_vTimerTick();
  // Three calls for the three parts. The nineteenth tick after the last part adds none; the next
  // one reports the time-out.
  EXPECT_EQ(g_calls.size(), 3u);
  U_BLUETOOTH_PIVEX_vTimerTick();
  ASSERT_EQ(g_calls.size(), 4u);
  const Call& t = g_calls[3];
  EXPECT_EQ(t.result, pivexResultTimeout);
  // On a time-out the address pointer is null while both texts are empty but valid, so a callback
  // has to check the address before it uses it.
  EXPECT_FALSE(t.macGiven);
  EXPECT_EQ(t.name, "");
  EXPECT_EQ(t.serial, "");
  EXPECT_EQ(t.values, (std::vector<long long>{-1, 0, 0, FALSE, -1}));
  // The closing part ends the request.
  EXPECT_EQ(receive(response(1001, "getDeviceInfo", "pivexResultNoMoreDevices", "null")), 7);
  // The fifth call: three parts, the time-out and this one. A success result keeps the entry for
  // further parts, and pivexResultNoMoreDevices removes it, even after a time-out.
  EXPECT_EQ(g_calls[4].result, pivexResultNoMoreDevices);
  EXPECT_EQ(receive(part), -1);
  // Software update: progress parts, then the completion ends it.
  U_BLUETOOTH_PIVEX_nStartSwUpdate(&s_anchor, onSwUpdate, 300, &arg);  // 1002
  EXPECT_EQ(receive(response(1002, "startSwUpdate", "pivexResultSuccess", R"({"numBytes":100})")), 7);
  EXPECT_EQ(receive(response(1002, "startSwUpdate", "pivexResultUpdateComplete", R"({"numBytes":300})")), 7);
  // Success left the entry in place for more progress, and pivexResultUpdateComplete removed it,
  // so this later part finds nothing.
  EXPECT_EQ(receive(response(1002, "startSwUpdate", "pivexResultSuccess", R"({"numBytes":300})")), -1);
}

// ---- commands the unit serves ----

TEST_F(Pivex, AnswersADeviceInformationCommand) {
  const BD_ADDR_t own = {0x0F, 0x0E, 0x0D, 0x0C, 0x0B, 0x0A};
  // Name and serial number are longer than the message can hold, to show that they are cut when
  // the answer is built and not refused.
  U_BLUETOOTH_PIVEX_nSetDeviceInfo(&own, pivexPeerTypeTarno, "Sonarplot 9 with a much too long name",
                                   "1234567890ABCDEFGH", 2345);
  // Sent from the other channel, so that the checks can show the answer going back to the sender,
  // with the identifier of its command.
  EXPECT_EQ(receive(header(55, "pivexMsgCmd", "getDeviceInfo") + R"(,"input":null})", s_other), 0);
  ASSERT_EQ(g_sent.size(), 1u);
  const pivexMessage& r = g_sent[0];
  EXPECT_EQ(r.u32MsgId, 55u);
  EXPECT_EQ(r.eMsgType, pivexMsgRsp);
  EXPECT_EQ(r.ePivexHeaderMask, 95);
  // The unit describes just itself, so its one answer is also the closing part and ends the
  // request on the asking side.
  EXPECT_EQ(r.ePivexResult, pivexResultNoMoreDevices);
  EXPECT_EQ(r.sPivexAddress.nChannel, 2);
  const pivexMessage back = parsed(compose(r));
  const pivexParams& p = back.sPivexParams;
  EXPECT_EQ(p.ePivexParamMask, 0x3BC100);
  EXPECT_EQ(p.tBdMacAddress.BD_ADDR5, 0x0A);
  EXPECT_EQ(p.ePeerType, pivexPeerTypeTarno);
  EXPECT_STREQ(p.cDeviceName, "Sonarplot 9 with a much too long");  // cut to 32
  EXPECT_STREQ(p.cSerialNumber, "1234567890ABCDEF");               // cut to 16
  EXPECT_EQ(p.nVersion, 2345);
  // Battery, connection and designation are not arguments of the call that sets the device
  // information; the answer supplies them itself.
  EXPECT_EQ(p.nBattery, 0);
  EXPECT_EQ(p.bConnected, TRUE);
  EXPECT_EQ(p.eDesignation, pivexDesignationPeripheral);
  // No sink: still 0, nothing sent.
  U_BLUETOOTH_PIVEX_nSetPivexControlMsgCallback(nullptr, nullptr);
  EXPECT_EQ(receive(header(56, "pivexMsgCmd", "getDeviceInfo") + R"(,"input":null})"), 0);
  EXPECT_EQ(g_sent.size(), 1u);
}

TEST_F(Pivex, AnswersTheAuthenticationChallenge) {
  TEST_sUseFreshRoot();
  // The challenge can be answered only with the keys loaded, so a failure here ends the test at
  // once.
  ASSERT_TRUE(U_AUTHENTICATION_bLoadKeys(UNIT_TEST_DATA "/accessory/accessory_test.keys"));
  const U64 secret = 123456789;
  // Encrypts the secret under key 4 to make the challenge; the unit must then decrypt it with the
  // same key to answer. The returned array belongs to the caller, so the one value is copied out
  // before it is freed.
  U64* c = U_AUTHENTICATION_ullConvertToCiphertext(4, 1, &secret);
  ASSERT_NE(c, nullptr);
  const U64 challenge = c[0];
  std::free(c);
  // A non-zero value shows that serving this command returns the sink's result, for the failure
  // answer too.
  g_sinkResult = 3;
  testing::internal::CaptureStdout();
  EXPECT_EQ(receive(header(8, "pivexMsgCmd", "authChallenge") + R"(,"input":{"encryptionKey":4,"data":)" +
                    std::to_string(challenge) + "}}"),
            3);
  ASSERT_EQ(g_sent.size(), 1u);
  // A copy and not a reference: the second challenge appends to g_sent, which may move its
  // elements.
  const pivexMessage r = g_sent[0];
  EXPECT_EQ(r.ePivexResult, pivexResultSuccess);
  // The answer carries the data alone. The command's mask was 0x3000000, so the key index
  // (0x1000000) is not sent back.
  EXPECT_EQ(r.sPivexParams.ePivexParamMask, 0x2000000);
  EXPECT_EQ(r.sPivexParams.u64AuthData, secret);
  EXPECT_EQ(parsed(compose(r)).sPivexParams.u64AuthData, secret);
  // A key index without a pair: a failure answer without data.
  EXPECT_EQ(receive(header(9, "pivexMsgCmd", "authChallenge") + R"(,"input":{"encryptionKey":12,"data":5}})"), 3);
  // The capture has been running since before the first challenge, so the two searches below cover
  // the good answer as well as the failed one.
  const std::string log = testing::internal::GetCapturedStdout();
  ASSERT_EQ(g_sent.size(), 2u);
  EXPECT_EQ(g_sent[1].ePivexResult, pivexResultFailure);
  // With mask 0 the output is composed as null, and the asking side can tell the failure by the
  // result member.
  EXPECT_EQ(g_sent[1].sPivexParams.ePivexParamMask, 0);
  EXPECT_EQ(parsed(compose(g_sent[1])).ePivexResult, pivexResultFailure);
  // Neither the challenge nor the answer reaches the log.
  EXPECT_EQ(log.find(std::to_string(challenge)), std::string::npos) << log;
  EXPECT_EQ(log.find(std::to_string(secret)), std::string::npos) << log;
  // Without a sink: -1.
  U_BLUETOOTH_PIVEX_nSetPivexControlMsgCallback(nullptr, nullptr);
  EXPECT_EQ(receive(header(10, "pivexMsgCmd", "authChallenge") + R"(,"input":{"encryptionKey":4,"data":5}})"), -1);
}

TEST_F(Pivex, OtherCommandsAndBadDispatchGoUnanswered) {
  // Both are well-formed and are parsed, but the unit does not serve them. The asking side gets no
  // answer at all, not even a negative acknowledgement.
  EXPECT_EQ(receive(header(5, "pivexMsgCmd", "deployPivex") + R"(,"input":{"target":"pivexTargetAll"}})"), -1);
  EXPECT_EQ(receive(header(6, "pivexMsgCmd", "getPivexMode") + R"(,"input":null})"), -1);
  EXPECT_TRUE(g_sent.empty());
  // Built by hand, because the parser would refuse such a method or type. The dispatcher has to
  // check both ranges itself before it uses them.
  pivexMessage m{};
  m.ePivexMethod = static_cast<pivexMethod>(27);
  m.eMsgType = pivexMsgCmd;
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nExecutePivexMessage(&m), -1);
  m.ePivexMethod = pivexMethodUnknown;
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nExecutePivexMessage(&m), -1);
  // The method is made valid again, so that the message type is now the one reason for the
  // refusal.
  m.ePivexMethod = pivexMethodDeployPivex;
  m.eMsgType = static_cast<pivexMsgType>(4);
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nExecutePivexMessage(&m), -1);
  m.eMsgType = pivexMsgUnknown;
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nExecutePivexMessage(&m), -1);
  EXPECT_EQ(U_BLUETOOTH_PIVEX_nExecutePivexMessage(nullptr), -1);
}

}  // namespace
