#include "common/sheet/sheet.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "common/sheet/sheetdata.h"
#include "common/sheet/tests/builders.h"
#include "common/text/text.h"

namespace vlm {
namespace {

namespace fs = std::filesystem;

class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vlm-sheet-XXXXXX";
    root = mkdtemp(tmpl);
    setenv("VELMOR_DRIVE", root.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(root); }

  // A copy of a fixture in the test's own folder: those of the shared folder, or the project's own
  // (fixtures/sheets/written/, written by its make_workbooks.py).
  std::string fixture(const std::string& name) {
    std::string to = root + "/" + name;
    fs::path own = fs::path(VLM_SHEET_OWN_FIXTURES) / name;
    fs::copy_file(fs::exists(own) ? own : fs::path(VLM_SHEET_FIXTURES) / name, to);
    return to;
  }
  std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string write(const std::string& name, const std::string& bytes) {
    std::string to = root + "/" + name;
    std::ofstream(to, std::ios::binary) << bytes;
    return to;
  }

  std::string root;
};

// The text a cell should show, written in UTF-8 here.
std::string shown(const char* utf8) { return cp1252(utf8); }

// A number as the General format shows it: decimal comma, no trailing zeros.
std::string formatGeneralOf(double v) {
  std::string s = std::to_string(v);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  for (char& c : s) c = c == '.' ? ',' : c;
  return s;
}

struct Case {
  const char* name;  // column A
  const char* text;  // column B as shown
  Scaled value;      // column B as a number
};

// Sheet "Celulas": column A names the case, column B holds it.
const Case kCells[] = {
    {"caso", "valor", 0},
    {"data dd/mm/aaaa", "05/03/2024", 45356 * kScale},
    {"data dd/mm/aa", "31/12/24", 45657 * kScale},
    {"data iso", "2024-02-29", 45351 * kScale},
    {"data como texto", "05/03/2024", 0},
    {"data sem formato (número)", "45356", 45356 * kScale},
    {"inteiro", "42", 42 * kScale},
    {"decimal", "1234,5678", 12345678},
    {"decimal com 2 casas e milhar", "1.234.567,89", 12345678910},
    {"decimal 4 casas", "0,0001", 1},
    {"negativo", "-5", -5 * kScale},
    {"muito pequeno", "0,00001", 0},
    {"grande", "9999999,9999", 99999999999},
    {"número como texto", "00012", 12 * kScale},
    {"texto com espaços", "  a b  ", 0},
    {"booleano", "1", kScale},  // Calc saves this boolean as the number 1 in both formats
    {"fórmula erro", "#DIV/0!", 0},
    {"vazio", "", 0},
    {"texto longo 300", nullptr, 0},
    {"fora do Windows-1252", "ção ? € ?", 0},
};

TEST_F(SheetTest, AnswersEveryCellOfTheCellsWorkbook) {
  for (const char* file : {"cells.xlsx", "cells.xls"}) {
    SCOPED_TRACE(file);
    std::string error;
    auto wb = Workbook::open(fixture(file), 1, &error);
    ASSERT_TRUE(wb) << error;
    EXPECT_EQ(wb->lastRow(), 20);
    EXPECT_EQ(wb->lastColumn(), 2);
    int row = 0;
    for (const Case& c : kCells) {
      ++row;
      SCOPED_TRACE(c.name);
      EXPECT_EQ(wb->cellText(row, 1), shown(c.name));
      EXPECT_EQ(wb->cellValue(row, 1), 0);
      EXPECT_EQ(wb->cellText(row, 2), c.text ? shown(c.text) : std::string(300, 'x'));
      EXPECT_EQ(wb->cellValue(row, 2), c.value);
    }
    EXPECT_EQ(wb->cellText(21, 1), "");
    EXPECT_EQ(wb->cellText(1, 3), "");
    EXPECT_EQ(wb->cellText(0, 0), "");
    EXPECT_EQ(wb->cellValue(-1, 5), 0);
  }
}

// Sheet "Produtos" in the product import's layout; values only where they are not zero.
struct ProductRow {
  const char* text[7];
  Scaled value[7];
};

const ProductRow kProducts[] = {
    {{"Código Produto", "Descrição", "Un", "NCM", "% ICMS", "Tipo", "CEST"}, {}},
    {{"P001", "Parafuso M6 inox", "UN", "73181500", "18", "04", "0100100"},
     {0, 0, 0, 73181500 * kScale, 18 * kScale, 4 * kScale, 100100 * kScale}},
    {{"12345", "Pão de queijo e açúcar", "KG", "19012000", "7,5", "4", ""},
     {12345 * kScale, 0, 0, 19012000 * kScale, 75000, 4 * kScale, 0}},
    {{"CODIGO-COM-MAIS-DE-VINTE-CARACTERES", "Código longo demais", "PC", "0", "0", "99", ""},
     {0, 0, 0, 0, 0, 99 * kScale, 0}},
    {{"P004", "Descrição bem comprida que passa de quarenta caracteres no total", "CX", "84713012", "12,25", "00",
      "2104000"},
     {0, 0, 0, 84713012 * kScale, 122500, 0, 2104000 * kScale}},
    // texts where numbers are expected still answer their numbers
    {{"  P005  ", "Acentos: ç ã é ü ñ º ª", "UN", "73181500", "18,00", "07", "0100100"},
     {0, 0, 0, 73181500 * kScale, 18 * kScale, 7 * kScale, 100100 * kScale}},
    {{"P006", "Fórmula texto", "UN", "73181500", "18", "10", ""},
     {0, 0, 0, 73181500 * kScale, 18 * kScale, 10 * kScale, 0}},
    {{"", "linha sem código encerra os dados", "UN", "", "", "", ""}, {}},
    {{"P009", "depois da linha vazia", "UN", "73181500", "18", "04", ""},
     {0, 0, 0, 73181500 * kScale, 18 * kScale, 4 * kScale, 0}},
};

TEST_F(SheetTest, AnswersEveryCellOfTheProductsWorkbook) {
  for (const char* file : {"products.xlsx", "products.xls"}) {
    SCOPED_TRACE(file);
    std::string error;
    auto wb = Workbook::open(fixture(file), 1, &error);
    ASSERT_TRUE(wb) << error;
    EXPECT_EQ(wb->lastRow(), 9);
    EXPECT_EQ(wb->lastColumn(), 7);
    for (int r = 0; r < 9; ++r) {
      for (int c = 0; c < 7; ++c) {
        SCOPED_TRACE(testing::Message() << "row " << r + 1 << " column " << c + 1);
        std::string want = shown(kProducts[r].text[c]);
        // Calc saved the .xls without the text result of the formula in B7: its cached value is 0.
        if (r == 6 && c == 1 && std::string(file) == "products.xls") want = "0";
        EXPECT_EQ(wb->cellText(r + 1, c + 1), want);
        EXPECT_EQ(wb->cellValue(r + 1, c + 1), kProducts[r].value[c]);
      }
    }
  }
}

TEST_F(SheetTest, OpensTheSheetOfTheWorkbooksOwnOrder) {
  for (const char* file : {"products.xlsx", "products.xls"}) {
    SCOPED_TRACE(file);
    auto wb = Workbook::open(fixture(file), 2);
    ASSERT_TRUE(wb);
    EXPECT_EQ(wb->cellText(1, 1), "Outra planilha");
    EXPECT_EQ(wb->cellValue(2, 2), kScale);
    std::string error;
    EXPECT_FALSE(Workbook::open(root + "/" + file, 3, &error));
    EXPECT_NE(error, "");
  }
  // Inline strings, no shared strings, parts with their own names; the first sheet in the
  // workbook's order is not the one with the lowest id.
  std::string path = fixture("inline-first-sheet.xlsx");
  auto first = Workbook::open(path);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->cellText(1, 1), shown("Código Produto"));
  EXPECT_EQ(first->cellText(2, 1), "PRIMEIRA");
  EXPECT_EQ(first->cellText(2, 2), shown("esta é a primeira planilha"));
  EXPECT_EQ(first->cellText(3, 1), "");
  EXPECT_EQ(first->cellText(4, 1), "");
  EXPECT_EQ(first->cellText(4, 2), "");
  EXPECT_EQ(first->cellText(4, 3), "linha 3 falta; coluna A e B vazias na linha 4");
  EXPECT_EQ(first->lastRow(), 4);
  EXPECT_EQ(first->lastColumn(), 3);
  auto second = Workbook::open(path, 2);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->cellText(2, 1), "NAO LER");
}

// A zip holding one entry, as a file that is a zip but not a workbook.
std::string zipWith(const std::string& path, const char* name, const std::string& content) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
  zip_file_add(z, name, src, ZIP_FL_OVERWRITE);
  zip_close(z);
  return path;
}

// products.xls with the shared-text index of its cell A1 set to `index` (its table holds 36 texts).
std::string withSharedIndex(std::string bytes, uint32_t index) {
  size_t at = bytes.find(std::string("\xFD\x00\x0A\x00\x00\x00\x00\x00", 8));  // LABELSST of A1
  if (at == std::string::npos) return {};
  for (int i = 0; i < 4; ++i) bytes[at + 10 + size_t(i)] = char(index >> (8 * i));
  return bytes;
}

TEST_F(SheetTest, RefusesWhatIsNoSoundWorkbook) {
  std::string products = bytesOf(fixture("products.xls"));
  std::string cells = bytesOf(fixture("cells.xlsx"));
  fs::create_directory(root + "/folder.xlsx");
  const std::pair<const char*, std::string> cases[] = {
      {"truncated.xlsx", fixture("truncated.xlsx")},
      {"not a workbook", fixture("not-a-workbook.xlsx")},
      {"empty file", write("empty.xlsx", "")},
      {"missing file", root + "/missing.xlsx"},
      {"a folder", root + "/folder.xlsx"},
      {"truncated .xls", write("truncated.xls", products.substr(0, 3000))},
      {".xls header alone", write("header.xls", products.substr(0, 512))},
      {".xlsx cut before its end", write("cut.xlsx", cells.substr(0, cells.size() - 100))},
      {"a zip of something else", zipWith(root + "/other.xlsx", "readme.txt", "hello")},
      {"a workbook part that is not XML", zipWith(root + "/bad.xlsx", "xl/workbook.xml", "<workbook><sheets>")},
      {".xls shared text just past the table", write("past.xls", withSharedIndex(products, 36))},
  };
  for (const auto& [what, path] : cases) {
    SCOPED_TRACE(what);
    std::string error;
    EXPECT_FALSE(Workbook::open(path, 1, &error));
    EXPECT_NE(error, "");
  }
  EXPECT_FALSE(Workbook::open(fixture("cells.xls"), 0));
  // The last text of the table is read (it is cell A2 of the second sheet).
  auto last = Workbook::open(write("last.xls", withSharedIndex(products, 35)));
  auto other = Workbook::open(root + "/products.xls", 2);
  ASSERT_TRUE(last && other);
  EXPECT_EQ(last->cellText(1, 1), other->cellText(2, 1));
  EXPECT_NE(last->cellText(1, 1), "");
}

// A workbook chosen in the file dialog is read only when it is a regular file itself.
TEST_F(SheetTest, ReadsOnlyRegularFiles) {
  alarm(20);  // reading a FIFO would never end
  std::string book = fixture("cells.xlsx");
  ASSERT_TRUE(Workbook::open(book));
  fs::create_symlink(book, root + "/link.xlsx");
  fs::create_symlink("/dev/zero", root + "/zero.xls");
  ASSERT_EQ(mkfifo((root + "/fifo.xlsx").c_str(), 0666), 0);
  for (const char* name : {"link.xlsx", "zero.xls", "fifo.xlsx"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(Workbook::open(root + "/" + name, 1, &error));
    EXPECT_NE(error, "");
  }
  alarm(0);
}

// Extra workbooks written by libxlsxwriter.
class Writer {
 public:
  explicit Writer(const std::string& path, bool constantMemory = false) {
    lxw_workbook_options options = {};
    options.constant_memory = constantMemory;
    m_book = workbook_new_opt(path.c_str(), &options);
    sheet = workbook_add_worksheet(m_book, nullptr);
  }
  ~Writer() { close(); }
  lxw_format* format(const char* code) {
    lxw_format* f = workbook_add_format(m_book);
    format_set_num_format(f, code);
    return f;
  }
  void close() {
    if (m_book) workbook_close(m_book);
    m_book = nullptr;
  }
  lxw_worksheet* sheet;

 private:
  lxw_workbook* m_book;
};

TEST_F(SheetTest, ReadsWhatAnotherWriterProduces) {
  std::string path = root + "/writer.xlsx";
  {
    Writer w(path);
    lxw_datetime when = {2024, 3, 5, 18, 30, 0};
    worksheet_write_datetime(w.sheet, 0, 0, &when, w.format("dd/mm/yyyy hh:mm"));
    worksheet_write_boolean(w.sheet, 1, 0, 1, nullptr);
    worksheet_write_boolean(w.sheet, 2, 0, 0, nullptr);
    worksheet_write_formula_num(w.sheet, 3, 0, "=2*3", nullptr, 6);
    worksheet_write_formula_str(w.sheet, 4, 0, "=\"a\"&\"b\"", nullptr, "ab");
    worksheet_write_number(w.sheet, 5, 0, 0.18, w.format("0%"));
    worksheet_write_number(w.sheet, 6, 0, 1234.5, w.format("#,##0.00"));
    worksheet_write_string(w.sheet, 7, 0,
                           "A\x01"
                           "B",
                           nullptr);
    lxw_rich_string_tuple plain = {nullptr, const_cast<char*>("meio ")};
    lxw_format* b = w.format("General");
    format_set_bold(b);
    lxw_rich_string_tuple strong = {b, const_cast<char*>("negrito")};
    lxw_rich_string_tuple* rich[] = {&plain, &strong, nullptr};
    worksheet_write_rich_string(w.sheet, 8, 0, rich, nullptr);
    worksheet_write_number(w.sheet, 1048575, 16383, 7, nullptr);
  }
  std::string error;
  auto wb = Workbook::open(path, 1, &error);
  ASSERT_TRUE(wb) << error;
  const std::pair<const char*, Scaled> cases[] = {
      {"05/03/2024 18:30", Scaled(453567708)},
      {"VERDADEIRO", kScale},
      {"FALSO", 0},
      {"6", 6 * kScale},
      {"ab", 0},
      {"18%", 1800},
      {"1.234,50", 12345000},
      {"A\x01"
       "B",
       0},
      {"meio negrito", 0},
  };
  int row = 0;
  for (const auto& [text, value] : cases) {
    ++row;
    EXPECT_EQ(wb->cellText(row, 1), text) << "row " << row;
    EXPECT_EQ(wb->cellValue(row, 1), value) << "row " << row;
  }
  EXPECT_EQ(wb->lastRow(), 1048576);
  EXPECT_EQ(wb->lastColumn(), 16384);
  EXPECT_EQ(wb->cellText(1048576, 16384), "7");
}

long peakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

TEST_F(SheetTest, ReadsAMillionRowsInBoundedMemory) {
  std::string path = root + "/million.xlsx";
  {
    Writer w(path, true);
    for (int r = 0; r < 1'000'000; ++r) worksheet_write_number(w.sheet, lxw_row_t(r), 0, r + 0.5, nullptr);
  }
  std::string error;
  auto wb = Workbook::open(path, 1, &error);
  ASSERT_TRUE(wb) << error;
  EXPECT_EQ(wb->lastRow(), 1'000'000);
  EXPECT_EQ(wb->cellText(1'000'000, 1), "999999,5");
  EXPECT_EQ(wb->cellValue(2, 1), 15000);
  EXPECT_LT(peakMegabytes(), 1536);  // under AddressSanitizer; about 15 MB without it
}

// Rows read as the imports read them (in increasing order) and in any other order give the same
// answers, from a spool in memory and from one that has moved to a file.
TEST(SheetData, AnswersRowsInAnyOrder) {
  for (int rows : {300, 120000}) {
    SCOPED_TRACE(rows);
    sheet::SheetData data;
    for (int i = 0; i < rows; ++i) data.shared.add("compartilhado " + std::to_string(i));
    uint32_t percent = data.addFormat("0%");
    for (int r = 1; r <= rows; ++r) {
      if (r % 10 == 9) continue;  // rows without cells
      bool ok = data.addNumber(r, 1, r * 0.5, r % 2 ? percent : 0);
      if (r % 3 == 0) ok &= data.addText(r, 2, "texto " + std::to_string(r));
      if (r % 4 == 0) ok &= data.addShared(r, 3, uint32_t(r % 7 ? r - 1 : 0));
      if (r % 5 == 0) ok &= data.addBoolean(r, 5, r % 2);
      if (r % 7 == 0) ok &= data.addError(r, 6, "#N/A");
      ASSERT_TRUE(ok);
    }
    ASSERT_TRUE(data.finish());
    ASSERT_EQ(data.lastRow(), rows % 10 == 9 ? rows - 1 : rows);
    ASSERT_EQ(data.lastColumn(), 6);
    auto check = [&](int r) {
      SCOPED_TRACE(r);
      const sheet::Cell* a = data.find(r, 1);
      if (r % 10 == 9) {
        EXPECT_EQ(a, nullptr);
        return;
      }
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(data.value(*a), Scaled(r) * 5000);
      EXPECT_EQ(data.display(*a), r % 2 ? std::to_string(r * 50) + "%" : formatGeneralOf(r * 0.5));
      const sheet::Cell* b = data.find(r, 2);
      EXPECT_EQ(b ? data.display(*b) : "", r % 3 == 0 ? "texto " + std::to_string(r) : "");
      const sheet::Cell* c = data.find(r, 3);
      EXPECT_EQ(c ? data.display(*c) : "", r % 4 == 0 ? "compartilhado " + std::to_string(r % 7 ? r - 1 : 0) : "");
      EXPECT_EQ(data.find(r, 4), nullptr);
      const sheet::Cell* e = data.find(r, 5);
      EXPECT_EQ(e ? data.display(*e) : "", r % 5 == 0 ? (r % 2 ? "VERDADEIRO" : "FALSO") : "");
      const sheet::Cell* f = data.find(r, 6);
      EXPECT_EQ(f ? data.display(*f) : "", r % 7 == 0 ? "#N/D" : "");
    };
    for (int r = 1; r <= rows; ++r) check(r);  // as the imports read
    for (int r = rows; r >= 1; r -= 997) check(r);
    uint32_t x = 12345;
    for (int i = 0; i < 500; ++i) {
      x = x * 1103515245u + 12345u;
      check(int(x % uint32_t(rows)) + 1);
    }
    EXPECT_EQ(data.find(rows + 1, 1), nullptr);
  }
}

// A window ends where a row ends, never inside one: a row whose cells pass the window's room (4,096
// cells) or that crosses its 64 rows or an index entry (every 256 rows) reads whole, read in
// increasing order as the imports read, backwards, or by its last cell first.
TEST(SheetData, AWindowNeverSplitsARow) {
  struct Case {
    const char* what;
    int rows;
    std::function<int(int)> width;  // cells of row r, in columns 1..width
  } cases[] = {
      {"rows of 100 cells: the window's room ends inside row 41", 300, [](int) { return 100; }},
      {"rows of 63 to 129 cells", 600, [](int r) { return 63 + r * 7 % 67; }},
      {"one row of 5,000 cells among narrow ones", 700, [](int r) { return r == 300 ? 5000 : 3; }},
      {"rows wider than the window's room", 20, [](int r) { return 4096 + r; }},
  };
  auto text = [](int r, int c) { return std::to_string(r) + ":" + std::to_string(c); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sheet::SheetData data;
    for (int r = 1; r <= c.rows; ++r)
      for (int col = 1; col <= c.width(r); ++col) {
        bool ok = col % 2 ? data.addText(r, col, text(r, col)) : data.addNumber(r, col, r * 100000.0 + col, 0);
        ASSERT_TRUE(ok);
      }
    ASSERT_TRUE(data.finish());
    auto readRow = [&](int r, bool lastFirst) {
      SCOPED_TRACE(r);
      int w = c.width(r), mismatches = 0;
      for (int i = 0; i < w; ++i) {
        int col = lastFirst ? w - i : i + 1;
        const sheet::Cell* cell = data.find(r, col);
        std::string want = col % 2 ? text(r, col) : formatGeneralOf(r * 100000.0 + col);
        if (!cell || data.display(*cell) != want) ++mismatches;
      }
      EXPECT_EQ(mismatches, 0) << "cells of the row not read as written";
      EXPECT_EQ(data.find(r, w + 1), nullptr);
    };
    for (int r = 1; r <= c.rows; ++r) readRow(r, false);  // as the imports read
    for (int r = 1; r <= c.rows; ++r) readRow(r, true);
    for (int r = c.rows; r >= 1; r -= 13) readRow(r, false);
  }
}

// The same through a workbook: rows of 150 cells read as an import reads them.
TEST_F(SheetTest, AWorkbookReadInWindowsGivesEveryRowWhole) {
  std::string path = root + "/wide.xlsx";
  constexpr int kRows = 400, kColumns = 150;
  {
    Writer w(path);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c)
        worksheet_write_number(w.sheet, lxw_row_t(r), lxw_col_t(c), r * 1000 + c, nullptr);
  }
  std::string error;
  auto wb = Workbook::open(path, 1, &error);
  ASSERT_TRUE(wb) << error;
  int mismatches = 0;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kColumns; ++c)
      if (wb->cellText(r, c) != std::to_string((r - 1) * 1000 + c - 1)) ++mismatches;
  EXPECT_EQ(mismatches, 0);
}

TEST(SheetData, HoldsNoMoreCellsThanTheCap) {
  sheet::SheetData data;
  for (size_t i = 0; i < sheet::kMaxCells; ++i) ASSERT_TRUE(data.addNumber(int(i / 1000) + 1, int(i % 1000) + 1, 1, 0));
  EXPECT_FALSE(data.addNumber(5000, 1, 1, 0));
  EXPECT_FALSE(data.addText(5000, 1, "x"));
  EXPECT_FALSE(data.addShared(5000, 1, 0));
  EXPECT_FALSE(data.addBoolean(5000, 1, true));
}

// Rows without end, past the cap of a part.
zip_int64_t bombSource(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* left = static_cast<uint64_t*>(state);
  switch (cmd) {
    case ZIP_SOURCE_OPEN: *left = sheet::kMaxPartBytes + (1 << 20); return 0;
    case ZIP_SOURCE_READ: {
      static const std::string kRows = [] {
        std::string s;
        while (s.size() < (1 << 16)) s += "<row/>";
        return s;
      }();
      uint64_t n = std::min<uint64_t>({len, *left, kRows.size()});
      std::memcpy(data, kRows.data(), size_t(n));
      *left -= n;
      return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR: return 2 * sizeof(int);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: return -1;
  }
}

// A workbook by libxlsxwriter whose sheet part is then replaced with `content`.
std::string withSheet(const std::string& path, const std::string& content, zip_source_t* (*source)(zip_t*) = nullptr) {
  {
    Writer w(path);
    worksheet_write_string(w.sheet, 0, 0, "original", nullptr);
  }
  int err = 0;
  zip_t* z = zip_open(path.c_str(), 0, &err);
  zip_source_t* src = source ? source(z) : zip_source_buffer(z, content.data(), content.size(), 0);
  zip_int64_t index = zip_file_add(z, "xl/worksheets/sheet1.xml", src, ZIP_FL_OVERWRITE);
  zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
  zip_close(z);
  return path;
}

zip_source_t* bomb(zip_t* z) {
  static uint64_t state = 0;
  return zip_source_function(z, bombSource, &state);
}

TEST_F(SheetTest, RefusesHostileSheetParts) {
  const std::string head = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
  const std::string tail = "</sheetData></worksheet>";
  const struct {
    const char* what;
    std::string content;
    const char* reason;
  } cases[] = {
      {"a DTD with entities",
       "<!DOCTYPE w [<!ENTITY a \"aaaa\">]>" + head + "<row><c t=\"str\"><v>&a;</v></c></row>" + tail, "declaration"},
      {"a text of 5 MiB", head + "<row><c t=\"str\"><v>" + std::string(5 << 20, 'x') + "</v></c></row>" + tail,
       "longer than"},
      {"a cell beyond the last row", head + "<row><c r=\"A1048577\"><v>1</v></c></row>" + tail, "reference"},
      {"a cell beyond the last column", head + "<row><c r=\"XFE1\"><v>1</v></c></row>" + tail, "reference"},
      {"a shared text that does not exist", head + "<row><c r=\"A1\" t=\"s\"><v>7</v></c></row>" + tail, "shared text"},
      // The writer's table holds one text ("original"): index 1 is just past its end.
      {"a shared text just past the table", head + "<row><c r=\"A1\" t=\"s\"><v>1</v></c></row>" + tail, "shared text"},
      {"a number that is not one", head + "<row><c r=\"A1\"><v>1,5</v></c></row>" + tail, "number"},
      {"an unclosed element", head + "<row><c r=\"A1\"><v>1</v>", "part"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(Workbook::open(withSheet(root + "/hostile" + std::to_string(++n) + ".xlsx", c.content), 1, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // The last text of the table is read.
  {
    std::string error;
    auto wb = Workbook::open(
        withSheet(root + "/last.xlsx", head + "<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>" + tail), 1, &error);
    ASSERT_TRUE(wb) << error;
    EXPECT_EQ(wb->cellText(1, 1), "original");
  }
  // A sheet part that inflates far beyond the cap from a small file.
  std::string path = withSheet(root + "/bomb.xlsx", {}, bomb);
  ASSERT_LT(fs::file_size(path), 4u << 20);
  std::string error;
  EXPECT_FALSE(Workbook::open(path, 1, &error));
  EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

// The shared strings are read beside the sheet: the workbook opens, or is refused with the
// reason, as when the table was read first, also when the sheet's first cells name its last texts.
TEST_F(SheetTest, ReadsTheSharedTextsBesideTheSheetAsIfReadFirst) {
  const int texts = 200000;
  std::string table = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  for (int i = 0; i < texts; ++i) table += "<si><t>texto " + std::to_string(i) + "</t></si>";
  const std::string sound = table + "</sst>";
  const std::string cut = table;  // the table's end missing
  auto sheet = [](const std::string& cells) {
    std::string part =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\">";
    part += cells;
    part += "</row></sheetData></worksheet>";
    return part;
  };
  const std::string last = "<c r=\"A1\" t=\"s\"><v>" + std::to_string(texts - 1) + "</v></c>";
  const std::string past = "<c r=\"B1\" t=\"s\"><v>" + std::to_string(texts) + "</v></c>";
  const struct {
    const char* what;
    const std::string& shared;
    std::string sheet;
    const char* reason;  // nullptr: opens
  } cases[] = {
      {"the last text named first", sound, sheet(last), nullptr},
      {"a text just past the table", sound, sheet(last + past), "shared text"},
      {"a table cut short", cut, sheet(last), "sharedStrings"},
      {"a table cut short and a sheet unsound", cut, sheet("<c r=\"A1\"><v>1,5</v></c>"), "sharedStrings"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = withSheet(root + "/shared" + std::to_string(++n) + ".xlsx", c.sheet);
    int err = 0;
    zip_t* z = zip_open(path.c_str(), 0, &err);
    ASSERT_TRUE(z);
    zip_source_t* src = zip_source_buffer(z, c.shared.data(), c.shared.size(), 0);
    ASSERT_GE(zip_file_add(z, "xl/sharedStrings.xml", src, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(z), 0);
    std::string error;
    auto wb = Workbook::open(path, 1, &error);
    if (!c.reason) {
      ASSERT_TRUE(wb) << error;
      EXPECT_EQ(wb->cellText(1, 1), "texto " + std::to_string(texts - 1));
    } else {
      EXPECT_FALSE(wb);
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
  }
}

// The sheet part as writers may put it, and as no sound writer would.
std::string utf16le(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) out += {c, '\0'};
  return out;
}

TEST_F(SheetTest, ReadsAnySoundXmlOfASheetAndRefusesUnsoundXml) {
  const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  auto sheet = [&](const std::string& cell) {
    return "<worksheet " + ns + "><sheetData><row r=\"1\">" + cell + "</row></sheetData></worksheet>";
  };
  const std::string inl = "<c r=\"A1\" t=\"inlineStr\"><is><t>";
  const std::string end = "</t></is></c>";
  const struct {
    const char* what;
    std::string content;
    std::string text;  // shown, Windows-1252
  } sound[] = {
      {"entities", sheet(inl + "a&gt;b &amp; &#67;&#x44;&quot;&apos;&lt;" + end), "a>b & CD\"'<"},
      {"quotes of both kinds, blanks around =, > in a value", sheet("<c r = 'A1' s=\"0\" x='a>b' t='str'><v>q</v></c>"),
       "q"},
      {"namespaces declared on a cell", sheet("<c r=\"A1\" xmlns:r=\"urn:r\" xmlns=\"urn:s\" t=\"str\"><v>ns</v></c>"),
       "ns"},
      {"prefixed names",
       "<x:worksheet xmlns:x=\"urn:x\"><x:sheetData><x:row><x:c "
       "t=\"str\"><x:v>pre</x:v></x:c></x:row></x:sheetData></x:worksheet>",
       "pre"},
      {"a BOM and a declaration",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n" + sheet(inl + "bom" + end),
       "bom"},
      {"line ends", sheet(inl + "l1\r\nl2\rl3&#13;" + end), "l1\nl2\nl3\r"},
      {"UTF-8 texts", sheet(inl + "a\xC3\xA7\xC3\xA3o \xE2\x82\xAC" + end), "a\xE7\xE3o \x80"},
      {"a part in UTF-16", utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + sheet(inl + "dezesseis" + end)),
       "dezesseis"},
      {"a part in Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + sheet(inl + "caf\xE9" + end),
       "caf\xE9"},
      {"blank lines after the document", sheet("<c r=\"A1\" t=\"str\"><v>v</v></c>") + "\n\n", "v"},
      {"a tag and a text over many chunks",
       sheet("<c r=\"A1\" t=\"inlineStr\" x=\"" + std::string(300000, 'a') + "\"><is><t>" + std::string(300000, 'b') +
             end),
       std::string(300000, 'b')},
  };
  int n = 0;
  for (const auto& c : sound) {
    SCOPED_TRACE(c.what);
    std::string error;
    auto wb = Workbook::open(withSheet(root + "/sound" + std::to_string(++n) + ".xlsx", c.content), 1, &error);
    ASSERT_TRUE(wb) << error;
    EXPECT_EQ(wb->cellText(1, 1), c.text);
  }
  const struct {
    const char* what;
    std::string content;
    const char* reason;
  } unsound[] = {
      {"tags that do not nest", sheet("<c r=\"A1\"><v>1</c></v>"), "closes no element"},
      {"an entity XML does not know", sheet(inl + "&nbsp;" + end), "entity"},
      {"a reference to no character", sheet(inl + "&#0;" + end), "character reference"},
      {"an attribute without quotes", sheet("<c r=A1><v>1</v></c>"), "not quoted"},
      {"attributes run together", sheet("<c r=\"A1\"t=\"n\"><v>1</v></c>"), "apart"},
      {"a \"<\" in a value", sheet("<c r=\"A<1\"><v>1</v></c>"), "<"},
      {"bytes that are not UTF-8", sheet(inl + "caf\xE9" + end), "UTF-8"},
      {"a UTF-8 surrogate", sheet(inl + "\xED\xA0\x80" + end), "UTF-8"},
      {"a control character", sheet(inl + "a\x01" + end), "control character"},
      {"text before the document", "x" + sheet(""), "outside"},
      {"a document cut inside a tag", sheet("").substr(0, 60), "end of document"},
      {"elements nested without end", sheet([] {
         std::string deep;
         for (int i = 0; i < 300; ++i) deep += "<x>";
         return deep;
       }()),
       "nested deeper"},
  };
  for (const auto& c : unsound) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(Workbook::open(withSheet(root + "/unsound" + std::to_string(++n) + ".xlsx", c.content), 1, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(SheetData, ShowsFormatsPastTheCapAsGeneral) {
  sheet::SheetData data;
  uint32_t first = data.addFormat("0.00");
  for (size_t i = 0; i < sheet::kMaxFormats + 10; ++i)
    data.addFormat("0." + std::string(i % 1000, '0') + std::to_string(i));
  EXPECT_EQ(data.addFormat("0.00"), first);  // one known before the cap keeps its id
  EXPECT_EQ(data.addFormat("#,##0.000"), 0u);
  ASSERT_TRUE(data.addNumber(1, 1, 1.5, data.addFormat("#,##0.000")));
  data.finish();
  EXPECT_EQ(data.display(*data.find(1, 1)), "1,5");
}

// A reader that sizes its cell table by the dimensions a sheet declares (libfreexl does) can be
// made to take gigabytes by a small file; these dimensions are not trusted.
TEST_F(SheetTest, ReadsAnXlsWhateverDimensionsItDeclares) {
  std::string bytes = bytesOf(fixture("products.xls"));
  // DIMENSIONS of "Produtos": rows 0 to 9, columns 0 to 7.
  const std::string dims("\x00\x02\x0e\x00\x00\x00\x00\x00\x09\x00\x00\x00\x00\x00\x07\x00", 16);
  size_t at = bytes.find(dims);
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at + 8, 4, std::string("\x00\x00\x01\x00", 4));  // 65,536 rows
  bytes.replace(at + 14, 2, std::string("\x00\x01", 2));         // 256 columns
  long before = peakMegabytes();
  std::string error;
  auto wb = Workbook::open(write("huge.xls", bytes), 1, &error);
  ASSERT_TRUE(wb) << error;
  EXPECT_EQ(wb->lastRow(), 9);
  EXPECT_EQ(wb->cellText(2, 1), "P001");
  EXPECT_LT(peakMegabytes() - before, 64);
}

// What a cell of the project's own fixtures shows and answers.
struct Shown {
  int row, column;
  const char* text;  // UTF-8
  Scaled value;
};

void expectCells(const Workbook& wb, std::initializer_list<Shown> cells) {
  for (const Shown& c : cells) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column);
    EXPECT_EQ(wb.cellText(c.row, c.column), shown(c.text));
    EXPECT_EQ(wb.cellValue(c.row, c.column), c.value);
  }
}

// Workbooks as report generators and other writers save them (fixtures/sheets/written/make_workbooks.py); what
// each cell shows is what LibreOffice 7.4 shows for the same file, unless said otherwise.
TEST_F(SheetTest, ReadsWhatOtherWritersPutInTheXml) {
  const struct {
    const char* file;
    std::initializer_list<Shown> cells;
  } books[] = {
      // comments and processing instructions in every part, before and inside the roots
      {"comments.xlsx",
       {{1, 1, "Código", 0},
        {1, 2, "42", 42 * kScale},
        {2, 1, "fim <!-- isto não é comentário: o texto segue --> ok", 0}}},
      // CDATA sections in inline strings, rich text and shared texts
      {"cdata.xlsx",
       {{1, 1, "P001 <parafuso> & porca", 0},
        {1, 2, "a ]]>c", 0},
        {1, 3, "de", 0},
        {2, 1, "Ação \"1\" <b>", 0},
        {2, 2, "rico e junto", 0}}},
      // shared-text cells without an index are empty
      {"empty-shared.xlsx", {{1, 1, "", 0}, {1, 2, "", 0}, {1, 3, "", 0}, {1, 4, "", 0}, {1, 5, "texto", 0}}},
      // ISO 8601 cells: their serials, shown in the cell's format (General shows the serial);
      // LibreOffice reads a time alone as text, Excel as the time, which is what we do
      {"iso-dates.xlsx",
       {{1, 1, "44197", 441970000},
        {1, 2, "44197,4166666667", 441974167},
        {1, 3, "0,423726851851852", 4237},
        {1, 4, "10:10", 4237},
        {2, 1, "45356,7708333333", 453567708},
        {2, 2, "29/02/2024", 453520000},
        {2, 3, "0,25", 2500},
        {2, 4, "05/03/2024 03:00", 453561250}}},
      // part names written with backslashes (LibreOffice refuses this one)
      {"backslashes.xlsx", {{1, 1, "barras invertidas", 0}, {1, 2, "tabela", 0}}},
  };
  for (const auto& b : books) {
    SCOPED_TRACE(b.file);
    std::string error;
    auto wb = Workbook::open(fixture(b.file), 1, &error);
    EXPECT_TRUE(wb) << error;
    if (wb) expectCells(*wb, b.cells);
  }
}

TEST_F(SheetTest, ReadsCommentsAndCdataOverManyChunksAndStillRefusesDeclarations) {
  const std::string head = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
  const std::string tail = "</sheetData></worksheet>";
  std::string longComment = "<!--";
  while (longComment.size() < (5u << 20)) longComment += "a < b & c -- ";
  longComment += "-->";
  std::string longText;
  while (longText.size() < 300000) longText += "x<y&z>";
  std::string error;
  auto wb = Workbook::open(
      withSheet(root + "/long.xlsx", head + longComment + "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[" +
                                         longText + "]]></t></is></c></row>" + longComment + tail),
      1, &error);
  ASSERT_TRUE(wb) << error;
  EXPECT_EQ(wb->cellText(1, 1), longText);
  // A comment or section never ended, and a DOCTYPE in a small part as in the sheet.
  EXPECT_FALSE(Workbook::open(withSheet(root + "/open.xlsx", head + tail + "<!-- x"), 1, &error));
  EXPECT_NE(error.find("ends inside a comment"), std::string::npos) << error;
  std::string path = fixture("comments.xlsx");
  int err = 0;
  zip_t* z = zip_open(path.c_str(), 0, &err);
  const std::string dtd = "<!DOCTYPE workbook [<!ENTITY a \"aaaa\">]><workbook/>";
  zip_file_add(z, "xl/workbook.xml", zip_source_buffer(z, dtd.data(), dtd.size(), 0), ZIP_FL_OVERWRITE);
  zip_close(z);
  EXPECT_FALSE(Workbook::open(path, 1, &error));
  EXPECT_NE(error.find("declaration"), std::string::npos) << error;
}

TEST_F(SheetTest, ReadsExcel5Workbooks) {
  const struct {
    const char* file;
    const char* texts[3];
  } books[] = {
      {"biff5-1252.xls", {"Código", "Pão de açúcar", "Fórmula €"}},
      {"biff5-850.xls", {"Ação", "Preço único", "Éé"}},
      {"biff5-mac.xls", {"Descrição", "Maçã", "Índice"}},
      {"biff5-unknown-codepage.xls", {"Código", "ok", "x"}},  // taken as Windows-1252
  };
  for (const auto& b : books) {
    SCOPED_TRACE(b.file);
    std::string error;
    auto wb = Workbook::open(fixture(b.file), 1, &error);
    ASSERT_TRUE(wb) << error;
    expectCells(*wb, {{1, 1, b.texts[0], 0},
                      {1, 2, b.texts[1], 0},
                      {2, 1, "1234,5", 12345000},
                      {2, 2, "05/03/2024", 453560000},
                      {2, 3, "8471.30.12", 847130120000},
                      {3, 1, b.texts[2], 0},
                      {3, 2, "VERDADEIRO", kScale}});
    EXPECT_EQ(wb->lastRow(), 3);
    EXPECT_EQ(wb->lastColumn(), 3);
  }
}

TEST_F(SheetTest, ReadsDatesOfThe1904SystemAsDaysSince1899) {
  // 43894 days after 1 January 1904 is 5 March 2024, serial 45356 in the 1900 system; a time
  // alone and a plain number stay what they are.
  expectCells(*Workbook::open(fixture("date1904.xlsx")), {{1, 1, "05/03/2024", 453560000},
                                                          {1, 2, "05/03/2024 18:00", 453567500},
                                                          {1, 3, "12:00", 5000},
                                                          {1, 4, "42", 42 * kScale},
                                                          {1, 5, "43894", 438940000}});
  // The same cells in an .xls of each date system, the others with their stream named in
  // capitals, and in the name Excel 5 gave it.
  for (const char* file : {"biff8-date1904.xls", "biff8-upper-stream.xls", "biff8-book-stream.xls"}) {
    SCOPED_TRACE(file);
    std::string error;
    auto wb = Workbook::open(fixture(file), 1, &error);
    ASSERT_TRUE(wb) << error;
    expectCells(*wb, {{1, 1, "Pão", 0},
                      {1, 2, "05/03/2024", 453560000},
                      {1, 3, "05/03/2024 18:00", 453567500},
                      {1, 4, "12:00", 5000},
                      {1, 5, "42", 42 * kScale},
                      {2, 1, "Ação", 0}});
  }
}

TEST_F(SheetTest, RefusesProtectedAndDamagedWorkbooksSayingWhy) {
  const std::pair<const char*, const char*> cases[] = {
      {"biff5-password.xls", "protected by a password"},
      {"biff8-password.xls", "protected by a password"},
      {"encrypted.xlsx", "protected by a password"},
      {"bad-crc.xlsx", "checksum"},         // unzip -t: bad CRC of the worksheet
      {"bad-crc-shared.xlsx", "checksum"},  // and of the shared texts
  };
  for (const auto& [file, reason] : cases) {
    SCOPED_TRACE(file);
    std::string error;
    EXPECT_FALSE(Workbook::open(fixture(file), 1, &error));
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
}

// A sheet part whose rows are not in order (and a cell given twice) is still read whole.
TEST_F(SheetTest, ReadsASheetWhoseCellsAreOutOfOrder) {
  const std::string content =
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
      "<row r=\"3\"><c r=\"A3\"><v>3</v></c></row>"
      "<row r=\"1\"><c r=\"B1\" t=\"s\"><v>0</v></c><c r=\"A1\"><v>2</v></c><c r=\"A1\" "
      "t=\"inlineStr\"><is><t>último</t></is></c></row>"
      "</sheetData></worksheet>";
  std::string error;
  auto wb = Workbook::open(withSheet(root + "/order.xlsx", content), 1, &error);
  ASSERT_TRUE(wb) << error;
  EXPECT_EQ(wb->lastRow(), 3);
  EXPECT_EQ(wb->lastColumn(), 2);
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(wb->cellText(3, 1), "3");
    EXPECT_EQ(wb->cellText(1, 1), shown("último"));
    EXPECT_EQ(wb->cellText(1, 2), "original");
    EXPECT_EQ(wb->cellText(2, 1), "");
  }
}

// A formula saved without its result (<v></v>, as openpyxl and many report generators write it)
// is an empty cell, as Calc shows it, whatever the cell's type; so is a value of blanks alone, but
// in a text. Both readers of a sheet part (ours, and the streaming one for other encodings) agree.
TEST_F(SheetTest, ReadsAFormulaSavedWithoutItsResultAsAnEmptyCell) {
  const char* types[] = {"",         " t=\"n\"", " t=\"s\"", " t=\"str\"",
                         " t=\"b\"", " t=\"e\"", " t=\"d\"", " t=\"inlineStr\""};
  const char* values[] = {"<v></v>", "<v/>", "<v> </v>"};
  std::string cells;
  int column = 0;
  std::vector<std::pair<int, std::string>> expected;  // column, text shown
  for (const char* type : types)
    for (const char* value : values) {
      const bool text = std::string(type) == " t=\"str\"" || std::string(type) == " t=\"inlineStr\"";
      const bool blanks = text && std::string(value) == "<v> </v>";
      cells += "<c r=\"" + std::string(1, char('A' + column)) + "1\"" + type + "><f>1+1</f>" + value + "</c>";
      expected.push_back({++column, blanks ? " " : ""});
    }
  const std::string sheet =
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
      "<row r=\"1\">" +
      cells + "<c r=\"Z1\"><v>7</v></c></row></sheetData></worksheet>";
  for (const std::string& part : {sheet, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + sheet}) {
    SCOPED_TRACE(part.substr(0, 20));
    std::string error;
    auto wb = Workbook::open(withSheet(root + "/formulas.xlsx", part), 1, &error);
    ASSERT_TRUE(wb) << error;
    for (const auto& [c, text] : expected) {
      SCOPED_TRACE(c);
      EXPECT_EQ(wb->cellText(1, c), text);
      EXPECT_EQ(wb->cellValue(1, c), 0);
    }
    EXPECT_EQ(wb->cellValue(1, 26), 7 * kScale);
  }
}

// A number cell holds a number: "nan", "inf" and "infinity" (which the C++ parse takes) are refused
// as any other value that is not one, in an .xlsx as in an .xls (whose numbers are IEEE bits).
TEST_F(SheetTest, RefusesANumberCellThatHoldsNoNumber) {
  const std::string head =
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\">";
  const std::string tail = "</row></sheetData></worksheet>";
  int n = 0;
  for (const char* value : {"nan", "NaN", "-nan", "nan(1)", "inf", "-inf", "INF", "infinity", "+Infinity"})
    for (const char* type : {"", " t=\"n\""})
      for (const char* declaration : {"", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"}) {
        SCOPED_TRACE(std::string(value) + type + declaration);
        const std::string part = declaration + head + "<c r=\"A1\"" + type + "><v>" + value + "</v></c>" + tail;
        std::string error;
        EXPECT_FALSE(Workbook::open(withSheet(root + "/nan" + std::to_string(++n) + ".xlsx", part), 1, &error));
        EXPECT_NE(error.find("number"), std::string::npos) << error;
      }
  EXPECT_TRUE(Workbook::open(withSheet(root + "/finite.xlsx", head + "<c r=\"A1\"><v>1e308</v></c>" + tail)));

  auto rk = [](uint32_t value) {
    std::string b;
    sheet::test::put16(b, 0);
    sheet::test::put16(b, 0);
    sheet::test::put16(b, 0);
    sheet::test::put32(b, value);
    return sheet::test::biffRecord(0x027E, b);
  };
  const struct {
    const char* what;
    std::string cell;
    bool opens;
  } xls[] = {
      {"a NaN", sheet::test::biffNumber(0, 0, 0x7FF8000000000000), false},
      {"an infinity", sheet::test::biffNumber(0, 0, 0xFFF0000000000000), false},
      {"the largest number", sheet::test::biffNumber(0, 0, 0x7FEFFFFFFFFFFFFF), true},
      {"a NaN in an RK", rk(0x7FF80000), false},
      {"an RK of 1", rk(0x3FF00000), true},
  };
  for (const auto& c : xls) {
    SCOPED_TRACE(c.what);
    std::string error;
    auto wb = Workbook::open(
        write("nan" + std::to_string(++n) + ".xls", sheet::test::compoundFile(sheet::test::biffWorkbook(1, c.cell))), 1,
        &error);
    EXPECT_EQ(bool(wb), c.opens) << error;
    if (!c.opens) {
      EXPECT_NE(error.find("no number"), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace vlm
