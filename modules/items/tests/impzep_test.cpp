// The product import from the ERP: the filters and code options, the CEST taken from TABENCM, the
// checks of the filter codes, the table search, the records written, and the rows it never stores
// (a blank code) or could not store (a locked product), a stopped load and a missing ERP file.
#include <gtest/gtest.h>

#include "common/data/datafiles.h"
#include "common/items/items.h"
#include "modules/items/tests/itemstest.h"

namespace vlm::items::test {
namespace {

using Lines = std::vector<std::string>;
// Steps are appended to this line, so a script starts with the form open. An answer for a message
// raised during the opening itself has to be queued in front of it.
const char* kOpen = "open 02-Items-Imp-ZEP 02-Items.DLL\n";

// Derives two more codes from the number, so the code a row lists tells which code option was
// used: "000004" also gets the principal code "PRI-000004" and the bar code "789000004". Class,
// group and cost centre are the same for all products made here, so filtering by them narrows
// nothing. The two flags default to a blank, which counts as active and unblocked.
data::zep::ZepProduct erp(const char* numero, const char* descricao, const char* marca, const char* tipo,
                          const char* ncm, const char* icms, const char* cest, const char* inativo = " ",
                          const char* bloqueado = " ") {
  data::zep::ZepProduct p = zepProduct(numero, descricao);
  p.setPrincipal(std::string("PRI-") + numero);
  p.setBarras(std::string("789") + numero);
  p.setMarca(marca);
  p.setClasse("C01");
  p.setGrupo("G01");
  p.setCcusto("X01");
  p.setTipo(tipo);
  p.setNcm(ncm);
  p.setAliqicm(icms);
  p.setCest(cest);
  p.setInativo(inativo);
  p.setBloqueado(bloqueado);
  return p;
}

// Four products, each there for one path of the import. 000001 has a CEST of zeros and an NCM that
// TABENCM knows; 000002 brings its own CEST; 000003 has a blank NCM, rate and CEST; 000004 has a
// CEST of zeros in both files and is the inactive, blocked one. Brands and types are mixed so that
// a filter splits the set, and several tests count on these exact combinations.
ZepFiles erpFiles() {
  ZepFiles z;
  z.produto = {erp("000001", "Parafuso M6", "M01", "04", "73181500", "1800", "0000000"),
               erp("000002", "Porca M6", "M02", "01", "73181600", "0750", "2104000"),
               erp("000003", "Arruela", "M01", "04", "        ", "    ", "       "),
               erp("000004", "Bucha antiga", "M02", "99", "39269090", "1200", "0000000", "S", "S")};
  data::zep::ZepNcm n;
  // The key is ten characters wide: the eight NCM digits and two blanks.
  n.setChave("73181500  ");
  n.setCest("0100100");
  // An entry that is found but holds zeros must leave the CEST empty, not put "0000000" in the
  // product.
  data::zep::ZepNcm zero;
  zero.setChave("39269090  ");
  zero.setCest("0000000");
  z.tabencm = {n, zero};
  z.tabemar = {zepCode("M01", "Marca Um"), zepCode("M02", "Marca Dois")};
  z.tabecla = {zepCode("C01", "Classe Um")};
  z.tabegru = {zepCode("G01", "Grupo Um")};
  z.tabeccu = {zepCode("X01", "Centro Um")};
  return z;
}

// Builds the line the script's list step gives for one row. Numbering starts at 1, and the NCM,
// rate and type are passed as the list shows them ("7318.15.00", "18,00"), not as they are stored.
std::string row(int n, const char* code, const char* desc, const char* un, const char* ncm, const char* icms,
                const char* tipo, const char* cest) {
  return "row Lv_Produtos " + std::to_string(n) + " \"" + code + "\" \"" + desc + "\" \"" + un + "\" \"" + ncm +
         "\" \"" + icms + "\" \"" + tipo + "\" \"" + cest + "\"";
}

// The import fills this reserve with a hundred zeros where product() leaves it blank, so records
// are compared with this form of the record and not with product() alone.
data::ProductRecord imported(const char* code, const char* desc, const char* tipo, int64_t ncm, int64_t icms,
                             const char* cest) {
  data::ProductRecord r = product(code, desc, "UN", tipo, ncm, icms, cest);
  r.setReservaN(std::string(100, '0'));
  return r;
}

TEST(ProductZepImport, ListsEveryProductByItsNumberAndReplacesStoredOnesWhole) {
  ItemsDrive d;
  erpFiles().write();
  // The stored 000002 differs from the ERP's in description, unit and type. Any of them surviving
  // the import would show in the comparison of raw records below.
  writeProducts({product("000002", "Porca antiga", "PC", "00")});
  // The answer is queued before the click that raises the message. The second list step comes
  // after the import and adds no rows to the result, which is how the test sees that the list was
  // emptied.
  Lines got = only(play(std::string(kOpen) +
                        "show Cb_TIPPROD\nclick Bt_CARREGA\nlist Lv_Produtos\nstate Frm_Produtos\nstate Frm_Config\n"
                        "answer ok\nclick CmCommand8\nstate Frm_Produtos\nstate Bt_CARREGA\nlist Lv_Produtos\n"),
                   {"show", "row", "state", "message"});
  // Traces the CEST rule: 000001 takes 0100100 from TABENCM, 000002 keeps its own 2104000, and the
  // other two stay empty. Blank ERP digits are listed as zeros, and the rate "0750" as "07,50".
  EXPECT_EQ(got, (Lines{"show Cb_TIPPROD \"Todos\"",
                        row(1, "000001", "Parafuso M6", "UN", "7318.15.00", "18,00", "04", "0100100"),
                        row(2, "000002", "Porca M6", "UN", "7318.16.00", "07,50", "01", "2104000"),
                        row(3, "000003", "Arruela", "UN", "0000.00.00", "00,00", "04", ""),
                        row(4, "000004", "Bucha antiga", "UN", "3926.90.90", "12,00", "99", ""),
                        "state Frm_Produtos visible enabled", "state Frm_Config visible disabled",
                        "message 64 \"Produtos importados com sucesso !!!\"", "state Frm_Produtos visible disabled",
                        "state Bt_CARREGA visible enabled"}));
  // On file the NCM and rate are plain numbers, so "07,50" is 750 and the blank NCM of 000003 is
  // 0. The products not on file before are added, and 000002 is replaced.
  EXPECT_EQ(productsOnFile(), raw({imported("000001", "Parafuso M6", "04", 73181500, 1800, "0100100"),
                                   imported("000002", "Porca M6", "01", 73181600, 750, "2104000"),
                                   imported("000003", "Arruela", "04", 0, 0, ""),
                                   imported("000004", "Bucha antiga", "99", 39269090, 1200, "")}));
}

TEST(ProductZepImport, FiltersAndCodeOptionsChooseTheRows) {
  // Codes follow the option chosen: the ERP number unless Rbt_Principal or Rbt_Barras is clicked.
  // By the rows expected, position 6 of the type list selects type 04 and position 13 type 99.
  struct Case {
    const char* steps;
    Lines codes;  // the first cell of every row listed
  } cases[] = {
      {"set Ed_CODIMAR M01\n", {"000001", "000003"}},
      {"click Rbt_Inativos\n", {"000004"}},
      {"click Rbt_Ativos\n", {"000001", "000002", "000003"}},
      {"click Rbt_Bloqueados\n", {"000004"}},
      {"click Rbt_Desbloqueados\nset Ed_CODIMAR M02\n", {"000002"}},
      {"combo Cb_TIPPROD 6\n", {"000001", "000003"}},
      {"click Rbt_Principal\nset Ed_CODICLA C01\nset Ed_CODIGRU G01\nset Ed_CODICCU X01\ncombo Cb_TIPPROD 13\n",
       {"PRI-000004"}},
      {"click Rbt_Barras\nset Ed_CODIMAR M02\n", {"789000002", "789000004"}},
  };
  for (const Case& c : cases) {
    // A new drive and form for each case, so no filter or option carries over from the one before.
    ItemsDrive d;
    erpFiles().write();
    // Messages are kept beside the rows, so an unexpected one turns up among the codes and fails
    // the case.
    Lines rows = only(play(std::string(kOpen) + c.steps + "click Bt_CARREGA\nlist Lv_Produtos\n"), {"row", "message"});
    Lines codes;
    for (const std::string& r : rows) {
      // The first quoted text of a row is its code: `row Lv_Produtos 1 "000001" ...` gives 000001.
      // A line without quotes is kept whole.
      size_t a = r.find('"'), b = r.find('"', a + 1);
      codes.push_back(a == std::string::npos ? r : r.substr(a + 1, b - a - 1));
    }
    EXPECT_EQ(codes, c.codes) << c.steps;
  }
}

TEST(ProductZepImport, FilterCodesAreLookedUpAndCheckedBeforeALoad) {
  ItemsDrive d;
  erpFiles().write();
  // A second handle on the brand table plays another workstation. It holds nothing until the call
  // further down opens it and reads a record.
  IndexedFile other(data::zep::TABEMAR(), data::zep::zepFilePath("TABEMAR"));
  testing::Script s;
  // Class and group are both wrong at the first click, yet one message comes, for the class; the
  // group is named once the class is cleared. The closing list step yields no row, so none of the
  // refused loads listed anything.
  s.steps(std::string(kOpen) +
          "set Ed_CODIMAR M02\nkey Ed_CODIMAR Tab\nshow Dsp_MAR\n"
          "set Ed_CODICLA ZZ\nkey Ed_CODICLA Tab\nshow Dsp_CLA\nset Ed_CODIGRU ZZ\n"
          "answer ok\nclick Bt_CARREGA\n"
          "clear Ed_CODICLA\nanswer ok\nclick Bt_CARREGA\n"
          "clear Ed_CODIGRU\nset Ed_CODICCU Q\nanswer ok\nclick Bt_CARREGA\n"
          "clear Ed_CODICCU\nset Ed_CODIMAR M9\nanswer ok\nclick Bt_CARREGA\nlist Lv_Produtos\n");
  // Calls run in their place between the steps when the script is played, so the lookups above
  // still find the table free.
  s.call([&] {
    EXPECT_TRUE(other.OpenUpdate().ok());
    data::zep::ZepCode c = zepCode("M01", "");
    // A read through a handle opened for update locks the record, and "00" confirms that the lock
    // was taken.
    EXPECT_EQ(other.ReadByKey(c.raw).str(), "00");
  });
  s.steps("set Ed_CODIMAR M01\nkey Ed_CODIMAR Tab\nshow Dsp_MAR\nanswer ok\nclick Bt_CARREGA\n");
  Lines got = only(s.play().lines, {"show", "message", "row"});
  // A held brand is described as being accessed and not as nonexistent, but the load refuses it
  // with the same message as an unknown one.
  EXPECT_EQ(got, (Lines{"show Dsp_MAR \"Marca Dois\"", "show Dsp_CLA \"*** Inexistente ***\"",
                        "message 48 \"Classe inválida !!!\"", "message 48 \"Grupo inválido !!!\"",
                        "message 48 \"Centro de Custo inválido !!!\"", "message 48 \"Marca inválida !!!\"",
                        "show Dsp_MAR \"*** Sendo Acessado ***\"", "message 48 \"Marca inválida !!!\""}));
}

TEST(ProductZepImport, TableSearchFillsTheCodeAndItsDescription) {
  ItemsDrive d;
  erpFiles().write();
  testing::Script s;
  s.steps(kOpen);
  // The choice is placed in the shared item before the button is clicked, as if the user had
  // picked C01 in the search.
  s.call([] { sharedItem("T-ESCOLHA", 3) = "C01"; });
  s.steps("click CmCommand3\nshow Ed_CODICLA\nshow Dsp_CLA\n");
  s.call([] {
    // The form must have named the table it wants searched, here the classes.
    EXPECT_EQ(sharedItem("T-TABELA", 3), "CLA");
    // A blank choice empties both the code and its description, so the old "Classe Um" does not
    // stay beside an empty box.
    sharedItem("T-ESCOLHA", 3) = "   ";
  });
  s.steps("click CmCommand3\nshow Ed_CODICLA\nshow Dsp_CLA\n");
  Lines got = only(s.play().lines, {"show", "item"});
  EXPECT_EQ(got, (Lines{"show Ed_CODICLA \"C01\"", "show Dsp_CLA \"Classe Um\"", "show Ed_CODICLA \"\"",
                        "show Dsp_CLA \"\""}));
}

TEST(ProductZepImport, AMissingErpFileClosesTheFormAtOpening) {
  ItemsDrive d;
  erpFiles().write({"TABEGRU"});
  Lines got = only(play(std::string("answer ok\n") + kOpen), {"message", "form"});
  EXPECT_EQ(got, (Lines{"form \"02-Items-Imp-ZEP\" opened", "message 16 \"Arquivo TABEGRU Inexistente !!!\"",
                        "form \"02-Items-Imp-ZEP\" closed"}));
}

TEST(ProductZepImport, EmptyFileListsNothing) {
  ItemsDrive d;
  ZepFiles z = erpFiles();
  // The file exists but holds no product, so the opening succeeds and it is the load that reports
  // it. Bt_CARREGA stays enabled for another try.
  z.produto.clear();
  z.write();
  Lines got = only(play(std::string(kOpen) + "answer ok\nclick Bt_CARREGA\nstate Bt_CARREGA\nstate Frm_Produtos\n"),
                   {"message", "state"});
  EXPECT_EQ(got, (Lines{"message 48 \"Registros inexistentes !!!\"", "state Bt_CARREGA visible enabled",
                        "state Frm_Produtos visible disabled"}));
}

TEST(ProductZepImport, ABlankCodeIsNeverStored) {
  ItemsDrive d;
  ZepFiles z = erpFiles();
  // This is 000002. With brand M02 and the bar code option the load finds it and 000004, so one
  // product has no code to be stored under and the other must still go in.
  z.produto[1].setBarras("");
  z.write();
  Lines got = only(play(std::string(kOpen) + "click Rbt_Barras\nset Ed_CODIMAR M02\nclick Bt_CARREGA\n"
                                             "answer ok\nclick CmCommand8\nstate Frm_Config\n"),
                   {"message", "state"});
  EXPECT_EQ(got, (Lines{"message 48 \"Produtos importados: 1. Não importados: 1 (1 sem código) !!!\"",
                        "state Frm_Config visible enabled"}));
  Lines codes;
  // The first 20 characters of a product record are its code, padded with blanks, so "789000004"
  // is followed by eleven of them.
  for (const std::string& r : productsOnFile()) codes.push_back(r.substr(0, 20));
  EXPECT_EQ(codes, Lines{"789000004           "});
}

TEST(ProductZepImport, ALockedProductIsReportedAndKeptForAnotherTry) {
  ItemsDrive d;
  erpFiles().write();
  // The product has to be on file already, as a record that does not exist yet could not be held
  // by the other handle.
  writeProducts({product("000002", "Porca antiga")});
  IndexedFile other(files::PRODUTN());
  testing::Script s;
  s.steps(std::string(kOpen) + "set Ed_CODIMAR M02\nclick Bt_CARREGA\n");
  // The lock comes after the load and before the import, so it is the writing of 000002 that meets
  // it.
  s.call([&] {
    EXPECT_TRUE(other.OpenUpdate().ok());
    std::string area = data::ProductRecord::key("000002").raw;
    EXPECT_EQ(other.ReadByKey(area).str(), "00");
  });
  s.steps("answer ok\nclick CmCommand8\nlist Lv_Produtos\nstate Frm_Produtos\n");
  // Closing the handle releases the record, and the same list is imported again without a new
  // load.
  s.call([&] { other.CloseFile(); });
  s.steps("answer ok\nclick CmCommand8\nlist Lv_Produtos\n");
  Lines got = only(s.play().lines, {"message", "row", "state"});
  // After the first try the list holds just the refused product, renumbered as row 1, and its
  // frame stays on. The second try then ends with the plain success message.
  EXPECT_EQ(got, (Lines{"message 48 \"Produtos importados: 1. Não importados: 1 (1 sendo acessado(s) por outro "
                        "usuário) !!!\"",
                        row(1, "000002", "Porca M6", "UN", "7318.16.00", "07,50", "01", "2104000"),
                        "state Frm_Produtos visible enabled", "message 64 \"Produtos importados com sucesso !!!\""}));
  EXPECT_EQ(productsOnFile(), raw({imported("000002", "Porca M6", "01", 73181600, 750, "2104000"),
                                   imported("000004", "Bucha antiga", "99", 39269090, 1200, "")}));
}

TEST(ProductZepImport, ALoadStoppedAtALockedErpProductListsNothing) {
  ItemsDrive d;
  erpFiles().write();
  IndexedFile other(data::zep::PRODUTO(), data::zep::zepFilePath("PRODUTO"));
  EXPECT_TRUE(other.OpenUpdate().ok());
  data::zep::ZepProduct p;
  // The third product by number: two have been read when the load meets the lock, and neither may
  // be left in the list.
  p.setNumero("000003");
  ASSERT_EQ(other.ReadByKey(p.raw).str(), "00");
  // "no" declines the retry and "ok" closes the message that the load was interrupted.
  Lines got = only(play(std::string(kOpen) + "answer no\nanswer ok\nclick Bt_CARREGA\nlist Lv_Produtos\n"
                                             "state Frm_Produtos\nstate Bt_CARREGA\n"),
                   {"message", "row", "state"});
  EXPECT_EQ(got, (Lines{"message 36 \"Registro sendo acessado. Tenta novamente ?\"",
                        "message 48 \"Carga de produtos interrompida !!!\"", "state Frm_Produtos visible disabled",
                        "state Bt_CARREGA visible enabled"}));
}

}  // namespace
}  // namespace vlm::items::test
