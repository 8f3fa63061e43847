// The postings report: period and type printed to PDF through F060000, the heading's type and
// period texts, pages of 35 details, the detail columns (quantities, descriptions, type texts),
// the period check, an empty run and a posting locked by another workstation.
#include <gtest/gtest.h>

#include <regex>

#include "common/data/datafiles.h"
#include "common/print/pdf_text.h"
#include "common/records/paths.h"
#include "common/text/text.h"
#include "modules/postings/tests/postingstest.h"

namespace vlm::postings::test {
namespace {

// Each test puts postings on file, runs the report through its form and reads the resulting PDF
// back as lines of text. The expected lines are built here from the column widths, so a shifted
// column fails as surely as a wrong value. Pages carry four lines ahead of their details, and the
// helpers and page counts rest on that. Every run prints to the same PDF, so a test sees the last
// run, and cases that must not see each other's output get a drive of their own.
const std::string kOpen = "open 06-Postings-Lis 06-Postings.DLL\n";

// Gives no pages when nothing was printed, which the tests of refused periods rely on.
std::vector<print::PdfPage> printed() { return print::pdfPages(localPath("C:\\VelmorInformatica\\Temp\\F060000.PDF")); }

// The detail lines of a page: after the two heading lines, the column titles and the rule.
Lines details(const print::PdfPage& page) { return Lines(page.begin() + std::min<size_t>(4, page.size()), page.end()); }

// A detail line as printed (UTF-8, trailing blanks cut).
std::string line(const char* date, const char* type, const char* qty, const char* code, const char* desc,
                 const char* dest = "", const char* destDesc = "", const char* op = "") {
  // Texts are converted to cp1252 before they are padded, because padding counts bytes: "ç" is one
  // byte there but two in UTF-8, and would pull the later columns left. The quantity is set right,
  // ending at column 72 (11 + 47 + 14).
  std::string l = pad(cp1252(date), 11) + pad(cp1252(type), 47) + padLeft(qty, 14) + " " + pad(code, 21) +
                  pad(cp1252(desc), 41) + pad(dest, 21) + pad(cp1252(destDesc), 41) + op;
  return utf8(rtrim(l));
}

// The postings are declared in date order, the order the report lists them in. Quantities are in
// ten-thousandths, so 250000 prints as 25,0000.
const data::PostingRecord kD = posting(20220610, "05", "OP2", "P003", "", 250000);
const data::PostingRecord kA = posting(20231225, "02", "OP1", "P001", "", 12345678, 5012024);
const data::PostingRecord kB = posting(20240131, "01", "", "P002", "P003", 15000);
// Same day as kB but a later type, so it follows kB. Its product is not on file, and its quantity
// is the smallest that can be printed, 0,0001.
const data::PostingRecord kC = posting(20240131, "03", "OP7", "P999", "", 1);
const data::PostingRecord kZ = posting(20240201, "04", "OP3", "P001", "", 0, 10022024);
// The largest quantity the record takes, to show that 9.999.999,9999 fits its column.
const data::PostingRecord kM = posting(20240202, "02", "OP4", "P002", "", 99999999999, 3022024);
const data::PostingRecord kX = posting(20240203, "6 ", "", "", "", 10000);  // as an import may store it

const std::string kLineD = line("10/06/2022", "05-Industrialização em 3º - Insumos Consumidos", "25,0000", "P003",
                                "Arruela lisa", "", "", "OP2");
const std::string kLineA =
    line("25/12/2023", "02-Itens Produzidos (OP´s)", "1.234,5678", "P001", "Parafuso M6", "", "", "OP1");
const std::string kLineB =
    line("31/01/2024", "01-Movimentação Interna", "1,5000", "P002", "Porca sextavada", "P003", "Arruela lisa");
const std::string kLineC =
    line("31/01/2024", "03-Insumos Consumidos", "0,0001", "P999", "*** Inexistente ***", "", "", "OP7");
const std::string kLineZ =
    line("01/02/2024", "04-Industrialização em 3º - Itens Produzidos", "0,0000", "P001", "Parafuso M6", "", "", "OP3");
const std::string kLineM =
    line("02/02/2024", "02-Itens Produzidos (OP´s)", "9.999.999,9999", "P002", "Porca sextavada", "", "", "OP4");
// A type outside the list prints as stored, without a text, and a blank product gets no
// description, not even the one for a missing product.
const std::string kLineX = line("03/02/2024", "6", "1,0000", "", "");

// The second heading line: the report's name, its type and its period.
std::string heading2(const char* type, const char* period) {
  // The type has 41 characters. The longer texts of the list are cut there, which is why the cases
  // below end in "Consum" and "Produzid".
  return utf8(pad(cp1252("Relatório de Apontamentos"), 60) + "Tipo: " + pad(cp1252(type), 41) + std::string(13, ' ') +
              cp1252("Período: ") + period);
}

// Item 1 of this list stands for all types, so item n selects type n - 1: item 3 is "02" and item
// 6 is "05". In the third case the type leaves out kB and kC, and the period leaves out kM, which
// is also of type 02.
TEST(PostingsReport, PrintsThePeriodAndTypeChosen) {
  struct Case {
    const char* steps;
    const char* type;
    const char* period;
    Lines details;
  } cases[] = {
      {"", "Todos os Tipos", "Todas as Datas", {kLineD, kLineA, kLineB, kLineC, kLineZ, kLineM, kLineX}},
      // The end date takes the start date as it is typed; postings of that day, the next ends the scan.
      {"set Ed_DATAINI 31/01/2024\n", "Todos os Tipos", "31/01/2024 a 31/01/2024", {kLineB, kLineC}},
      {"set Ed_DATAINI 01/01/2023\nset Ed_DATAFIN 31/01/2024\ncombo Cb_MTN-TIPOMOV 3\n",
       "02-Itens Produzidos (OP´s)",
       "01/01/2023 a 31/01/2024",
       {kLineA}},
      {"combo Cb_MTN-TIPOMOV 6\n", "05-Industrialização em 3º (Insumos Consum", "Todas as Datas", {kLineD}},
      {"combo Cb_MTN-TIPOMOV 5\n", "04-Industrialização em 3º (Itens Produzid", "Todas as Datas", {kLineZ}},
  };
  for (const Case& c : cases) {
    // A new drive for each case, so that a PDF from the case before cannot pass for this one's.
    PostingsDrive d;
    // Written out of date order on purpose of the check: the details must come in the order of the
    // key, not of writing.
    writePostings({kA, kB, kC, kD, kZ, kM, kX});
    const Lines got = only(play(kOpen + c.steps + "click CmCommand4\nstate Frm_Dsp\n"), {"message", "error", "state"});
    EXPECT_EQ(got, Lines{"state Frm_Dsp hidden enabled"}) << c.steps;
    const std::vector<print::PdfPage> pages = printed();
    ASSERT_EQ(pages.size(), 1u) << c.steps;
    // Stops here if the heading is short, since the next check indexes into the page.
    ASSERT_GE(pages[0].size(), 4u);
    EXPECT_EQ(pages[0][1], heading2(c.type, c.period)) << c.steps;
    EXPECT_EQ(details(pages[0]), c.details) << c.steps;
  }
}

TEST(PostingsReport, PagesHoldThirtyFiveDetailsUnderTheirHeading) {
  PostingsDrive d;
  std::vector<data::PostingRecord> many;
  // Two postings a day: i = 1 and 2 fall on 1 March, 35 and 36 on the 18th. OP36 therefore has the
  // highest key and is the one detail left over for page two.
  for (int i = 1; i <= 36; ++i)
    many.push_back(posting(20240300 + (i + 1) / 2, "03", "OP" + std::to_string(i), "P001", "", i * kScale));
  writePostings(many);
  // The second run numbers its pages from 0001 again.
  const Lines got = only(play(kOpen + "click CmCommand4\nclick CmCommand4\n"), {"message", "error"});
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(got.empty()) << got.front();
  const std::vector<print::PdfPage> pages = printed();
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[0].size(), 4u + 35u);
  ASSERT_EQ(pages[1].size(), 4u + 1u);
  // The date must match exactly and only the time is left open, as it changes from run to run. The
  // group captures the page number.
  const std::regex first(R"(VELMOR TESTE LTDA +Data: 15/03/2024  Hora: \d\d\.\d\d  Folha: (\d{4}))");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(pages[0][0], m, first)) << pages[0][0];
  EXPECT_EQ(m[1], "0001");
  ASSERT_TRUE(std::regex_match(pages[1][0], m, first)) << pages[1][0];
  EXPECT_EQ(m[1], "0002");
  // The title "Quantidade" ends where the figures end: 11 + 51 + 10 is column 72, as in the detail
  // lines.
  std::string titles = pad("Data", 11) + pad("Tipo", 51) + "Quantidade " + pad("Produto", 21) +
                       pad(cp1252("Descrição"), 41) + pad("Destino", 21) + pad(cp1252("Descrição"), 41) + "OP";
  EXPECT_EQ(pages[1][2], utf8(titles));
  EXPECT_EQ(pages[1][4], line("18/03/2024", "03-Insumos Consumidos", "36,0000", "P001", "Parafuso M6", "", "", "OP36"));
  // Kept in a named string because the match results point into it and a temporary would be gone.
  const std::string size = print::pdfInfo(localPath("C:\\VelmorInformatica\\Temp\\F060000.PDF"), "Page size");
  std::smatch dims;
  ASSERT_TRUE(std::regex_search(size, dims, std::regex(R"(([\d.]+) x ([\d.]+))"))) << size;
  EXPECT_GT(std::stod(dims[1]), std::stod(dims[2])) << "landscape: " << size;
}

TEST(PostingsReport, OpensOnAllTypesAndHandsItsSettingsToThePrintEntry) {
  PostingsDrive d;
  testing::Script s;
  s.steps(kOpen + "show Cb_MTN-TIPOMOV\nitemshow L-FORMULARIOS\n");
  // This step works on the form itself, to read the list's count and the uncut text of an item,
  // which the heading shortens.
  s.step([](forms::Form& f) {
    ASSERT_EQ(f.ComboCount("Cb_MTN-TIPOMOV"), 6);
    EXPECT_EQ(f.ComboItemText("Cb_MTN-TIPOMOV", 6), cp1252("05-Industrialização em 3º (Insumos Consumidos)"));
  });
  // The end date is typed after the start date, and the start must keep its value: the copying
  // goes one way only.
  s.steps("set Ed_DATAINI 05/03/2024\nset Ed_DATAFIN 06/03/2024\nshow Ed_DATAINI\n");
  const testing::Transcript t = s.play();
  ASSERT_TRUE(t.ok) << t.text();
  EXPECT_EQ(only(t.lines, {"show", "item"}),
            (Lines{"show Cb_MTN-TIPOMOV \"00-Todos os Tipos\"",
                   "item L-FORMULARIOS \"" + utf8(pad(cp1252("F060000-Relatório Apontamentos"), 51)) +
                       "LAC         A4        Y33Courier New         \"",
                   "show Ed_DATAINI \"05/03/2024\""}));
}

// Typing a start date also fills the end date, so the first case has to clear the end to leave it
// blank. In the last case the day has postings, but of types 01 and 03, and the type asked for is
// 02.
TEST(PostingsReport, ABadPeriodOrNothingToPrintPrintsNothing) {
  struct Case {
    const char* steps;
    const char* message;
  } cases[] = {
      {"set Ed_DATAINI 01/01/2024\nclear Ed_DATAFIN\n", "message 48 \"Data inválida !!!\""},
      {"set Ed_DATAFIN 01/01/2024\n", "message 48 \"Data inválida !!!\""},
      {"set Ed_DATAINI 02/01/2024\nset Ed_DATAFIN 01/01/2024\n", "message 48 \"Data inválida !!!\""},
      {"set Ed_DATAINI 31/02/2024\n", "message 48 \"Data inválida !!!\""},
      {"set Ed_DATAINI 01/01/2025\n", "message 48 \"Registros inexistentes !!!\""},
      {"set Ed_DATAINI 31/01/2024\ncombo Cb_MTN-TIPOMOV 3\n", "message 48 \"Registros inexistentes !!!\""},
  };
  for (const Case& c : cases) {
    PostingsDrive d;
    writePostings({kA, kB, kC});
    const Lines got =
        only(play(kOpen + c.steps + "answer ok\nclick CmCommand4\nstate Frm_Dsp\n"), {"message", "state"});
    EXPECT_EQ(got, (Lines{c.message, "state Frm_Dsp hidden enabled"})) << c.steps;
    // Read from this case's own drive, so an empty result means that this run left no printed
    // page.
    EXPECT_TRUE(printed().empty()) << c.steps;
  }
}

// The order on file is kD, kA, kB, kC, with kB locked. Yes reads kB again and finds it still
// locked; No ends the scan, so kC is not printed although it is free, and the PDF still holds the
// two details before the lock.
TEST(PostingsReport, ALockedPostingAsksAndNoEndsWithWhatWasPrinted) {
  PostingsDrive d;
  writePostings({kA, kB, kC, kD});
  IndexedFile other(files::MOVIMTN());
  ASSERT_EQ(other.OpenUpdate().str(), "00");
  // The read needs an area it can fill, and kB is constant.
  std::string area = kB.raw;
  ASSERT_EQ(other.ReadByKey(area).str(), "00");
  // The answers are used up in order, one for each time the question appears.
  const Lines got = only(play(kOpen + "answer yes\nanswer no\nclick CmCommand4\n"), {"message"});
  // Parentheses, not braces: two copies of the same line.
  EXPECT_EQ(got, Lines(2, "message 36 \"Registro sendo acessado. Tenta novamente ?\""));
  const std::vector<print::PdfPage> pages = printed();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(details(pages[0]), (Lines{kLineD, kLineA}));
}

}  // namespace
}  // namespace vlm::postings::test
