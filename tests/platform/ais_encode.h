// Test helper: builds AIS VDM sentences from fields (six-bit armouring, fill bits, checksum),
// so that tests can make every message kind and every "not available" value.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Holds one bit per byte in transmission order. Calls chain, so the order of the appends is the
// message layout, and no total length is checked; AisSentences later turns the result into text
// through payload().
class AisBits {
 public:
  // Most significant bit first: u(5, 6) appends 000101. Bits of v above the lowest n are dropped
  // silently, so an oversized value wraps instead of failing.
  AisBits& u(uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bits_.push_back(static_cast<uint8_t>((v >> i) & 1u));
    return *this;
  }
  // Two's complement cut to n bits, so s(-1, 8) appends eight ones. n must stay below 64 for the
  // shift to be defined.
  AisBits& s(int64_t v, int n) { return u(static_cast<uint64_t>(v) & ((1ull << n) - 1), n); }
  // Six-bit text, padded with '@' to n characters.
  AisBits& text(const std::string& t, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      // Text longer than n is cut, so a text field takes exactly 6 * n bits and the fields after
      // it keep their place.
      unsigned c = i < t.size() ? static_cast<unsigned char>(t[i]) : '@';
      // 'A' (65) becomes 1 and '1' (49) stays 49. Pass upper case: 'a' (97) gives 33, which is the
      // code of '!'.
      u(c >= 64 ? c - 64 : c, 6);
    }
    return *this;
  }
  size_t size() const { return bits_.size(); }

  // The armoured payload and its fill-bit count.
  std::string payload(int* pFill) const {
    std::vector<uint8_t> b = bits_;
    // The outer % 6 turns a fill of 6 into 0 when the length already divides: 168 bits need 0, 424
    // bits need 2.
    int fill = static_cast<int>((6 - b.size() % 6) % 6);
    b.resize(b.size() + fill, 0);
    std::string out;
    for (size_t i = 0; i < b.size(); i += 6) {
      int v = 0;
      for (int k = 0; k < 6; ++k) v = (v << 1) | b[i + k];
      // Values 0..39 map to '0'..'W' and 40..63 to '`'..'w', skipping the eight characters
      // between.
      out.push_back(static_cast<char>(v < 40 ? v + 48 : v + 56));
    }
    *pFill = fill;
    return out;
  }

 private:
  std::vector<uint8_t> bits_;
};

inline std::string AisSentence(const std::string& body) {
  unsigned sum = 0;
  // The checksum covers the body only, without the leading '!' and the '*'.
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char ac[8];
  std::snprintf(ac, sizeof ac, "*%02X", sum);
  return "!" + body + ac;
}

// The message as one or more sentences of at most nPerSentence payload characters.
inline std::vector<std::string> AisSentences(const AisBits& bits, size_t nPerSentence = 60, int seq = 1) {
  int fill = 0;
  std::string p = bits.payload(&fill);
  // Rounds up, so nPerSentence must not be 0. A 71-character payload at 60 gives two sentences, of
  // 60 and 11 characters.
  size_t count = (p.size() + nPerSentence - 1) / nPerSentence;
  // An empty message still yields one sentence, with an empty payload.
  if (count == 0) count = 1;
  std::vector<std::string> out;
  for (size_t i = 0; i < count; ++i) {
    std::string part = p.substr(i * nPerSentence, nPerSentence);
    // The sequence number ties the parts of one message together; a single sentence leaves the
    // field empty.
    std::string seqText = count > 1 ? std::to_string(seq) : "";
    // Only the last part can hold padding, so the earlier ones state 0 fill bits.
    out.push_back(AisSentence("AIVDM," + std::to_string(count) + "," + std::to_string(i + 1) + "," + seqText +
                              ",A," + part + "," + std::to_string(i + 1 == count ? fill : 0)));
  }
  return out;
}

// Class A position report (message 1). Raw units: speed 0.1 kn, lon/lat 1/10,000 min,
// course 0.1 degree.
inline AisBits AisMsg1(uint32_t mmsi, unsigned status, int rot, unsigned speed, int64_t lon, int64_t lat,
                       unsigned course, unsigned heading, unsigned second, unsigned type = 1) {
  AisBits b;
  b.u(type, 6).u(0, 2).u(mmsi, 30).u(status, 4).s(rot, 8).u(speed, 10).u(1, 1).s(lon, 28).s(lat, 27)
      .u(course, 12).u(heading, 9).u(second, 6).u(0, 2).u(0, 3).u(0, 1).u(0, 19);
  return b;
}

// Static and voyage data, 424 bits: 71 payload characters with 2 fill bits, so the default
// sentence length splits it in two.
inline AisBits AisMsg5(uint32_t mmsi, uint32_t imo, const std::string& call, const std::string& name,
                       unsigned shiptype, unsigned bow, unsigned stern, unsigned port, unsigned star,
                       unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned draught,
                       const std::string& dest) {
  AisBits b;
  b.u(5, 6).u(0, 2).u(mmsi, 30).u(0, 2).u(imo, 30).text(call, 7).text(name, 20).u(shiptype, 8)
      .u(bow, 9).u(stern, 9).u(port, 6).u(star, 6).u(1, 4).u(month, 4).u(day, 5).u(hour, 5).u(minute, 6)
      .u(draught, 8).text(dest, 20).u(0, 1).u(0, 1);
  return b;
}

// Class B position report, 168 bits, in the units of AisMsg1. It has no status or rate of turn, so
// the position starts at bit 57 instead of 61.
inline AisBits AisMsg18(uint32_t mmsi, unsigned speed, int64_t lon, int64_t lat, unsigned course,
                        unsigned heading, unsigned second) {
  AisBits b;
  b.u(18, 6).u(0, 2).u(mmsi, 30).u(0, 8).u(speed, 10).u(0, 1).s(lon, 28).s(lat, 27).u(course, 12)
      .u(heading, 9).u(second, 6).u(0, 2).u(1, 1).u(1, 1).u(0, 1).u(1, 1).u(0, 1).u(0, 1).u(0, 1).u(0, 20);
  return b;
}

// Extended class B report: the fields of AisMsg18 up to the second, then name, type and fixed
// dimensions, 312 bits in all.
inline AisBits AisMsg19(uint32_t mmsi, unsigned speed, int64_t lon, int64_t lat, unsigned course,
                        unsigned heading, unsigned second, const std::string& name, unsigned shiptype) {
  AisBits b;
  b.u(19, 6).u(0, 2).u(mmsi, 30).u(0, 8).u(speed, 10).u(0, 1).s(lon, 28).s(lat, 27).u(course, 12)
      .u(heading, 9).u(second, 6).u(0, 4).text(name, 20).u(shiptype, 8).u(10, 9).u(5, 9).u(2, 6).u(3, 6)
      .u(1, 4).u(0, 1).u(1, 1).u(0, 1).u(0, 4);
  return b;
}

// Part number 0 carries the name. Its 160 bits leave 2 fill bits, which makes it a short
// single-sentence case for the padding.
inline AisBits AisMsg24A(uint32_t mmsi, const std::string& name) {
  AisBits b;
  b.u(24, 6).u(0, 2).u(mmsi, 30).u(0, 2).text(name, 20);
  return b;
}

// Part number 1 of the same message type; a receiver can pair it with the name only through the
// MMSI.
inline AisBits AisMsg24B(uint32_t mmsi, unsigned shiptype, const std::string& call) {
  AisBits b;
  b.u(24, 6).u(0, 2).u(mmsi, 30).u(1, 2).u(shiptype, 8).text("ABC", 3).u(1, 4).u(12345, 20).text(call, 7)
      .u(8, 9).u(4, 9).u(2, 6).u(2, 6).u(0, 6);
  return b;
}

// Search and rescue aircraft report: altitude takes the place of status and turn rate, there is no
// heading, and speed is in whole knots, not tenths.
inline AisBits AisMsg9(uint32_t mmsi, unsigned alt, unsigned speed, int64_t lon, int64_t lat, unsigned course,
                       unsigned second) {
  AisBits b;
  b.u(9, 6).u(0, 2).u(mmsi, 30).u(alt, 12).u(speed, 10).u(0, 1).s(lon, 28).s(lat, 27).u(course, 12)
      .u(second, 6).u(0, 8).u(0, 1).u(0, 3).u(0, 1).u(0, 1).u(0, 20);
  return b;
}
