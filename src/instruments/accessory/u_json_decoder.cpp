// JSON decoder of the accessory protocol. A pushdown automaton (31 character classes, 31
// states, a stack of modes) checks the text byte by byte; the states it enters read the value
// being written, and its actions link the nodes of the tree. Runs on the caller's thread; the
// value being read is module state, so decodes are serialised by s_decodeLock.
#include "instruments/accessory/u_json_decoder.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "system/lm_log.h"

namespace {

// Character classes.
enum classes {
  // The order only has to agree with itself, since each value is a column index in the transition
  // table. NR_CLASSES must stay last because it sizes the rows.
  C_SPACE, C_WHITE, C_LCURB, C_RCURB, C_LSQRB, C_RSQRB, C_COLON, C_COMMA, C_QUOTE, C_BACKS,
  C_SLASH, C_PLUS, C_MINUS, C_POINT, C_ZERO, C_DIGIT, C_LOW_A, C_LOW_B, C_LOW_C, C_LOW_D,
  C_LOW_E, C_LOW_F, C_LOW_L, C_LOW_N, C_LOW_R, C_LOW_S, C_LOW_T, C_LOW_U, C_ABCDF, C_E, C_ETC,
  NR_CLASSES
};
// Kept apart from the column numbers: it is negative, so JSON_checker_char tests for it before it
// indexes the table.
constexpr S8 C_NONE = -1;  // control bytes that no state accepts

// States.
enum states {
  // Each value is a row index, and the sign of a table entry tells a next state (0 or more) from
  // an action (negative). New states therefore go before NR_STATES.
  GO, OK, OB, KE, CO, VA, AR, ST, ES, U1, U2, U3, U4, MI, ZE, IN, FR, FS, E1, E2, E3,
  T1, T2, T3, F1, F2, F3, F4, N1, N2, N3, NR_STATES
};

// Actions (negative entries of the transition table).
constexpr S8 REJECT = -1;
constexpr S8 A_COLON = -2;
constexpr S8 A_COMMA = -3;
constexpr S8 A_QUOTE = -4;
constexpr S8 A_LSQRB = -5;
constexpr S8 A_LCURB = -6;
constexpr S8 A_RSQRB = -7;
constexpr S8 A_RCURB = -8;
constexpr S8 A_RCURB_EMPTY = -9;

// Built at compile time. Bytes from 0x80 up fall into C_ETC, so multi-byte UTF-8 text passes
// inside strings without its encoding being checked. Tab, line feed and carriage return are lifted
// out of C_NONE because they may stand between tokens.
constexpr auto ascii_class = [] {
  std::array<S8, 256> c{};
  for (int i = 0; i < 256; ++i) c[i] = (i < 0x20) ? C_NONE : static_cast<S8>(C_ETC);
  c[' '] = C_SPACE;
  c['\t'] = C_WHITE;
  c['\n'] = C_WHITE;
  c['\r'] = C_WHITE;
  c['{'] = C_LCURB;
  c['}'] = C_RCURB;
  c['['] = C_LSQRB;
  c[']'] = C_RSQRB;
  c[':'] = C_COLON;
  c[','] = C_COMMA;
  c['"'] = C_QUOTE;
  c['\\'] = C_BACKS;
  c['/'] = C_SLASH;
  c['+'] = C_PLUS;
  c['-'] = C_MINUS;
  c['.'] = C_POINT;
  c['0'] = C_ZERO;
  for (int d = '1'; d <= '9'; ++d) c[d] = C_DIGIT;
  c['a'] = C_LOW_A;
  c['b'] = C_LOW_B;
  c['c'] = C_LOW_C;
  c['d'] = C_LOW_D;
  c['e'] = C_LOW_E;
  c['f'] = C_LOW_F;
  c['l'] = C_LOW_L;
  c['n'] = C_LOW_N;
  c['r'] = C_LOW_R;
  c['s'] = C_LOW_S;
  c['t'] = C_LOW_T;
  c['u'] = C_LOW_U;
  for (char ch : {'A', 'B', 'C', 'D', 'F'}) c[static_cast<U8>(ch)] = C_ABCDF;
  c['E'] = C_E;
  return c;
}();

using Row = std::array<S8, NR_CLASSES>;

// The transition table: state x class -> next state, or an action (negative).
constexpr auto state_transition_table = [] {
  std::array<Row, NR_STATES> t{};
  // The fill is needed because a zeroed entry would mean GO, a legal next state, and not a
  // refusal.
  for (auto& row : t) row.fill(REJECT);
  // A later call overwrites an earlier one, so a general rule has to come before its exceptions,
  // as in the ST row.
  auto set = [&t](int s, std::initializer_list<int> cls, S8 to) {
    for (int c : cls) t[s][c] = to;
  };
  const std::initializer_list<int> digits = {C_ZERO, C_DIGIT};
  const std::initializer_list<int> hex = {C_ZERO, C_DIGIT, C_LOW_A, C_LOW_B, C_LOW_C, C_LOW_D,
                                          C_LOW_E, C_LOW_F, C_ABCDF, C_E};
  // Whitespace keeps the automaton in s itself, so AR still accepts "]" after "[ " while VA goes
  // on demanding a value.
  auto value_start = [&](int s) {
    set(s, {C_SPACE, C_WHITE}, static_cast<S8>(s));
    set(s, {C_LCURB}, A_LCURB);
    set(s, {C_LSQRB}, A_LSQRB);
    set(s, {C_QUOTE}, ST);
    set(s, {C_MINUS}, MI);
    set(s, {C_ZERO}, ZE);
    set(s, {C_DIGIT}, IN);
    set(s, {C_LOW_F}, F1);
    set(s, {C_LOW_N}, N1);
    set(s, {C_LOW_T}, T1);
  };
  // Shared by OK and by the number states ZE, IN, FS and E3. A number has no closing character, so
  // the byte that follows it has to end it.
  auto value_end = [&](int s) {
    set(s, {C_SPACE, C_WHITE}, OK);
    set(s, {C_RCURB}, A_RCURB);
    set(s, {C_RSQRB}, A_RSQRB);
    set(s, {C_COMMA}, A_COMMA);
  };
  set(GO, {C_SPACE, C_WHITE}, GO);
  set(GO, {C_LCURB}, A_LCURB);
  set(GO, {C_LSQRB}, A_LSQRB);
  value_end(OK);
  set(OB, {C_SPACE, C_WHITE}, OB);
  set(OB, {C_RCURB}, A_RCURB_EMPTY);
  set(OB, {C_QUOTE}, ST);
  set(KE, {C_SPACE, C_WHITE}, KE);
  set(KE, {C_QUOTE}, ST);
  set(CO, {C_SPACE, C_WHITE}, CO);
  set(CO, {C_COLON}, A_COLON);
  value_start(VA);
  // AR differs from VA only in also accepting "]". A comma in an array leads to VA, so "[]" passes
  // but "[1,]" is refused.
  value_start(AR);
  set(AR, {C_RSQRB}, A_RSQRB);
  // A string accepts every class first, then the quote, the backslash and raw tabs or line breaks
  // are taken out again. Control bytes never get here, as C_NONE has no column.
  for (int c = 0; c < NR_CLASSES; ++c) t[ST][c] = ST;
  set(ST, {C_QUOTE}, A_QUOTE);
  set(ST, {C_BACKS}, ES);
  set(ST, {C_WHITE}, REJECT);
  set(ES, {C_QUOTE, C_BACKS, C_SLASH, C_LOW_B, C_LOW_F, C_LOW_N, C_LOW_R, C_LOW_T}, ST);
  set(ES, {C_LOW_U}, U1);
  set(U1, hex, U2);
  set(U2, hex, U3);
  set(U3, hex, U4);
  set(U4, hex, ST);
  set(MI, {C_ZERO}, ZE);
  set(MI, {C_DIGIT}, IN);
  // ZE has no digit transition, so "0" and "0.5" pass while "01" is refused.
  value_end(ZE);
  set(ZE, {C_POINT}, FR);
  set(ZE, {C_LOW_E, C_E}, E1);
  value_end(IN);
  set(IN, {C_POINT}, FR);
  set(IN, {C_LOW_E, C_E}, E1);
  set(IN, digits, IN);
  set(FR, digits, FS);
  value_end(FS);
  set(FS, digits, FS);
  set(FS, {C_LOW_E, C_E}, E1);
  set(E1, {C_PLUS, C_MINUS}, E2);
  set(E1, digits, E3);
  set(E2, digits, E3);
  value_end(E3);
  set(E3, digits, E3);
  set(T1, {C_LOW_R}, T2);
  set(T2, {C_LOW_U}, T3);
  set(T3, {C_LOW_E}, OK);
  set(F1, {C_LOW_A}, F2);
  set(F2, {C_LOW_L}, F3);
  set(F3, {C_LOW_S}, F4);
  set(F4, {C_LOW_E}, OK);
  set(N1, {C_LOW_U}, N2);
  set(N2, {C_LOW_L}, N3);
  set(N3, {C_LOW_L}, OK);
  return t;
}();

// Indexed by JSON_type_t, so the order must match that enum.
constexpr const char* type_string[] = {"STRING",      "INT",       "INT64",        "REAL",
                                       "OBJECT",      "OBJECT_END", "ARRAY",       "ARRAY_END",
                                       "BOOLEAN_TRUE", "BOOLEAN_FALSE", "NULL",     "UNKNOWN"};

// Largest exponent magnitude read; a larger one rejects the text.
constexpr int JSON_MAX_EXPONENT = 99999;

// The value being read: shared by every decode, hence s_decodeLock.
std::mutex s_decodeLock;
// Entry 0 is the opening quote, because the quote that enters ST is stored like any other byte;
// the closing quote is an action and is not stored. For "ab" key_count ends at 3 and the text is
// the 2 bytes from key + 1.
char key[JSON_DECODER_STRING_SIZE];  // opening quote and the string as written
int key_count = 0;
U64 iIntegerValue = 0;
int bIntegerValue = 0;
int bRealValue = 0;
int bBooleanValueTrue = 0;
int bBooleanValueFalse = 0;
int bNullValue = 0;
// Ten to the number of fraction digits read, so 12.5 gives 10 and 0.25 gives 100.
double dRealDivisor = 1.0;
int bNegative = 0;          // a leading "-"
int iExponent = 0;          // magnitude of the exponent
int bExponentNegative = 0;  // the exponent's sign was "-"

const char* s_pcTypeName(JSON_type_t type) {
  const auto u = static_cast<U32>(type);
  return u < std::size(type_string) ? type_string[u] : "UNKNOWN";
}

// Tells whether a number, true, false or null still waits to be stored. These end only with the
// next comma or closing bracket, whereas strings are stored at their closing quote and never count
// as pending.
bool s_bPending() {
  return bIntegerValue || bRealValue || bBooleanValueTrue || bBooleanValueFalse || bNullValue;
}

bool s_bPush(JSON_checker jc, int mode) {
  // Entry 0 is taken by MODE_DONE, so a stack of depth n allows n - 1 nested containers.
  if (jc->top + 1 >= jc->depth) return false;
  jc->stack[++jc->top] = mode;
  return true;
}

bool s_bPop(JSON_checker jc, int mode) {
  // The bottom entry can't be popped, so a surplus closing bracket fails, and so does one of the
  // wrong kind, as in "[1}".
  if (jc->top < 1 || jc->stack[jc->top] != mode) return false;
  --jc->top;
  return true;
}

int s_nTopMode(JSON_checker jc) { return jc->stack[jc->top]; }

// Appends the digit to the accumulator; FALSE when it would pass the unsigned 64-bit range.
bool s_bAccumulate(int next_char) {
  const U64 digit = static_cast<U64>(next_char - '0');
  // Tests before multiplying, so the accumulator can't wrap. With 1844674407370955161 read so far,
  // a next digit 5 gives exactly the 64-bit maximum and passes; a 6 is refused.
  if (iIntegerValue > (UINT64_MAX - digit) / 10) return false;
  iIntegerValue = iIntegerValue * 10 + digit;
  return true;
}

// Reads the byte into the value as the automaton enters state s; FALSE at a limit.
bool s_bReadValue(int s, int next_char) {
  switch (s) {
    case ST:
    case ES:
    case U1:
    case U2:
    case U3:
    case U4:
      if (key_count >= JSON_DECODER_STRING_SIZE) return false;
      key[key_count++] = static_cast<char>(next_char);
      return true;
    case MI:
      bNegative = 1;
      return true;
    case ZE:
      // Nothing is accumulated, since the accumulator is already 0 when a number starts.
      bIntegerValue = 1;
      return true;
    case IN:
      bIntegerValue = 1;
      return s_bAccumulate(next_char);
    case FR:
      // What began as an integer becomes a real. The digits already accumulated stay and the
      // fraction digits are appended to them.
      bIntegerValue = 0;
      bRealValue = 1;
      dRealDivisor = 1.0;
      return true;
    case FS:
      dRealDivisor *= 10.0;
      // Fraction digits share the 64-bit accumulator, so a real with too many digits is refused,
      // not rounded: 0.33333333333333333333 (twenty 3s) fails.
      return s_bAccumulate(next_char);
    case E1:
      // Reached straight from IN for text such as 1e5, which makes it a real although it has no
      // point; the divisor is then still 1.0.
      bIntegerValue = 0;
      bRealValue = 1;
      return true;
    case E2:
      bExponentNegative = (next_char == '-');
      return true;
    case E3:
      iExponent = iExponent * 10 + (next_char - '0');
      // Checked after each digit, so iExponent stays far below the int limit when the next digit
      // is added.
      return iExponent <= JSON_MAX_EXPONENT;
    case T1:
    case T2:
    case T3:
      // Set from the first letter on. A broken word such as "trx" does no harm, because the table
      // refuses it and the whole tree is discarded.
      bBooleanValueTrue = 1;
      return true;
    case F1:
    case F2:
    case F3:
    case F4:
      bBooleanValueFalse = 1;
      return true;
    case N1:
    case N2:
    case N3:
      bNullValue = 1;
      return true;
    default:
      return true;
  }
}

// Puts a payload into the node's next slot; FALSE when no memory is left.
bool s_bAddPayload(JSON_decoder node, const void* pv, size_t size, JSON_type_t type) {
  void* payload = std::malloc(size);
  if (payload == nullptr) return false;
  std::memcpy(payload, pv, size);
  // The slot is taken only after the allocation succeeded, so a node never counts a payload it
  // lacks. Setting the type also turns a member node, created as OBJECT, into a leaf, which
  // decides how JSON_decoder_done frees the slot.
  node->value[node->iCount++] = payload;
  node->type = type;
  return true;
}

// The real number read: accumulator / divisor, scaled by the exponent, with its sign.
bool s_bRealValue(double* pd) {
  // For -12.5e1 the accumulator is 125 and the divisor 10, giving 12.5; the exponent 1 makes it
  // 125 and the sign is applied last, giving -125.
  double d = static_cast<double>(iIntegerValue) / dRealDivisor;
  // A zero mantissa skips the scaling: in 0e99999 the scale is infinite, and 0 times infinity
  // would give NaN.
  if (iIntegerValue != 0 && iExponent != 0) {
    const double scale = std::pow(10.0, static_cast<double>(iExponent));
    d = bExponentNegative ? d / scale : d * scale;
  }
  // 1e400 overflows to infinity and rejects the text, while 1e-400 passes and becomes 0.
  if (!std::isfinite(d)) return false;
  *pd = bNegative ? -d : d;
  return true;
}

// Stores the pending value in node (a member node, or a fresh element node). FALSE at a limit
// or without memory.
bool s_bStoreValue(JSON_decoder node) {
  // At most one of the kinds is set, because FR and E1 clear the integer flag when they set the
  // real one.
  if (bIntegerValue) {
    U64 u = iIntegerValue;
    if (bNegative) {
      // The magnitude may reach 2^63, so -9223372036854775808 is accepted and one less is refused.
      // The unsigned subtraction then yields the two's complement bits without signed overflow.
      if (u > (U64{1} << 63)) return false;
      u = U64{0} - u;
    }
    // Integers are stored as 8 bytes under JSON_TYPE_INT whatever their size; the decoder doesn't
    // use JSON_TYPE_INT64.
    return s_bAddPayload(node, &u, sizeof u, JSON_TYPE_INT);
  }
  if (bRealValue) {
    double d = 0;
    return s_bRealValue(&d) && s_bAddPayload(node, &d, sizeof d, JSON_TYPE_REAL);
  }
  JSON_type_t type;
  if (bBooleanValueTrue) {
    type = JSON_TYPE_BOOLEAN_TRUE;
  } else if (bBooleanValueFalse) {
    type = JSON_TYPE_BOOLEAN_FALSE;
  } else if (bNullValue) {
    type = JSON_TYPE_NULL;
  } else {
    return true;
  }
  node->type = type;
  // The slot is counted but stays null, as the type alone carries the value. These nodes thus
  // report a child count of 1.
  ++node->iCount;
  return true;
}

// Stores the pending value for the container mode: into the member node *pCur (which then
// gives way to its object), or into a new element under the ARRAY node *pCur.
bool s_bStorePending(int mode, JSON_decoder* pCur) {
  if (!s_bPending()) return true;
  if (mode == MODE_ARRAY) {
    // The element is linked to the array at once, so if storing fails it is still freed along with
    // the tree. *pCur stays on the array for the next element.
    JSON_decoder element = JSON_new_object(*pCur);
    return element != nullptr && s_bStoreValue(element);
  }
  if (!s_bStoreValue(*pCur)) return false;
  *pCur = (*pCur)->parent;
  return *pCur != nullptr;
}

// A string is complete: a key, a member's value or an element.
bool s_bCloseString(JSON_checker jc, JSON_decoder* pCur) {
  const char* text = key + 1;
  const size_t len = static_cast<size_t>(key_count - 1);
  JSON_decoder cur = *pCur;
  bool bOk = true;
  switch (s_nTopMode(jc)) {
    case MODE_KEY:
      // Leaves room for the terminating zero: a key may have at most JSON_DECODER_KEY_SIZE - 1
      // bytes. Repeated keys aren't detected; each gets a member node of its own.
      if (len >= JSON_DECODER_KEY_SIZE) return false;
      std::memcpy(cur->key, text, len);
      cur->key[len] = '\0';
      jc->state = CO;
      break;
    case MODE_OBJECT:
    case MODE_ARRAY: {
      // A member's value goes into the node that already holds its key, while an array element
      // needs a new node without a key.
      JSON_decoder leaf = cur;
      if (s_nTopMode(jc) == MODE_ARRAY) {
        leaf = JSON_new_object(cur);
        if (leaf == nullptr) return false;
      }
      char* payload = static_cast<char*>(std::malloc(len + 1));
      if (payload == nullptr) return false;
      std::memcpy(payload, text, len);
      payload[len] = '\0';
      leaf->value[leaf->iCount++] = payload;
      leaf->type = JSON_TYPE_STRING;
      if (s_nTopMode(jc) == MODE_OBJECT) {
        *pCur = cur->parent;
        bOk = *pCur != nullptr;
      }
      jc->state = OK;
      break;
    }
    default:
      return false;
  }
  // The next string must start at index 0, since the text is taken from key + 1.
  JSON_clear_key(key, &key_count);
  return bOk;
}

// "{" where a value may start: the element object of an array, else the current node itself,
// gets its first (still empty) member.
bool s_bOpenObject(JSON_checker jc, JSON_decoder* pCur) {
  // In {"a":{"b":1}} the node with key "a" itself becomes the inner object and "b" is its child;
  // no extra node stands between them. At the top level the root plays this part.
  JSON_decoder object = *pCur;
  if (s_nTopMode(jc) == MODE_ARRAY) {
    object = JSON_new_object(*pCur);
    if (object == nullptr) return false;
  }
  // A failure here or below needs no undoing, because the caller drops the checker and the whole
  // tree.
  if (!s_bPush(jc, MODE_KEY)) return false;
  JSON_decoder member = JSON_new_object(object);
  if (member == nullptr) return false;
  *pCur = member;
  jc->state = OB;
  return true;
}

bool s_bOpenArray(JSON_checker jc, JSON_decoder* pCur) {
  if (!s_bPush(jc, MODE_ARRAY)) return false;
  // Unlike an object, an array always gets its own node. In {"a":[1]} the node with key "a" stays
  // an OBJECT whose single child is the ARRAY.
  JSON_decoder array = JSON_new_array(*pCur);
  if (array == nullptr) return false;
  *pCur = array;
  jc->state = AR;
  return true;
}

bool s_bComma(JSON_checker jc, JSON_decoder* pCur) {
  const int mode = s_nTopMode(jc);
  if (mode != MODE_OBJECT && mode != MODE_ARRAY) return false;
  // Must come before the values are cleared and before a new member is made: it stores the
  // finished value and moves *pCur from the member up to its object, where the next member is
  // attached.
  if (!s_bStorePending(mode, pCur)) return false;
  JSON_clear_key(key, &key_count);
  JSON_clear_value();
  if (mode == MODE_ARRAY) {
    jc->state = VA;
    return true;
  }
  // Replaces the top entry where it stands, so a further member costs no stack depth. A_COLON
  // switches it back to MODE_OBJECT.
  jc->stack[jc->top] = MODE_KEY;
  JSON_decoder member = JSON_new_object(*pCur);
  if (member == nullptr) return false;
  *pCur = member;
  jc->state = KE;
  return true;
}

// "}" after a member value: the current node goes back to the container that holds the object.
bool s_bCloseObject(JSON_checker jc, JSON_decoder* pCur) {
  if (!s_bPop(jc, MODE_OBJECT)) return false;
  // Afterwards *pCur is the object itself, whether the last value was stored here or had already
  // moved *pCur up, as strings and nested containers do.
  if (!s_bStorePending(MODE_OBJECT, pCur)) return false;
  JSON_decoder object = *pCur;
  *pCur = object->parent != nullptr ? object->parent : object;
  // Without this the value just stored would still count as pending, and the comma or bracket
  // after the object would store it again.
  JSON_clear_value();
  jc->state = OK;
  return true;
}

// "}" right after "{": the member made for the first key goes again.
bool s_bCloseEmptyObject(JSON_checker jc, JSON_decoder* pCur) {
  if (!s_bPop(jc, MODE_KEY)) return false;
  JSON_decoder member = *pCur;
  JSON_decoder object = member->parent;
  // The member is always the last child, so taking it off the count is enough. The slot is emptied
  // before the node is freed, which keeps JSON_decoder_done away from it.
  object->value[--object->iCount] = nullptr;
  std::free(member);
  *pCur = object->parent != nullptr ? object->parent : object;
  jc->state = OK;
  return true;
}

// "]": the current node goes back to the container that holds the array (for a member's
// array, past the member node to its object).
bool s_bCloseArray(JSON_checker jc, JSON_decoder* pCur) {
  if (!s_bPop(jc, MODE_ARRAY)) return false;
  if (!s_bStorePending(MODE_ARRAY, pCur)) return false;
  JSON_decoder holder = (*pCur)->parent;
  if (holder == nullptr) return false;
  // In {"a":[1]} the array's parent is the node with key "a", and one more step up reaches the
  // object that takes the next member. Inside another array, or at the top level, the parent is
  // already the right place.
  if (s_nTopMode(jc) == MODE_OBJECT && holder->parent != nullptr) holder = holder->parent;
  *pCur = holder;
  JSON_clear_value();
  jc->state = OK;
  return true;
}

bool s_bAction(JSON_checker jc, int action, JSON_decoder* pCur) {
  switch (action) {
    case A_LCURB:
      return s_bOpenObject(jc, pCur);
    case A_LSQRB:
      return s_bOpenArray(jc, pCur);
    case A_QUOTE:
      return s_bCloseString(jc, pCur);
    case A_COLON:
      if (s_nTopMode(jc) != MODE_KEY) return false;
      // The same stack entry now expects a value instead of a key, so the next closing quote ends
      // a value.
      jc->stack[jc->top] = MODE_OBJECT;
      jc->state = VA;
      return true;
    case A_COMMA:
      return s_bComma(jc, pCur);
    case A_RCURB:
      return s_bCloseObject(jc, pCur);
    case A_RCURB_EMPTY:
      return s_bCloseEmptyObject(jc, pCur);
    case A_RSQRB:
      return s_bCloseArray(jc, pCur);
    default:
      return false;
  }
}

// Creates a zeroed node and links it under its parent straight away. Every node is therefore
// reachable from the root, and freeing the root releases a half-built tree too. Returns null when
// the parent is full or memory runs out.
JSON_decoder s_pNewNode(JSON_decoder parent, JSON_type_t type) {
  if (parent != nullptr && parent->iCount >= JSON_DECODER_MAX_CHILDREN) return nullptr;
  auto* node = static_cast<JSON_decoder>(std::calloc(1, sizeof(JSON_decoder_value_s)));
  if (node == nullptr) return nullptr;
  node->type = type;
  node->parent = parent;
  if (parent != nullptr) {
    // Despite the name, this is the node's index among its parent's children, not its nesting
    // level.
    node->iDepth = parent->iCount;
    parent->value[parent->iCount++] = node;
  }
  return node;
}

bool s_bIsContainer(JSON_decoder node) {
  return node->type == JSON_TYPE_OBJECT || node->type == JSON_TYPE_ARRAY;
}

}  // namespace

JSON_checker new_JSON_checker(int depth) {
  if (depth < 1) return nullptr;
  auto* jc = static_cast<JSON_checker>(std::malloc(sizeof(JSON_checker_struct)));
  if (jc == nullptr) return nullptr;
  jc->stack = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(depth)));
  if (jc->stack == nullptr) {
    std::free(jc);
    return nullptr;
  }
  jc->valid = JSON_RECORD_VALID;
  jc->state = GO;
  jc->depth = depth;
  jc->top = 0;
  jc->stack[0] = MODE_DONE;
  return jc;
}

// Releases the stack and the record; null is accepted. The pointer must not be used afterwards.
int JSON_checker_done(JSON_checker jc) {
  if (jc == nullptr) return 0;
  jc->valid = 0;
  std::free(jc->stack);
  std::free(jc);
  return 0;
}

// Feeds one byte to the automaton and returns 1 to continue. A 0 for a refused byte means the
// checker has already been released, so the caller must neither use nor free it again. It takes no
// lock, although it changes the shared value state.
int JSON_checker_char(JSON_checker jc, int next_char, JSON_decoder* pCurrent) {
  if (jc == nullptr || jc->valid != JSON_RECORD_VALID) return 0;
  bool bOk = false;
  if (next_char > 0 && next_char < 256 && pCurrent != nullptr && *pCurrent != nullptr) {
    const int cls = ascii_class[static_cast<size_t>(next_char)];
    if (cls != C_NONE) {
      const int next = state_transition_table[static_cast<size_t>(jc->state)][static_cast<size_t>(cls)];
      if (next >= 0) {
        bOk = s_bReadValue(next, next_char);
        // Only plain transitions set the state here; actions set it themselves.
        jc->state = next;
      } else if (next != REJECT) {
        bOk = s_bAction(jc, next, pCurrent);
      }
    }
  }
  if (!bOk) JSON_checker_done(jc);
  return bOk ? 1 : 0;
}

BOOLEAN JSON_checker_complete(JSON_checker jc) {
  // Top 0 means every bracket was closed. Empty or blank text leaves the state at GO and so isn't
  // complete.
  return (jc != nullptr && jc->valid == JSON_RECORD_VALID && jc->state == OK && jc->top == 0) ? TRUE : FALSE;
}

// Returns the root of the tree, which the caller releases with JSON_decoder_done, or null on
// failure. An object at the top is the root itself, whereas a top-level array is the root's first
// child.
JSON_decoder new_JSON_decoder(const char* json_in) {
  if (json_in == nullptr) {
    log_me("pivex [%d] %s json_in == NULL", __LINE__, "new_JSON_decoder");
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(s_decodeLock);
  JSON_decoder root = JSON_new_object(nullptr);
  if (root == nullptr) {
    log_me("pivex [%d] %s  jo = NULL", __LINE__, "new_JSON_decoder");
    return nullptr;
  }
  JSON_checker jc = new_JSON_checker(JSON_DECODER_STACK_DEPTH);
  bool bOk = jc != nullptr;
  JSON_decoder cur = root;
  for (const char* p = json_in; bOk && *p != '\0'; ++p) {
    // The cast to U8 keeps bytes from 0x80 up positive; as negative numbers the checker would
    // refuse them.
    bOk = JSON_checker_char(jc, static_cast<U8>(*p), &cur) != 0;
  }
  if (bOk) {
    bOk = JSON_checker_complete(jc) != FALSE;
    // Done only on this path, since a failed JSON_checker_char has already released the checker.
    JSON_checker_done(jc);
  }
  if (!bOk) {
    log_me("pivex [%d] %s ERROR", __LINE__, "new_JSON_decoder");
    JSON_decoder_done(root);
    root = nullptr;
  }
  // Runs after success and failure alike, still under the lock, so the next decode starts with an
  // empty key and no pending value.
  JSON_clear_key(key, &key_count);
  JSON_clear_value();
  return root;
}

// Frees a node and all below it, going by type: container slots hold nodes, and string, integer
// and real slots hold a single allocation. The parent's slot isn't cleared, so call it on the
// root.
int JSON_decoder_done(JSON_decoder node) {
  if (node == nullptr) return 0;
  for (int i = 0; i < node->iCount; ++i) {
    if (node->value[i] == nullptr) continue;
    if (s_bIsContainer(node)) {
      JSON_decoder_done(static_cast<JSON_decoder>(node->value[i]));
    } else if (node->type == JSON_TYPE_STRING || node->type == JSON_TYPE_INT ||
               node->type == JSON_TYPE_REAL) {
      std::free(node->value[i]);
    }
  }
  std::free(node);
  return 0;
}

JSON_type_t JSON_util_get_type(JSON_decoder node) { return node != nullptr ? node->type : JSON_TYPE_UNKNOWN; }

int JSON_util_get_child_count(JSON_decoder node) { return node != nullptr ? node->iCount : 0; }

char* JSON_util_get_key(JSON_decoder node) { return node != nullptr ? node->key : nullptr; }

JSON_decoder JSON_util_get_child(JSON_decoder node, int i) {
  if (node == nullptr || !s_bIsContainer(node) || i < 0 || i >= node->iCount) return nullptr;
  return static_cast<JSON_decoder>(node->value[i]);
}

char* JSON_util_get_string(JSON_decoder node) {
  if (node == nullptr || node->type != JSON_TYPE_STRING) return nullptr;
  // The text belongs to the node and lives until the tree is released. Escapes are still as
  // written.
  return static_cast<char*>(node->value[0]);
}

S64 JSON_util_get_int64(JSON_decoder node) {
  if (node == nullptr || node->type != JSON_TYPE_INT) return 0;
  U64 u = 0;
  std::memcpy(&u, node->value[0], sizeof u);
  // A positive number above the signed range keeps its bits and reads as negative:
  // 18446744073709551615 gives -1.
  return static_cast<S64>(u);
}

int JSON_util_get_int(JSON_decoder node) {
  // Keeps the low 32 bits only, so 4294967297 reads as 1.
  return static_cast<int>(static_cast<S32>(static_cast<U32>(JSON_util_get_int64(node))));
}

double JSON_util_get_real(JSON_decoder node) {
  // An integer node gives 0.0 too, because 5 and 5.0 have different types; check the type first.
  if (node == nullptr || node->type != JSON_TYPE_REAL) return 0.0;
  double d = 0;
  std::memcpy(&d, node->value[0], sizeof d);
  return d;
}

JSON_decoder JSON_new_object(JSON_decoder parent) { return s_pNewNode(parent, JSON_TYPE_OBJECT); }

JSON_decoder JSON_new_array(JSON_decoder parent) { return s_pNewNode(parent, JSON_TYPE_ARRAY); }

void JSON_clear_key(char* buffer, int* pCount) {
  // Clears the full string size, so the buffer must be at least that large.
  std::memset(buffer, 0, JSON_DECODER_STRING_SIZE);
  *pCount = 0;
}

int JSON_clear_value() {
  iIntegerValue = 0;
  bIntegerValue = 0;
  bRealValue = 0;
  bBooleanValueTrue = 0;
  bBooleanValueFalse = 0;
  bNullValue = 0;
  // Must go back to 1.0, not 0, because a real without a fraction, such as 1e5, is divided by it
  // as it stands.
  dRealDivisor = 1.0;
  bNegative = 0;
  iExponent = 0;
  bExponentNegative = 0;
  return 0;
}

void JSON_util_print(JSON_decoder node, int level) {
  // Leaves print nothing by themselves; the container above them writes their line.
  if (node == nullptr || !s_bIsContainer(node)) return;
  auto tabs = [level] {
    for (int t = 0; t < level; ++t) log_me("\t");
  };
  auto address = [](const void* p) { return static_cast<long long>(reinterpret_cast<intptr_t>(p)); };
  tabs();
  log_me("Obj=%lld   type=%s, key=%s children=%d\n", address(node), s_pcTypeName(node->type), node->key,
         node->iCount);
  const bool bObject = node->type == JSON_TYPE_OBJECT;
  for (int i = 0; i < node->iCount; ++i) {
    auto* child = static_cast<JSON_decoder>(node->value[i]);
    tabs();
    const char* name = s_pcTypeName(child->type);
    // Values may be key material (challenges, responses): a string shows its length only,
    // a number nothing but its kind.
    switch (child->type) {
      case JSON_TYPE_STRING: {
        const char* text = JSON_util_get_string(child);
        const int length = text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
        if (bObject) {
          log_me("child %d ==> obj=%lld   type=%s, key=%s, valueobj=%lld  length=%d\n", i, address(child), name,
                 child->key, address(child->value[0]), length);
        } else {
          log_me("child %d ==> obj=%lld   type=%s, key=%s length=%d\n", i, address(child), name, child->key, length);
        }
        break;
      }
      case JSON_TYPE_INT:
      case JSON_TYPE_REAL:
        if (bObject) {
          log_me("child %d ==> obj=%lld   type=%s, key=%s,  valueobj=%lld\n", i, address(child), name, child->key,
                 address(child->value[0]));
        } else {
          log_me("child %d ==> obj=%lld   type=%s, key=%s\n", i, address(child), name, child->key);
        }
        break;
      case JSON_TYPE_OBJECT:
      case JSON_TYPE_ARRAY:
        log_me("child %d ==> obj=%lld   type=%s, key=%s\n", i, address(child), name, child->key);
        // A nested container gets a line here as a child and then its own header, one tab deeper,
        // from the recursive call.
        JSON_util_print(child, level + 1);
        break;
      default:
        break;
    }
  }
}

void JSON_print(JSON_decoder node) {
  if (node == nullptr || !s_bIsContainer(node)) return;
  for (int i = 0; i < node->iCount; ++i) JSON_print(static_cast<JSON_decoder>(node->value[i]));
}
