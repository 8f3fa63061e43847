// The SPED import: the K200 lines listed with the file's own 0200 descriptions, the inventory
// records added (a key on file keeps its record) and the products added or replaced, the rows and
// products refused, the messages of a file that cannot be read or holds nothing, and the locks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/data/datafiles.h"
#include "common/records/faultvfs.h"
#include "common/records/paths.h"
#include "common/records/seqfiles.h"
#include "common/text/text.h"
#include "modules/stocktake/tests/stocktaketest.h"

namespace vlm::stocktake::test {
namespace {

// Being a char pointer, it has to be wrapped in std::string before more script text can be added
// with +.
const char* kOpen = "open 08-Stocktake-Imp-Tarnel 08-Stocktake.DLL\n";
// The file line stands before the click on Bt_Pesq because it is the answer to the file choice
// that click opens; Bt_Conf then reads the chosen file. A message raised by the load needs its
// answer line ahead of this text.
std::string load(const std::string& file) { return "file " + file + "\nclick Bt_Pesq\nclick Bt_Conf\n"; }

// Five of these lines become list rows, the last of them refused for its date. Of the three
// distinct product codes, P003 is refused because 55 is not in the item type table.
const std::vector<std::string> kFile = {
    "|0000|017|0|01032024|31032024|VELMOR TESTE LTDA|12345678000190||SP|123|3550308||A|0|",
    "|0200|P001|Parafuso M6|789||UN|04|73181500||||18,00|0100100|",
    "|0200|P002|Porca sextavada|||KG|01|||||7,00||",
    "|0200|P001|Outra descrição|||CX|00|||||12||",  // the first line of a code is the one kept
    "|0200|P003|Tipo fora da tabela|||UN|55|||||||",
    "|K200|31032024|P001|1234,5678|0||",
    "|K200|31032024|P002|10|1|12345678000190|",
    "|K200|31032024|P777|1|0||",  // no 0200 line: no description
    "|k200|31032024|P001|5|0||",  // not a K200 line
    "|K200|31032024|P001|1|0||",  // the key of the first row again
    "|K200|31132024|P001|1|0||",  // month 13
    "|9999|12|",
};

// Builds a product as the import leaves it on file. The rate carries two implied decimals, so
// 18,00 in the file is 1800 here, and an empty numeric field is 0.
data::ProductRecord imported(const char* code, const char* desc, const char* un, const char* tipo, int64_t ncm,
                             int64_t icms, const char* cest) {
  data::ProductRecord r = product(code, desc, tipo, un, ncm, icms);
  r.setCodcest(cest);
  // The tests compare raw records, so the reserve area must hold the same hundred zero characters
  // that the import writes.
  r.setReservaN(std::string(100, '0'));
  return r;
}

// The quantity is in thousandths, so 10 in the file is 10000 here. The unit value is fixed at 0
// because the stock lines bring none.
data::InventoryRecord record(int64_t mes, const char* tipo, const char* code, const char* owner, int64_t qty) {
  data::InventoryRecord r = inventory(2024, mes, tipo, code, owner, qty, 0);
  r.setReservaN(std::string(100, '0'));
  return r;
}

TEST(SpedImport, ListsTheStockLinesAndImportsWhatCanBeStored) {
  StockDrive d;
  // P002 starts with another description, type and unit, so the final comparison shows that the
  // import replaces a product already on file.
  writeProducts({product("P002", "Porca antiga", "00", "PC")});
  // The second listing adds no row to the expected lines, which shows that the list is emptied
  // after the import, even with one row refused.
  Lines got = play(std::string(kOpen) + "state Bt_IMP\n" + load(writeTextFile("sped.txt", kFile)) +
                   "list Lv_Produtos\nstate Bt_IMP\nanswer ok\nclick Bt_IMP\nlist Lv_Produtos\nstate Bt_IMP\n");
  EXPECT_EQ(
      only(got, {"row", "state", "message"}),
      (Lines{"state Bt_IMP visible disabled",
             row("Lv_Produtos", 1, {"03", "2024", "P001", "Parafuso M6", "1234,5678", "", "0", "", ""}),
             row("Lv_Produtos", 2, {"03", "2024", "P002", "Porca sextavada", "10", "", "1", "12345678000190", ""}),
             row("Lv_Produtos", 3, {"03", "2024", "P777", "", "1", "", "0", "", ""}),
             row("Lv_Produtos", 4, {"03", "2024", "P001", "Parafuso M6", "1", "", "0", "", ""}),
             row("Lv_Produtos", 5, {"13", "2024", "P001", "Parafuso M6", "1", "", "0", "", "com data inválida"}),
             "state Bt_IMP visible enabled",
             "message 48 \"Inventários importados: 4. Não importados: 1 (1 com data inválida) !!! Produtos "
             "gravados: 2. Não gravados: 1 (1 com tipo de item fora da tabela) !!!\"",
             "state Bt_IMP visible disabled"}));
  // Four rows count as imported but three records exist: the fourth row repeats the key of the
  // first and leaves its quantity alone. 1234,5678 is cut to 1234567 thousandths, not rounded up
  // to 1234568. Type 0 sorts ahead of type 1, so P777 comes before P002.
  EXPECT_EQ(inventoriesOnFile(), raw(std::vector<data::InventoryRecord>{
                                     record(3, "0", "P001", "", 1234567), record(3, "0", "P777", "", 1000),
                                     record(3, "1", "P002", "12345678000190", 10000)}));
  // The second 0200 line of P001 neither changes the record nor counts as a refusal. P002 has no
  // NCM or CEST in the file, hence 0 and an empty text.
  EXPECT_EQ(productsOnFile(),
            raw(std::vector<data::ProductRecord>{imported("P001", "Parafuso M6", "UN", "04", 73181500, 1800, "0100100"),
                                                 imported("P002", "Porca sextavada", "KG", "01", 0, 700, "")}));
}

TEST(SpedImport, AKeyAlreadyOnFileKeepsItsRecordAndTheImportSucceeds) {
  StockDrive d;
  // Quantity and value both differ from what the sheet line would give (1000 and 0), so any
  // overwrite would show in the raw comparison.
  data::InventoryRecord stored = inventory(2024, 3, "0", "P001", "", 99000, 5000000);
  writeInventories({stored});
  // The second K200 line has the same month and product but type 1 and an owner. That makes
  // another key, so it is added beside the stored record.
  Lines got = play(std::string(kOpen) +
                   load(writeTextFile("sped.txt", {"|0200|P001|Parafuso M6|||UN|04|||||||", "|K200|31032024|P001|1|0||",
                                                   "|K200|31032024|P001|2|1|OWNER|"})) +
                   "answer ok\nclick Bt_IMP\nlist Lv_Produtos\nstate Bt_VOL\n");
  // The kept record is not reported as a refusal: the plain success message appears, without
  // counts, and no row stays listed.
  EXPECT_EQ(only(got, {"row", "state", "message"}),
            (Lines{"message 64 \"Inventários importados com sucesso !!!\"", "state Bt_VOL visible disabled"}));
  EXPECT_EQ(inventoriesOnFile(),
            raw(std::vector<data::InventoryRecord>{stored, record(3, "1", "P001", "OWNER", 2000)}));
}

// A single 0200 line decides whether stock lines are listed at all: K200 alone gives nothing here,
// while P777 in kFile is listed without a line of its own because other products have theirs.
TEST(SpedImport, AFileThatCannotBeReadOrHoldsNothingIsSaidSo) {
  struct Case {
    std::vector<std::string> lines;  // empty: no such file
    const char* message;
  } cases[] = {
      {{}, "message 48 \"Erro 35 na abertura do arquivo !!!\""},
      {{"|K200|31032024|P001|1|0||"}, "message 48 \"Nenhum registro encontrado !!!\""},  // no 0200 line
      {{"|0200|P001|Parafuso|||UN|04|||||||"}, "message 48 \"Nenhum registro encontrado !!!\""},
      {{"", "lixo sem separador", "|0200|", "|K200"}, "message 48 \"Nenhum registro encontrado !!!\""},
  };
  for (const Case& c : cases) {
    StockDrive d;
    // With no lines nothing is written, so the name points to a file that does not exist and the
    // opening itself fails with 35.
    std::string name = c.lines.empty() ? "missing.txt" : writeTextFile("sped.txt", c.lines);
    Lines got = play(std::string(kOpen) + "answer ok\n" + load(name) + "list Lv_Produtos\nstate Bt_IMP\n");
    EXPECT_EQ(only(got, {"row", "state", "message"}), (Lines{c.message, "state Bt_IMP visible disabled"})) << name;
  }
}

// A line longer than any SPED line (a file without line ends) ends the load with the reading
// error wherever it stands: nothing is listed and Importar stays off, so no row nor product
// of a file read in part is imported. A line just under the cap is read as any other.
TEST(SpedImport, ALineLongerThanAFileOfLinesHoldsIsAReadingError) {
  // Exactly kMaxLine bytes is still accepted; the extra x added for `over` makes the shortest line
  // that is refused.
  const std::string longest(LineFile::kMaxLine, 'x');
  const struct {
    std::string before, after;  // around the long line, which has one byte more when `over`
    bool over;
    const char* message;
  } cases[] = {
      {"", "|0200|P001|Parafuso|||UN|04|||||||\r\n|K200|31032024|P001|1|0||\r\n", true,
       "message 48 \"Erro 98 na leitura do arquivo !!!\""},
      // after a product and a stock row
      {"|0200|P001|Parafuso|||UN|04|||||||\r\n|K200|31032024|P001|1|0||\r\n", "\r\n", true,
       "message 48 \"Erro 98 na leitura do arquivo !!!\""},
      {"|0200|P001|Parafuso|||UN|04|||||||\r\n|K200|31032024|P001|1|0||\r\n", "\r\n", false, nullptr},
  };
  for (const auto& c : cases) {
    StockDrive d;
    // Written in binary mode so that the line ends and the length of the long line reach the disk
    // byte for byte.
    std::ofstream(d.root() + "/sped.txt", std::ios::binary) << c.before << longest << (c.over ? "x" : "") << c.after;
    Lines got =
        play(std::string(kOpen) + "state Bt_IMP\nanswer ok\n" + load("sped.txt") + "list Lv_Produtos\nstate Bt_IMP\n");
    // This first state is taken before the load; the cases differ only in what follows it.
    Lines expected = {"state Bt_IMP visible disabled"};
    if (c.message) {
      expected.push_back(c.message);
      expected.push_back("state Bt_IMP visible disabled");
    } else {
      // The long line of x is read and skipped as no SPED line, so the rows before it are still
      // listed.
      expected.push_back(row("Lv_Produtos", 1, {"03", "2024", "P001", "Parafuso", "1", "", "0", "", ""}));
      expected.push_back("state Bt_IMP visible enabled");
    }
    EXPECT_EQ(only(got, {"row", "state", "message"}), expected);
  }
}

TEST(SpedImport, AFileThatIsNoRegularFileIsRefusedAtOnce) {
  alarm(30);  // reading a FIFO would never end
  StockDrive d;
  ASSERT_EQ(mkfifo((d.root() + "/fifo.txt").c_str(), 0666), 0);
  // The link leads to a regular file with valid content, so error 37 can only come from its being
  // a link.
  std::filesystem::create_symlink(d.root() + "/" + writeTextFile("sped.txt", kFile), d.root() + "/link.txt");
  for (const char* name : {"fifo.txt", "link.txt"}) {
    Lines got = play(std::string(kOpen) + "answer ok\n" + load(name) + "list Lv_Produtos\nstate Bt_IMP\n");
    EXPECT_EQ(only(got, {"row", "state", "message"}),
              (Lines{"message 48 \"Erro 37 na abertura do arquivo !!!\"", "state Bt_IMP visible disabled"}))
        << name;
  }
  // Cancels the pending alarm, which would otherwise end the whole test process during a later
  // test.
  alarm(0);
}

// After Bt_VOL the list is empty, yet Bt_Conf alone loads again, so the chosen name was kept. The
// cancelled choice then clears the name, and the last Bt_Conf lists nothing and shows no message.
TEST(SpedImport, VoltarKeepsTheFileAndACancelledChoiceLoadsNothing) {
  StockDrive d;
  std::string name = writeTextFile("sped.txt", kFile);
  Lines got = play(std::string(kOpen) + load(name) + "click Bt_VOL\nlist Lv_Produtos\nstate Bt_IMP\nstate Bt_VOL\n" +
                   "click Bt_Conf\nstate Bt_IMP\nfile -\nclick Bt_Pesq\nshow Ds_NOMEARQ\nclick Bt_VOL\nclick Bt_Conf\n"
                   "list Lv_Produtos\n");
  Lines shown = only(got, {"row", "state", "show", "message"});
  EXPECT_EQ(shown, (Lines{"state Bt_IMP visible disabled", "state Bt_VOL visible disabled",
                          "state Bt_IMP visible enabled", "show Ds_NOMEARQ \"\""}));
}

TEST(SpedImport, ALockedProductAsksAndIsCountedWhenGivenUp) {
  StockDrive d;
  writeProducts({product("P001", "Parafuso antigo")});
  // Lives until the end of the test, so P001 is still held when the import reaches it and the
  // answer no gives it up.
  Holder other(files::PRODUTN(), "P001");
  Lines got = play(std::string(kOpen) +
                   load(writeTextFile("sped.txt", {"|0200|P001|Parafuso M6|||UN|04|||||||",
                                                   "|0200|P002|Porca|||UN|04|||||||", "|K200|31032024|P001|1|0||"})) +
                   "answer no\nanswer ok\nclick Bt_IMP\n");
  // The message has only the products part, since every stock row was stored; the inventory part
  // appears when a row is refused.
  EXPECT_EQ(
      only(got, {"message"}),
      (Lines{"message 36 \"Registro sendo acessado. Tenta novamente ?\"",
             "message 48 \"Produtos gravados: 1. Não gravados: 1 (1 sendo acessado(s) por outro usuário) !!!\""}));
  EXPECT_EQ(productsOnFile().size(), 2u);
  EXPECT_EQ(productsOnFile()[0], product("P001", "Parafuso antigo").raw);
  // The balance of P001 is stored even though its product record could not be replaced.
  EXPECT_EQ(inventoriesOnFile(), raw(std::vector<data::InventoryRecord>{record(3, "0", "P001", "", 1000)}));
}

TEST(SpedImport, AFileThatCannotBeOpenedClosesTheForm) {
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"INVENTN", "message 16 \"Arquivo INVENTN Inexistente !!!\""},
      {"PRODUTN", "message 16 \"Arquivo PRODUTN Inexistente !!!\""},
  };
  for (const Case& c : cases) {
    StockDrive d;
    std::filesystem::remove(dataFilePath(c.file));
    // The answer comes before the open command because the message is raised while the form is
    // opening.
    Lines got = play(std::string("answer ok\n") + kOpen);
    // The whole transcript is compared, unfiltered, to show that the form closes by itself right
    // after the answer.
    EXPECT_EQ(got, (Lines{"form \"08-Stocktake-Imp-Tarnel\" opened", c.message, "answer 1",
                          "form \"08-Stocktake-Imp-Tarnel\" closed"}));
  }
}

// A disk that fills before the stock and the products are on file: neither is said stored, and
// the rows stay listed for another Importar.
TEST(SpedImport, WhatAFullDiskLosesIsNotSaidStoredAndTheRowsStay) {
  faults::installShim();
  StockDrive d;
  testing::Script s;
  s.steps(std::string(kOpen) +
          load(writeTextFile("sped.txt", {"|0200|P001|Parafuso M6|||UN|04|||||||", "|K200|31032024|P001|1|0||"})));
  // Armed only after the load, so the failure strikes the import and not the reading of the file.
  // A budget of 0 lets no write through.
  s.call([] { faults::failWritesAfter(0); });
  s.steps("answer ok\nclick Bt_IMP\n");
  s.call([] {
    // Writing must work again before the files are inspected and before the second import in the
    // same script.
    faults::stopFailing();
    EXPECT_TRUE(inventoriesOnFile().empty());
    EXPECT_TRUE(productsOnFile().empty());
  });
  // There is no second load: the retry works from the rows and products the form still holds.
  s.steps("list Lv_Produtos\nanswer ok\nclick Bt_IMP\n");
  EXPECT_EQ(
      only(play(s), {"row", "message", "error"}),
      (Lines{"message 48 \"Inventários importados: 0. Não importados: 1 (1 com erro 24 na gravação de INVENTN.VLM) !!! "
             "Produtos gravados: 0. Não gravados: 1 (1 com erro 24 na gravação de PRODUTN.VLM) !!!\"",
             row("Lv_Produtos", 1, {"03", "2024", "P001", "Parafuso M6", "1", "", "0", "", ""}),
             "message 64 \"Inventários importados com sucesso !!!\""}));
  EXPECT_EQ(inventoriesOnFile(), raw(std::vector<data::InventoryRecord>{record(3, "0", "P001", "", 1000)}));
  EXPECT_EQ(productsOnFile().size(), 1u);
}

}  // namespace
}  // namespace vlm::stocktake::test
