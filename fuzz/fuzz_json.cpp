// Fuzz target: the accessory protocol's JSON decoder. The input (up to its first NUL) is the
// text; an accepted tree is walked through every accessor, written with the encoder, and
// the encoder's text is decoded in turn.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "instruments/accessory/u_json_decoder.h"
#include "instruments/accessory/u_json_encoder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

namespace {

// Writes the members or elements of node with the encoder.
void s_vWrite(JSON_encoder enc, FILE* fp, JSON_decoder node) {
  for (int i = 0; i < JSON_util_get_child_count(node); ++i) {
    JSON_decoder c = JSON_util_get_child(node, i);
    if (c == nullptr) std::abort();
    const char* key = JSON_util_get_key(c);
    switch (JSON_util_get_type(c)) {
      case JSON_TYPE_STRING:
        JSON_encode(enc, JSON_TYPE_STRING, key, JSON_util_get_string(c), fp);
        break;
      case JSON_TYPE_INT: {
        const U64 u = static_cast<U64>(JSON_util_get_int64(c));
        (void)JSON_util_get_int(c);
        JSON_encode(enc, JSON_TYPE_INT64, key, &u, fp);
        break;
      }
      case JSON_TYPE_REAL: {
        const float f = static_cast<float>(JSON_util_get_real(c));
        JSON_encode(enc, JSON_TYPE_REAL, key, &f, fp);
        break;
      }
      case JSON_TYPE_OBJECT:
      case JSON_TYPE_ARRAY: {
        const bool bObject = JSON_util_get_type(c) == JSON_TYPE_OBJECT;
        JSON_encode(enc, bObject ? JSON_TYPE_OBJECT : JSON_TYPE_ARRAY, key, nullptr, fp);
        s_vWrite(enc, fp, c);
        JSON_encode(enc, bObject ? JSON_TYPE_OBJECT_END : JSON_TYPE_ARRAY_END, "", nullptr, fp);
        break;
      }
      default:
        JSON_encode(enc, JSON_util_get_type(c), key, nullptr, fp);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size) {
  std::string text(reinterpret_cast<const char*>(pData), size);
  JSON_decoder root = new_JSON_decoder(text.c_str());
  if (root == nullptr) return 0;
  char* buf = nullptr;
  size_t len = 0;
  FILE* fp = open_memstream(&buf, &len);
  JSON_encoder enc = new_JSON_encoder(fp, JSON_TYPE_OBJECT);
  s_vWrite(enc, fp, root);
  JSON_encoder_done(enc, fp, JSON_TYPE_OBJECT);
  std::fclose(fp);
  JSON_print(root);
  JSON_decoder_done(root);
  // The encoder's text goes through the decoder again. It need not be accepted: escapes kept
  // by the decoder are escaped once more, and a top-level array gains a level.
  JSON_decoder_done(new_JSON_decoder(buf));
  std::free(buf);
  return 0;
}
