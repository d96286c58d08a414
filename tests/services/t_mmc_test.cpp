// Picture loader: PNG subset (header checks, Sub filter, chunk walk, truncation, corrupt
// data), the BMP fallback and its size rule, outdated requests, the task's request handling,
// and the update-image trailer.
#include "services/t_mmc.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "graphics/g_color.h"
#include "platform/host_root.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_task.h"

namespace {

using Bytes = std::vector<U8>;
constexpr int W = 800, H = 480;

void PutBE(Bytes& out, U32 v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<U8>(v >> s));
}

void Chunk(Bytes& out, const char* type, const Bytes& data) {
  PutBE(out, static_cast<U32>(data.size()));
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBE(out, 0);  // CRCs are not checked
}

struct PngSpec {
  U32 width = W, height = H;
  U8 depth = 8, colourType = 2;
  bool textChunk = false;
  size_t idatPiece = 0;  // split the stream into IDAT chunks of this size (0: one chunk)
};

// Raw rows (filter byte + 2,400 bytes each) as one zlib stream in a PNG file.
Bytes MakePng(const Bytes& raw, const PngSpec& spec = {}) {
  uLongf n = compressBound(raw.size());
  Bytes z(n);
  EXPECT_EQ(compress2(z.data(), &n, raw.data(), raw.size(), 6), Z_OK);
  z.resize(n);
  Bytes out = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  PutBE(ihdr, spec.width);
  PutBE(ihdr, spec.height);
  ihdr.insert(ihdr.end(), {spec.depth, spec.colourType, 0, 0, 0});
  Chunk(out, "IHDR", ihdr);
  if (spec.textChunk) Chunk(out, "tEXt", Bytes{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'});
  const size_t piece = spec.idatPiece ? spec.idatPiece : z.size();
  for (size_t i = 0; i < z.size(); i += piece)
    Chunk(out, "IDAT", Bytes(z.begin() + i, z.begin() + std::min(z.size(), i + piece)));
  Chunk(out, "IEND", {});
  return out;
}

// Unfiltered rows of a gradient picture: R = x, G = row, B = x + row.
Bytes GradientRows() {
  Bytes raw;
  for (int row = 0; row < H; ++row) {
    raw.push_back(0);
    for (int x = 0; x < W; ++x) raw.insert(raw.end(), {U8(x), U8(row), U8(x + row)});
  }
  return raw;
}

COLOR Rgb565(U8 r, U8 g, U8 b) { return static_cast<COLOR>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3); }

class PictureLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    root = TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    std::filesystem::create_directories(root + "/mnt/mmc0");
    bitmap = G_BUFFERS_pCreateFullScreenBitmap();
    G_BMP_vSet(bitmap, 0x1234);
  }
  void TearDown() override { G_BUFFERS_vFreeFullScreenBitmap(bitmap); }

  void WriteFile(const std::string& unitPath, const Bytes& bytes) {
    FILE* f = fopen((root + unitPath).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }

  static char* Name(const char* pc) {
    auto* p = static_cast<char*>(H_MEMORY_pvMalloc(strlen(pc) + 1));
    strcpy(p, pc);
    return p;
  }

  void Load(const char* pcPath) { T_MMC_vReadBMP16(Name(pcPath), bitmap, 1, nullptr); }

  COLOR At(int x, int y) const { return *G_PIXEL_pAddress(bitmap, x, y); }

  // Number of pixels not in the background colour 34.
  int Drawn() const {
    int n = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) n += At(x, y) != gCOLOR_pcolColorTable[34];
    return n;
  }

  std::string root;
  BITMAP* bitmap = nullptr;
};

TEST_F(PictureLoader, GradientPngIsDrawnTopRowFirstThroughTextAndSplitChunks) {
  PngSpec spec;
  spec.textChunk = true;
  spec.idatPiece = 1000;  // many IDAT chunks, each feeding the inflater separately
  WriteFile("/mnt/mmc0/GRAD.PNG", MakePng(GradientRows(), spec));
  Load("/mnt/mmc0/GRAD.PNG");
  for (int row : {0, 1, 200, 479})
    for (int x : {0, 3, 555, 799})
      ASSERT_EQ(At(x, H - 1 - row), Rgb565(U8(x), U8(row), U8(x + row))) << x << "," << row;
}

TEST_F(PictureLoader, SubFilterAddsTheByteThreePlacesBefore) {
  Bytes raw;
  for (int row = 0; row < H; ++row) {
    raw.push_back(row == 0 ? 1 : 0);
    Bytes data(3 * W, 0);
    if (row == 0) {
      const U8 first[] = {10, 20, 30, 5, 5, 5};
      std::copy(first, first + 6, data.begin());
    }
    raw.insert(raw.end(), data.begin(), data.end());
  }
  WriteFile("/mnt/mmc0/SUB.PNG", MakePng(raw));
  Load("/mnt/mmc0/SUB.PNG");
  EXPECT_EQ(At(0, H - 1), Rgb565(10, 20, 30));
  EXPECT_EQ(At(1, H - 1), Rgb565(15, 25, 35));
  EXPECT_EQ(At(2, H - 1), Rgb565(15, 25, 35));  // zero bytes keep the running sum
  EXPECT_EQ(At(0, H - 2), Rgb565(0, 0, 0));
}

TEST_F(PictureLoader, HeadersOutsideTheSubsetDrawNothing) {
  struct Case {
    const char* what;
    PngSpec spec;
  };
  PngSpec w640;
  w640.width = 640;
  PngSpec depth16;
  depth16.depth = 16;
  PngSpec rgba;
  rgba.colourType = 6;
  for (const Case& c : {Case{"640 wide", w640}, Case{"16-bit", depth16}, Case{"RGBA", rgba}}) {
    WriteFile("/mnt/mmc0/BAD.PNG", MakePng(GradientRows(), c.spec));
    G_BMP_vSet(bitmap, 0x1234);
    Load("/mnt/mmc0/BAD.PNG");
    EXPECT_EQ(Drawn(), 0) << c.what;
  }
  Bytes badSignature = MakePng(GradientRows());
  badSignature[1] = 'X';
  WriteFile("/mnt/mmc0/BAD.PNG", badSignature);
  Load("/mnt/mmc0/BAD.PNG");
  EXPECT_EQ(Drawn(), 0);
}

TEST_F(PictureLoader, TruncatedOrCorruptPngKeepsTheRowsDecodedBeforeTheFault) {
  const Bytes whole = MakePng(GradientRows(), PngSpec{.idatPiece = 4096});
  // Cut in the middle of the data: some rows, not all.
  WriteFile("/mnt/mmc0/CUT.PNG", Bytes(whole.begin(), whole.begin() + whole.size() / 2));
  Load("/mnt/mmc0/CUT.PNG");
  const int drawn = Drawn();
  EXPECT_GT(drawn, 0);
  EXPECT_LT(drawn, W * H);
  EXPECT_EQ(At(5, H - 1), Rgb565(5, 0, 5));
  EXPECT_EQ(At(5, 0), gCOLOR_pcolColorTable[34]);

  // Garbage in the zlib stream: an inflate error ends the load without a crash.
  Bytes corrupt = whole;
  for (size_t i = 60; i < corrupt.size() - 20; i += 7) corrupt[i] ^= 0x5A;
  WriteFile("/mnt/mmc0/BAD.PNG", corrupt);
  Load("/mnt/mmc0/BAD.PNG");
  EXPECT_LT(Drawn(), W * H);

  // A chunk length far beyond the file.
  Bytes huge = MakePng(GradientRows(), PngSpec{.textChunk = true});
  huge[33] = 0x7F;  // length of the text chunk after IHDR
  WriteFile("/mnt/mmc0/HUGE.PNG", huge);
  Load("/mnt/mmc0/HUGE.PNG");
  EXPECT_EQ(Drawn(), 0);
}

Bytes MakeBmp(size_t size) {
  Bytes out(54, 0);
  out[0] = 'B';
  out[1] = 'M';
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) out.insert(out.end(), {U8(y), U8(x >> 2), U8(x)});  // B, G, R
  out.resize(size, 0);
  return out;
}

TEST_F(PictureLoader, MissingPngFallsBackToABmpOfTheExactSize) {
  WriteFile("/mnt/mmc0/PHOTO1.BMP", MakeBmp(1152054));
  Load("/mnt/mmc0/PHOTO1.PNG");
  EXPECT_EQ(At(0, 0), Rgb565(0, 0, 0));  // the first file row is the bottom row
  EXPECT_EQ(At(100, 0), Rgb565(100, 25, 0));
  EXPECT_EQ(At(799, 479), Rgb565(U8(799), U8(799 >> 2), U8(479)));

  for (size_t size : {size_t{1152053}, size_t{1152055}, size_t{54}}) {
    WriteFile("/mnt/mmc0/PHOTO2.BMP", MakeBmp(size));
    Load("/mnt/mmc0/PHOTO2.PNG");
    EXPECT_EQ(Drawn(), 0) << size;
  }
  Load("/mnt/mmc0/NOTHING.PNG");
  EXPECT_EQ(Drawn(), 0);
}

TEST_F(PictureLoader, OutdatedRequestLeavesTheBitmapAlone) {
  WriteFile("/mnt/mmc0/GRAD.PNG", MakePng(GradientRows()));
  U32 latest = 5;
  T_MMC_vReadBMP16(Name("/mnt/mmc0/GRAD.PNG"), bitmap, 4, &latest);
  EXPECT_EQ(At(10, 10), 0x1234);
  T_MMC_vReadBMP16(Name("/mnt/mmc0/GRAD.PNG"), bitmap, 5, &latest);
  EXPECT_EQ(At(10, H - 1), Rgb565(10, 0, 10));
}

TEST_F(PictureLoader, TaskDropsTheOlderOfTwoQueuedRequestsAndAcknowledgesEach) {
  WriteFile("/mnt/mmc0/GRAD.PNG", MakePng(GradientRows()));
  BITMAP* second = G_BUFFERS_pCreateFullScreenBitmap();
  G_BMP_vSet(second, 0x1234);
  U32 latest = 0;
  auto request = [&](BITMAP* pBitmap, SEMA ack) {
    auto* pMsg = static_cast<MSG_LOAD_BITMAP*>(H_MEMORY_pvCalloc(1, sizeof(MSG_LOAD_BITMAP)));
    pMsg->Header.Cmd = CMD_ID_LOAD_BMP;
    pMsg->pBitmap = pBitmap;
    pMsg->pFileName = Name("/mnt/mmc0/GRAD.PNG");
    pMsg->u32RequestID = ++latest;
    pMsg->pu32LatestRequestID = &latest;
    L_MBOX_Send(M_MMC, pMsg, NORMAL_PRIORITY, ack);
  };
  // Both are queued before the task starts.
  L_MBOX_DefineSema(M_MMC, SEMA_MBOX_MMC);
  request(bitmap, 300);
  request(second, 301);
  ASSERT_EQ(L_TASK_Start(MMCTASK), 0);
  EXPECT_EQ(L_SEMA_WaitTicks(300, 10000), 0);
  EXPECT_EQ(L_SEMA_WaitTicks(301, 10000), 0);
  EXPECT_EQ(At(10, 10), 0x1234);
  EXPECT_EQ(*G_PIXEL_pAddress(second, 10, H - 1), Rgb565(10, 0, 10));
  U32 mbox = 0;
  EXPECT_TRUE(H_DATABASE_bFetchU32(FCID_TMMC, &mbox, nullptr, nullptr));
  EXPECT_EQ(mbox, 29u);
  G_BUFFERS_vFreeFullScreenBitmap(second);
}

// ---- Trailer -----------------------------------------------------------------------------

std::vector<char> Trailer(std::initializer_list<const char*> lines) {
  std::vector<char> block(MMC_TRAILER_SIZE, 0);
  size_t at = 0;
  for (const char* line : lines) {
    memcpy(block.data() + at, line, strlen(line) + 1);
    at += strlen(line) + 1;
  }
  return block;
}

TEST(UpdateTrailer, ModelAndVersionLines) {
  InitTaskLayerAndDatabase();
  H_DATABASE_bUpdateValueU32(FCID_SMDL, 593, P_NORMAL);
  const char* pcBuild = T_MMC_pcBuildName(593);
  ASSERT_NE(pcBuild, nullptr);
  const std::string own = std::string("model=") + pcBuild;
  const std::string ownWithNote = own + " for the open-water units";
  struct Case {
    std::vector<char> block;
    BOOLEAN bModel;
    U32 u32Version;
  };
  const Case cases[] = {
      {Trailer({"model=all", "version=1230", ""}), TRUE, 1230},
      {Trailer({"name=x", own.c_str(), "version=2001"}), TRUE, 2001},
      {Trailer({ownWithNote.c_str()}), TRUE, 0},
      {Trailer({"model=other-build", "model=all", "version=7"}), FALSE, 7},
      {Trailer({"version=3", "", "model=all"}), FALSE, 3},  // the empty line ends the walk
      {Trailer({"model =all", "versionx=4"}), FALSE, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::vector<char> b = cases[i].block;
    EXPECT_EQ(T_MMC_bVerifyNewCodeModel(b.data()), cases[i].bModel) << i;
    EXPECT_EQ(T_MMC_u32FetchNewCodeVersion(b.data()), cases[i].u32Version) << i;
  }

  // No end line and no NUL at all: the walk stops at the end of the block.
  std::vector<char> full(MMC_TRAILER_SIZE, 'x');
  EXPECT_FALSE(T_MMC_bVerifyNewCodeModel(full.data()));
  EXPECT_EQ(T_MMC_u32FetchNewCodeVersion(full.data()), 0u);
  std::vector<char> tail(MMC_TRAILER_SIZE, 0);
  const char kCut[] = "version=98765";
  memset(tail.data(), 'y', MMC_TRAILER_SIZE - sizeof kCut);
  tail[MMC_TRAILER_SIZE - sizeof kCut - 1] = 0;
  memcpy(tail.data() + MMC_TRAILER_SIZE - sizeof kCut, kCut, sizeof kCut - 1);  // no NUL after it
  EXPECT_EQ(T_MMC_u32FetchNewCodeVersion(tail.data()), 98765u);

  // Without SMDL, or for a model without a build name, the model check fails.
  std::vector<char> all = Trailer({"model=all"});
  H_DATABASE_bUpdateValueU32(FCID_SMDL, 1, P_NORMAL);
  EXPECT_FALSE(T_MMC_bVerifyNewCodeModel(all.data()));
  H_DATABASE_vDeleteEntry(FCID_SMDL);
  EXPECT_FALSE(T_MMC_bVerifyNewCodeModel(all.data()));
}

}  // namespace

#ifdef UNIT_DEMOPHOTOS
namespace {

// The photo tool's pictures are in the subset the loader reads: every pixel is drawn.
TEST_F(PictureLoader, DemoPhotosOfThePhotoToolLoadWhole) {
  const std::string folder = root + "/usr/tessil/posphoto/480_800";
  ASSERT_EQ(std::system((std::string(UNIT_DEMOPHOTOS) + " " + folder + " > /dev/null").c_str()), 0);
  int photos = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++photos;
    (void)entry;
  }
  EXPECT_EQ(photos, 17);
  for (const char* name : {"PHOTO2.PNG", "PHOTO7.PNG", "PHOTO28.PNG"}) {
    G_BMP_vSet(bitmap, gCOLOR_pcolColorTable[34]);
    Load((std::string("/usr/tessil/posphoto/480_800/") + name).c_str());
    EXPECT_EQ(Drawn(), W * H) << name;
    EXPECT_EQ(At(0, 0), Rgb565(250, 250, 250)) << name;  // the white frame
  }
}

}  // namespace
#endif
