// The import from the ERP's customers and suppliers as a user drives it: the choices, the rows
// listed, the records stored byte for byte, a load stopped at a lock, and imports that could not
// store every row.
#include <gtest/gtest.h>

#include "common/data/datafiles.h"
#include "common/records/faultvfs.h"
#include "common/text/text.h"
#include "modules/entities/tests/entitiestest.h"

namespace vlm::entities::test {
namespace {

const char* const kOpen = "open 05-Entities-Imp-ZEP 05-Entities.DLL\n";

// Serves both ERP record types, which share these setters. Both document fields start as zeros and
// the one the type calls for is then filled. The type is compared in upper case, so "f" fills the
// CPF, while a blank or "X" leaves both at zero.
template <class Party>
Party zepParty(const char* code, const char* type, const char* document, const char* name) {
  Party p;
  p.setCodigo(code);
  p.setText(Party::CHAVEALT1, code);  // the unique alternate key
  p.setTipopes(type);
  p.setCodcnpj("00000000000000");
  p.setCodicpf("00000000000");
  if (upper(type) == "J") p.setCodcnpj(document);
  if (upper(type) == "F") p.setCodicpf(document);
  p.setRazasoc(cp1252(name));
  p.setNnumero("00000");
  p.setCodpais("0000");
  p.setCodibge("0000000");
  p.setInativo("N");
  p.setBloquei("N");
  return p;
}
data::zep::ZepCliente cliente(const char* code, const char* type, const char* document, const char* name,
                              const char* inativo = "N", const char* bloquei = "N") {
  data::zep::ZepCliente c = zepParty<data::zep::ZepCliente>(code, type, document, name);
  c.setInativo(inativo);
  c.setBloquei(bloquei);
  c.setCodisuf("000000000");
  return c;
}
data::zep::ZepFornece fornecedor(const char* code, const char* type, const char* document, const char* name,
                                 const char* inativo = "N", const char* bloquei = "N") {
  data::zep::ZepFornece f = zepParty<data::zep::ZepFornece>(code, type, document, name);
  f.setInativo(inativo);
  f.setBloquei(bloquei);
  return f;
}

// The rows listed, as `list` prints them.
Lines listed(const Lines& lines) {
  // Drops the messages and states of the same run, so that rows can be compared by themselves.
  Lines out;
  for (const std::string& l : only(lines, {"row Lv_Participantes"})) out.push_back(l);
  return out;
}

// Columns after the name hold what the helpers' defaults list as. An address number or CODISUF
// made of zeros comes out empty, while the municipality and country codes keep their zeros.
std::string row(int n, const char* type, const char* document, const char* name) {
  return "row Lv_Participantes " + std::to_string(n) + " \"" + type + "\" \"" + document + "\" \"" + name +
         "\" \"\" \"\" \"\" \"\" \"0000000\" \"0000\" \"\" \"\"";
}

// Customers are listed before suppliers under one running number. The blank type and the "X" are
// in neither list, whatever is chosen, and the lower-case "f" is listed as F.
TEST(ParticipantsZepImport, ChoicesPickTheRowsListed) {
  const std::vector<data::zep::ZepCliente> clientes = {
      cliente("000001", "J", "12345678000195", "Cliente ativo"),
      cliente("000002", "F", "12345678909", "Cliente inativo bloqueado", "S", "S"),
      cliente("000003", " ", "11111111111", "Sem tipo"),
      cliente("000004", "f", "52998224725", "Cliente em minúsculas", "S", "N"),
  };
  const std::vector<data::zep::ZepFornece> fornecedores = {
      fornecedor("000001", "J", "11222333000181", "Fornecedor bloqueado", "N", "S"),
      fornecedor("000002", "X", "11222333000181", "Tipo estranho"),
  };
  // The two pairs of choices narrow the list together. Inactive with blocked leaves customer
  // 000002 alone, because 000004 is inactive but not blocked and supplier 000001 is blocked but
  // active. Not choosing in a pair lets both of its values through.
  struct Case {
    const char* choices;
    Lines rows;
  } cases[] = {
      {"",
       {row(1, "J", "12345678000195", "Cliente ativo"), row(2, "F", "12345678909", "Cliente inativo bloqueado"),
        row(3, "F", "52998224725", "Cliente em minúsculas"), row(4, "J", "11222333000181", "Fornecedor bloqueado")}},
      {"click Rbt_FOR\n", {row(1, "J", "11222333000181", "Fornecedor bloqueado")}},
      {"click Rbt_CLI\nclick Rbt_Ativos\n", {row(1, "J", "12345678000195", "Cliente ativo")}},
      {"click Rbt_Inativos\nclick Rbt_Bloqueados\n", {row(1, "F", "12345678909", "Cliente inativo bloqueado")}},
      {"click Rbt_Desbloqueados\n",
       {row(1, "J", "12345678000195", "Cliente ativo"), row(2, "F", "52998224725", "Cliente em minúsculas")}},
  };
  for (const Case& c : cases) {
    EntitiesDrive d;
    // The same two files are written for each case, so a difference in the rows comes from the
    // clicks.
    writeZep(clientes, fornecedores);
    Lines got = play(std::string(kOpen) + c.choices +
                     "click Bt_CARREGA\nstate Frm_Participantes\nstate Frm_Config\n"
                     "list Lv_Participantes\n");
    EXPECT_EQ(listed(got), c.rows) << c.choices;
    // A load that finds rows moves the user on: the list frame opens and the choices are locked.
    // No message is expected in any of the cases.
    EXPECT_EQ(only(got, {"state", "message", "error"}),
              (Lines{"state Frm_Participantes visible enabled", "state Frm_Config visible disabled"}))
        << c.choices;
  }
}

// One document is in the file already, again among the customers and once more among the
// suppliers. The rows are stored in list order and each replaces the record with its key, so the
// supplier, listed last, is what remains.
TEST(ParticipantsZepImport, ImportStoresEveryListedRowAndSuppliersWinOverCustomers) {
  EntitiesDrive d;
  // The CODISUF and the reserve are filled so that the final comparison shows neither survives the
  // replacement.
  Party old{'J', 12345678000195, "Antigo", "", "", "", "", "", "SUF000001", 0, 0, "RESERVA ANTIGA"};
  writeParticipants({participant(old)});

  data::zep::ZepCliente both = cliente("000001", "J", "12345678000195", "Como cliente");
  // Listed with the customer row, but absent from the final record: the supplier's row replaces
  // the whole record instead of merging with it.
  both.setCodisuf("123456789");
  // Ten digits and a trailing blank, as a CPF that lost its leading zero. The list shows
  // 1234567890 and the key gets 01234567890.
  data::zep::ZepCliente full = cliente("000002", "F", "1234567890 ", "Fulano de Tal");
  full.setEnderec("Rua das Flores, 1000");
  full.setNnumero("00012");
  full.setComplem("Casa 2");
  full.setNbairro(cp1252("Jardim São Paulo"));
  full.setCodibge("3550308");
  full.setCodpais("1058");
  // Seventeen digits, listed in full and cut to the first 14, 12345678901234, when stored.
  full.setInscric("12345678901234567");
  data::zep::ZepFornece supplier = fornecedor("000009", "J", "12345678000195", "Como fornecedor");
  // The punctuation goes while the row is being loaded: the list already shows 1122233344.
  supplier.setInscric("11.222-333/44");
  writeZep({both, full}, {supplier});

  // The list is asked for twice. The second time, after the import, it yields no rows and its
  // frame is disabled, so the expected lines hold three rows and not six.
  Lines got = only(play(std::string(kOpen) + "click Bt_CARREGA\nlist Lv_Participantes\nanswer ok\nclick CmCommand8\n"
                                             "state Frm_Participantes\nlist Lv_Participantes\n"),
                   {"row", "message", "state", "error"});
  EXPECT_EQ(got,
            (Lines{"row Lv_Participantes 1 \"J\" \"12345678000195\" \"Como cliente\" \"\" \"\" \"\" \"\" "
                   "\"0000000\" \"0000\" \"123456789\" \"\"",
                   "row Lv_Participantes 2 \"F\" \"1234567890\" \"Fulano de Tal\" "
                   "\"Rua das Flores, 1000\" \"00012\" \"Casa 2\" \"Jardim São Paulo\" "
                   "\"3550308\" \"1058\" \"\" \"12345678901234567\"",
                   "row Lv_Participantes 3 \"J\" \"12345678000195\" \"Como fornecedor\" \"\" \"\" \"\" \"\" "
                   "\"0000000\" \"0000\" \"\" \"1122233344\"",
                   "message 64 \"Registros importados com sucesso !!!\"", "state Frm_Participantes visible disabled"}));
  Party fulano{'F',
               1234567890,
               "Fulano de Tal",
               "Rua das Flores, 1000",
               "00012",
               "Casa 2",
               "Jardim São Paulo",
               "12345678901234",
               "",
               3550308,
               1058};
  Party fornecedorParty{'J', 12345678000195, "Como fornecedor", "", "", "", "", "1122233344"};
  // In key order the F record comes before the J one. Two records are left from three rows and one
  // old record.
  EXPECT_EQ(participantsOnFile(), raw({participant(fulano), participant(fornecedorParty)}));
}

TEST(ParticipantsZepImport, NothingToListOrAMissingFile) {
  {
    EntitiesDrive d;
    // The one customer is inactive and the choice below asks for active ones, so the load reads a
    // record and still has nothing to list.
    writeZep({cliente("000001", "J", "12345678000195", "Inativo", "S")}, {});
    Lines got = play(std::string(kOpen) +
                     "click Rbt_Ativos\nanswer ok\nclick Bt_CARREGA\nstate Bt_CARREGA\n"
                     "state Frm_Participantes\n");
    EXPECT_EQ(only(got, {"message", "state", "error"}),
              (Lines{"message 48 \"Registros inexistentes !!!\"", "state Bt_CARREGA visible enabled",
                     "state Frm_Participantes visible disabled"}));
  }
  // Either file missing is enough to refuse the form, even when the other one is there.
  for (const char* missing : {"CLIENTE", "FORNECE"}) {
    EntitiesDrive d;
    writeZep({}, {}, {missing});
    // The answer is queued before the opening because the message appears while the form is still
    // opening, before another step could run.
    EXPECT_EQ(only(play(std::string("answer ok\n") + kOpen), {"message", "form", "error"}),
              (Lines{"form \"05-Entities-Imp-ZEP\" opened",
                     std::string("message 16 \"Arquivo ") + missing + " Inexistente !!!\"",
                     "form \"05-Entities-Imp-ZEP\" closed"}));
  }
}

// The first customer is read before the load meets the lock on the second. It must not be listed
// after the load is given up, nor appear twice when the load is repeated.
TEST(ParticipantsZepImport, LoadStoppedAtALockListsNothingAndTheNextStartsAfresh) {
  EntitiesDrive d;
  writeZep({cliente("000001", "J", "12345678000195", "Primeiro"), cliente("000002", "J", "11222333000181", "Segundo")},
           {});
  IndexedFile erp(data::zep::CLIENTE(), data::zep::kClientePath);
  testing::Script s;
  // Runs as a step of the script, before the form opens. Reading by key in a file opened for
  // update leaves the record locked for others.
  s.call([&] {
    EXPECT_TRUE(erp.OpenUpdate().ok());
    data::zep::ZepCliente area;
    area.setCodigo("000002");
    ASSERT_EQ(erp.ReadByKey(area.raw).str(), "00");
  });
  // The first answer declines to try the locked record again, and the second closes the notice
  // that the load was interrupted.
  s.steps(std::string(kOpen) +
          "answer no\nanswer ok\nclick Bt_CARREGA\nlist Lv_Participantes\nstate Bt_CARREGA\n"
          "state Frm_Participantes\n");
  // With the lock gone, the same form loads again without being reopened.
  s.call([&] { erp.UnlockRecord(); });
  s.steps("click Bt_CARREGA\nlist Lv_Participantes\n");
  Lines got = only(play(s), {"message", "row", "state", "error"});
  erp.CloseFile();
  // No row stands between the interruption and the second load, whose numbering starts at 1.
  EXPECT_EQ(got, (Lines{"message 36 \"Registro sendo acessado. Tenta novamente ?\"",
                        "message 48 \"Carga de participantes interrompida !!!\"", "state Bt_CARREGA visible enabled",
                        "state Frm_Participantes visible disabled", row(1, "J", "12345678000195", "Primeiro"),
                        row(2, "J", "11222333000181", "Segundo")}));
}

// Three rows with three fates: one is stored, one meets a locked record and one has no CNPJ. Those
// not stored stay listed, numbered from 1 again, so the user can import once more when the lock is
// gone.
TEST(ParticipantsZepImport, RowsNotStoredStayListedAndAreCounted) {
  EntitiesDrive d;
  // Has to be on file beforehand, since the other handle can lock only a record that exists.
  writeParticipants({participant({'J', 11222333000181, "Travado"})});
  writeZep({cliente("000001", "J", "12345678000195", "Novo"), cliente("000002", "J", "11222333000181", "Travado"),
            cliente("000003", "J", "              ", "Sem CNPJ")},
           {});
  IndexedFile other(files::PARTITN());
  testing::Script s;
  s.call([&] {
    EXPECT_TRUE(other.OpenUpdate().ok());
    // Just the key matters here; the read is by key.
    data::ParticipantRecord area = participant({'J', 11222333000181});
    ASSERT_EQ(other.ReadByKey(area.raw).str(), "00");
  });
  // The import does not ask whether to try a locked record again, as the load does. It counts the
  // row and goes on to the next, so the single answer closes the final message.
  s.steps(std::string(kOpen) +
          "click Bt_CARREGA\nanswer ok\nclick CmCommand8\nlist Lv_Participantes\n"
          "state Frm_Participantes\n");
  // Closing the file gives up the lock as well, so the second import can store "Travado".
  s.call([&] { other.CloseFile(); });
  s.steps("answer ok\nclick CmCommand8\nlist Lv_Participantes\nclick CmCommand9\nstate Frm_Config\n");
  Lines got = only(play(s), {"message", "row", "state", "error"});
  // Each message counts its own run. The second says 1 stored, not 2, because the row stored
  // earlier had already left the list.
  EXPECT_EQ(got, (Lines{"message 48 \"Participantes importados: 1. Não importados: 2 (1 com CPF/CNPJ inválido, "
                        "1 sendo acessado(s) por outro usuário) !!!\"",
                        row(1, "J", "11222333000181", "Travado"), row(2, "J", "", "Sem CNPJ"),
                        "state Frm_Participantes visible enabled",
                        "message 48 \"Participantes importados: 1. Não importados: 1 (1 com CPF/CNPJ inválido) !!!\"",
                        row(1, "J", "", "Sem CNPJ"), "state Frm_Config visible enabled"}));
  EXPECT_EQ(participantsOnFile(),
            raw({participant({'J', 11222333000181, "Travado"}), participant({'J', 12345678000195, "Novo"})}));
}

TEST(ParticipantsZepImport, RowsAFullDiskLosesAreNotImportedAndStayListed) {
  // Put in place before the drive is created and the ERP files are written.
  faults::installShim();
  EntitiesDrive d;
  writeZep({cliente("000001", "J", "12345678000195", "Novo"), cliente("000002", "J", "11222333000181", "Outro")}, {});
  testing::Script s;
  s.steps(std::string(kOpen) + "click Bt_CARREGA\n");
  // Set once the list is loaded, so that the import's own writes are the ones to fail, from the
  // first on.
  s.call([] { faults::failWritesAfter(0); });
  s.steps("answer ok\nclick CmCommand8\n");
  // Writing works again before the file is looked at, and neither of the two records may have
  // reached it.
  s.call([] {
    faults::stopFailing();
    EXPECT_TRUE(participantsOnFile().empty());
  });
  s.steps("list Lv_Participantes\nanswer ok\nclick CmCommand8\n");
  Lines got = only(play(s), {"message", "row", "error"});
  // The lost writes come back as status 24, which is worded like any other failed status. Both
  // rows are still listed, and the second import stores them without a new load.
  EXPECT_EQ(got, (Lines{"message 48 \"Participantes importados: 0. Não importados: 2 (2 com erro 24 na gravação de "
                        "PARTITN.VLM) !!!\"",
                        row(1, "J", "12345678000195", "Novo"), row(2, "J", "11222333000181", "Outro"),
                        "message 64 \"Registros importados com sucesso !!!\""}));
  EXPECT_EQ(participantsOnFile().size(), 2u);
}

}  // namespace
}  // namespace vlm::entities::test
