// The scanner over chunks of every size: an element, an attribute, a character reference and a
// text cut at every place by the end of a chunk read as the part given whole, and a refusal is
// the same wherever the chunks end.
#include "common/sheet/scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vlm::sheet {
namespace {

// A part given in chunks that end at `cuts`, as the part stream gives them: the end is met by the
// read after the last chunk.
class Chunks : public ChunkSource {
 public:
  Chunks(std::string part, std::vector<size_t> cuts) : m_part(std::move(part)), m_cuts(std::move(cuts)) {
    m_cuts.push_back(m_part.size());
  }
  bool read(std::string& to) override {
    if (m_next == m_cuts.size()) {
      m_eof = true;
      return true;
    }
    to.append(m_part, m_from, m_cuts[m_next] - m_from);
    m_from = m_cuts[m_next++];
    return true;
  }
  bool eof() const override { return m_eof; }
  bool fail(std::string why) override {
    if (m_error.empty()) m_error = std::move(why);
    return false;
  }
  const std::string& name() const override { return m_name; }
  const std::string& error() const { return m_error; }

 private:
  std::string m_part, m_name = "xl/p.xml", m_error;
  std::vector<size_t> m_cuts;
  size_t m_next = 0, m_from = 0;
  bool m_eof = false;
};

// What the sink is handed, one line a call; done at the end of `doneAt`.
struct Record {
  std::vector<std::string> calls;
  std::string doneAt = "sheetData";
  bool finished = false;
  bool start(std::string_view name, const std::vector<Attribute>& attrs) {
    std::string line = "<" + std::string(name);
    for (const Attribute& a : attrs) line += " " + std::string(a.name) + "=[" + std::string(a.value) + "]";
    calls.push_back(line + ">");
    return true;
  }
  bool text(std::string_view s) {
    calls.push_back("'" + std::string(s) + "'");
    return true;
  }
  bool end(std::string_view name) {
    calls.push_back("</" + std::string(name) + ">");
    finished = finished || name == doneAt;
    return true;
  }
  bool done() const { return finished; }
};

struct Scanned {
  bool ok;
  std::vector<std::string> calls;
  std::string error;
  bool operator==(const Scanned&) const = default;
};

Scanned scan(const std::string& part, std::vector<size_t> cuts) {
  Chunks source(part, std::move(cuts));
  Scanner scanner(source);
  Record sink;
  bool ok = scanner.begin();
  EXPECT_TRUE(!ok || scanner.utf8());
  ok = ok && scanner.run(sink);
  return {ok, sink.calls, source.error()};
}

std::string show(const Scanned& s) {
  std::string out = s.ok ? "ok:" : "refused (" + s.error + "):";
  for (const auto& c : s.calls) out += " " + c;
  return out;
}

// The scanner reads its first 256 bytes before it looks: the cuts that matter come after them.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" +
                          std::string(200, 'n') + "\" xmlns:r=\"r\">";

// `part` cut once at every place, then in chunks of one byte, against the part given whole.
void expectAtEveryCut(const std::string& part, const Scanned& want) {
  ASSERT_EQ(show(scan(part, {})), show(want));
  std::vector<size_t> everyByte;
  for (size_t k = 1; k < part.size(); ++k) everyByte.push_back(k);
  for (size_t k = 1; k < part.size(); ++k) {
    Scanned got = scan(part, {k});
    ASSERT_EQ(got, want) << "cut at " << k << " (" << part.substr(k, 12) << "...): " << show(got);
  }
  Scanned got = scan(part, everyByte);
  EXPECT_EQ(got, want) << show(got);
}

TEST(Scanner, ReadsElementsAttributesReferencesAndTextsCutAtEveryPlace) {
  const std::string part =
      kHead +
      "<sheetData><row r=\"1\" spans='1:2' x=\"p>q\"><c r=\"A1\" t=\"inlineStr\" s=\"a&amp;b &#x20AC;&#233;\t\">"
      "<is><t xml:space=\"preserve\">p&lt;q&gt; &#8364; &#x1F600; ção\r\nfim</t></is></c>"
      "<c r=\"B1\"><v>1.5</v></c><x:c r=\"C1\"/></row ></sheetData>"
      "<after/></worksheet>  ";
  const Scanned want{
      true,
      {"<worksheet>", "<sheetData>", "<row r=[1] spans=[1:2] x=[p>q]>", "<c r=[A1] t=[inlineStr] s=[a&b €é ]>", "<is>",
       "<t space=[preserve]>", "'p<q> € \xF0\x9F\x98\x80 ção\nfim'", "</t>", "</is>", "</c>", "<c r=[B1]>", "<v>",
       "'1.5'", "</v>", "</c>", "<c r=[C1]>", "</c>", "</row>", "</sheetData>"},
      ""};
  expectAtEveryCut(part, want);
}

TEST(Scanner, ReadsAPartToItsEndAndTextsBetweenElements) {
  const std::string part = kHead + "<sheetData>\n  <row>a &amp; b</row>\n</sheetData>\n<!-- --></worksheet>\n";
  Scanned want{false,
               {"<worksheet>", "<sheetData>", "'\n  '", "<row>", "'a & b'", "</row>", "'\n'", "</sheetData>"},
               "part xl/p.xml: holds a comment, CDATA section or declaration"};
  // Done at the end of sheetData: what follows is not looked at.
  expectAtEveryCut(part, {true, want.calls, ""});
  // To the end of the document (the screen takes comments out before the scanner sees them).
  Chunks source(part, {});
  Scanner scanner(source);
  Record sink;
  sink.doneAt = "none";
  ASSERT_TRUE(scanner.begin());
  EXPECT_FALSE(scanner.run(sink));
  EXPECT_EQ(source.error(), want.error);
}

TEST(Scanner, RefusesUnsoundXmlTheSameWhereverAChunkEnds) {
  const struct {
    const char* body;
    const char* why;
  } cases[] = {
      {"<c r=\"A1\">&nbsp;</c>", "entity \"nbsp\" undeclared"},
      {"<c r=\"A1\">&#xD800;</c>", "character reference \"#xD800\""},
      {"<c r=\"A1\">&#12x;</c>", "character reference \"#12x\""},
      {"<c r=\"A1\">a &amp b</c>", "an entity without its end"},
      {"<c r=\"A1\">\xC3\x28</c>", "a text that is not UTF-8"},
      {"<c r=\"A1\">\xE0\x80\xAF</c>", "a text that is not UTF-8"},
      {"<c r=\"A1\">a\x01</c>", "a control character"},
      {"<c r=A1></c>", "an attribute not quoted in <c>"},
      {"<c r=\"A1\"t=\"s\"></c>", "attributes not apart in <c>"},
      {"<c r></c>", "an attribute without its value in <c>"},
      {"<c r=\"a<b\"></c>", "a \"<\" inside a tag"},
      {"<c r=\"A1\" s=\"&lt;\"></d>", "</d> closes no element open"},
      {"<1c/>", "a tag without a sound name"},
      {"<c></c></sheetData></worksheet><more/>", "content after the document's element"},
      {"<c></c></sheetData></worksheet>x", "text outside the document's element"},
      {"<c>", "premature end of document"},
      {"<c r=\"A1", "premature end of document"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string part = kHead + "<sheetData>" + c.body;
    Chunks whole(part, {});
    Scanner scanner(whole);
    Record sink;
    sink.doneAt = "none";
    ASSERT_TRUE(scanner.begin());
    // The calls made before the refusal, whatever the cuts, and the reason.
    bool ok = scanner.run(sink);
    Scanned want{ok, sink.calls, whole.error()};
    ASSERT_FALSE(ok);
    EXPECT_EQ(whole.error(), "part xl/p.xml: " + std::string(c.why));
    for (size_t k = kHead.size() - 40; k < part.size(); ++k) {
      Chunks cut(part, {k});
      Scanner s(cut);
      Record r;
      r.doneAt = "none";
      ASSERT_TRUE(s.begin());
      Scanned got{s.run(r), r.calls, cut.error()};
      ASSERT_EQ(got, want) << "cut at " << k << ": " << show(got);
    }
  }
}

// 256 levels nest; 257 are refused, wherever the chunks end.
TEST(Scanner, NestsElementsUpToTheCap) {
  auto nested = [](size_t levels) {
    std::string s = kHead;
    for (size_t i = 1; i < levels; ++i) s += "<n>";
    for (size_t i = 1; i < levels; ++i) s += "</n>";
    return s + "</worksheet>";
  };
  auto everyByte = [](const std::string& s) {
    std::vector<size_t> cuts;
    for (size_t k = 1; k < s.size(); ++k) cuts.push_back(k);
    return cuts;
  };
  const std::string at = nested(kMaxDepth), over = nested(kMaxDepth + 1);
  Scanned ok = scan(at, everyByte(at));
  EXPECT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(ok.calls.size(), 2 * kMaxDepth);
  Scanned refused = scan(over, everyByte(over));
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, "part xl/p.xml: elements nested deeper than 256");
}

// A byte-order mark of UTF-8 is passed over; another encoding is left to the streaming reader.
TEST(Scanner, TakesUtf8AloneAndLeavesTheRestUnread) {
  const struct {
    std::string part;
    bool utf8;
  } cases[] = {
      {"\xEF\xBB\xBF<a>x</a>", true},
      {"<?xml version='1.0' encoding='utf-8'?><a/>", true},
      {"<?xml version=\"1.0\" encoding=\"UTF8\"?><a/>", true},
      {"<?xml version=\"1.0\"?><a/>", true},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE7</a>", false},
      {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><a/>", false},
      {std::string("\xFF\xFE<\0a\0/\0>\0", 10), false},
      {std::string("<\0a\0/\0>\0", 8), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    Chunks source(c.part, {1, 2, 3});
    Scanner scanner(source);
    ASSERT_TRUE(scanner.begin());
    EXPECT_EQ(scanner.utf8(), c.utf8);
    EXPECT_EQ(scanner.buffered(), c.part);  // for the streaming reader to start with
    if (!c.utf8) continue;
    Record sink;
    EXPECT_TRUE(scanner.run(sink)) << source.error();
    EXPECT_EQ(sink.calls.front(), "<a>");
  }
}

}  // namespace
}  // namespace vlm::sheet
