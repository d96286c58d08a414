// JSON decoder: the tree shapes its callers rely on, the limits, and the accept/reject verdicts
// on the JSONTestSuite parsing cases (tests/data/accessory/json_suite).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "instruments/accessory/u_json_decoder.h"

namespace {

// Owns a decoded tree.
struct Tree {
  explicit Tree(const std::string& text) : root(new_JSON_decoder(text.c_str())) {}
  ~Tree() { JSON_decoder_done(root); }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;
  JSON_decoder root;
};

bool accepts(const std::string& text) { return Tree(text).root != nullptr; }

JSON_decoder child(JSON_decoder node, int i) { return JSON_util_get_child(node, i); }

std::string keyOf(JSON_decoder node) { return JSON_util_get_key(node); }

TEST(JsonDecoder, ObjectOfIntegers) {
  Tree t(R"({"apiver":1,"id":1001})");
  ASSERT_NE(t.root, nullptr);
  EXPECT_EQ(JSON_util_get_type(t.root), JSON_TYPE_OBJECT);
  EXPECT_EQ(keyOf(t.root), "");
  ASSERT_EQ(JSON_util_get_child_count(t.root), 2);
  EXPECT_EQ(keyOf(child(t.root, 0)), "apiver");
  EXPECT_EQ(JSON_util_get_type(child(t.root, 0)), JSON_TYPE_INT);
  EXPECT_EQ(JSON_util_get_int(child(t.root, 0)), 1);
  EXPECT_EQ(keyOf(child(t.root, 1)), "id");
  EXPECT_EQ(JSON_util_get_int(child(t.root, 1)), 1001);
  EXPECT_EQ(child(t.root, 1)->parent, t.root);
  EXPECT_EQ(child(t.root, 1)->iDepth, 1);
}

// One member's value: the leaf's type and payload.
struct ScalarCase {
  const char* text;
  JSON_type_t type;
  S64 i;          // INT
  double d;       // REAL
  const char* s;  // STRING
};

TEST(JsonDecoder, ScalarMembers) {
  const ScalarCase cases[] = {
      {R"({"v":12.34})", JSON_TYPE_REAL, 0, 12.34, nullptr},
      {R"({"v":0})", JSON_TYPE_INT, 0, 0, nullptr},
      {R"({"v":-5})", JSON_TYPE_INT, -5, 0, nullptr},
      {R"({"v":-0.5e1})", JSON_TYPE_REAL, 0, -5.0, nullptr},
      {R"({"v":25E-2})", JSON_TYPE_REAL, 0, 0.25, nullptr},  // an exponent makes a REAL
      {R"({"v":1e+3})", JSON_TYPE_REAL, 0, 1000.0, nullptr},
      {R"({"v":18446744073709551615})", JSON_TYPE_INT, -1, 0, nullptr},
      {R"({"v":-9223372036854775808})", JSON_TYPE_INT, INT64_MIN, 0, nullptr},
      {R"({"v":"x\ny"})", JSON_TYPE_STRING, 0, 0, R"(x\ny)"},  // escapes kept as written
      {R"({"v":"\u00e9\"\\\/"})", JSON_TYPE_STRING, 0, 0, R"(\u00e9\"\\\/)"},
      {"{\"v\":\"caf\xC3\xA9\"}", JSON_TYPE_STRING, 0, 0, "caf\xC3\xA9"},
      {R"({"v":""})", JSON_TYPE_STRING, 0, 0, ""},
      {R"({"v":true})", JSON_TYPE_BOOLEAN_TRUE, 0, 0, nullptr},
      {R"({"v":false})", JSON_TYPE_BOOLEAN_FALSE, 0, 0, nullptr},
      {R"({"v":null})", JSON_TYPE_NULL, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Tree t(c.text);
    ASSERT_NE(t.root, nullptr);
    ASSERT_EQ(JSON_util_get_child_count(t.root), 1);
    JSON_decoder leaf = child(t.root, 0);
    EXPECT_EQ(keyOf(leaf), "v");
    EXPECT_EQ(JSON_util_get_type(leaf), c.type);
    EXPECT_EQ(JSON_util_get_child_count(leaf), 1);
    switch (c.type) {
      case JSON_TYPE_INT:
        EXPECT_EQ(JSON_util_get_int64(leaf), c.i);
        EXPECT_EQ(JSON_util_get_int(leaf), static_cast<int>(static_cast<S32>(c.i)));
        break;
      case JSON_TYPE_REAL:
        EXPECT_DOUBLE_EQ(JSON_util_get_real(leaf), c.d);
        break;
      case JSON_TYPE_STRING:
        EXPECT_STREQ(JSON_util_get_string(leaf), c.s);
        break;
      default:
        EXPECT_EQ(leaf->value[0], nullptr);  // literals carry no payload
    }
  }
}

TEST(JsonDecoder, NestedObjectIsTheMembersContainer) {
  Tree t(R"({"o":{"x":1},"y":2})");
  ASSERT_NE(t.root, nullptr);
  ASSERT_EQ(JSON_util_get_child_count(t.root), 2);
  JSON_decoder o = child(t.root, 0);
  EXPECT_EQ(keyOf(o), "o");
  EXPECT_EQ(JSON_util_get_type(o), JSON_TYPE_OBJECT);
  ASSERT_EQ(JSON_util_get_child_count(o), 1);
  EXPECT_EQ(keyOf(child(o, 0)), "x");
  EXPECT_EQ(JSON_util_get_int(child(o, 0)), 1);
  EXPECT_EQ(keyOf(child(t.root, 1)), "y");
  EXPECT_EQ(JSON_util_get_int(child(t.root, 1)), 2);
}

TEST(JsonDecoder, ArrayOfObjects) {
  Tree t(R"({"list":[{"x":1},{"x":2}],"after":3})");
  ASSERT_NE(t.root, nullptr);
  ASSERT_EQ(JSON_util_get_child_count(t.root), 2);
  JSON_decoder list = child(t.root, 0);
  EXPECT_EQ(keyOf(list), "list");
  ASSERT_EQ(JSON_util_get_child_count(list), 1);
  JSON_decoder array = child(list, 0);
  EXPECT_EQ(JSON_util_get_type(array), JSON_TYPE_ARRAY);
  ASSERT_EQ(JSON_util_get_child_count(array), 2);
  for (int i = 0; i < 2; ++i) {
    JSON_decoder element = child(array, i);
    EXPECT_EQ(JSON_util_get_type(element), JSON_TYPE_OBJECT);
    EXPECT_EQ(keyOf(element), "");
    ASSERT_EQ(JSON_util_get_child_count(element), 1);
    EXPECT_EQ(keyOf(child(element, 0)), "x");
    EXPECT_EQ(JSON_util_get_int(child(element, 0)), i + 1);
  }
  EXPECT_EQ(keyOf(child(t.root, 1)), "after");
  EXPECT_EQ(JSON_util_get_int(child(t.root, 1)), 3);
}

// Arrays of scalars and empty objects get the regular shape: elements under the ARRAY node,
// and the members that follow stay at their own level.
TEST(JsonDecoder, ScalarArraysAndEmptyObjectsKeepTheirLevel) {
  Tree t(R"({"a":[1,"s",true,null,2.5,[],[7],{}],"e":{},"z":9})");
  ASSERT_NE(t.root, nullptr);
  ASSERT_EQ(JSON_util_get_child_count(t.root), 3);
  JSON_decoder array = child(child(t.root, 0), 0);
  ASSERT_EQ(JSON_util_get_type(array), JSON_TYPE_ARRAY);
  ASSERT_EQ(JSON_util_get_child_count(array), 8);
  const JSON_type_t types[] = {JSON_TYPE_INT,  JSON_TYPE_STRING, JSON_TYPE_BOOLEAN_TRUE, JSON_TYPE_NULL,
                               JSON_TYPE_REAL, JSON_TYPE_ARRAY,  JSON_TYPE_ARRAY,        JSON_TYPE_OBJECT};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(JSON_util_get_type(child(array, i)), types[i]) << i;
    EXPECT_EQ(keyOf(child(array, i)), "");
  }
  EXPECT_EQ(JSON_util_get_int(child(array, 0)), 1);
  EXPECT_STREQ(JSON_util_get_string(child(array, 1)), "s");
  EXPECT_EQ(JSON_util_get_child_count(child(array, 5)), 0);
  ASSERT_EQ(JSON_util_get_child_count(child(array, 6)), 1);
  EXPECT_EQ(JSON_util_get_int(child(child(array, 6), 0)), 7);
  EXPECT_EQ(JSON_util_get_child_count(child(array, 7)), 0);
  EXPECT_EQ(keyOf(child(t.root, 1)), "e");
  EXPECT_EQ(JSON_util_get_type(child(t.root, 1)), JSON_TYPE_OBJECT);
  EXPECT_EQ(JSON_util_get_child_count(child(t.root, 1)), 0);
  EXPECT_EQ(keyOf(child(t.root, 2)), "z");
  EXPECT_EQ(JSON_util_get_int(child(t.root, 2)), 9);
}

TEST(JsonDecoder, TopLevelArrayIsTheRootsChild) {
  Tree t(" [ {\"k\" : \"v\"} , 3 ]\r\n\t ");
  ASSERT_NE(t.root, nullptr);
  ASSERT_EQ(JSON_util_get_child_count(t.root), 1);
  JSON_decoder array = child(t.root, 0);
  ASSERT_EQ(JSON_util_get_type(array), JSON_TYPE_ARRAY);
  ASSERT_EQ(JSON_util_get_child_count(array), 2);
  EXPECT_STREQ(JSON_util_get_string(child(child(array, 0), 0)), "v");
  EXPECT_EQ(JSON_util_get_int(child(array, 1)), 3);
  Tree empty("{}");
  ASSERT_NE(empty.root, nullptr);
  EXPECT_EQ(JSON_util_get_child_count(empty.root), 0);
}

TEST(JsonDecoder, RejectedTexts) {
  const char* cases[] = {
      "42", "true", "\"s\"", "null",     // top-level scalars
      R"({"a":1} x)", R"({"a":1})",     // trailing garbage; unfinished (no closing brace below)
      "{\"a\":\"x\ty\"}", "{\"a\":\"x\ny\"}",  // raw tab and line feed in a string
      "{\"a\":\"x\x01y\"}",            // other control byte
      R"([1,])", R"({"a":1,})", R"([01])", R"([1.])", R"([.5])", R"([1e])", R"([+1])",
      R"({"a" 1})", R"({1:2})", R"(["\x"])", R"(["\u12G4"])", R"([1}])", R"({"a":1])",
      R"([tru])", R"([nul])", "", " ", "{", "[[]",
  };
  for (const char* c : cases) {
    std::string text = c;
    if (text == R"({"a":1})") text = R"({"a":1)";
    EXPECT_FALSE(accepts(text)) << text;
  }
  EXPECT_EQ(new_JSON_decoder(nullptr), nullptr);
  EXPECT_TRUE(accepts("{\"a\":\"x\xC3y\"}"));  // high bytes pass inside strings
  EXPECT_FALSE(accepts("{\"a\":1,\xC3}"));      // and nowhere else
}

// Every limit rejects the text; the value just inside it is accepted.
TEST(JsonDecoder, Limits) {
  auto arrays = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
  auto objects = [](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "{\"k\":";
    text += "1";
    return text + std::string(n, '}');
  };
  auto members = [](int n) {
    std::string text = "{";
    for (int i = 0; i < n; ++i) text += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
  };
  auto elements = [](int n) {
    std::string text = "[";
    for (int i = 0; i < n; ++i) text += (i ? ",\"e\"" : "\"e\"");
    return text + "]";
  };
  auto keyOfLength = [](int n) { return "{\"" + std::string(n, 'k') + "\":1}"; };
  auto stringOfLength = [](int n) { return "{\"s\":\"" + std::string(n, 's') + "\"}"; };
  struct Limit {
    const char* what;
    std::string inside;
    std::string beyond;
  };
  const Limit limits[] = {
      {"nesting of arrays", arrays(199), arrays(200)},
      {"nesting of objects", objects(199), objects(200)},
      {"members of one object", members(200), members(201)},
      {"elements of one array", elements(200), elements(201)},
      {"key length", keyOfLength(63), keyOfLength(64)},
      {"string length", stringOfLength(1023), stringOfLength(1024)},
      {"unsigned 64-bit integer", R"({"v":18446744073709551615})", R"({"v":18446744073709551616})"},
      {"negative integer", R"({"v":-9223372036854775808})", R"({"v":-9223372036854775809})"},
      {"digits of a real", R"({"v":1844674407370955161.5})", R"({"v":18446744073709551616.5})"},
      {"exponent", R"({"v":1e-99999})", R"({"v":1e-100000})"},
      {"real range", R"({"v":1e308})", R"({"v":1e309})"},
  };
  for (const auto& l : limits) {
    EXPECT_TRUE(accepts(l.inside)) << l.what;
    EXPECT_FALSE(accepts(l.beyond)) << l.what;
  }
  // An escape counts as written: a \u escape is six of the 1,023 bytes.
  EXPECT_TRUE(accepts(stringOfLength(1017).insert(6, "\\u0041")));
  EXPECT_FALSE(accepts(stringOfLength(1018).insert(6, "\\u0041")));
}

// A failed decode leaves nothing behind: the next text decodes as if it were the first.
TEST(JsonDecoder, FailureClearsTheValueBeingRead) {
  EXPECT_FALSE(accepts(R"({"a":"half)"));
  EXPECT_FALSE(accepts(R"({"a":-12)"));
  EXPECT_FALSE(accepts(R"({"a":1.5e7)"));
  Tree t(R"({"b":"x","c":3})");
  ASSERT_NE(t.root, nullptr);
  EXPECT_STREQ(JSON_util_get_string(child(t.root, 0)), "x");
  EXPECT_EQ(JSON_util_get_type(child(t.root, 1)), JSON_TYPE_INT);
  EXPECT_EQ(JSON_util_get_int64(child(t.root, 1)), 3);
}

// The building blocks on their own: a checker fed byte by byte, and its release on rejection.
TEST(JsonDecoder, CheckerOnItsOwn) {
  EXPECT_EQ(new_JSON_checker(0), nullptr);
  JSON_decoder root = JSON_new_object(nullptr);
  JSON_decoder cur = root;
  JSON_checker jc = new_JSON_checker(3);
  ASSERT_NE(jc, nullptr);
  EXPECT_EQ(jc->valid, JSON_RECORD_VALID);
  EXPECT_EQ(jc->stack[0], MODE_DONE);
  for (char c : std::string(R"({"a":[)")) ASSERT_EQ(JSON_checker_char(jc, static_cast<U8>(c), &cur), 1);
  EXPECT_FALSE(JSON_checker_complete(jc));
  EXPECT_EQ(JSON_checker_char(jc, '[', &cur), 0);  // a third level does not fit a 3-entry stack
  JSON_decoder_done(root);

  root = JSON_new_object(nullptr);
  cur = root;
  jc = new_JSON_checker(3);
  for (char c : std::string(R"({"a":[1]} )")) ASSERT_EQ(JSON_checker_char(jc, static_cast<U8>(c), &cur), 1);
  EXPECT_TRUE(JSON_checker_complete(jc));
  EXPECT_EQ(cur, root);
  JSON_checker_done(jc);
  JSON_print(root);
  JSON_decoder_done(root);
}

// The dump names each container and each scalar child, one log line each, without values.
TEST(JsonDecoder, DumpToTheLog) {
  Tree t(R"({"s":"secret","a":[1234567,2.5]})");
  ASSERT_NE(t.root, nullptr);
  testing::internal::CaptureStdout();
  JSON_util_print(t.root, 0);
  const std::string log = testing::internal::GetCapturedStdout();
  for (const char* part : {"type=OBJECT, key= children=2", "type=STRING, key=s, valueobj=", "  length=6",
                           "child 1 ==> obj=", "type=OBJECT, key=a children=1", "type=ARRAY, key= children=2",
                           "type=INT, key=\r\n", "type=REAL, key=\r\n"}) {
    EXPECT_NE(log.find(part), std::string::npos) << part << "\n" << log;
  }
  // Values never reach the log: they may be a challenge or its response. Each line's prefix
  // (the times since the last line and since boot, the task) is left out: its digits may hold one.
  std::string messages;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string delta, since, task, name;
    fields >> delta >> since >> task >> name;
    std::getline(fields, line);
    messages += line + "\n";
  }
  ASSERT_NE(messages.find("type=STRING, key=s"), std::string::npos) << messages;
  for (const char* value : {"secret", "1234567", "2.5"}) EXPECT_EQ(messages.find(value), std::string::npos) << value << "\n" << messages;
}

TEST(JsonDecoder, AccessorsRefuseTheWrongKind) {
  Tree t(R"({"s":"x","t":true})");
  ASSERT_NE(t.root, nullptr);
  EXPECT_EQ(JSON_util_get_child(t.root, 2), nullptr);
  EXPECT_EQ(JSON_util_get_child(t.root, -1), nullptr);
  EXPECT_EQ(JSON_util_get_child(child(t.root, 0), 0), nullptr);
  EXPECT_EQ(JSON_util_get_int(child(t.root, 0)), 0);
  EXPECT_EQ(JSON_util_get_real(child(t.root, 1)), 0.0);
  EXPECT_EQ(JSON_util_get_string(child(t.root, 1)), nullptr);
}

// ---- JSONTestSuite ----

// Cases whose verdict here differs from the suite's y_/n_ verdict, and why.
const std::map<std::string, std::string> s_differences = {
    // Top-level scalars are refused.
    {"y_string_space.json", "top-level string"},
    {"y_structure_lonely_false.json", "top-level false"},
    {"y_structure_lonely_int.json", "top-level number"},
    {"y_structure_lonely_negative_real.json", "top-level number"},
    {"y_structure_lonely_null.json", "top-level null"},
    {"y_structure_lonely_string.json", "top-level string"},
    {"y_structure_lonely_true.json", "top-level true"},
    {"y_structure_string_empty.json", "top-level string"},
    // The other differences change no verdict of the suite: escapes are checked but kept
    // undecoded, high bytes pass in strings unchecked (the n_ cases with bad UTF-8 fail on
    // their bytes outside strings), and the text ends at its first NUL ("[" NUL "]" fails as
    // an unfinished "["). No case of the suite reaches a limit but the deep nestings.
};

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The two long cases the suite holds, built here.
std::vector<std::pair<std::string, std::string>> suiteCases() {
  std::vector<std::pair<std::string, std::string>> cases;
  for (const auto& entry : std::filesystem::directory_iterator(UNIT_TEST_DATA "/accessory/json_suite")) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".json") cases.emplace_back(name, readFile(entry.path()));
  }
  cases.emplace_back("n_structure_100000_opening_arrays.json", std::string(100000, '['));
  std::string openArrayObject;
  for (int i = 0; i < 50000; ++i) openArrayObject += "[{\"\":";
  cases.emplace_back("n_structure_open_array_object.json", openArrayObject + "\n");
  std::sort(cases.begin(), cases.end());
  return cases;
}

TEST(JsonDecoder, ConformanceSuite) {
  const auto cases = suiteCases();
  ASSERT_EQ(cases.size(), 318u);
  int nDiffer = 0;
  for (const auto& [name, text] : cases) {
    // Decoded as the protocol decodes: up to the first NUL. Each case runs, i_ cases included;
    // under the sanitizers this is also the no-crash check.
    const bool bAccepted = accepts(text);
    if (name[0] == 'i') continue;
    bool bExpected = name[0] == 'y';
    if (s_differences.count(name) != 0) {
      bExpected = !bExpected;
      ++nDiffer;
    }
    EXPECT_EQ(bAccepted, bExpected) << name;
  }
  EXPECT_EQ(nDiffer, static_cast<int>(s_differences.size()));  // every listed case exists
}

}  // namespace
