// JSON encoder of the accessory protocol: composes each item's text (comma, line break,
// indentation, item) and writes it with one fputs. Runs on the caller's thread.
#include "instruments/accessory/u_json_encoder.h"

#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Streams JSON text from a sequence of calls. new_JSON_encoder writes the opening bracket and
// pushes its mode. Each JSON_encode call reads state to decide on a comma and the innermost mode
// to decide whether a name is due, then updates them for the next call. Inner containers are
// opened and closed through JSON_encode too, so the caller must end each one before
// JSON_encoder_done writes the last bracket and frees the writer.
constexpr int JSON_ENCODER_DEPTH = 200;
constexpr int JSON_INDENT = 3;  // blanks per nesting level

bool s_bUsable(JSON_encoder jc) { return jc != nullptr && jc->valid == JSON_RECORD_VALID; }

void s_vLineBreak(std::string& out, int top) {
  // A negative top is caught here because it would turn into a huge size_t count.
  out += '\n';
  out.append(static_cast<size_t>(top > 0 ? top * JSON_INDENT : 0), ' ');
}

// Appends the text in double quotes, escaped.
void s_vQuoted(std::string& out, const char* text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    // Without the cast, a byte of 0x80 or above would be negative where char is signed, pass the
    // test below 0x20 and index hex out of range.
    const auto c = static_cast<unsigned char>(*p);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

// Raises top by one and stores the mode, growing the stack when it is full.
bool s_bPush(JSON_encoder jc, int mode) {
  // Entry 0 holds MODE_DONE, so 200 entries take 199 open containers; the 200th doubles the stack
  // to 400.
  if (jc->top + 1 >= jc->depth) {
    const int newDepth = jc->depth * 2;
    auto* grown = static_cast<int*>(std::realloc(jc->stack, sizeof(int) * static_cast<size_t>(newDepth)));
    // When realloc fails the old stack stays valid and still belongs to jc.
    if (grown == nullptr) return false;
    jc->stack = grown;
    jc->depth = newDepth;
  }
  jc->stack[++jc->top] = mode;
  return true;
}

// The value text of a scalar item; FALSE for the kinds that are not scalars.
bool s_bScalar(std::string& out, int type, const void* value) {
  char ac[32];
  switch (type) {
    case JSON_TYPE_STRING:
      s_vQuoted(out, static_cast<const char*>(value));
      return true;
    case JSON_TYPE_INT:
      std::snprintf(ac, sizeof ac, "%d", value != nullptr ? *static_cast<const S32*>(value) : 0);
      break;
    case JSON_TYPE_INT64:
      // Read as unsigned: the bits of an S64 of -1 print as 18446744073709551615.
      std::snprintf(ac, sizeof ac, "%" PRIu64, value != nullptr ? *static_cast<const U64*>(value) : U64{0});
      break;
    case JSON_TYPE_REAL: {
      const double d = value != nullptr ? static_cast<double>(*static_cast<const float*>(value)) : 0.0;
      // JSON has no notation for infinity or NaN.
      if (std::isfinite(d)) {
        std::snprintf(ac, sizeof ac, "%.4f", d);
      } else {
        std::snprintf(ac, sizeof ac, "null");
      }
      break;
    }
    case JSON_TYPE_BOOLEAN_TRUE:
      std::snprintf(ac, sizeof ac, "true");
      break;
    case JSON_TYPE_BOOLEAN_FALSE:
      std::snprintf(ac, sizeof ac, "false");
      break;
    case JSON_TYPE_NULL:
      std::snprintf(ac, sizeof ac, "null");
      break;
    default:
      return false;
  }
  out += ac;
  return true;
}

}  // namespace

JSON_encoder new_JSON_encoder(FILE* fp, JSON_type_t eType) {
  auto* jc = static_cast<JSON_encoder>(std::malloc(sizeof(JSON_encoder_struct)));
  if (jc == nullptr) return nullptr;
  jc->stack = static_cast<int*>(std::malloc(sizeof(int) * JSON_ENCODER_DEPTH));
  if (jc->stack == nullptr) {
    std::free(jc);
    return nullptr;
  }
  jc->valid = JSON_RECORD_VALID;
  jc->state = STATE_GO;
  jc->depth = JSON_ENCODER_DEPTH;
  jc->top = 0;
  jc->stack[0] = MODE_DONE;
  const bool bObject = eType == JSON_TYPE_OBJECT;
  std::fputs(bObject ? "{" : "[", fp);
  // Cannot fail here, as top is 0 in a stack of 200. The first item then lands at top 1, three
  // blanks in.
  s_bPush(jc, bObject ? MODE_OBJECT : MODE_ARRAY);
  return jc;
}

int JSON_encode(JSON_encoder jc, int type, const char* objName, const void* value, FILE* fp) {
  if (!s_bUsable(jc)) return 0;
  std::string out;
  if (jc->state != STATE_GO) {
    if (jc->state != STATE_KEY && jc->state != STATE_OBJECT_END && jc->state != STATE_ARRAY_END) return 0;
    out += ',';
  }
  s_vLineBreak(out, jc->top);

  if (type == JSON_TYPE_OBJECT_END || type == JSON_TYPE_ARRAY_END) {
    // A closing bracket stands on its own line, indented like the line that opened it.
    const int mode = type == JSON_TYPE_OBJECT_END ? MODE_OBJECT : MODE_ARRAY;
    if (jc->top >= 0 && jc->stack[jc->top] == mode) --jc->top;
    // Drops the comma and line break composed above: a closing bracket takes no comma, and its
    // indentation needs top after the pop. Closing a container at top 2 gives 3 blanks.
    out.clear();
    s_vLineBreak(out, jc->top);
    out += type == JSON_TYPE_OBJECT_END ? '}' : ']';
    jc->state = type == JSON_TYPE_OBJECT_END ? STATE_OBJECT_END : STATE_ARRAY_END;
    std::fputs(out.c_str(), fp);
    return 0;
  }

  const bool bMember = jc->stack[jc->top] != MODE_ARRAY;
  const bool bKnown = type == JSON_TYPE_OBJECT || type == JSON_TYPE_ARRAY ||
                      (type >= JSON_TYPE_STRING && type <= JSON_TYPE_REAL) ||
                      (type >= JSON_TYPE_BOOLEAN_TRUE && type <= JSON_TYPE_NULL);
  if (!bKnown) {
    std::fputs(out.c_str(), fp);
    return 0;
  }
  if (bMember) {
    s_vQuoted(out, objName);
    out += " : ";
  }
  if (type == JSON_TYPE_OBJECT || type == JSON_TYPE_ARRAY) {
    const bool bObject = type == JSON_TYPE_OBJECT;
    // Pushed before anything is written, so when memory runs out the file, the state and the
    // nesting stay as they were.
    if (!s_bPush(jc, bObject ? MODE_OBJECT : MODE_ARRAY)) return 0;
    out += bObject ? '{' : '[';
    jc->state = STATE_GO;
  } else {
    s_bScalar(out, type, value);
    jc->state = STATE_KEY;
  }
  std::fputs(out.c_str(), fp);
  return 0;
}

int JSON_encoder_done(JSON_encoder jc, FILE* fp, JSON_type_t eType) {
  if (!s_bUsable(jc)) return 0;
  // The bracket follows eType alone, not the stack, so eType must be the one given to
  // new_JSON_encoder.
  std::fputs(eType == JSON_TYPE_OBJECT ? "\n}\n" : "\n]\n", fp);
  jc->valid = 0;
  std::free(jc->stack);
  std::free(jc);
  return 0;
}

// s must already hold a NUL-terminated text, since strcat looks for its end; at top 2 it gains a
// line feed and six blanks.
void JSON_LineReturn(JSON_encoder jc, char* s) {
  if (!s_bUsable(jc) || s == nullptr) return;
  std::string out;
  s_vLineBreak(out, jc->top);
  std::strcat(s, out.c_str());
}
