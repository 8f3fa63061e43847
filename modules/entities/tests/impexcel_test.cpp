// The import from a workbook as a user drives it: the rows read down to the first blank column A,
// the records stored byte for byte, rows that would give unusable keys, rows another workstation
// holds, and workbooks that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/data/datafiles.h"
#include "common/records/faultvfs.h"
#include "common/records/paths.h"
#include "common/text/text.h"
#include "modules/entities/tests/entitiestest.h"

namespace vlm::entities::test {
namespace {

// Steps are joined as plain text, one to a line, so each piece must end with a newline.
const char* const kOpen = "open 05-Entities-Imp-Excel 05-Entities.DLL\n";

// The path is given before the click on Bt_Pesq that asks for it; Bt_Conf then starts the load.
std::string load(const std::string& file) { return "file " + file + "\nclick Bt_Pesq\nclick Bt_Conf\n"; }

Lines rows(const Lines& lines) { return only(lines, {"row Lv_Participantes"}); }

TEST(ParticipantsSheetImport, ReadsDownToTheFirstBlankColumnA) {
  EntitiesDrive d;
  // Row 5 has a blank column A but a filled document, which shows that column A alone ends the
  // data. The valid row after it must stay unread.
  const std::string book =
      writeWorkbook("parts.xlsx", {{txt("F"), txt("12345678909"), txt("Beta"), txt("Rua B"), num(12)},
                                   {txt("J"), num(12345678000195), txt("Alfa")},
                                   {txt("X"), txt("abc"), txt("")},  // listed as read: nothing is tested on loading
                                   {txt(""), txt("11222333000181"), txt("Depois do fim")},
                                   {txt("J"), txt("11222333000181"), txt("Nunca lida")}});
  Lines got = play(std::string(kOpen) + load(book) +
                   "show Ds_NOMEARQ\nlist Lv_Participantes\nstate Bt_IMP\n"
                   "state Bt_VOL\nitemshow L-LINK\n");
  // Cells come back as text whatever their kind in the workbook: the number 12 is listed as "12"
  // and the fourteen-digit number without exponent or decimals.
  EXPECT_EQ(rows(got), (Lines{"row Lv_Participantes 1 \"F\" \"12345678909\" \"Beta\" \"Rua B\" \"12\" \"\" \"\" \"\" "
                              "\"\" \"\" \"\"",
                              "row Lv_Participantes 2 \"J\" \"12345678000195\" \"Alfa\" \"\" \"\" \"\" \"\" \"\" \"\" "
                              "\"\" \"\"",
                              "row Lv_Participantes 3 \"X\" \"abc\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\""}));
  // Messages and errors are filtered in too, so the load must have shown neither.
  EXPECT_EQ(only(got, {"state", "message", "error"}),
            (Lines{"state Bt_IMP visible enabled", "state Bt_VOL visible enabled"}));
  // The load ended at the blank row, whose column A is left in L-LINK-TEXTO.
  EXPECT_EQ(only(got, {"item"}), Lines{"item L-LINK \"" + std::string(332, ' ') + "\""});
}

TEST(ParticipantsSheetImport, ImportStoresTheRowsByteForByte) {
  EntitiesDrive d;
  // Same key as the last two rows of the workbook, with a SUFRAMA code and a reserve that the
  // replacement must wipe out.
  writeParticipants({participant({'J', 12345678000195, "Antigo", "", "", "", "", "", "SUF", 0, 0, "RESERVA"})});
  // Ten characters more than the name field holds; the record expected below has 60.
  const std::string longName(70, 'N');
  // The third and fourth rows give one key: a small "j" with a punctuated CNPJ, and "J" with bare
  // digits. The IBGE code comes once as a number and once as text, and both must store 3550308.
  const std::string book = writeWorkbook(
      "parts.xlsx", {{txt("F"), txt("12345678909"), txt(longName), txt("Rua das Acácias"), txt("12"), txt(" Fundos"),
                      txt("Centro"), num(3550308), num(1058), txt("123456789"), txt("ISENTO")},
                     {txt("F"), num(1234567890), txt("Número sem o zero")},  // a number cell that lost its leading zero
                     {txt("j"), txt("12.345.678/0001-95"), txt("Primeira linha")},
                     {txt("J"), txt("12345678000195"), txt("Segunda linha"), txt(""), txt(""), txt(""), txt(""),
                      txt("3550308"), txt("")}});
  Lines got = only(play(std::string(kOpen) + load(book) +
                        "answer ok\nclick Bt_IMP\nlist Lv_Participantes\n"
                        "state Bt_IMP\nstate Bt_VOL\n"),
                   {"message", "row", "state", "error"});
  // No row line is expected: all rows were stored, so the list is empty and both buttons are
  // disabled.
  EXPECT_EQ(got, (Lines{"message 64 \"Registros importados com sucesso !!!\"", "state Bt_IMP visible disabled",
                        "state Bt_VOL visible disabled"}));
  Party beta{'F',      12345678909, std::string(60, 'N'), "Rua das Acácias", "12", " Fundos",
             "Centro", "ISENTO",    "123456789",          3550308,           1058};
  // The number 1234567890 has ten digits and is stored as the CPF 01234567890.
  Party semZero{'F', 1234567890, "Número sem o zero"};
  // The later row of one key is what remains, and the reserve is blank again.
  Party alfa{'J', 12345678000195, "Segunda linha", "", "", "", "", "", "", 3550308, 0};
  // Records are compared in key order, not workbook order: F before J, and 01234567890 before
  // 12345678909.
  EXPECT_EQ(participantsOnFile(), raw({participant(semZero), participant(beta), participant(alfa)}));
}

TEST(ParticipantsSheetImport, RowsNotStoredStayListedAndAreCounted) {
  EntitiesDrive d;
  writeParticipants({participant({'J', 11222333000181, "Travado"})});
  // One row for each outcome: stored, wrong type, a CPF of twelve digits, and a record held by
  // someone else.
  const std::string book = writeWorkbook("parts.xlsx", {{txt("J"), txt("12345678000195"), txt("Novo")},
                                                        {txt("X"), txt("12345678909"), txt("Tipo errado")},
                                                        {txt("F"), txt("123456789012"), txt("CPF comprido")},
                                                        {txt("J"), txt("11222333000181"), txt("Travado")}});
  // Declared outside the script so that its lock lasts through the whole import, until CloseFile
  // below.
  IndexedFile other(files::PARTITN());
  testing::Script s;
  // Runs before the program opens, so the record is already held when the import reaches it.
  s.call([&] {
    EXPECT_TRUE(other.OpenUpdate().ok());
    // Only the type and document matter here, as the read goes by key.
    data::ParticipantRecord area = participant({'J', 11222333000181});
    ASSERT_EQ(other.ReadByKey(area.raw).str(), "00");
  });
  // The state is asked twice: after the import, with three rows left to retry, and after Bt_VOL,
  // which empties the list and disables the button.
  s.steps(std::string(kOpen) + load(book) +
          "answer ok\nclick Bt_IMP\nlist Lv_Participantes\nstate Bt_IMP\n"
          "click Bt_VOL\nlist Lv_Participantes\nstate Bt_IMP\n");
  Lines got = only(play(s), {"message", "row", "state", "error"});
  // The other handle is closed before the file is read back for the comparison.
  other.CloseFile();
  // The rows left are renumbered from 1: rows 2, 3 and 4 of the first list are now 1, 2 and 3. The
  // total of 3 is the sum of the three reasons in brackets.
  EXPECT_EQ(got, (Lines{"message 48 \"Participantes importados: 1. Não importados: 3 (1 com tipo diferente de F e J, "
                        "1 com CPF/CNPJ inválido, 1 sendo acessado(s) por outro usuário) !!!\"",
                        "row Lv_Participantes 1 \"X\" \"12345678909\" \"Tipo errado\" \"\" \"\" \"\" \"\" \"\" \"\" "
                        "\"\" \"\"",
                        "row Lv_Participantes 2 \"F\" \"123456789012\" \"CPF comprido\" \"\" \"\" \"\" \"\" \"\" "
                        "\"\" \"\" \"\"",
                        "row Lv_Participantes 3 \"J\" \"11222333000181\" \"Travado\" \"\" \"\" \"\" \"\" \"\" \"\" "
                        "\"\" \"\"",
                        "state Bt_IMP visible enabled", "state Bt_IMP visible disabled"}));
  EXPECT_EQ(participantsOnFile(),
            raw({participant({'J', 11222333000181, "Travado"}), participant({'J', 12345678000195, "Novo"})}));
}

// A disk that fills before the participants are on file: none is said imported and the rows stay.
TEST(ParticipantsSheetImport, RowsAFullDiskLosesAreNotImportedAndStayListed) {
  // Installed before the drive creates its first file.
  faults::installShim();
  EntitiesDrive d;
  const std::string book = writeWorkbook(
      "parts.xlsx", {{txt("J"), txt("12345678000195"), txt("Um")}, {txt("J"), txt("11222333000181"), txt("Dois")}});
  testing::Script s;
  s.steps(std::string(kOpen) + load(book));
  // Set only after the load, so that the failure falls on the import's writes; 0 lets no write
  // through.
  s.call([] { faults::failWritesAfter(0); });
  s.steps("answer ok\nclick Bt_IMP\n");
  // Writing must work again before the second import, and the file is checked in between to show
  // that nothing of the first try remained.
  s.call([] {
    faults::stopFailing();
    EXPECT_TRUE(participantsOnFile().empty());
  });
  // The second click uses the rows still listed, without loading the workbook again.
  s.steps("list Lv_Participantes\nanswer ok\nclick Bt_IMP\n");
  Lines got = only(play(s), {"message", "row", "error"});
  EXPECT_EQ(got,
            (Lines{"message 48 \"Participantes importados: 0. Não importados: 2 (2 com erro 24 na gravação de "
                   "PARTITN.VLM) !!!\"",
                   "row Lv_Participantes 1 \"J\" \"12345678000195\" \"Um\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\"",
                   "row Lv_Participantes 2 \"J\" \"11222333000181\" \"Dois\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\"",
                   "message 64 \"Registros importados com sucesso !!!\""}));
  // In key order "Dois" comes first, though it was the second row of the workbook.
  EXPECT_EQ(participantsOnFile(),
            raw({participant({'J', 11222333000181, "Dois"}), participant({'J', 12345678000195, "Um"})}));
}

TEST(ParticipantsSheetImport, WorkbooksThatGiveNoRows) {
  EntitiesDrive d;
  // Row 2 is the first data row and its column A is blank, so the load ends at once although the
  // other cells are filled.
  const std::string empty = writeWorkbook("vazia.xlsx", {{txt(""), txt("12345678909"), txt("Sem tipo")}});
  // Plain text under an .xlsx name, to show that the content is judged and not the extension.
  std::ofstream(driveRoot() + "/texto.xlsx") << "isto não é uma planilha";
  struct Case {
    std::string steps;
    Lines said;
  } cases[] = {
      {"click Bt_Conf\n", {}},  // no workbook chosen: nothing happens
      {"file -\nclick Bt_Pesq\nclick Bt_Conf\n", {}},
      {load(empty), {"message 48 \"Nenhum registro encontrado !!!\""}},
      {load("texto.xlsx"), {"message 48 \"Planilha danificada ou em formato não reconhecido !!!\""}},
      {load("sumiu.xlsx"), {"message 48 \"Planilha não encontrada !!!\""}},
  };
  // Every case opens the program anew and ends with `close`, so none depends on the one before.
  for (const Case& c : cases) {
    Lines said = c.said;
    // Common to all cases: with no rows listed, Bt_IMP stays disabled.
    said.push_back("state Bt_IMP visible disabled");
    // The answer is queued ahead of the steps, since a message may come up during Bt_Conf. Rows
    // are filtered in as well, so any listed row fails the case.
    EXPECT_EQ(only(play(std::string(kOpen) + "answer ok\n" + c.steps + "state Bt_IMP\nlist Lv_Participantes\nclose\n"),
                   {"message", "row", "state", "error"}),
              said)
        << c.steps;
  }
}

TEST(ParticipantsSheetImport, PathsLongerThanTheDisplayAreUsedWhole) {
  EntitiesDrive d;
  // 246 characters in all, split in a folder and a file so that neither name is too long for the
  // file system.
  const std::string name = std::string(120, 'a') + "/" + std::string(120, 'b') + ".xlsx";
  writeWorkbook(name, {{txt("J"), txt("12345678000195"), txt("Alfa")}});
  Lines got = only(play(std::string(kOpen) + load(name) + "answer ok\nclick Bt_IMP\n"), {"message", "error"});
  // Success alone is not enough, as a shortened path would give "Planilha não encontrada !!!" at
  // the load; the record on file is checked next.
  EXPECT_EQ(got, Lines{"message 64 \"Registros importados com sucesso !!!\""});
  EXPECT_EQ(participantsOnFile(), raw({participant({'J', 12345678000195, "Alfa"})}));
}

TEST(ParticipantsSheetImport, FormatPanelShowsAndHides) {
  EntitiesDrive d;
  Lines got = only(play(std::string(kOpen) + "state Frm_Info\nclick Bt_Info\nstate Frm_Info\nshow CmFrame93\n"
                                             "click Bt_VOL1\nstate Frm_Info\n"),
                   {"state", "show", "error"});
  // The panel starts hidden, Bt_Info shows it and Bt_VOL1 hides it again; it stays enabled
  // throughout.
  EXPECT_EQ(got, (Lines{"state Frm_Info hidden enabled", "state Frm_Info visible enabled",
                        "show CmFrame93 \" Preencher a segunda coluna com CPF\"", "state Frm_Info hidden enabled"}));
}

// The row counter has six digits: rows past 999,999 are not read. The load says how many it leaves
// out and the import counts them as not imported.
TEST(ParticipantsSheetImport, RowsPastTheLastRowReadAreToldAndNeverImportedAsASuccess) {
  EntitiesDrive d;
  // The 1,000,004 data rows fill sheet rows 2 to 1,000,005, so six lie past row 999,999. The
  // function receives the sheet row, and 2 is the first.
  const std::string book = moduletest::writeWorkbook("milhao.xlsx", "Participantes", {"F/J"}, 1'000'004, [](int row) {
    if (row == 2) return std::vector<Cell>{txt("J"), txt("12345678000195"), txt("Alfa")};
    if (row == 3) return std::vector<Cell>{txt("J"), txt("11222333000181"), txt("Beta")};
    // "X" keeps column A filled, so the load does not end early, and is refused as a type, so only
    // the first two rows can be stored.
    return std::vector<Cell>{txt("X")};
  });
  // Two answers are needed: one for the warning during the load and one for the closing message of
  // the import.
  Lines got = only(play(std::string(kOpen) + "answer ok\n" + load(book) + "state Bt_IMP\nanswer ok\nclick Bt_IMP\n"),
                   {"message", "state"});
  // Rows 2 to 999,999 are 999,998; less the two stored, 999,996 are refused by type, and the six
  // past the limit bring the total to 1,000,002.
  EXPECT_EQ(got, (Lines{"message 48 \"Linhas da planilha além da linha 999999 que NÃO serão importadas: 6 !!!\"",
                        "state Bt_IMP visible enabled",
                        "message 48 \"Participantes importados: 2. Não importados: 1000002 (999996 com tipo diferente "
                        "de F e J, 6 além da linha 999999) !!!\""}));
  EXPECT_EQ(participantsOnFile().size(), 2u);
}

}  // namespace
}  // namespace vlm::entities::test
