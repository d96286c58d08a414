// JSON encoder: the layout item by item, escaping, and its output read back by the decoder
// and by Python's json module.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "instruments/accessory/oracle.h"
#include "instruments/accessory/u_json_decoder.h"
#include "instruments/accessory/u_json_encoder.h"

namespace {

// What the writer calls put into a memory stream.
std::string encode(JSON_type_t eTop, const std::function<void(JSON_encoder, FILE*)>& body) {
  // open_memstream owns the growth of this buffer and stores its address and size in buf and len,
  // but the two are only dependable after a flush or close.
  char* buf = nullptr;
  size_t len = 0;
  FILE* fp = open_memstream(&buf, &len);
  JSON_encoder jc = new_JSON_encoder(fp, eTop);
  body(jc, fp);
  // Writes the closing bracket of the top level, so it must run while fp is still open.
  JSON_encoder_done(jc, fp, eTop);
  // Closing the stream settles buf and len, so it comes before the copy into out; the buffer
  // outlives the stream and is freed by hand.
  std::fclose(fp);
  std::string out(buf, len);
  std::free(buf);
  return out;
}

// The encoder takes the payload by address, here that of the by-value parameter v, which lives
// until the call returns.
int encodeInt(JSON_encoder jc, FILE* fp, const char* name, S32 v) { return JSON_encode(jc, JSON_TYPE_INT, name, &v, fp); }
int encodeString(JSON_encoder jc, FILE* fp, const char* name, const char* s) {
  return JSON_encode(jc, JSON_TYPE_STRING, name, s, fp);
}
// For items without a payload: brackets, literals and null. The type is a plain int, so a test can
// also pass a number that names no item, such as 42.
int encodeMark(JSON_encoder jc, FILE* fp, int type, const char* name = "") { return JSON_encode(jc, type, name, nullptr, fp); }

TEST(JsonEncoder, ObjectLayout) {
  const std::string out = encode(JSON_TYPE_OBJECT, [](JSON_encoder jc, FILE* fp) {
    EXPECT_EQ(encodeInt(jc, fp, "apiver", 1), 0);
    encodeString(jc, fp, "type", "abc");
    encodeMark(jc, fp, JSON_TYPE_OBJECT, "input");
    encodeString(jc, fp, "mode", "xy");
    encodeMark(jc, fp, JSON_TYPE_OBJECT_END);
  });
  // The comma is written along with the following item, not after the current one, so the last
  // member of each object has none. Each open level indents by three blanks.
  EXPECT_EQ(out,
            "{\n"
            "   \"apiver\" : 1,\n"
            "   \"type\" : \"abc\",\n"
            "   \"input\" : {\n"
            "      \"mode\" : \"xy\"\n"
            "   }\n"
            "}\n");
}

TEST(JsonEncoder, ArrayLayoutAndValueForms) {
  const std::string out = encode(JSON_TYPE_ARRAY, [](JSON_encoder jc, FILE* fp) {
    // The largest U64 shows that INT64 is printed unsigned; a signed print would give -1.
    const U64 big = std::numeric_limits<U64>::max();
    const float half = 1.5f;
    encodeString(jc, fp, "ignored", "s");
    JSON_encode(jc, JSON_TYPE_INT64, "ignored", &big, fp);
    // The payload of a REAL is a float, not a double, and comes out with four decimals: 1.5
    // becomes 1.5000.
    JSON_encode(jc, JSON_TYPE_REAL, "", &half, fp);
    encodeMark(jc, fp, JSON_TYPE_BOOLEAN_TRUE);
    encodeMark(jc, fp, JSON_TYPE_BOOLEAN_FALSE);
    encodeMark(jc, fp, JSON_TYPE_NULL);
    encodeMark(jc, fp, JSON_TYPE_ARRAY);
    encodeMark(jc, fp, JSON_TYPE_ARRAY_END);
    encodeMark(jc, fp, JSON_TYPE_OBJECT);
    encodeInt(jc, fp, "n", -7);
    encodeMark(jc, fp, JSON_TYPE_OBJECT_END);
    // Closing the inner object returns the writer to array rules: this value gets a comma but no
    // name.
    encodeInt(jc, fp, "", 2);
    encodeMark(jc, fp, JSON_TYPE_ARRAY_END);  // closes the top-level array
  });
  EXPECT_EQ(out,
            "[\n"
            "   \"s\",\n"
            "   18446744073709551615,\n"
            "   1.5000,\n"
            "   true,\n"
            "   false,\n"
            "   null,\n"
            "   [\n"
            "   ],\n"
            "   {\n"
            "      \"n\" : -7\n"
            "   },\n"
            "   2\n"
            "]\n"
            "]\n");  // done closes again: the caller ends the top level with done alone
}

TEST(JsonEncoder, MisuseWritesWhatItCan) {
  const std::string out = encode(JSON_TYPE_OBJECT, [](JSON_encoder jc, FILE* fp) {
    encodeInt(jc, fp, "a", 1);
    encodeMark(jc, fp, JSON_TYPE_ARRAY_END);  // wrong kind: nothing popped, bracket in place
    encodeMark(jc, fp, 42);                   // not an item: comma and line break only
    jc->state = STATE_OK;
    encodeInt(jc, fp, "b", 2);  // nothing in STATE_OK
  });
  // Traced: the refused ARRAY_END leaves the object open, so its bracket sits at three blanks.
  // Type 42 then adds a comma, a line break and three blanks. Member b adds nothing, yet done
  // still writes the closing brace.
  EXPECT_EQ(out, "{\n   \"a\" : 1\n   ],\n   \n}\n");
  // A released writer writes nothing.
  char* buf = nullptr;
  size_t len = 0;
  FILE* fp = open_memstream(&buf, &len);
  JSON_encoder jc = new_JSON_encoder(fp, JSON_TYPE_OBJECT);
  JSON_encoder_done(jc, fp, JSON_TYPE_OBJECT);
  std::fclose(fp);
  EXPECT_EQ(std::string(buf, len), "{\n}\n");
  std::free(buf);
}

TEST(JsonEncoder, NamesAndTextsAreEscapedAndMayBeLong) {
  const std::string longText(3000, 'L');
  const std::string out = encode(JSON_TYPE_OBJECT, [&](JSON_encoder jc, FILE* fp) {
    // The blank after \x1f ends that hex escape; without it the compiler would read the c and a of
    // the next word as further hex digits.
    encodeString(jc, fp, "q\"b\\", "line\nfeed\ttab\x01\x1f caf\xC3\xA9 /");
    encodeString(jc, fp, "long", longText.c_str());
    const float nan = std::nanf("");
    JSON_encode(jc, JSON_TYPE_REAL, "nan", &nan, fp);
  });
  EXPECT_EQ(out, "{\n   \"q\\\"b\\\\\" : \"line\\nfeed\\ttab\\u0001\\u001f caf\xC3\xA9 /\",\n   \"long\" : \"" + longText +
                     "\",\n   \"nan\" : null\n}\n");
}

TEST(JsonEncoder, DeepNestingGrowsTheStack) {
  const int n = 300;
  const std::string out = encode(JSON_TYPE_ARRAY, [&](JSON_encoder jc, FILE* fp) {
    for (int i = 0; i < n; ++i) encodeMark(jc, fp, JSON_TYPE_ARRAY);
    for (int i = 0; i < n; ++i) encodeMark(jc, fp, JSON_TYPE_ARRAY_END);
  });
  // The innermost pair is indented by 3 x 300 blanks, and every bracket is closed.
  EXPECT_NE(out.find("\n" + std::string(3 * n, ' ') + "[\n" + std::string(3 * n, ' ') + "]"), std::string::npos);
  // These eight characters are the last nested array closing at three blanks, then the top level
  // closed by done at column zero.
  EXPECT_EQ(out.substr(out.size() - 8), "\n   ]\n]\n");
}

TEST(JsonEncoder, LineReturn) {
  char ac[64] = "x";
  char* buf = nullptr;
  size_t len = 0;
  FILE* fp = open_memstream(&buf, &len);
  JSON_encoder jc = new_JSON_encoder(fp, JSON_TYPE_OBJECT);
  encodeMark(jc, fp, JSON_TYPE_OBJECT, "o");
  JSON_LineReturn(jc, ac);
  // The text is appended to what ac holds: a line break, then six blanks for the two open levels,
  // the top object and o.
  EXPECT_STREQ(ac, "x\n      ");
  JSON_encoder_done(jc, fp, JSON_TYPE_OBJECT);
  std::fclose(fp);
  std::free(buf);
}

// A message of every kind of item, as the protocol composes them.
std::string sampleMessage() {
  return encode(JSON_TYPE_OBJECT, [](JSON_encoder jc, FILE* fp) {
    const U64 big = 12345678901234ull;
    // -2.25 is exact in binary and fits in four decimals, so it survives the round trip unchanged.
    const float r = -2.25f;
    encodeInt(jc, fp, "apiver", 1);
    encodeString(jc, fp, "quote", "say \"hi\"\\");
    JSON_encode(jc, JSON_TYPE_INT64, "big", &big, fp);
    JSON_encode(jc, JSON_TYPE_REAL, "r", &r, fp);
    encodeMark(jc, fp, JSON_TYPE_OBJECT, "input");
    encodeString(jc, fp, "mode", "xy");
    encodeMark(jc, fp, JSON_TYPE_BOOLEAN_FALSE, "on");
    encodeMark(jc, fp, JSON_TYPE_OBJECT_END);
    encodeMark(jc, fp, JSON_TYPE_ARRAY, "list");
    for (int i = 0; i < 2; ++i) {
      encodeMark(jc, fp, JSON_TYPE_OBJECT);
      encodeInt(jc, fp, "x", i);
      encodeMark(jc, fp, JSON_TYPE_OBJECT_END);
    }
    encodeMark(jc, fp, JSON_TYPE_ARRAY_END);
    encodeMark(jc, fp, JSON_TYPE_NULL, "none");
  });
}

TEST(JsonEncoder, OutputReadsBackThroughTheDecoder) {
  const std::string text = sampleMessage();
  JSON_decoder root = new_JSON_decoder(text.c_str());
  ASSERT_NE(root, nullptr) << text;
  ASSERT_EQ(JSON_util_get_child_count(root), 7);
  auto at = [root](int i) { return JSON_util_get_child(root, i); };
  EXPECT_EQ(JSON_util_get_int(at(0)), 1);
  EXPECT_STREQ(JSON_util_get_string(at(1)), R"(say \"hi\"\\)");  // escapes are kept as written
  EXPECT_EQ(JSON_util_get_int64(at(2)), 12345678901234ll);
  EXPECT_DOUBLE_EQ(JSON_util_get_real(at(3)), -2.25);
  EXPECT_STREQ(JSON_util_get_key(at(4)), "input");
  EXPECT_STREQ(JSON_util_get_string(JSON_util_get_child(at(4), 0)), "xy");
  EXPECT_EQ(JSON_util_get_type(JSON_util_get_child(at(4), 1)), JSON_TYPE_BOOLEAN_FALSE);
  // An array member is a named node whose single child is the ARRAY node, hence the extra step; an
  // object member such as input is itself the container.
  JSON_decoder list = JSON_util_get_child(at(5), 0);
  ASSERT_EQ(JSON_util_get_child_count(list), 2);
  EXPECT_EQ(JSON_util_get_int(JSON_util_get_child(JSON_util_get_child(list, 1), 0)), 1);
  EXPECT_EQ(JSON_util_get_type(at(6)), JSON_TYPE_NULL);
  JSON_decoder_done(root);
}

TEST(JsonEncoder, OutputIsJsonToPython) {
  // Starts at a failing value, so a run that never sets it can't pass.
  int status = -1;
  const std::string out = ORACLE_sRun(
      "import json, sys\n"
      "m = json.loads(sys.stdin.read())\n"
      "print(json.dumps(m, sort_keys=True))\n",
      sampleMessage(), &status);
  // json.loads raises on malformed text, which ends the script with a nonzero exit code.
  ASSERT_EQ(status, 0);
  // sort_keys orders the names alphabetically, so the expected text doesn't follow the order of
  // writing.
  EXPECT_EQ(out,
            "{\"apiver\": 1, \"big\": 12345678901234, \"input\": {\"mode\": \"xy\", \"on\": false}, "
            "\"list\": [{\"x\": 0}, {\"x\": 1}], \"none\": null, \"quote\": \"say \\\"hi\\\"\\\\\", "
            "\"r\": -2.25}\n");
}

}  // namespace
