// JSON decoder of the accessory protocol: reads one NUL-terminated JSON text into a tree of
// value nodes, checking it with a pushdown automaton as it goes. One decode at a time per
// process (the value being read is module state; new_JSON_decoder takes a lock for it).
//
// The accepted grammar is RFC 8259's with these differences: the top-level value must be an
// object or an array; string escapes are checked but kept as written (a \u escape stays six
// characters); bytes 0x80 to 0xFF are taken inside strings without a UTF-8 check; the text
// ends at its first NUL. Limits, each of which rejects the text: 199 open objects and arrays,
// 63-byte keys, 1,023-byte strings (as written), 200 children per node, integers and the
// digits of a real number beyond the unsigned 64-bit range, negative integers below -2^63,
// exponents beyond 99,999 and reals that overflow to infinity.
//
// Tree shapes: the root node stands for the top-level object (a top-level array is the root's
// single ARRAY child). Each member of an object is a child carrying its key: a string, number,
// true, false or null value makes it a leaf of that type; an object value makes it the
// container of that object's members; an array value gives it one child, the ARRAY node.
// Array elements are children of the ARRAY node with empty keys: objects are OBJECT nodes,
// arrays ARRAY nodes, scalars leaves. A number with a fraction or an exponent is REAL, any
// other INT. An empty object is an OBJECT node without children.
#pragma once

#include "instruments/accessory/u_json.h"

inline constexpr int JSON_DECODER_KEY_SIZE = 64;        // key bytes, NUL included
inline constexpr int JSON_DECODER_MAX_CHILDREN = 200;   // value slots per node
inline constexpr int JSON_DECODER_STRING_SIZE = 1024;   // opening quote and string as written
inline constexpr int JSON_DECODER_STACK_DEPTH = 200;    // mode-stack entries, MODE_DONE included

typedef struct JSON_decoder_value_s {
  JSON_type_t type;                             // what the node holds
  S32 iDepth;                                   // index among its parent's children
  char key[JSON_DECODER_KEY_SIZE];              // member name, NUL-terminated
  S32 iCount;                                   // value slots in use
  struct JSON_decoder_value_s* parent;          // containing node; none for the root
  // OBJECT and ARRAY: the children in document order. Leaves: slot 0 holds the payload (STRING
  // a NUL-terminated copy of the text, INT a U64, REAL a double); BOOLEAN_TRUE, BOOLEAN_FALSE
  // and NULL have no payload but an iCount of 1.
  void* value[JSON_DECODER_MAX_CHILDREN];
} *JSON_decoder;

// Decodes the whole text and returns the root node, or none when the text is absent, is not
// accepted (logged as "pivex [%d] %s ERROR") or memory runs out. The caller owns the tree and
// releases it with JSON_decoder_done.
JSON_decoder new_JSON_decoder(const char* json_in);

// Releases the node, its payload and every node below it; returns 0. None is ignored.
int JSON_decoder_done(JSON_decoder node);

// Accessors. A node of another kind or an index outside 0..child count-1 gives 0 or none.
JSON_type_t JSON_util_get_type(JSON_decoder node);
int JSON_util_get_child_count(JSON_decoder node);
char* JSON_util_get_key(JSON_decoder node);
JSON_decoder JSON_util_get_child(JSON_decoder node, int i);
char* JSON_util_get_string(JSON_decoder node);
int JSON_util_get_int(JSON_decoder node);        // the low 32 bits of an INT
S64 JSON_util_get_int64(JSON_decoder node);      // the whole INT
double JSON_util_get_real(JSON_decoder node);

// A checker in state GO with a mode stack of depth entries (MODE_DONE in entry 0); none for a
// depth below 1 or no memory.
JSON_checker new_JSON_checker(int depth);

// Feeds one byte (1..255) to the checker, building the tree under *pCurrent and moving
// *pCurrent as the text goes on. 1 when the byte is accepted; 0 when it is rejected, and
// then the checker has released itself and must not be used again (the tree stays the
// caller's to release).
int JSON_checker_char(JSON_checker jc, int next_char, JSON_decoder* pCurrent);

// TRUE when the text fed so far is a complete JSON text (state OK, only MODE_DONE left).
BOOLEAN JSON_checker_complete(JSON_checker jc);

// Releases a checker; returns 0. None is ignored.
int JSON_checker_done(JSON_checker jc);

// A new empty OBJECT / ARRAY node with an empty key, linked as the next child of parent when
// one is given. None when memory is exhausted or the parent holds 200 children already.
JSON_decoder JSON_new_object(JSON_decoder parent);
JSON_decoder JSON_new_array(JSON_decoder parent);

// Zeroes a 1,024-byte string buffer and its count.
void JSON_clear_key(char* buffer, int* pCount);

// Clears the value being read (accumulator 0, every flag off, divisor 1.0); returns 0.
int JSON_clear_value();

// Writes the containers of the tree to the log, one line per node and per child, indented by
// one tab line per level. No value goes to the log: strings show their length, numbers only
// their kind (a message may carry a challenge or its response).
void JSON_util_print(JSON_decoder node, int level);

// Walks the containers of the tree; writes nothing.
void JSON_print(JSON_decoder node);
