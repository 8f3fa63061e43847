// The part stream over a zip entry stored and deflated: the same bytes in chunks, inflating as it
// is read and on a thread of its own, the end, a checksum that fails, and the refusals of opening.
#include "common/sheet/partstream.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "common/sheet/sheetdata.h"
#include "common/sheet/tests/tempfolder.h"
#include "common/sheet/ziparchive.h"

namespace vlm::sheet {
namespace {

class PartStreamTest : public test::TempFolderTest {
 protected:
  // A zip at `name` of these entries, each stored or deflated.
  std::string zipOf(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries,
                    bool deflated) {
    const std::string path = root + "/" + name;
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) throw std::runtime_error("cannot create " + path);
    for (const auto& [entry, content] : entries) {
      zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
      zip_int64_t index = zip_file_add(z, entry.c_str(), src, 0);
      if (index < 0) throw std::runtime_error("cannot add " + entry);
      zip_set_file_compression(z, zip_uint64_t(index), deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    if (zip_close(z) != 0) throw std::runtime_error("cannot write " + path);
    return path;
  }
};

// What a part in 64 KiB chunks of many lines reads as: text and tags, nothing the screen takes out.
std::string partOf(size_t bytes) {
  std::string s = "<sst>";
  for (size_t i = 0; s.size() < bytes; ++i) s += "<si><t>texto " + std::to_string(i * 7919 % 100003) + "</t></si>\n";
  return s + "</sst>";
}

// The file with the checksum of its (only) entry changed, in its local header and its directory.
void damageChecksum(const std::string& path) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  size_t local = bytes.find("PK\3\4"), central = bytes.rfind("PK\1\2");
  ASSERT_NE(local, std::string::npos);
  ASSERT_NE(central, std::string::npos);
  bytes[local + 14] ^= 0x5A;
  bytes[central + 16] ^= 0x5A;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The whole part through read(), chunk by chunk; false at a failure.
bool readAll(PartStream& p, std::string& out, int& chunks) {
  chunks = 0;
  while (!p.eof()) {
    size_t before = out.size();
    if (!p.read(out)) return false;
    if (out.size() > before) ++chunks;
  }
  return true;
}

TEST_F(PartStreamTest, ReadsTheSameBytesOfAStoredAndADeflatedEntryToTheEnd) {
  const std::string part = partOf(300'000);
  for (bool deflated : {false, true}) {
    for (bool ahead : {false, true}) {
      SCOPED_TRACE(testing::Message() << (deflated ? "deflated" : "stored") << (ahead ? ", read ahead" : ""));
      ZipArchive zip;
      std::string error;
      ASSERT_TRUE(zip.open(zipOf("a.xlsx", {{"xl/sharedStrings.xml", part}, {"xl/empty.xml", ""}}, deflated), error))
          << error;
      PartStream p(zip, "xl/sharedStrings.xml", kMaxPartBytes);
      ASSERT_TRUE(p.exists());
      ASSERT_TRUE(p.open()) << p.error();
      if (ahead) p.readAhead();
      std::string out;
      int chunks = 0;
      ASSERT_TRUE(readAll(p, out, chunks)) << p.error();
      EXPECT_EQ(out, part);
      EXPECT_EQ(chunks, 5);  // 64 KiB at a time
      // At the end: nothing more, and nothing is left to check.
      EXPECT_TRUE(p.read(out));
      EXPECT_EQ(out.size(), part.size());
      EXPECT_TRUE(p.drain());
      EXPECT_FALSE(p.failed());

      PartStream empty(zip, "xl/empty.xml", kMaxPartBytes);
      ASSERT_TRUE(empty.open());
      if (ahead) empty.readAhead();
      std::string none;
      EXPECT_TRUE(empty.read(none));
      EXPECT_TRUE(empty.eof());
      EXPECT_EQ(none, "");
    }
  }
}

// libzip compares a checksum when the entry has been read to its end: by read(), or by drain()
// after a reader stopped early (at the end of sheetData).
TEST_F(PartStreamTest, RefusesAnEntryWhoseChecksumFailsWhereverTheReadingStops) {
  const std::string part = partOf(200'000);
  const std::string want = "damaged workbook: part xl/s.xml fails its checksum";
  for (bool deflated : {false, true}) {
    const std::string path = zipOf(deflated ? "d.xlsx" : "s.xlsx", {{"xl/s.xml", part}}, deflated);
    damageChecksum(path);
    for (bool ahead : {false, true}) {
      for (bool drained : {false, true}) {
        SCOPED_TRACE(testing::Message() << (deflated ? "deflated" : "stored") << (ahead ? ", read ahead" : "")
                                        << (drained ? ", drained" : ""));
        ZipArchive zip;
        std::string error;
        ASSERT_TRUE(zip.open(path, error)) << error;
        PartStream p(zip, "xl/s.xml", kMaxPartBytes);
        ASSERT_TRUE(p.open()) << p.error();
        if (ahead) p.readAhead();
        std::string out;
        ASSERT_TRUE(p.read(out));  // the first chunk: no checksum yet
        EXPECT_EQ(out, part.substr(0, out.size()));
        int chunks = 0;
        EXPECT_FALSE(drained ? p.drain() : readAll(p, out, chunks));
        EXPECT_EQ(p.error(), want);
      }
    }
  }
}

TEST_F(PartStreamTest, RefusesAPartMissingNamedTwiceOrLargerThanItsCap) {
  ZipArchive zip;
  std::string error;
  ASSERT_TRUE(zip.open(
      zipOf("c.xlsx", {{"xl/a.xml", "<a/>"}, {"XL\\A.xml", "<b/>"}, {"xl/big.xml", partOf(3 << 20)}}, true), error))
      << error;
  const std::pair<const char*, std::string> cases[] = {
      {"xl/none.xml", "part xl/none.xml missing"},
      {"xl/a.xml", "two parts named xl/a.xml"},
      {"xl/big.xml", "part xl/big.xml larger than 2 MiB"},
  };
  for (const auto& [name, why] : cases) {
    SCOPED_TRACE(name);
    PartStream p(zip, name, 2u << 20);
    EXPECT_FALSE(p.open());
    EXPECT_EQ(p.error(), why);
  }
  // Names are matched without regard to case or the kind of slash.
  PartStream big(zip, "XL\\Big.XML", 3u << 20 | 4096);
  ASSERT_TRUE(big.open()) << big.error();
  std::string out;
  int chunks = 0;
  EXPECT_TRUE(readAll(big, out, chunks)) << big.error();
  EXPECT_EQ(out, partOf(3 << 20));
}

}  // namespace
}  // namespace vlm::sheet
