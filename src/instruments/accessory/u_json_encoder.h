// JSON encoder of the accessory protocol: writes a JSON text item by item to an open file in
// a fixed layout (one member or element per line, three blanks per nesting level, " : "
// between name and value). It keeps no tree, only the nesting and whether a comma is due.
// A writer belongs to one thread; the module has no shared state.
#pragma once

#include <cstdio>

#include "instruments/accessory/u_json.h"

// Writer states.
enum {
  STATE_GO = 0,          // a container was just opened: no comma before the next item
  STATE_OK = 1,          // nothing may be written
  STATE_KEY = 2,         // after a value
  STATE_OBJECT_END = 3,  // after "}"
  STATE_ARRAY_END = 4,   // after "]"
};

typedef struct JSON_encoder_struct {
  U32 valid;   // JSON_RECORD_VALID while usable
  int state;   // writer state
  int depth;   // capacity of the nesting stack (200, grown when a deeper item needs it)
  int top;     // index of the innermost open container
  int* stack;  // depth modes; entry 0 holds MODE_DONE
} *JSON_encoder;

// A writer for a top-level object (eType JSON_TYPE_OBJECT, writes "{") or, for any other
// eType, a top-level array (writes "["). None when memory is exhausted.
JSON_encoder new_JSON_encoder(FILE* fp, JSON_type_t eType);

// Writes one item: a member (objName is its name) inside an object, an element (objName
// ignored) inside an array. Values by address: STRING a NUL-terminated text, INT an S32,
// INT64 a U64, REAL a float; the other kinds take none. Names and texts are escaped as RFC
// 8259 asks (quote, backslash and control characters); other bytes are written unchanged.
// A REAL that is not finite is written as null. Returns 0 in every case; writes nothing for
// an unusable writer or in STATE_OK.
int JSON_encode(JSON_encoder jc, int type, const char* objName, const void* value, FILE* fp);

// Writes line feed, "}", line feed (eType JSON_TYPE_OBJECT) or line feed, "]", line feed (any
// other eType) and releases the writer; returns 0. Nothing for an unusable writer.
int JSON_encoder_done(JSON_encoder jc, FILE* fp, JSON_type_t eType);

// Appends a line feed and 3 x top blanks to s, which must have room for them and the NUL.
void JSON_LineReturn(JSON_encoder jc, char* s);
