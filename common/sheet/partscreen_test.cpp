// The screen of a part's bytes: what it leaves out and escapes, and what it refuses, the same
// wherever the chunks of the zip cut the part.
#include "common/sheet/partscreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace vlm::sheet {
namespace {

struct Screened {
  bool ok;
  std::string out;  // on a refusal, the reason
};

// `part` screened in the chunks that start at `cuts`, then the end.
Screened screen(std::string_view part, const std::vector<size_t>& cuts) {
  PartScreen s("xl/p.xml");
  std::string out;
  size_t from = 0;
  for (size_t cut : cuts) {
    if (!s.feed(part.substr(from, cut - from), false, out)) return {false, s.error()};
    from = cut;
  }
  if (!s.feed(part.substr(from), false, out) || !s.feed({}, true, out)) return {false, s.error()};
  return {true, out};
}

// Every single cut, and chunks of one byte, read as the part given whole. The first chunk is the
// zip's first (64 KiB, or the whole part): at least `first` bytes, so that UTF-16 is told by it.
void expectAtEveryCut(std::string_view part, const Screened& want, size_t first = 0) {
  std::vector<size_t> everyByte;
  for (size_t k = std::max<size_t>(first, 1); k < part.size(); ++k) everyByte.push_back(k);
  for (size_t k = first; k <= part.size(); ++k) {
    Screened got = screen(part, {k});
    ASSERT_EQ(got.ok, want.ok) << "cut at " << k << ": " << got.out;
    ASSERT_EQ(got.out, want.out) << "cut at " << k;
  }
  Screened got = screen(part, everyByte);
  EXPECT_EQ(got.ok, want.ok);
  EXPECT_EQ(got.out, want.out);
}

struct Case {
  const char* part;
  Screened want;
};

void expectEach(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    expectAtEveryCut(c.part, c.want);
  }
}

TEST(PartScreen, LeavesOutCommentsAndInstructionsAndEscapesCdataWhereverAChunkEnds) {
  expectEach({
      {"<?xml version=\"1.0\"?><!-- gerado por X --><sst><si><t>a</t></si><?pi dados?></sst>",
       {true, "<?xml version=\"1.0\"?><sst><si><t>a</t></si></sst>"}},
      {"<sst><si><t><![CDATA[a<b & c>d]]></t></si><!--<![CDATA[ no ]]>--></sst>",
       {true, "<sst><si><t>a&lt;b &amp; c&gt;d</t></si></sst>"}},
      {"<a x=\"1?2!\">3 ! 4 ? <b/>!?</a><!---->", {true, "<a x=\"1?2!\">3 ! 4 ? <b/>!?</a>"}},
      {"<a>]]> -- -></a><!-- a - b -- c -->", {true, "<a>]]> -- -></a>"}},
  });
}

TEST(PartScreen, RefusesADoctypeAndWhatIsLeftOpenWhereverAChunkEnds) {
  const std::string dtd = "part xl/p.xml holds a DTD or an entity declaration";
  const std::string open = "part xl/p.xml ends inside a comment, instruction or CDATA section";
  expectEach({
      {"<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", {false, dtd}},
      {"<a><!ELEMENT a ANY></a>", {false, dtd}},
      {"<a>x</a><!-- never closed", {false, open}},
      {"<a><![CDATA[x]]</a>", {false, open}},
      {"<a>x</a><?pi", {false, open}},
  });
}

TEST(PartScreen, ScreensAPartInUtf16WithoutChangingIt) {
  auto utf16 = [](std::string_view ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) out += {c, '\0'};
    return out;
  };
  const std::string sound = utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>1 ! 2 ?</a>");
  expectAtEveryCut(sound, {true, sound}, 4);
  for (const char* part : {"<a><!-- x --></a>", "<a><![CDATA[x]]></a>", "<!DOCTYPE a><a/>", "<a/><?pi x?>"}) {
    SCOPED_TRACE(part);
    expectAtEveryCut(utf16(part), {false, "part xl/p.xml in UTF-16 holds a comment, CDATA section or declaration"}, 4);
  }
}

// The bytes since the last "<" are counted across chunks, and measured where a chunk ends (a chunk
// is 64 KiB, a sliver of the cap); a comment or CDATA section in the run does not end it.
TEST(PartScreen, RefusesATextOrTagLongerThanTheCapWhereAChunkEnds) {
  const std::string why = "part xl/p.xml holds a text or tag longer than 4 MiB";
  const size_t cap = PartScreen::kMaxToken;
  // The part, cut every 64 KiB up to `run` bytes, and there.
  auto screened = [&](const std::string& part, size_t run) {
    std::vector<size_t> cuts;
    for (size_t k = 1 << 16; k < run; k += 1 << 16) cuts.push_back(k);
    cuts.push_back(run);
    return screen(part, cuts);
  };
  const std::string x(cap, 'x');
  // "a>" and the x's: the bytes after the "<".
  const std::string at = "<a>" + x.substr(2) + "</a>", over = "<a>" + x.substr(1) + "</a>";
  Screened got = screened(at, at.size() - 4);
  EXPECT_TRUE(got.ok) << got.out.substr(0, 200);
  EXPECT_EQ(got.out.size(), at.size());
  EXPECT_EQ(screened(over, over.size() - 4).out, why);
  for (const char* between : {"<!-- -->", "<![CDATA[]]>", "<?pi?>"}) {
    SCOPED_TRACE(between);
    const std::string split = "<a>" + x.substr(0, cap / 2) + between + x.substr(cap / 2 + 1) + "</a>";
    EXPECT_EQ(screened(split, split.size() - 4).out, why);
  }
}

}  // namespace
}  // namespace vlm::sheet
