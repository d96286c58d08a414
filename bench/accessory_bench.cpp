// Accessory protocol stack: SHA-1 over 1 MiB (with its time as a ratio to the system's
// sha1sum on the same bytes) and decoding a 300-byte JSON message.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "instruments/accessory/u_json_decoder.h"
#include "instruments/accessory/u_sha1.h"

namespace {

constexpr size_t MIB = 1u << 20;

std::vector<U8> MakeMebibyte() {
  std::vector<U8> v(MIB);
  U32 x = 60;
  for (auto& b : v) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<U8>(x >> 24);
  }
  return v;
}

// Seconds that sha1sum takes per MiB of the given bytes, measured on a file of 64 copies (so
// that starting the process weighs little), best of three; 0 when sha1sum cannot be run.
double Sha1sumSecondsPerMebibyte(const std::vector<U8>& mib) {
  constexpr int copies = 64;
  char path[] = "/tmp/sha1bench-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  for (int i = 0; i < copies; ++i) {
    if (write(fd, mib.data(), mib.size()) != static_cast<ssize_t>(mib.size())) break;
  }
  close(fd);
  const std::string command = std::string("sha1sum ") + path + " > /dev/null";
  double best = 0;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) {
      best = 0;
      break;
    }
    if (run == 0 || seconds < best) best = seconds;
  }
  unlink(path);
  return best / copies;
}

void BM_Sha1OneMebibyte(benchmark::State& state) {
  const auto data = MakeMebibyte();
  SHA1_CTX ctx;
  for (auto _ : state) {
    U_SHA1_vReset(&ctx);
    U_SHA1_vInput(&ctx, data.data(), static_cast<U32>(data.size()));
    U_SHA1_bFinal(&ctx);
    benchmark::DoNotOptimize(ctx.H);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  // Our time per MiB over sha1sum's: 1.0 is as fast as the system tool.
  const auto start = std::chrono::steady_clock::now();
  constexpr int rounds = 16;
  for (int i = 0; i < rounds; ++i) {
    U_SHA1_vReset(&ctx);
    U_SHA1_vInput(&ctx, data.data(), static_cast<U32>(data.size()));
    U_SHA1_bFinal(&ctx);
    benchmark::DoNotOptimize(ctx.H);
  }
  const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
  static const double theirs = Sha1sumSecondsPerMebibyte(data);
  if (theirs > 0) state.counters["ratio_to_sha1sum"] = ours / theirs;
}
BENCHMARK(BM_Sha1OneMebibyte)->Unit(benchmark::kMillisecond);

// A request of the accessory protocol's kind, 300 bytes long.
std::string MakeMessage() {
  std::string m =
      "{\"apiver\":1,\"id\":1001,\"type\":\"request\",\"name\":\"anchor.status\","
      "\"input\":{\"mode\":\"auto\",\"depth\":12.75,\"scope\":7,\"locked\":true,\"alarm\":null,"
      "\"points\":[{\"lat\":4512345,\"lon\":-12254321},{\"lat\":4512377,\"lon\":-12254390}],"
      "\"note\":\"caf\\u00e9 \\\"dock\\\"\",\"flags\":[1,2,3,false]},\"seq\":42,\"pad\":\"";
  while (m.size() < 298) m += 'x';
  return m + "\"}";
}

void BM_JsonDecode300Bytes(benchmark::State& state) {
  const std::string message = MakeMessage();
  for (auto _ : state) {
    JSON_decoder root = new_JSON_decoder(message.c_str());
    if (root == nullptr) {
      state.SkipWithError("message not accepted");
      break;
    }
    benchmark::DoNotOptimize(root);
    JSON_decoder_done(root);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
  state.counters["message_bytes"] = static_cast<double>(message.size());
}
BENCHMARK(BM_JsonDecode300Bytes);

}  // namespace
