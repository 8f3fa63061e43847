// The postings workbook import as a user drives it: the rows loaded up to the first blank type
// cell, the records written (added, replaced, later rows winning), the rows refused or not
// stored and the message that counts them, and the messages of a load that finds nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/data/datafiles.h"
#include "common/records/faultvfs.h"
#include "common/records/paths.h"
#include "common/text/text.h"
#include "modules/postings/tests/postingstest.h"

namespace vlm::postings::test {
namespace {

// Each test writes a workbook, plays a script of user steps against the import form and keeps only
// the transcript lines whose kinds it names. It compares those lines with exact texts, and then
// the postings file with whole records or a count. Loading (Bt_Conf) and storing (Bt_IMP) are
// separate steps, so a test can look at the list, the lock or the disk between them. An answer to
// a message is queued before the step that raises it.
const std::string kOpen = "open 06-Postings-Imp-Excel 06-Postings.DLL\n";

// The "file" step has to come before Bt_Pesq, because it supplies what the file dialog will
// return. The text ends with a newline so that a caller can append further steps, and nothing is
// stored until one of them clicks Bt_IMP.
std::string load(const std::string& workbook) {
  return kOpen + "file " + workbook + "\nclick Bt_Pesq\nclick Bt_Conf\n";
}

// The record a row should leave on file. Quantities are in ten-thousandths and the end date is a
// day-first number, unlike the posting date: 3 is passed as 30000 and 07/03/2024 as 7032024.
data::PostingRecord imported(int64_t yyyymmdd, std::string_view type, std::string_view op, std::string_view product,
                             std::string_view destination, int64_t quantity, int64_t datafin = 0) {
  data::PostingRecord r = posting(yyyymmdd, type, op, product, destination, quantity, datafin);
  // The import leaves this reserve blank, whereas the register's save fills it with zeros, so a
  // record compared whole also shows which of the two wrote it.
  r.setReservaN("");
  return r;
}

// Rows 1 and 3 of the sheet differ only in quantity and end date, so they share a key and the
// three listed rows leave two records. Row 2 has the key of the posting already on file.
TEST(PostingsImport, LoadsUpToABlankTypeCellAndStoresEveryRow) {
  PostingsDrive d;
  // On file already, saved by the register: the import replaces it, reserves and all.
  writePostings({posting(20240305, "01", "", "P002", "P003", 990000)});
  // The fourth row has a blank type and ends the load. The fifth is filled in and would be listed
  // if the load merely skipped blank rows.
  const std::string book =
      writeWorkbook("apontamentos.xlsx",
                    {{txt("02"), txt("05/03/2024"), txt("P001"), txt(""), txt("OP1"), num(12.5), txt("06/03/2024")},
                     {txt("01"), txt("05/03/2024"), txt("P002"), txt("P003"), txt(""), num(1234567.8901), txt("")},
                     {txt("02"), txt("05/03/2024"), txt("P001"), txt(""), txt("OP1"), num(3), txt("07/03/2024")},
                     {txt(""), txt("05/03/2024"), txt("P009"), txt(""), txt("OP8"), num(1), txt("")},
                     {txt("03"), txt("05/03/2024"), txt("P009"), txt(""), txt("OP9"), num(1), txt("")}});
  // The list is taken three times: after the load, after a second Bt_Conf and after the import.
  // The third adds no row lines to the expected transcript, which is how the test sees that a
  // complete import empties the list.
  const Lines got = only(play(load(book) + "list Lv_Movimentos\nclick Bt_Conf\nlist Lv_Movimentos\n"
                                           "answer ok\nclick Bt_IMP\nlist Lv_Movimentos\nstate Bt_IMP\nstate Bt_VOL\n"
                                           "show Ds_NOMEARQ\n"),
                         {"row", "message", "state", "show"});
  const Lines rows = {"row Lv_Movimentos 1 \"02\" \"05/03/2024\" \"P001\" \"\" \"OP1\" \"12,5000\" \"06/03/2024\"",
                      "row Lv_Movimentos 2 \"01\" \"05/03/2024\" \"P002\" \"P003\" \"\" \"1.234.567,8901\" \"\"",
                      "row Lv_Movimentos 3 \"02\" \"05/03/2024\" \"P001\" \"\" \"OP1\" \"3,0000\" \"07/03/2024\""};
  Lines expected = rows;
  expected.insert(expected.end(), rows.begin(), rows.end());  // a second Confirmar lists the sheet once
  // With no rows left both buttons are disabled, but the name of the workbook stays on the screen.
  expected.insert(expected.end(),
                  {"message 64 \"Movimentos importados com sucesso !!!\"", "state Bt_IMP visible disabled",
                   "state Bt_VOL visible disabled", "show Ds_NOMEARQ \"" + d.root() + "/apontamentos.xlsx\""});
  EXPECT_EQ(got, expected);
  // The later of two rows of one key stays; quantities are not added.
  EXPECT_EQ(postingsOnFile(), raw({imported(20240305, "01", "", "P002", "P003", 12345678901),
                                   imported(20240305, "02", "OP1", "P001", "", 30000, 7032024)}));
}

// Of the seven rows one is stored. The other six each reach one counter of the message: one bad
// date, one bad end date, three bad quantities (text, negative, and 10000000, just over the limit
// of 9.999.999,9999) and one locked record.
TEST(PostingsImport, RowsRefusedOrNotStoredAreCountedAndStayListed) {
  PostingsDrive d;
  const data::PostingRecord held = posting(20240304, "01", "", "P002", "P003", 10000);
  writePostings({held});
  // This second handle plays the other workstation. Reading the posting through a file opened for
  // update locks it, and the lock must last until the first import has run.
  IndexedFile other(files::MOVIMTN());
  ASSERT_EQ(other.OpenUpdate().str(), "00");
  // A copy, because the read fills the area it is given and held is compared again below.
  std::string area = held.raw;
  ASSERT_EQ(other.ReadByKey(area).str(), "00");
  const std::string book = writeWorkbook(
      "apontamentos.xlsx", {{txt("02"), txt("05/03/2024"), txt("P001"), txt(""), txt("OP1"), num(2), txt("06/03/2024")},
                            {txt("02"), txt("5/3/2024"), txt("P001"), txt(""), txt("OP2"), num(1), txt("")},
                            {txt("02"), txt("05/03/2024"), txt("P001"), txt(""), txt("OP3"), num(1), txt("2024-03-06")},
                            {txt("03"), txt("05/03/2024"), txt("P001"), txt(""), txt("OP4"), txt("abc"), txt("")},
                            {txt("03"), txt("05/03/2024"), txt("P001"), txt(""), txt("OP5"), num(-1), txt("")},
                            {txt("03"), txt("05/03/2024"), txt("P001"), txt(""), txt("OP6"), num(10000000), txt("")},
                            {txt("01"), txt("04/03/2024"), txt("P002"), txt("P003"), txt(""), num(5), txt("")}});
  const Lines got = only(play(load(book) + "answer ok\nclick Bt_IMP\nstate Bt_IMP\n"), {"message", "state"});
  EXPECT_EQ(
      got, (Lines{"message 48 \"Movimentos importados: 1. Não importados: 6 (1 com data inválida, 1 com data de "
                  "finalização da OP inválida, 3 com quantidade inválida, 1 sendo acessado(s) por outro usuário) !!!\"",
                  "state Bt_IMP visible enabled"}));
  // Closing the handle releases the lock, which the second import needs in order to replace the
  // posting.
  other.CloseFile();
  EXPECT_EQ(postingsOnFile(), raw({held, imported(20240305, "02", "OP1", "P001", "", 20000, 6032024)}));
  // What was not stored is still listed, and the lock gone, Importar stores the row it held.
  const Lines again = only(play(load(book) + "answer ok\nclick Bt_IMP\nlist Lv_Movimentos\n"), {"row"});
  // The whole sheet is loaded again. OP1 is stored once more and the row that was locked now goes
  // in, so 7 - 2 = 5 rows stay.
  ASSERT_EQ(again.size(), 5u);
  // The rows left are numbered afresh: OP2 was row 2 of the sheet and is now row 1.
  EXPECT_EQ(again[0], "row Lv_Movimentos 1 \"02\" \"5/3/2024\" \"P001\" \"\" \"OP2\" \"1,0000\" \"\"");
  EXPECT_EQ(again[2], "row Lv_Movimentos 3 \"03\" \"05/03/2024\" \"P001\" \"\" \"OP4\" \"abc\" \"\"");
  // The key begins with the date, so the posting of 4 March comes first. Its quantity went from
  // 10000 to 50000, that is from 1 to the 5 of the sheet.
  EXPECT_EQ(postingsOnFile().front(), imported(20240304, "01", "", "P002", "P003", 50000).raw);
}

// A disk that fills before the postings are on file: none is said imported and the rows stay.
TEST(PostingsImport, PostingsAFullDiskLosesAreNotImportedAndStayListed) {
  // Installed before the drive and the form's files are set up, so that their writes can be made
  // to fail later.
  faults::installShim();
  PostingsDrive d;
  // Both rows are of type 02 with a blank end date. The register would refuse that, but the import
  // accepts it.
  const std::string book = writeWorkbook(
      "apontamentos.xlsx", {{txt("02"), txt("05/03/2024"), txt("P001"), txt(""), txt("OP1"), num(2), txt("")},
                            {txt("02"), txt("05/03/2024"), txt("P001"), txt(""), txt("OP2"), num(1), txt("")}});
  // A Script rather than plain text, since the fault has to be switched on and off between steps
  // of one open form.
  testing::Script s;
  s.steps(load(book));
  // Set after the load, so the rows are already listed and what fails is the storing.
  s.call([] { faults::failWritesAfter(0); });
  s.steps("answer ok\nclick Bt_IMP\n");
  s.call([] {
    // Writes work again before the file is examined and before the second import.
    faults::stopFailing();
    EXPECT_TRUE(postingsOnFile().empty());
  });
  // No new load here: the second import can only store the rows that the failed one kept in the
  // list.
  s.steps("list Lv_Movimentos\nanswer ok\nclick Bt_IMP\n");
  const Lines got = only(play(s), {"message", "row", "error"});
  EXPECT_EQ(got, (Lines{"message 48 \"Movimentos importados: 0. Não importados: 2 (2 com erro 24 na gravação de "
                        "MOVIMTN.VLM) !!!\"",
                        "row Lv_Movimentos 1 \"02\" \"05/03/2024\" \"P001\" \"\" \"OP1\" \"2,0000\" \"\"",
                        "row Lv_Movimentos 2 \"02\" \"05/03/2024\" \"P001\" \"\" \"OP2\" \"1,0000\" \"\"",
                        "message 64 \"Movimentos importados com sucesso !!!\""}));
  EXPECT_EQ(postingsOnFile().size(), 2u);
}

TEST(PostingsImport, LoadsThatFindNothingSaySoAndVoltarDropsTheRows) {
  PostingsDrive d;
  // The first type cell is blank, so the load stops before it has taken a row.
  const std::string empty = writeWorkbook("vazia.xlsx", {{txt(""), txt("05/03/2024"), txt("P001")}});
  const std::string book =
      writeWorkbook("apontamentos.xlsx",
                    {{txt("02"), txt("05/03/2024"), txt("P001"), txt(""), txt("OP1"), num(2), txt("06/03/2024")}});
  // Bt_Conf is clicked five times in one open form. The first two, with no file chosen and after a
  // cancelled dialog, give no message; the missing file and the empty sheet give one each; the
  // last loads a row, which enables Bt_IMP until Bt_VOL drops it.
  const Lines got = only(play(kOpen +
                              "click Bt_Conf\n"  // nothing chosen: nothing happens
                              "file -\nclick Bt_Pesq\nshow Ds_NOMEARQ\nclick Bt_Conf\n"     // dialog cancelled
                              "file sumiu.xlsx\nclick Bt_Pesq\nanswer ok\nclick Bt_Conf\n"  // not there
                              "file " +
                              empty +
                              "\nclick Bt_Pesq\nanswer ok\nclick Bt_Conf\nstate Bt_IMP\n"
                              "file " +
                              book +
                              "\nclick Bt_Pesq\nclick Bt_Conf\nstate Bt_IMP\nkey Bt_VOL Enter\nlist Lv_Movimentos\n"
                              "state Bt_IMP\nstate Bt_VOL\n"
                              "click Bt_Info\nstate Frm_Info\nclick Bt_VOL1\nstate Frm_Info\n"),
                         {"message", "state", "show", "row"});
  // The absence of any row line is part of the check: the list taken after Bt_VOL must be empty.
  EXPECT_EQ(got,
            (Lines{"show Ds_NOMEARQ \"\"", "message 48 \"Planilha não encontrada !!!\"",
                   "message 48 \"Nenhum movimento encontrado !!!\"", "state Bt_IMP visible disabled",
                   "state Bt_IMP visible enabled", "state Bt_IMP visible disabled", "state Bt_VOL visible disabled",
                   "state Frm_Info visible enabled", "state Frm_Info hidden enabled"}));
  EXPECT_TRUE(postingsOnFile().empty());
}

TEST(PostingsImport, AMissingPostingsFileClosesTheForm) {
  PostingsDrive d;
  // The drive has already created the file, so it is removed here, before the form tries to open
  // it.
  std::filesystem::remove(dataFilePath("MOVIMTN"));
  // The answer precedes the open step because the message appears while the form is still opening.
  EXPECT_EQ(only(play("answer ok\n" + kOpen), {"form", "message"}),
            (Lines{"form \"06-Postings-Imp-Excel\" opened", "message 16 \"Arquivo MOVIMTN Inexistente !!!\"",
                   "form \"06-Postings-Imp-Excel\" closed"}));
}

}  // namespace
}  // namespace vlm::postings::test
