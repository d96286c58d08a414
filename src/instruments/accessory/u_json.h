// Types shared by the JSON decoder and encoder of the accessory protocol, and the chart-card
// product-identification operations of the same source area (which have no caller and do
// nothing but report that no card is found).
#pragma once

#include "system/types.h"

// The kind of a JSON value (decoder nodes) or of an item to write (encoder).
typedef enum : S32 {
  JSON_TYPE_STRING = 0,
  JSON_TYPE_INT = 1,
  JSON_TYPE_INT64 = 2,
  JSON_TYPE_REAL = 3,
  JSON_TYPE_OBJECT = 4,
  JSON_TYPE_OBJECT_END = 5,
  JSON_TYPE_ARRAY = 6,
  JSON_TYPE_ARRAY_END = 7,
  JSON_TYPE_BOOLEAN_TRUE = 8,
  JSON_TYPE_BOOLEAN_FALSE = 9,
  JSON_TYPE_NULL = 10,
  JSON_TYPE_UNKNOWN = 11,
} JSON_type_t;

// Marker of a usable checker or writer record; 0 once it has been released.
inline constexpr U32 JSON_RECORD_VALID = 0xBABAB00Eu;

// What an entry of a nesting stack stands for.
enum modes {
  MODE_ARRAY = 0,
  MODE_DONE = 1,
  MODE_KEY = 2,
  MODE_OBJECT = 3,
};

// The checking automaton of one decode.
typedef struct JSON_checker_struct {
  U32 valid;   // JSON_RECORD_VALID while usable
  int state;   // automaton state
  int depth;   // capacity of the mode stack
  int top;     // index of the top of the mode stack
  int* stack;  // depth modes; entry 0 holds MODE_DONE
} *JSON_checker;

// Result of disabling a chart card's product identifier.
typedef enum {
  JSON_DISABLE_CARD_NOT_FOUND = -1,
  JSON_DISABLE_COMPLETE = 0,
  JSON_DISABLE_FAILED = 1,
} JSON_disable_t;

// One chart-card product identifier of a singly linked list.
typedef struct JSON_product_id_s {
  char* cProduct_id;
  char* cVersion;
  char* cNotes;
  struct JSON_product_id_s* next;
} *JSON_product_id_ptr;

// Always -1: no device number is derived from the text.
S32 U_JSON_s32FindDeviceNumber(const char* pEncrypTxt);

// Prints that no card with that id is in a slot; FALSE.
BOOLEAN U_JSON_bGetProductIds(const char* sDeviceId);

// Prints that the card is not found; JSON_DISABLE_CARD_NOT_FOUND.
S32 U_JSON_s32DisableProductId(const char* pcDeviceId);

// No entry: none.
char* U_JSON_pcCreateMMCEntry(const char* pcDeviceId);
