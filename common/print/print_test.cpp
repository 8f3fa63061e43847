// Print files: documents read back from the PDF with pdftotext, page by page, against the lines
// the listing wrote; settings files as the print entry writes them; errors.
#include "common/print/print.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QGuiApplication>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "common/print/pdf_text.h"
#include "common/text/text.h"

namespace fs = std::filesystem;
using vlm::cp1252;
using vlm::PrintDestination;
using vlm::PrintFile;
using vlm::PrintPiece;

namespace {

// One application object serves the whole test process. SetUp calls this before each test, and the
// function-local static is built on the first call only.
QGuiApplication& app() {
  // Qt keeps references to argc and argv for the life of the application, so both are static, as
  // is the name they point to.
  static int argc = 1;
  static char name[] = "print_test";
  static char* argv[] = {name, nullptr};
  // The platform plugin is chosen while the application is constructed, so the variable has to be
  // set before the static below. A platform already named in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication a(argc, argv);
  return a;
}

using Page = vlm::print::PdfPage;
using vlm::print::pdfInfo;
using vlm::print::pdfPages;

// A line stated by the columns of its texts (columns count characters, as on paper).
std::string placed(std::initializer_list<std::pair<size_t, std::string>> pieces) {
  // Each text becomes Windows-1252 first, so one character is one byte and a column is an index
  // into the line. "Código" at 0 and "Descrição" at 22 give 6 characters, 16 blanks and 9
  // characters, 31 in all; in UTF-8 the accents would shift the second text.
  std::string line;
  for (const auto& [column, text] : pieces) {
    const std::string t = cp1252(text);
    // The line only grows, with blanks up to the end of the new text, so pieces may come in any
    // column order and replace always finds its range.
    if (line.size() < column + t.size()) line.resize(column + t.size(), ' ');
    line.replace(column, t.size(), t);
  }
  // Back to UTF-8, the encoding in which the pages read from the PDF are compared.
  return vlm::utf8(line);
}

// Gives each test a drive of its own under /tmp, with an empty work folder and the test forms
// registered. The environment and the form registry belong to the process, so they outlive a test;
// SetUp sets them anew each time.
class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    // mkdtemp writes the final name over the X's, so this must be a writable array, not a pointer
    // to a literal.
    char tmpl[] = "/tmp/print_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_root = tmpl;
    // Has to be set before settings are read or a document is opened, so that the work folder is
    // m_temp and not one of the real drive.
    setenv("VELMOR_DRIVE", m_root.c_str(), 1);
    setenv("VLM_NO_VIEWER", "1", 1);
    m_temp = m_root / "VelmorInformatica" / "Temp";
    fs::create_directories(m_temp);
    // Registering again in the next test is harmless: a form of the same name is replaced in
    // place.
    registerForms();
  }
  void TearDown() override { fs::remove_all(m_root); }

  // FORMPRT.PRT as the print entry writes it: 80-character records, CR LF.
  void writeSettings(const std::vector<std::string>& lines) {
    // Binary mode keeps the CR LF exactly as written below. The text is converted before it is
    // padded, so the 80 counts bytes and an accent takes one of them.
    std::ofstream out(m_temp / "FORMPRT.PRT", std::ios::binary);
    for (const std::string& l : lines) out << vlm::pad(cp1252(l), 80) << "\r\n";
  }
  static std::vector<std::string> entryLines(const std::string& prtform, const std::string& font,
                                             const std::string& formsize = "A4") {
    // The order matters to callers that replace one line by its index: PREVIEW is element 7.
    return {"* Velmor Informática Ltda",
            "PRTID        \"FTESTE-Relatório de Teste\"",
            "PRTFORM      \"" + prtform + "\"",
            "FORMKIND      C         ",
            "FORMSIZE      " + vlm::pad(formsize, 10),
            "PRTDIALG      Y",
            "SETPRTDIALOG  3",
            "PREVIEW       3",
            "FONTFACE     \"" + font + "\""};
  }

  // FTESTE keeps the default 66 lines a page, FQUEBRA has short pages for the break rules, and
  // FLARGO is too wide for upright paper.
  static void registerForms() {
    vlm::ReportForm f;
    f.name = "FTESTE";
    // CABEC and DET01 print two lines each, so a full heading takes four. The widest line ends at
    // column 71 + 4 = 75, which becomes the form's width. The last field of DET02 ends at byte 70
    // + 40 = 110, so a record must hold at least that much.
    f.groups = {
        {"CABEC",
         {{PrintPiece::literal(0, "Empresa: "), PrintPiece::field(9, 0, 30), PrintPiece::literal(45, "Data: "),
           PrintPiece::field(51, 30, 10), PrintPiece::literal(64, "Folha: "), PrintPiece::field(71, 40, 4)},
          {PrintPiece::literal(20, cp1252("Relatório de Teste"))}}},
        {"DET01",
         {{PrintPiece::literal(0, cp1252("Código")), PrintPiece::literal(22, cp1252("Descrição"))},
          {PrintPiece::literal(0, std::string(62, '-'))}}},
        {"DET02", {{PrintPiece::field(0, 50, 20), PrintPiece::field(22, 70, 40)}}},
    };
    vlm::registerReportForm(f);

    vlm::ReportForm q;
    q.name = "FQUEBRA";
    // Ten lines a page, so the page breaks can be counted by hand.
    q.pageLines = 10;
    q.groups = {
        {"LIN", {{PrintPiece::field(0, 0, 10)}}},
        {"TRIO",
         {{PrintPiece::literal(0, "trio 1")}, {PrintPiece::literal(0, "trio 2")}, {PrintPiece::literal(0, "trio 3")}}}};
    vlm::registerReportForm(q);

    // With no width given, registration takes the widest line: "fim" at column 194 makes 197
    // columns.
    vlm::ReportForm w;
    w.name = "FLARGO";
    w.groups = {
        {"DET01", {{PrintPiece::literal(0, "inicio"), PrintPiece::field(10, 0, 10), PrintPiece::literal(194, "fim")}}}};
    vlm::registerReportForm(w);
  }

  // A record of the test form: company, date, page, code, description; 10 unset bytes at the end.
  static std::string record(int page, const std::string& code, const std::string& description) {
    // The offsets have to match the fields of FTESTE. Bytes 44 to 49 and 110 to 119 stay zero and
    // lie in no field of the form.
    std::string r(120, '\0');
    vlm::putField(r, 0, 30, cp1252("Indústria Açaí Ltda"));
    vlm::putField(r, 30, 10, "21/03/2025");
    vlm::putField(r, 40, 4, vlm::padLeft(std::to_string(page), 4, '0'));
    vlm::putField(r, 50, 20, cp1252(code));
    vlm::putField(r, 70, 40, cp1252(description));
    return r;
  }
  static Page heading(int page) {
    // The four lines CABEC and DET01 leave on a page, at the columns of the form. Trailing blanks
    // are left out because the print file trims each line it composes.
    return {placed({{0, "Empresa: Indústria Açaí Ltda"},
                    {45, "Data: 21/03/2025"},
                    {64, "Folha: " + vlm::padLeft(std::to_string(page), 4, '0')}}),
            placed({{20, "Relatório de Teste"}}), placed({{0, "Código"}, {22, "Descrição"}}), std::string(62, '-')};
  }
  static std::string detail(const std::string& code, const std::string& description) {
    // Columns 0 and 22 are those of DET02 and must change with it.
    return placed({{0, code}, {22, description}});
  }

  // Prints `count` products of the test form, a heading every `perPage` lines, as a listing does.
  std::vector<Page> printListing(PrintFile& file, int count, int perPage) {
    // Builds the expected pages while it prints, so the caller compares the PDF with what was
    // written. It leaves the document open: the caller decides whether to close or discard it.
    std::vector<Page> expected;
    file.setFormName("FTESTE");
    // Starting at a full page makes the first product print a heading. With perPage 60, product 1
    // counts 61 and opens page 1, product 60 still fits, and product 61 opens page 2.
    int lines = perPage;
    int page = 0;
    for (int i = 1; i <= count; ++i) {
      std::string code = "P" + vlm::padLeft(std::to_string(i), 5, '0');
      std::string desc = "Produto número " + std::to_string(i);
      if (++lines > perPage) {
        ++page;
        file.setGroupName("CABEC");
        // Opened with the first heading, once the form name is set, because OpenOutput looks the
        // form up by that name.
        if (page == 1) {
          // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
          // returning the pages cannot do.
          EXPECT_TRUE(file.OpenOutput() == "00");
        }
        EXPECT_TRUE(file.PrintLine(record(page, "", ""), page > 1) == "00");
        file.setGroupName("DET01");
        EXPECT_TRUE(file.PrintLine(record(page, "", "")) == "00");
        expected.push_back(heading(page));
        // The product being printed is already the first line under the new heading.
        lines = 1;
      }
      file.setGroupName("DET02");
      EXPECT_TRUE(file.PrintLine(record(page, code, desc)) == "00");
      expected.back().push_back(detail(code, desc));
    }
    return expected;
  }

  fs::path m_root, m_temp;
};

TEST_F(PrintTest, ListingOverSeveralPagesReadsBackLineByLine) {
  PrintFile file(120);
  // 130 products at 60 a page make pages of 60, 60 and 10 details.
  std::vector<Page> expected = printListing(file, 130, 60);
  // The PDF can be read only after the close: until then its pages go to the ".part" file, which
  // is renamed at the end.
  ASSERT_TRUE(file.CloseFile() == "00");
  EXPECT_EQ(file.pageCount(), 3);
  EXPECT_EQ(file.destination(), PrintDestination::PdfFile);
  EXPECT_EQ(fs::path(file.pdfPath()), m_temp / "FTESTE.PDF");
  EXPECT_FALSE(fs::exists(m_temp / "FTESTE.PDF.part"));
  std::vector<Page> pages = pdfPages(file.pdfPath());
  // Fatal, because the loop below indexes the expected pages by the pages read.
  ASSERT_EQ(pages.size(), 3u);
  for (size_t p = 0; p < pages.size(); ++p) EXPECT_EQ(pages[p], expected[p]) << "page " << p + 1;
  EXPECT_EQ(pdfInfo(file.pdfPath(), "Title"), "FTESTE");  // no settings file: the form's name
}

TEST_F(PrintTest, AFullPageOfTheLongestListingStaysOnOnePage) {
  // A heading of four lines and 62 details fill the 66 lines of a page exactly.
  PrintFile file(120);
  std::vector<Page> expected = printListing(file, 124, 62);
  ASSERT_TRUE(file.CloseFile() == "00");
  EXPECT_EQ(file.pageCount(), 2);
  EXPECT_EQ(pdfPages(file.pdfPath()), expected);
}

TEST_F(PrintTest, PageBreaksAskedAndForced) {
  PrintFile file(10);
  file.setFormName("FQUEBRA");
  ASSERT_TRUE(file.OpenOutput() == "00");
  // One page, still empty, for the lines before the first break.
  std::vector<Page> expected(1);
  // The fatal assertion leaves only the lambda, so a failure here is reported and the test goes
  // on.
  auto lin = [&](const std::string& text, bool afterPage) {
    file.setGroupName("LIN");
    ASSERT_TRUE(file.PrintLine(vlm::pad(text, 10), afterPage) == "00");
  };
  lin("a1", true);  // a break on the first, still empty page adds no blank page
  expected[0].push_back("a1");
  for (int i = 2; i <= 8; ++i) {
    lin("a" + std::to_string(i), false);
    expected[0].push_back("a" + std::to_string(i));
  }
  file.setGroupName("TRIO");  // 8 lines used: three more do not fit, the group moves whole
  // TRIO has no fields, but the record must still have the file's 10 bytes. 8 + 3 = 11 lines
  // exceed 10, so the page ends with two lines unused.
  ASSERT_TRUE(file.PrintLine(std::string(10, ' ')) == "00");
  expected.push_back({"trio 1", "trio 2", "trio 3"});
  lin("b1", true);  // asked
  expected.push_back({"b1"});
  // b1 to b10 fill the third page; b11 finds it full and starts the fourth, which ends with b14.
  for (int i = 2; i <= 14; ++i) {  // past the page's 10 lines without a break: forced
    lin("b" + std::to_string(i), false);
    if (i == 11) expected.emplace_back();
    expected.back().push_back("b" + std::to_string(i));
  }
  ASSERT_TRUE(file.CloseFile() == "00");
  EXPECT_EQ(file.pageCount(), 4);
  EXPECT_EQ(pdfPages(file.pdfPath()), expected);
}

TEST_F(PrintTest, Windows1252TextSurvives) {
  // Several of these characters lie from 0x80 to 0x9F in Windows-1252, such as the euro sign at
  // 0x80. They must print as they are: only bytes below 0x20 and 0x7F turn into blanks. Each first
  // text fits the 20 bytes of its field.
  const std::pair<std::string, std::string> lines[] = {
      {"Ação ÃÕ Ç €ªº°§´µ", "ÁÉÍÓÚ ÂÊÔ áéíóú âêô ãõ ç Üü ½ «» Œ š ‰ –"},
      {"ÀàÈèÌìÒòÙù", "ñÑ ÿŸ ¿¡ £¥ © ® ± × ÷ • … “aspas” ‘ ’ ™"},
  };
  PrintFile file(120);
  file.setFormName("FTESTE");
  file.setGroupName("DET02");
  ASSERT_TRUE(file.OpenOutput() == "00");
  Page expected;
  for (const auto& [code, description] : lines) {
    ASSERT_TRUE(file.PrintLine(record(1, code, description)) == "00");
    expected.push_back(detail(code, description));
  }
  ASSERT_TRUE(file.CloseFile() == "00");
  EXPECT_EQ(pdfPages(file.pdfPath()), std::vector<Page>{expected});
}

TEST_F(PrintTest, SettingsChooseSizeOrientationAndFont) {
  struct Case {
    const char* name;
    bool file;
    std::string prtform, font, formsize, form;
    std::string pageSize;
  };
  // Sizes in points of 1/72 inch: A4 is 210 by 297 mm, and 210 / 25.4 * 72 is about 595.
  const std::string a4Portrait = "595 x 842 pts (A4)", a4Landscape = "842 x 595 pts (A4)";
  const Case cases[] = {
      {"no settings file", false, "", "", "", "FTESTE", a4Portrait},
      {"entry's defaults", true, "PO", "Courier New", "A4", "FTESTE", a4Portrait},
      {"landscape asked", true, "LA", "Courier New", "A4", "FTESTE", a4Landscape},
      {"A3", true, "PO", "Courier New", "A3", "FTESTE", "842 x 1191 pts (A3)"},
      {"proportional font asked", true, "PO", "DejaVu Sans", "A4", "FTESTE", a4Portrait},
      {"form too wide to stand", true, "PO", "Courier New", "A4", "FLARGO", a4Landscape},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one work folder, so the settings of the case before must go, or a case
    // without a file would read them.
    fs::remove(m_temp / "FORMPRT.PRT");
    // Written before OpenOutput, which reads the settings once for the whole document.
    if (c.file) writeSettings(entryLines(c.prtform, c.font, c.formsize));
    // The record length follows the form: FLARGO reads 10 bytes, while DET02 of FTESTE reads up to
    // byte 110.
    PrintFile file(c.form == "FLARGO" ? 10 : 120);
    std::string expectedLine;
    file.setFormName(c.form);
    ASSERT_TRUE(file.OpenOutput() == "00");
    if (c.form == "FLARGO") {
      file.setGroupName("DET01");
      ASSERT_TRUE(file.PrintLine("0123456789") == "00");
      expectedLine = placed({{0, "inicio"}, {10, "0123456789"}, {194, "fim"}});
    } else {
      file.setGroupName("DET02");
      ASSERT_TRUE(file.PrintLine(record(1, "X1", "Coluna alinhada")) == "00");
      expectedLine = detail("X1", "Coluna alinhada");
    }
    ASSERT_TRUE(file.CloseFile() == "00");
    // FLARGO is expected to lie down although its settings ask for portrait.
    EXPECT_EQ(pdfInfo(file.pdfPath(), "Page size"), c.pageSize);
    EXPECT_EQ(pdfPages(file.pdfPath()), std::vector<Page>{{expectedLine}});
    // The same fixed-pitch face is expected in each case, also where Courier New or a proportional
    // font was asked for; columns line up only when all characters have one width.
    EXPECT_NE(vlm::print::pdfFonts(file.pdfPath()).find("DejaVuSansMono"), std::string::npos);
    if (c.file) {
      EXPECT_EQ(pdfInfo(file.pdfPath(), "Title"), "FTESTE-Relatório de Teste");
    }
  }
}

TEST_F(PrintTest, ALineTooWideForSevenPointTypePrintsCondensedInLargerType) {
  // 197 columns lying on A4 would print at 6.5 pt; with 40 lines a page, narrowed glyphs take
  // type of 8 pt (with 66 lines the page's height holds 7 pt at most).
  vlm::ReportForm wide = *vlm::findReportForm("FLARGO");
  // The copy needs a new name, or registering it would replace FLARGO itself for the rest of the
  // process. Its width of 197 columns, worked out at the first registration, comes along.
  wide.name = "FLARGO40";
  wide.pageLines = 40;
  vlm::registerReportForm(wide);
  writeSettings(entryLines("LA", "Courier New"));
  PrintFile file(10);
  file.setFormName("FLARGO40");
  file.setGroupName("DET01");
  ASSERT_TRUE(file.OpenOutput() == "00");
  ASSERT_TRUE(file.PrintLine("0123456789") == "00");
  ASSERT_TRUE(file.CloseFile() == "00");
  EXPECT_EQ(pdfInfo(file.pdfPath(), "Page size"), "842 x 595 pts (A4)");
  EXPECT_EQ(pdfPages(file.pdfPath()), std::vector<Page>{{placed({{0, "inicio"}, {10, "0123456789"}, {194, "fim"}})}});
  const std::vector<std::string> words = vlm::print::pdfWordBoxes(file.pdfPath());
  // One word for each piece of the line, so the first box is "inicio" and the last is "fim".
  ASSERT_EQ(words.size(), 3u);
  std::istringstream first(words[0]), last(words[2]);
  // A stream takes the global locale when it is made; the classic one reads the point as the
  // decimal sign whatever that locale is.
  first.imbue(std::locale::classic());
  last.imbue(std::locale::classic());
  int page = 0;
  double x0, y0, x1, y1, lx0, ly0, lx1, ly1;
  first >> page >> x0 >> y0 >> x1 >> y1;
  last >> page >> lx0 >> ly0 >> lx1 >> ly1;
  // The height of a word's box divided by the font's line height gives the type size: 8 pt type
  // has a box of about 9.3 pt.
  const double points = (y1 - y0) / 1.164;  // DejaVu Sans Mono's ascent and descent
  EXPECT_GE(points, 7.5);
  // The font's own advance is 0.602 of the type size, about 4.8 pt at 8 pt. The six letters must
  // average under 85% of that, about 4.1 pt, which only narrowed glyphs do.
  EXPECT_LT((x1 - x0) / 6, points * 0.602 * 0.85);  // "inicio": glyphs narrower than the font's own
  EXPECT_LE(lx1, 842 - 28);                         // the line's end inside the right margin
}

TEST_F(PrintTest, ReadsTheKeywordLines) {
  writeSettings({"* Velmor Informática Ltda", "PRTID        \"F060000-Relatório  Apontamentos \"",
                 "PRTDRV       \"PDFCREATOR\"", "PRTFORM      \" L\"", "FORMKIND      C         ",
                 "FORMSIZE      LETTER    ", "PRTDIALG      N", "SETPRTDIALOG  1", "PREVIEW       2",
                 "FONTFACE     \"Arial\""});
  vlm::PrintSettings s = vlm::readPrintSettings();
  // Blanks inside quotes belong to the value, the double one and the last one included, while
  // those after an unquoted value, as for FORMSIZE, are dropped.
  EXPECT_EQ(s.prtid, cp1252("F060000-Relatório  Apontamentos "));  // inside the quotes, as written
  EXPECT_EQ(s.prtdrv, "PDFCREATOR");
  EXPECT_EQ(s.prtform, " L");
  EXPECT_EQ(s.formkind, "C");
  EXPECT_EQ(s.formsize, "LETTER");
  EXPECT_EQ(s.prtdialg, "N");
  EXPECT_EQ(s.setprtdialog, "1");
  EXPECT_EQ(s.preview, "2");
  EXPECT_EQ(s.fontface, "Arial");

  // This replaces the whole file, so keywords from the first one are gone and fall back to their
  // defaults. PREVIEW without a value counts as absent and gives "3".
  writeSettings({"PRTID        \"\"", "PREVIEW       "});  // empty title, a keyword without value
  s = vlm::readPrintSettings();
  EXPECT_EQ(s.prtid, "");
  EXPECT_EQ(s.preview, "3");
  EXPECT_EQ(s.prtform, "PO");
  EXPECT_EQ(s.fontface, "Courier New");
}

TEST_F(PrintTest, SettingsAreReadOnlyFromARegularFile) {
  // If a read blocks, SIGALRM ends the process after 20 seconds instead of leaving the run
  // hanging.
  alarm(20);  // a FIFO read would never end
  writeSettings({"PREVIEW       2"});
  // The file behind the link says "2", so a reader that followed the link would be told apart from
  // one that gives the default "3".
  fs::rename(m_temp / "FORMPRT.PRT", m_temp / "elsewhere.PRT");
  fs::create_symlink(m_temp / "elsewhere.PRT", m_temp / "FORMPRT.PRT");
  EXPECT_EQ(vlm::readPrintSettings().preview, "3") << "not through a link";
  fs::remove(m_temp / "FORMPRT.PRT");
  // Opening a FIFO for reading normally waits for a writer, and none comes here.
  ASSERT_EQ(mkfifo((m_temp / "FORMPRT.PRT").c_str(), 0666), 0);
  EXPECT_EQ(vlm::readPrintSettings().preview, "3") << "a FIFO gives the defaults at once";
  // Cancelled, or the signal would strike a later test of the same process.
  alarm(0);
}

// The print entry writes a few short lines: a file of more than kMaxSettingsBytes is none of its
// and gives the defaults, as a missing one; one just under the cap is read.
TEST_F(PrintTest, SettingsLargerThanTheCapGiveTheDefaults) {
  for (size_t size : {vlm::kMaxSettingsBytes, vlm::kMaxSettingsBytes + 1}) {
    // The keyword comes first, so a reader that merely cut the file at the cap would still find
    // "2". Expecting "3" for the larger file shows that it is refused whole.
    std::string text = "PREVIEW       2\r\n*";
    // The filler leaves room for the 18 bytes already there and the final CR LF: 65536 - 18 - 2 =
    // 65516 at the cap.
    text += std::string(size - text.size() - 2, 'x') + "\r\n";
    ASSERT_EQ(text.size(), size);
    // The temporary stream is closed at the end of the statement, so the text is on disk before it
    // is read.
    std::ofstream(m_temp / "FORMPRT.PRT", std::ios::binary) << text;
    EXPECT_EQ(vlm::readPrintSettings().preview, size == vlm::kMaxSettingsBytes ? "2" : "3") << size;
  }
}

TEST_F(PrintTest, DestinationFollowsTheSettings) {
  struct Case {
    std::string prtdrv, preview;
    PrintDestination dest;
  };
  // PDFCREATOR as driver overrides the preview setting. Otherwise "Y" counts as "1" and "N" as
  // "2", and a blank gives the PDF.
  const Case cases[] = {
      {"", "3", PrintDestination::PdfFile},           {"", " ", PrintDestination::PdfFile},
      {"", "1", PrintDestination::Preview},           {"", "Y", PrintDestination::Preview},
      {"", "2", PrintDestination::Printer},           {"", "N", PrintDestination::Printer},
      {"PDFCREATOR", "1", PrintDestination::PdfFile}, {"PDFCREATOR", "2", PrintDestination::PdfFile},
  };
  for (const Case& c : cases) {
    vlm::PrintSettings s;
    s.prtdrv = c.prtdrv;
    s.preview = c.preview;
    EXPECT_EQ(vlm::destinationFor(s), c.dest) << c.prtdrv << "/" << c.preview;
  }
}

TEST_F(PrintTest, UnattendedRunsWriteThePdfInsteadOfADialog) {
  for (const char* preview : {"1", "2"}) {
    std::vector<std::string> lines = entryLines("PO", "Courier New");
    // Element 7 of entryLines is its PREVIEW line.
    lines[7] = std::string("PREVIEW       ") + preview;
    writeSettings(lines);
    PrintFile file(120);
    std::vector<Page> expected = printListing(file, 3, 60);
    ASSERT_TRUE(file.CloseFile() == "00");
    // The settings name the preview or a printer, but OpenOutput stores the destination that can
    // be used in this environment, and that is the PDF.
    EXPECT_EQ(file.destination(), PrintDestination::PdfFile);
    EXPECT_EQ(pdfPages(file.pdfPath()), expected);
  }
}

TEST_F(PrintTest, ANewJobReplacesThePdfAndAnEmptyJobSendsNothing) {
  PrintFile file(120);
  printListing(file, 70, 60);
  ASSERT_TRUE(file.CloseFile() == "00");
  // OpenOutput resets the page count and the page being filled, so nothing of the first run's two
  // pages reaches this document.
  std::vector<Page> expected = printListing(file, 5, 60);  // the same file, a second run
  ASSERT_TRUE(file.CloseFile() == "00");
  EXPECT_EQ(file.pageCount(), 1);
  EXPECT_EQ(pdfPages(file.pdfPath()), expected);

  // Removed first, so that a PDF found below could only come from the empty job.
  fs::remove(file.pdfPath());
  ASSERT_TRUE(file.OpenOutput() == "00");
  // No page was begun, so the sink is discarded and the close still reports success.
  ASSERT_TRUE(file.CloseFile() == "00");
  EXPECT_EQ(file.pageCount(), 0);
  EXPECT_FALSE(fs::exists(m_temp / "FTESTE.PDF"));
  EXPECT_FALSE(fs::exists(m_temp / "FTESTE.PDF.part"));
}

TEST_F(PrintTest, APageThatCannotBeWrittenFailsTheDocumentAndLeavesThePdfBefore) {
  { std::ofstream(m_temp / "FTESTE.PDF") << "OLD"; }
  // The disk takes no more than 100 KiB of this process's files: a long listing cannot be written.
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  // By default SIGXFSZ ends the process when a file passes its limit. Ignored, it lets the write
  // fail with an error the sink can report.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  // Only the soft limit is lowered; the hard one stays, so the old value can be set again without
  // privileges.
  small.rlim_cur = 100 * 1024;
  setrlimit(RLIMIT_FSIZE, &small);
  PrintFile file(120);
  file.setFormName("FTESTE");
  file.setGroupName("DET02");
  ASSERT_TRUE(file.OpenOutput() == "00");
  vlm::Status st;
  int lines = 0;
  // Stops at the first status that is not ok; the bound ends the loop if no write ever fails. The
  // largest product, 199999 * 7919 = 1583792081, still fits an int.
  for (; lines < 200000 && st.ok(); ++lines)
    st = file.PrintLine(record(1, "P" + std::to_string(lines), "Produto de teste " + std::to_string(lines * 7919)));
  // Closed while the limit still holds. The first failure is kept, so the close sends no further
  // page, discards the part file and reports the same status.
  const vlm::Status closed = file.CloseFile();
  // The limit and the signal action apply to the whole process, so both are put back before the
  // results are checked.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);
  EXPECT_TRUE(st == "30") << st.str() << " after " << lines << " lines";
  EXPECT_LT(lines, 200000);
  EXPECT_TRUE(closed == "30") << closed.str();
  EXPECT_FALSE(fs::exists(m_temp / "FTESTE.PDF.part"));
  // The earlier PDF is replaced only by the rename after a successful finish, so a failed document
  // leaves its bytes alone.
  std::ifstream old(m_temp / "FTESTE.PDF");
  std::string bytes((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "OLD");
}

TEST_F(PrintTest, ADiscardedDocumentSendsNothing) {
  PrintFile file(120);
  printListing(file, 70, 60);
  // The first of the two pages has already gone to the sink by now, so there is output to throw
  // away.
  ASSERT_TRUE(file.DiscardOutput() == "00");
  EXPECT_FALSE(file.isOpen());
  EXPECT_TRUE(file.DiscardOutput() == "42");
  EXPECT_FALSE(fs::exists(m_temp / "FTESTE.PDF"));
  EXPECT_FALSE(fs::exists(m_temp / "FTESTE.PDF.part"));
  std::vector<Page> expected = printListing(file, 5, 60);  // the file serves the next document
  ASSERT_TRUE(file.CloseFile() == "00");
  EXPECT_EQ(pdfPages(file.pdfPath()), expected);
}

TEST_F(PrintTest, StatusesAndProgrammingErrors) {
  PrintFile file(120);
  file.setFormName("FTESTE");
  file.setGroupName("DET02");
  // The open state is checked before the form, the group and the record, so a closed file answers
  // with a status and does not throw.
  EXPECT_TRUE(file.PrintLine(record(1, "A", "B")) == "48");
  EXPECT_TRUE(file.CloseFile() == "42");
  ASSERT_TRUE(file.OpenOutput() == "00");
  EXPECT_TRUE(file.OpenOutput() == "41");
  // The checks throw before a line is placed, so the document stays open and usable, as the later
  // calls show. The cast drops the nodiscard status.
  EXPECT_THROW(static_cast<void>(file.PrintLine(std::string(119, ' '))), std::logic_error);
  file.setGroupName("DET09");
  EXPECT_THROW(static_cast<void>(file.PrintLine(record(1, "A", "B"))), std::logic_error);
  file.setGroupName("det02");  // names match as on Windows
  EXPECT_TRUE(file.PrintLine(record(1, "A", "B")) == "00");
  EXPECT_TRUE(file.CloseFile() == "00");

  PrintFile shortRecord(60);  // the form's fields reach past a 60-byte record
  shortRecord.setFormName("FTESTE");
  shortRecord.setGroupName("DET02");
  ASSERT_TRUE(shortRecord.OpenOutput() == "00");
  // The first field of DET02 ends at byte 50 + 20 = 70, past the 60 bytes. The record has the
  // length its file takes, so it is the field check that throws.
  EXPECT_THROW(static_cast<void>(shortRecord.PrintLine(std::string(60, ' '))), std::logic_error);
  // The throw came before a page was begun, so this closes as an empty document.
  EXPECT_TRUE(shortRecord.CloseFile() == "00");

  PrintFile unknown(120);
  unknown.setFormName("F999999");
  // The form is looked up before the settings are read or a PDF is created, so nothing has to be
  // undone.
  EXPECT_THROW(static_cast<void>(unknown.OpenOutput()), std::logic_error);

  // Last in the test, since every other document here needs the folder.
  fs::remove_all(m_temp);  // no work folder: the PDF cannot be made
  PrintFile noFolder(120);
  noFolder.setFormName("FTESTE");
  EXPECT_TRUE(noFolder.OpenOutput() == "30");
  // The file is marked open only once it has a sink, so a refused start leaves nothing to close.
  EXPECT_FALSE(noFolder.isOpen());
}

}  // namespace
