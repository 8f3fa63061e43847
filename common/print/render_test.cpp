// Our PDF writer against Qt's PDF engine: the same pages give the same words in the same boxes;
// and the font subset it embeds keeps the outlines and advances of the glyphs printed.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFont>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRawFont>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <sstream>

#include "common/print/pdf_text.h"
#include "common/print/render.h"
#include "common/print/truetype.h"
#include "common/text/text.h"

namespace fs = std::filesystem;

namespace vlm::print {
namespace {

// Checks the PDF sinks by reading back the files they write, and the subset font by loading it
// into Qt again. One QGuiApplication serves the whole process, built on the first call because Qt
// needs it before fonts are used; it runs offscreen unless the environment names a platform.
// Sample pages go through both writers, and the words, boxes and page data extracted from the two
// files are compared. The other tests follow a PDF that is discarded or cannot be created, and
// compare glyphs before and after subsetting.
QGuiApplication& app() {
  static int argc = 1;
  static char name[] = "render_test";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication a(argc, argv);
  return a;
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/render_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
  }
  void TearDown() override { fs::remove_all(m_dir); }
  fs::path m_dir;
};

// Pages of every byte that prints, with blanks before, between and after words, the characters a
// PDF string must escape, the bytes Windows-1252 leaves undefined and empty lines.
std::vector<Page> samplePages(size_t columns, int pageLines) {
  std::string all;
  for (int b = 0x20; b < 0x100; ++b)
    if (b != 0x7F) all += char(b);
  std::vector<Page> pages(3);
  for (size_t p = 0; p < pages.size(); ++p)
    for (int l = 0; l < pageLines; ++l) {
      std::string line;
      switch (l % 5) {
        case 0: line = all.substr((size_t(l) * 7 + p) % all.size()); break;
        case 1: line = "   " + cp1252("Ação (parênteses) e \\barra\\ ") + "\x81\x8D\x8F\x90\x9D" + " fim"; break;
        case 2: line = ""; break;
        case 3: line = std::string(columns, '-'); break;
        default: line = std::string(size_t(l) % columns, ' ') + cp1252("Coluna nº ") + std::to_string(l); break;
      }
      if (line.size() > columns) line.resize(columns);
      pages[p].push_back(line);
    }
  return pages;
}

// The same word on the same page, its box within a thousandth of a point.
bool sameBox(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  // The classic locale reads the decimal point as such, whatever the global locale is.
  x.imbue(std::locale::classic());
  y.imbue(std::locale::classic());
  int pa = 0, pb = 0;
  x >> pa;
  y >> pb;
  for (int i = 0; i < 4; ++i) {
    double u = 0, v = 0;
    x >> u;
    y >> v;
    // Slightly more than 0.001, since 72.000 and 72.001 may differ by a hair more than that in
    // binary.
    if (std::abs(u - v) > 0.0011) return false;
  }
  std::string wa, wb;
  std::getline(x, wa);
  std::getline(y, wb);
  return pa == pb && wa == wb;
}

TEST_F(RenderTest, OurWriterPutsEveryWordWhereQtsEngineDoes) {
  struct Case {
    const char* name;
    DocumentShape shape;
    std::string prtform, formsize;
  } cases[] = {
      {"listing upright", {"F020000", 66, 110}, "PO", "A4"},
      {"report lying", {"F060000", 40, 212}, "LA", "A4"},
      {"letter", {"FRESUMO", 66, 130}, "PO", "LETTER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintSettings s;
    s.prtform = c.prtform;
    s.formsize = c.formsize;
    const std::vector<Page> pages = samplePages(c.shape.columns, c.shape.pageLines);
    const std::string ours = (m_dir / "ours.pdf").string(), qts = (m_dir / "qt.pdf").string();
    // The sink is taken by value, so it is destroyed before the file is read. A failed ASSERT
    // leaves just this lambda; the test itself goes on to the comparisons.
    auto write = [&](std::unique_ptr<PageSink> sink) {
      ASSERT_TRUE(sink);
      for (const Page& p : pages) ASSERT_TRUE(sink->page(p) == "00");
      ASSERT_TRUE(sink->finish() == "00");
    };
    write(pdfSink(c.shape, s, ours));
    write(qtPdfSink(c.shape, s, qts));
    // Shows that pdfSink did not fall back to Qt's writer, in which case the comparison below
    // would set Qt against itself.
    EXPECT_EQ(pdfInfo(ours, "Producer"), "Tarnel");
    EXPECT_EQ(pdfInfo(qts, "Producer").substr(0, 3), "Qt ");
    EXPECT_EQ(pdfInfo(ours, "Page size"), pdfInfo(qts, "Page size"));
    EXPECT_EQ(pdfInfo(ours, "Title"), c.shape.title);
    const std::vector<std::string> expected = pdfWordBoxes(qts), got = pdfWordBoxes(ours);
    // Two empty lists would match, so a minimum of extracted words is required first.
    ASSERT_GT(expected.size(), 100u);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(sameBox(got[i], expected[i])) << got[i] << "\n" << expected[i];
    EXPECT_EQ(pdfPages(ours), pdfPages(qts));
    // A subset font's name in a PDF carries a tag and a plus sign before the font's own name.
    EXPECT_NE(pdfFonts(ours).find("+DejaVuSansMono"), std::string::npos) << pdfFonts(ours);
  }
}

TEST_F(RenderTest, AnEmptyDocumentAndADiscardedOneLeaveNoFile) {
  PrintSettings s;
  const std::string path = (m_dir / "doc.pdf").string();
  std::unique_ptr<PageSink> sink = pdfSink({"F", 66, 80}, s, path);
  ASSERT_TRUE(sink);
  EXPECT_TRUE(fs::exists(path));  // claimed when the document starts
  ASSERT_TRUE(sink->page({"uma linha"}) == "00");
  sink->discard();
  EXPECT_FALSE(fs::exists(path));
  // The folder "no" does not exist, so the file cannot be created and no sink comes back.
  EXPECT_FALSE(pdfSink({"F", 66, 80}, s, (m_dir / "no" / "folder.pdf").string()));
}

TEST_F(RenderTest, TheSubsetKeepsTheOutlinesAndAdvancesOfThePrintedGlyphs) {
  QFont f(QStringLiteral("DejaVu Sans Mono"));
  f.setPixelSize(100);
  const QRawFont original = QRawFont::fromFont(f);
  ASSERT_TRUE(original.isValid());
  const FontTables tables = [&](const char* tag) {
    const QByteArray t = original.fontTable(tag);
    return std::string(t.constData(), size_t(t.size()));
  };
  // Letters, accented letters (composite glyphs in this font), signs.
  const QString text = QString::fromUtf8("AZaz09Ááçãõ€ŒœŸ™…«»(){}");
  std::vector<std::pair<uint8_t, uint32_t>> codes;
  for (int i = 0; i < text.size(); ++i) {
    quint32 glyph = 0;
    int n = 1;
    ASSERT_TRUE(original.glyphIndexesForChars(text.constData() + i, 1, &glyph, &n));
    ASSERT_NE(glyph, 0u);
    // Codes are handed out in text order, not by character: A gets 0x21, Z gets 0x22.
    codes.emplace_back(uint8_t(0x21 + i), glyph);
  }
  const std::string program = subsetFont(tables, codes, "DejaVuSansMono");
  ASSERT_FALSE(program.empty());
  const QRawFont subset(QByteArray(program.data(), qsizetype(program.size())), 100);
  ASSERT_TRUE(subset.isValid());
  EXPECT_EQ(postscriptName([&](const char* tag) {
              const QByteArray t = subset.fontTable(tag);
              return std::string(t.constData(), size_t(t.size()));
            }),
            "DejaVuSansMono");
  EXPECT_LT(program.size(), size_t(original.fontTable("glyf").size()) / 10);
  for (size_t i = 0; i < codes.size(); ++i) {
    SCOPED_TRACE(text.mid(qsizetype(i), 1).toStdString());
    // For A this is U+F021, found through the (3,0) cmap that subsetFont writes.
    const QChar code(0xF000 + codes[i].first);  // as a symbolic PDF font looks its glyphs up
    quint32 glyph = 0;
    int n = 1;
    ASSERT_TRUE(subset.glyphIndexesForChars(&code, 1, &glyph, &n));
    ASSERT_NE(glyph, 0u);
    // Glyph numbers differ between the fonts, but the drawn paths may not; an accented letter
    // whose components were renumbered wrongly would show here.
    EXPECT_EQ(subset.pathForGlyph(glyph), original.pathForGlyph(codes[i].second));
    EXPECT_EQ(subset.advancesForGlyphIndexes(QList<quint32>{glyph}),
              original.advancesForGlyphIndexes(QList<quint32>{codes[i].second}));
  }
}

}  // namespace
}  // namespace vlm::print
