// The product import from a workbook: the fixture workbooks as a spreadsheet program saved them,
// small workbooks written with libxlsxwriter, rows set aside with their reason, bad workbooks,
// and rows that could not be stored.
#include <gtest/gtest.h>

#include "common/data/datafiles.h"
#include "common/records/faultvfs.h"
#include "common/text/text.h"
#include "modules/items/tests/itemstest.h"

namespace vlm::items::test {
namespace {

using Lines = std::vector<std::string>;
const char* kOpen = "open 02-Items-Imp-Excel 02-Items.DLL\n";

// Picks a workbook and loads it. Where the load shows a message, its "answer ok" goes into the
// script before these steps.
std::string load(const std::string& file) { return "file " + file + "\nclick Bt_Pesq\nclick Bt_Conf\n"; }

// Builds the line the script prints for a list row, numbered from 1 with quoted cells:
// row("Lv_Erros", 1, {"000004", "T03"}) gives row Lv_Erros 1 "000004" "T03".
std::string row(const char* list, int n, std::vector<std::string> cells) {
  std::string s = std::string("row ") + list + " " + std::to_string(n);
  for (const std::string& c : cells) s += " \"" + c + "\"";
  return s;
}

// The record an import is expected to leave on file. The rate is in hundredths, so 1800 stands for
// 18,00, and the NCM is the plain number without its points.
data::ProductRecord imported(const char* code, const char* desc, const char* un, const char* tipo, int64_t ncm,
                             int64_t icms, const char* cest) {
  data::ProductRecord r = product(code, desc, un, tipo, ncm, icms, cest);
  // The tests compare raw records, so these hundred zero digits, which the import writes, must be
  // there too.
  r.setReservaN(std::string(100, '0'));
  return r;
}

TEST(ProductSheetImport, ListsTheFixtureSetsAsideTheLongCodeAndImports) {
  ItemsDrive d;
  // P001 is on file beforehand with another description and type, so its import has to replace a
  // record while the other four are added.
  writeProducts({product("P001", "Parafuso antigo", "PC", "00")});
  // The state of Bt_IMP is asked three times: before the load, after it and after the import. It
  // goes from disabled to enabled and back, as the list fills and empties.
  Lines got = only(play(std::string(kOpen) + "state Bt_IMP\n" + load(fixture("products.xlsx")) +
                        "list Lv_Produtos\nlist Lv_Erros\nstate Frm_Erro\nshow CmStatic2\nstate Bt_IMP\n"
                        "click Bt_VOL2\nanswer ok\nclick Bt_IMP\nstate Bt_IMP\nlist Lv_Produtos\n"),
                   {"row", "state", "show", "message"});
  // The refused row is numbered by its place in the sheet, where the heading is row 1, so the
  // third product is "000004". The product list counts on without a gap, and P004 is its row 3,
  // with its description cut at 40 characters.
  EXPECT_EQ(
      got,
      (Lines{"state Bt_IMP visible disabled",
             row("Lv_Produtos", 1, {"P001", "Parafuso M6 inox", "UN", "7318.15.00", "18,00", "04", "0100100"}),
             row("Lv_Produtos", 2, {"12345", "Pão de queijo e açúcar", "KG", "1901.20.00", "07,50", "04", ""}),
             row("Lv_Produtos", 3,
                 {"P004", "Descrição bem comprida que passa de quar", "CX", "8471.30.12", "12,25", "00", "2104000"}),
             row("Lv_Produtos", 4, {"P005", "Acentos: ç ã é ü ñ º ª", "UN", "7318.15.00", "18,00", "07", "0100100"}),
             row("Lv_Produtos", 5, {"P006", "Fórmula texto", "UN", "7318.15.00", "18,00", "10", ""}),
             row("Lv_Erros", 1,
                 {"000004", "CODIGO-COM-MAIS-DE-VINTE-CARACTERES", "Código longo demais",
                  "Código com mais de 20 caracteres"}),
             "state Frm_Erro visible enabled",
             "show CmStatic2 \"Produtos com Código Superior a 20 Dígitos que NÃO Foram Importados\"",
             "state Bt_IMP visible enabled", "message 64 \"Produtos importados com sucesso !!!\"",
             "state Bt_IMP visible disabled"}));
  // Records come in code order, not sheet order: digits sort before letters, so 12345 precedes
  // P001.
  EXPECT_EQ(productsOnFile(),
            raw({imported("12345", "Pão de queijo e açúcar", "KG", "04", 19012000, 750, ""),
                 imported("P001", "Parafuso M6 inox", "UN", "04", 73181500, 1800, "0100100"),
                 imported("P004", "Descrição bem comprida que passa de quar", "CX", "00", 84713012, 1225, "2104000"),
                 imported("P005", "Acentos: ç ã é ü ñ º ª", "UN", "07", 73181500, 1800, "0100100"),
                 imported("P006", "Fórmula texto", "UN", "10", 73181500, 1800, "")}));
}

TEST(ProductSheetImport, ReadsTheOldWorkbookFormatAlike) {
  ItemsDrive d;
  Lines got = only(play(std::string(kOpen) + load(fixture("products.xls")) + "list Lv_Produtos\nlist Lv_Erros\n"),
                   {"row", "message"});
  // Five products and one refused row; a message would make it seven. ASSERT stops the test here,
  // because the lines below index up to got[5].
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0], row("Lv_Produtos", 1, {"P001", "Parafuso M6 inox", "UN", "7318.15.00", "18,00", "04", "0100100"}));
  EXPECT_EQ(got[3],
            row("Lv_Produtos", 4, {"P005", "Acentos: ç ã é ü ñ º ª", "UN", "7318.15.00", "18,00", "07", "0100100"}));
  // rfind with position 0 matches at the start alone, so this checks the sheet row number and
  // leaves the rest of the line open.
  EXPECT_EQ(got[5].rfind("row Lv_Erros 1 \"000004\" ", 0), 0u) << got[5];
}

TEST(ProductSheetImport, RefusesValuesThatDoNotFitAndTakesTextsThatSpellNumbers) {
  ItemsDrive d;
  // T01 holds numbers as text. In T02 the percent cell 0.18 must read as 18,00, and the CEST
  // 100100 regains its leading zero. T03 to T05 each break one limit: 118 is above 99,99,
  // 123456789 has nine digits and 55 is no type in the table. T06 has a letter that Windows-1252
  // lacks.
  std::vector<std::vector<SheetCell>> rows = {
      {txt("T01"), txt("Texto nos números"), txt("UN"), txt("73181500"), txt("18,00"), txt("04"), txt("0100100")},
      {txt("T02"), txt("Percentual"), txt("UN"), num(73181500), num(0.18, "0%"), num(1), num(100100)},
      {txt("T03"), txt("Alíquota alta"), txt("UN"), num(73181500), num(118), num(4)},
      {txt("T04"), txt("NCM de nove"), txt("UN"), num(123456789), num(18), num(4)},
      {txt("T05"), txt("Tipo fora"), txt("UN"), num(73181500), num(18), num(55)},
      {txt("T06"), txt("Símbolo Ω fora"), txt("UN"), num(0), num(0), num(0)},
  };
  for (int i = 0; i < 3000; ++i) rows.push_back({txt(""), txt("")});  // a blank row ends the data
  // This row must appear in neither list; a reader that skipped blank rows instead of ending at
  // them would show it.
  rows.push_back({txt("T99"), txt("Depois das linhas vazias")});
  Lines got = only(play(std::string(kOpen) + load(writeWorkbook("valores.xlsx", rows)) +
                        "list Lv_Produtos\nlist Lv_Erros\nshow CmStatic2\n"),
                   {"row", "show", "message"});
  // T03 is the third product, so its sheet row is 4. The refusals have mixed reasons, and the
  // caption is the general one rather than that for long codes alone.
  EXPECT_EQ(got,
            (Lines{row("Lv_Produtos", 1, {"T01", "Texto nos números", "UN", "7318.15.00", "18,00", "04", "0100100"}),
                   row("Lv_Produtos", 2, {"T02", "Percentual", "UN", "7318.15.00", "18,00", "01", "0100100"}),
                   row("Lv_Produtos", 3, {"T06", "Símbolo ? fora", "UN", "0000.00.00", "00,00", "00", ""}),
                   row("Lv_Erros", 1, {"000004", "T03", "Alíquota alta", "% ICMS acima de 99,99"}),
                   row("Lv_Erros", 2, {"000005", "T04", "NCM de nove", "NCM com mais de 8 dígitos"}),
                   row("Lv_Erros", 3, {"000006", "T05", "Tipo fora", "Tipo de produto inexistente"}),
                   "show CmStatic2 \"Produtos que NÃO Foram Importados\""}));
}

TEST(ProductSheetImport, BadWorkbooksGiveTheirMessageAndListNothing) {
  struct Case {
    // A function rather than a name, so that a case's workbook is written inside the loop, once
    // its ItemsDrive exists.
    std::string (*file)();
    const char* message;
  } cases[] = {
      {[] { return fixture("truncated.xlsx"); },
       "message 48 \"Planilha danificada ou em formato não reconhecido !!!\""},
      {[] { return fixture("not-a-workbook.xlsx"); },
       "message 48 \"Planilha danificada ou em formato não reconhecido !!!\""},
      {[] { return std::string("sumiu.xlsx"); }, "message 48 \"Planilha não encontrada !!!\""},
      {[] { return fixture("written/encrypted.xlsx"); }, "message 48 \"Planilha protegida por senha !!!\""},
      {[] { return fixture("written/biff8-password.xls"); }, "message 48 \"Planilha protegida por senha !!!\""},
      {[] { return writeWorkbook("vazia.xlsx", {}); }, "message 48 \"Nenhum produto encontrado !!!\""},
      {[] {
         // The sheet does hold a row, but its code has 26 characters and is refused. With no
         // product left to list, the message is the same as for an empty sheet.
         return writeWorkbook("recusada.xlsx", {{txt("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), txt("longo")}});
       },
       "message 48 \"Nenhum produto encontrado !!!\""},
  };
  for (const Case& c : cases) {
    ItemsDrive d;
    std::string file = c.file();
    // The answer is queued before the load, whose message would otherwise have none waiting.
    Lines got = only(play(std::string(kOpen) + "answer ok\n" + load(file) + "list Lv_Produtos\nstate Bt_IMP\n"),
                     {"row Lv_Produtos", "state", "message", "error"});
    // No product row may appear and Bt_IMP must stay off. The file name is added to a failure to
    // tell which case it was.
    EXPECT_EQ(got, (Lines{c.message, "state Bt_IMP visible disabled"})) << file;
  }
}

TEST(ProductSheetImport, AWorkbookWhoseNameHasAccentsOpens) {
  ItemsDrive d;
  // The columns left out count as zero or empty: the expected row has NCM 0000.00.00, rate 00,00
  // and type 00, and is not refused.
  std::string file = writeWorkbook("preços.xlsx", {{txt("P001"), txt("Um")}});
  Lines got = only(play(std::string(kOpen) + load(file) + "list Lv_Produtos\n"), {"row", "message"});
  EXPECT_EQ(got, Lines{row("Lv_Produtos", 1, {"P001", "Um", "", "0000.00.00", "00,00", "00", ""})});
}

TEST(ProductSheetImport, TheFirstSheetOfTheWorkbookIsRead) {
  ItemsDrive d;
  Lines got = only(play(std::string(kOpen) + load(fixture("inline-first-sheet.xlsx")) + "list Lv_Produtos\n"), {"row"});
  EXPECT_EQ(got, Lines{row("Lv_Produtos", 1,
                           {"PRIMEIRA", "esta é a primeira planilha", "", "0000.00.00", "00,00", "00", ""})});
}

TEST(ProductSheetImport, ALockedProductIsReportedAndKeptForAnotherTry) {
  ItemsDrive d;
  // P002 must be on file before the import, or there would be no record for the other user to
  // hold.
  writeProducts({product("P002", "Antigo")});
  std::string file = writeWorkbook("dois.xlsx", {{txt("P001"), txt("Um"), txt("UN"), num(0), num(0), num(0)},
                                                 {txt("P002"), txt("Dois"), txt("UN"), num(0), num(0), num(0)}});
  // A second handle on the same file plays the other workstation.
  IndexedFile other(files::PRODUTN());
  testing::Script s;
  s.steps(std::string(kOpen) + load(file));
  // Runs between the load and the import: the update open and the read by key leave P002 locked
  // when Bt_IMP is clicked.
  s.call([&] {
    EXPECT_TRUE(other.OpenUpdate().ok());
    std::string area = data::ProductRecord::key("P002").raw;
    EXPECT_EQ(other.ReadByKey(area).str(), "00");
  });
  s.steps("answer ok\nclick Bt_IMP\nlist Lv_Produtos\nstate Bt_IMP\n");
  // Closing the other handle frees P002, so the second click can store it.
  s.call([&] { other.CloseFile(); });
  s.steps("answer ok\nclick Bt_IMP\n");
  Lines got = only(s.play().lines, {"message", "row", "state"});
  // The first import stores P001 and drops it from the list, which leaves P002 as row 1. The
  // second tally starts afresh with that one row and so ends as a plain success.
  EXPECT_EQ(
      got,
      (Lines{"message 48 \"Produtos importados: 1. Não importados: 1 (1 sendo acessado(s) por outro usuário) !!!\"",
             row("Lv_Produtos", 1, {"P002", "Dois", "UN", "0000.00.00", "00,00", "00", ""}),
             "state Bt_IMP visible enabled", "message 64 \"Produtos importados com sucesso !!!\""}));
  EXPECT_EQ(productsOnFile(),
            raw({imported("P001", "Um", "UN", "00", 0, 0, ""), imported("P002", "Dois", "UN", "00", 0, 0, "")}));
}

// A disk that fills before the import's writes are on file: nothing is said stored that is not,
// and the rows stay listed, so Importar stores them once there is room.
TEST(ProductSheetImport, WritesThatAFullDiskLosesAreNotStoredAndStayListed) {
  // Installed before ItemsDrive, and so ahead of the files the test opens.
  faults::installShim();
  ItemsDrive d;
  std::string file = writeWorkbook("dois.xlsx", {{txt("P001"), txt("Um"), txt("UN"), num(0), num(0), num(0)},
                                                 {txt("P002"), txt("Dois"), txt("UN"), num(0), num(0), num(0)}});
  testing::Script s;
  s.steps(std::string(kOpen) + load(file));
  // With 0 the very first write fails. It is set after the load, so that the workbook is already
  // written and read by then.
  s.call([] { faults::failWritesAfter(0); });
  s.steps("answer ok\nclick Bt_IMP\nlist Lv_Produtos\nstate Bt_IMP\n");
  s.call([] {
    // Writing works again before the file is examined, and it must be empty: neither product may
    // be left behind by the failed import.
    faults::stopFailing();
    EXPECT_TRUE(productsOnFile().empty());
  });
  s.steps("answer ok\nclick Bt_IMP\n");
  Lines got = only(s.play().lines, {"message", "row", "state"});
  // Both rows count as failed and none as stored, and the list keeps them in their order for the
  // second click.
  EXPECT_EQ(
      got,
      (Lines{"message 48 \"Produtos importados: 0. Não importados: 2 (2 com erro 24 na gravação de PRODUTN.VLM) !!!\"",
             row("Lv_Produtos", 1, {"P001", "Um", "UN", "0000.00.00", "00,00", "00", ""}),
             row("Lv_Produtos", 2, {"P002", "Dois", "UN", "0000.00.00", "00,00", "00", ""}),
             "state Bt_IMP visible enabled", "message 64 \"Produtos importados com sucesso !!!\""}));
  EXPECT_EQ(productsOnFile(),
            raw({imported("P001", "Um", "UN", "00", 0, 0, ""), imported("P002", "Dois", "UN", "00", 0, 0, "")}));
}

TEST(ProductSheetImport, PanelsAndButtonsAroundTheList) {
  ItemsDrive d;
  // The first click on Bt_Conf comes with no workbook chosen and must pass without a message.
  // Later Bt_VOL is clicked on a filled list.
  Lines got = only(play(std::string(kOpen) +
                        "click Bt_Conf\nclick Bt_Info\nstate Frm_Info\nclick Bt_VOL1\n"
                        "state Frm_Info\n" +
                        load(fixture("products.xlsx")) +
                        "click Bt_VOL\nlist Lv_Produtos\nstate Bt_IMP\nstate Bt_VOL\nstate Frm_Erro\n"),
                   {"row Lv_Produtos", "state", "message"});
  // No product row among these lines means that Bt_VOL emptied the list. It also turns off Bt_IMP
  // and itself, while the panel of refused rows stays open.
  EXPECT_EQ(got,
            (Lines{"state Frm_Info visible enabled", "state Frm_Info hidden enabled", "state Bt_IMP visible disabled",
                   "state Bt_VOL visible disabled", "state Frm_Erro visible enabled"}));
}

// A load that lists nothing, after a preview: the refused rows are not shown over the empty list,
// and Importar stays off (it would import nothing and say so as a success).
TEST(ProductSheetImport, ALoadThatListsNothingKeepsTheRefusedRowsHiddenAndImportOff) {
  ItemsDrive d;
  std::string good = writeWorkbook("boa.xlsx", {{txt("P001"), txt("Bom")}});
  std::string refused = writeWorkbook("recusada.xlsx", {{txt("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), txt("longo")}});
  // The good workbook goes first, so that there is a preview and an enabled Bt_IMP for the second
  // load to undo.
  Lines got = only(play(std::string(kOpen) + load(good) + "state Bt_IMP\nanswer ok\n" + load(refused) +
                        "list Lv_Produtos\nlist Lv_Erros\nstate Frm_Erro\nstate Bt_IMP\nstate Bt_VOL\n"),
                   {"row", "state", "message"});
  // P001 from the first load is no longer listed. The refused row is in Lv_Erros, yet its panel
  // stays hidden.
  EXPECT_EQ(
      got,
      (Lines{"state Bt_IMP visible enabled", "message 48 \"Nenhum produto encontrado !!!\"",
             row("Lv_Erros", 1, {"000002", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "longo", "Código com mais de 20 caracteres"}),
             "state Frm_Erro hidden enabled", "state Bt_IMP visible disabled", "state Bt_VOL visible disabled"}));
  EXPECT_TRUE(productsOnFile().empty());
}

// The row counter has six digits: rows past 999,999 are not read. A workbook whose data goes on
// past it says so when it is loaded, and the import never reports success over those rows; one
// whose data ends there (row 1,000,000 blank) imports as any other. A code of 21 characters sets
// most rows aside in the load, so that the import stores two. (Two tests, so that the two loads
// of a million rows run side by side.)
void importAMillionRows(int blankRow, const char* loaded, const char* closing) {
  ItemsDrive d;
  // The rows handed to the lambda are sheet rows starting at 2, below the heading. 1,000,004 of
  // them end at row 1,000,005, which is 6 past 999,999.
  std::string file = moduletest::writeWorkbook("milhao.xlsx", "Produtos", {"Código Produto"}, 1'000'004, [&](int row) {
    if (row == blankRow) return std::vector<SheetCell>{};
    // Rows 2 and 3 give P002 and P003, the two products the import stores.
    if (row <= 3) return std::vector<SheetCell>{txt("P00" + std::to_string(row)), txt("Produto")};
    // The text is 20 characters long and the digit makes it 21, one more than a code may have.
    return std::vector<SheetCell>{txt("CODIGO-DE-21-LETRAS-" + std::to_string(row % 10))};
  });
  Lines expected;
  // A null pointer means that the load is expected to show no message.
  if (loaded) expected.push_back(loaded);
  expected.push_back("state Bt_IMP visible enabled");
  expected.push_back(closing);
  Lines got = only(play(std::string(kOpen) + "answer ok\n" + load(file) + "state Bt_IMP\nanswer ok\nclick Bt_IMP\n"),
                   {"message", "state"});
  EXPECT_EQ(got, expected);
  // The long codes set aside by the load are in neither the file nor the closing count, which
  // speaks of rows past the limit alone.
  EXPECT_EQ(productsOnFile(),
            raw({imported("P002", "Produto", "", "00", 0, 0, ""), imported("P003", "Produto", "", "00", 0, 0, "")}));
}

TEST(ProductSheetImport, RowsPastTheLastRowReadAreToldAndNeverImportedAsASuccess) {
  // 0 matches no sheet row, so the data runs on without a blank to the end.
  importAMillionRows(0, "message 48 \"Linhas da planilha além da linha 999999 que NÃO serão importadas: 6 !!!\"",
                     "message 48 \"Produtos importados: 2. Não importados: 6 (6 além da linha 999999) !!!\"");
}

TEST(ProductSheetImport, DataThatEndsAtTheLastRowReadImportsAsAnyOther) {
  // The blank at row 1,000,000 ends the data exactly at 999,999. The five filled rows after it
  // must not be reported as left out.
  importAMillionRows(1'000'000, nullptr, "message 64 \"Produtos importados com sucesso !!!\"");
}

}  // namespace
}  // namespace vlm::items::test
