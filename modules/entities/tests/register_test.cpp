// The participants register as a user drives it: opening and the start key, include with the
// check-digit question and the key-only record, alter under its lock, save checks, delete, browse,
// search, the import panel and the municipality-code page; records byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/data/datafiles.h"
#include "common/items/items.h"
#include "common/records/paths.h"
#include "modules/entities/tests/entitiestest.h"

namespace vlm::entities::test {
namespace {

const char* const kOpen = "open 05-Entities 05-Entities.DLL\n";

// These four documents have right check digits, so confirming one raises no question. By key the
// order is Beta, Delta, Gama, Alfa, nothing like the order of the names, which lets a test tell
// which of the two a list or a move follows.
const Party kAlfa{
    'J', 12345678000195, "ALFA INDÚSTRIA LTDA", "Rua A", "100", "Galpão 2", "Centro", "123456", "", 3550308, 1058};
const Party kBeta{'F', 12345678909, "Beta da Silva"};
const Party kGama{'J', 11222333000181, "GAMA COMÉRCIO"};
const Party kDelta{'F', 52998224725, "Delta Souza"};

// The toolbar of a register that is only browsing, in the form the `buttons` step prints it. Tests
// that leave an include, a change, a refusal or the import panel compare with it to show that the
// form is back at rest.
Lines browseButtons() {
  return {"button 1 \"Incluir\" enabled",  "button 2 \"Alterar\" enabled", "button 3 \"Excluir\" enabled",
          "button 4 \"Anterior\" enabled", "button 5 \"Próximo\" enabled", "button 6 \"Pesquisa\" enabled",
          "button 7 \"Importar\" enabled", "button 8 \"Salvar\" disabled", "button 9 \"Cancelar\" disabled",
          "button 10 \"Sair\" enabled"};
}

// With no participants the form falls back to a legal entity and an empty document. Codes of zero
// are shown as blanks, as Beta's municipality and country are.
TEST(ParticipantsRegister, OpensOnTheLowestKeyWithTheFramesClosed) {
  const std::string steps = std::string(kOpen) +
                            "show Rbt_JUR\nshow Cm_CNPJ\nshow Ed_DOCUMEN\nshow Ed_RAZASOC\nshow Ed_CODIBGE\n"
                            "show Ed_CODPAIS\nstate Frm_KEY\nstate Frm_Dados\nstate Frm_Importa\nbuttons\n";
  struct Case {
    std::vector<Party> parties;
    Lines shown;
  } cases[] = {
      {{},
       {"show Rbt_JUR on", "show Cm_CNPJ \" CNPJ\"", "show Ed_DOCUMEN \"\"", "show Ed_RAZASOC \"\"",
        "show Ed_CODIBGE \"\"", "show Ed_CODPAIS \"\""}},
      // Every natural person comes before every legal entity.
      {{kAlfa, kBeta, kDelta},
       {"show Rbt_JUR off", "show Cm_CNPJ \" CPF\"", "show Ed_DOCUMEN \"123.456.789.09\"",
        "show Ed_RAZASOC \"Beta da Silva\"", "show Ed_CODIBGE \"\"", "show Ed_CODPAIS \"\""}},
      {{kAlfa, kGama},
       {"show Rbt_JUR on", "show Cm_CNPJ \" CNPJ\"", "show Ed_DOCUMEN \"11.222.333/0001.81\"",
        "show Ed_RAZASOC \"GAMA COMÉRCIO\"", "show Ed_CODIBGE \"\"", "show Ed_CODPAIS \"\""}},
  };
  for (const Case& c : cases) {
    EntitiesDrive d;
    // Written in the order of the case, not by key: ALFA comes first in the second case and the
    // form still opens on Beta.
    std::vector<data::ParticipantRecord> records;
    for (const Party& p : c.parties) records.push_back(participant(p));
    writeParticipants(records);
    // Expected lines must follow the order of the steps: the fields, then the three frames, then
    // the ten buttons.
    Lines expected = c.shown;
    for (const char* s :
         {"state Frm_KEY visible disabled", "state Frm_Dados visible disabled", "state Frm_Importa hidden enabled"})
      expected.push_back(s);
    for (const std::string& b : browseButtons()) expected.push_back(b);
    EXPECT_EQ(only(play(steps), {"show", "state", "button", "message", "error"}), expected);
  }
}

// Type and document are left to the opening test. The empty CODISUF is asked for too, so that a
// neighbour's value showing up in it would be noticed.
TEST(ParticipantsRegister, ShowsEveryFieldOfTheParticipant) {
  EntitiesDrive d;
  writeParticipants({participant(kAlfa)});
  Lines got = only(
      play(std::string(kOpen) + "show Ed_RAZASOC\nshow Ed_ENDEREC\nshow Ed_NNUMERO\nshow Ed_COMPLEM\nshow Ed_NBAIRRO\n"
                                "show Ed_INSCRIC\nshow Ed_CODIBGE\nshow Ed_CODPAIS\nshow Ed_CODISUF\n"),
      {"show"});
  EXPECT_EQ(got,
            (Lines{"show Ed_RAZASOC \"ALFA INDÚSTRIA LTDA\"", "show Ed_ENDEREC \"Rua A\"", "show Ed_NNUMERO \"100\"",
                   "show Ed_COMPLEM \"Galpão 2\"", "show Ed_NBAIRRO \"Centro\"", "show Ed_INSCRIC \"123456\"",
                   "show Ed_CODIBGE \"3550308\"", "show Ed_CODPAIS \"1058\"", "show Ed_CODISUF \"\""}));
}

// The caller leaves SPED at position 56 of L-LINK and the key at 161. Without that exact word the
// key is ignored and the form opens on the lowest one, as with SPEDX. A key of K sorts after the
// whole file, so nothing is found and the name stays blank.
TEST(ParticipantsRegister, OpensOnTheKeyACallerHandsOver) {
  const std::string gama = key('J', 11222333000181);
  struct Case {
    std::string link;  // steps that fill L-LINK before the opening
    const char* shown;
  } cases[] = {
      {"", "Beta da Silva"},
      {"item L-LINK 56 SPED\nitem L-LINK 161 " + gama + "\n", "GAMA COMÉRCIO"},
      // A key not on file opens on the next one in key order.
      {"item L-LINK 56 SPED\nitem L-LINK 161 J11222333000100\n", "GAMA COMÉRCIO"},
      {"item L-LINK 56 SPED\nitem L-LINK 161 K\n", ""},
      {"item L-LINK 56 SPEDX\nitem L-LINK 161 " + gama + "\n", "Beta da Silva"},
  };
  for (const Case& c : cases) {
    EntitiesDrive d;
    writeParticipants({participant(kAlfa), participant(kBeta), participant(kGama)});
    // A second opening in the same process positions on the same key.
    Lines got = only(play(c.link + kOpen + "show Ed_RAZASOC\nclose\n" + kOpen + "show Ed_RAZASOC\nbuttons\n"),
                     {"show", "button 8", "button 9"});
    // Expected twice, once for each opening.
    const std::string shown = std::string("show Ed_RAZASOC \"") + c.shown + "\"";
    EXPECT_EQ(got, (Lines{shown, shown, "button 8 \"Salvar\" disabled", "button 9 \"Cancelar\" disabled"})) << c.link;
  }
}

// An include has two stages. Confirming the key writes a record holding nothing else and keeps it
// locked, which reserves the document while the user types. Saving then fills that same record and
// frees it.
TEST(ParticipantsRegister, IncludeWritesTheKeyAtOnceAndSaveCompletesIt) {
  EntitiesDrive d;
  writeParticipants({participant(kBeta)});
  const std::string alfaKey = key('J', 12345678000195);
  testing::Script s;
  s.steps(std::string(kOpen) +
          "toolbar 1\nbuttons\nstate Frm_KEY\nstate Bt_KEY4\nset Ed_DOCUMEN 12345678000195\n"
          "click Bt_KEY\nbuttons\nstate Frm_KEY\nstate Frm_Dados\n");
  // Confirming moves the user straight to the name, the first field to fill in.
  s.step([](forms::Form& f) { EXPECT_EQ(f.GetFocus(), "Ed_RAZASOC"); });
  s.call([&] {
    // Looked at in the middle of the include: the record is on disk with its key and no name yet.
    EXPECT_EQ(participantsOnFile(), raw({participant(kBeta), participant({'J', 12345678000195})}));
    EXPECT_EQ(otherReads(alfaKey), "99");  // the new participant stays with this form until saved
  });
  s.steps(
      "set Ed_RAZASOC ALFA INDÚSTRIA LTDA\nset Ed_ENDEREC Rua A\nset Ed_NNUMERO 100\nset Ed_COMPLEM Galpão 2\n"
      "set Ed_NBAIRRO Centro\nset Ed_INSCRIC 123456\nset Ed_CODPAIS 1058\nset Ed_CODIBGE 3550308\n"
      "toolbar 8\nbuttons\nstate Frm_KEY\nstate Frm_Dados\nshow Ed_RAZASOC\n");
  Lines got = only(play(s), {"button", "state", "show", "message", "error"});
  // Three toolbars are expected in a row. Before the key is confirmed Cancelar alone is enabled,
  // after it Salvar joins in, and once saved the browsing set returns. The key frame and the data
  // frame swap at the confirmation, and both are closed after the save.
  Lines expected = {
      "button 1 \"Incluir\" disabled",  "button 2 \"Alterar\" disabled",  "button 3 \"Excluir\" disabled",
      "button 4 \"Anterior\" disabled", "button 5 \"Próximo\" disabled",  "button 6 \"Pesquisa\" disabled",
      "button 7 \"Importar\" disabled", "button 8 \"Salvar\" disabled",   "button 9 \"Cancelar\" enabled",
      "button 10 \"Sair\" disabled",    "state Frm_KEY visible enabled",  "state Bt_KEY4 visible disabled",
      "button 1 \"Incluir\" disabled",  "button 2 \"Alterar\" disabled",  "button 3 \"Excluir\" disabled",
      "button 4 \"Anterior\" disabled", "button 5 \"Próximo\" disabled",  "button 6 \"Pesquisa\" disabled",
      "button 7 \"Importar\" disabled", "button 8 \"Salvar\" enabled",    "button 9 \"Cancelar\" enabled",
      "button 10 \"Sair\" disabled",    "state Frm_KEY visible disabled", "state Frm_Dados visible enabled"};
  for (const std::string& b : browseButtons()) expected.push_back(b);
  for (const char* l : {"state Frm_KEY visible disabled", "state Frm_Dados visible disabled",
                        "show Ed_RAZASOC \"ALFA INDÚSTRIA LTDA\""})
    expected.push_back(l);
  EXPECT_EQ(got, expected);
  // Still two records: saving completed the key-only one and did not add another.
  EXPECT_EQ(participantsOnFile(), raw({participant(kBeta), participant(kAlfa)}));
  // The status goes from 99 to 00, so the save gave up the lock.
  EXPECT_EQ(otherReads(alfaKey), "00");
}

// The file starts empty. The document is typed three times because the first two are wiped on
// entering Rbt_FIS, once by a click and once by focus alone; the third is the one confirmed.
TEST(ParticipantsRegister, NaturalPersonTakesTheCpfMaskAndKey) {
  EntitiesDrive d;
  Lines got = only(play(std::string(kOpen) +
                        "toolbar 1\nset Ed_DOCUMEN 11222333000181\nclick Rbt_FIS\nshow Cm_CNPJ\nshow Ed_DOCUMEN\n"
                        "set Ed_DOCUMEN 12345678909\nfocus Rbt_FIS\nshow Ed_DOCUMEN\n"
                        "set Ed_DOCUMEN 12345678909\nshow Ed_DOCUMEN\nclick Bt_KEY\nset Ed_RAZASOC Beta da Silva\n"
                        "toolbar 8\nshow Rbt_FIS\nshow Cm_CNPJ\nshow Ed_DOCUMEN\n"),
                   {"show", "message", "error"});
  // Entering a radio again clears the document typed so far; a right CPF asks nothing.
  EXPECT_EQ(got, (Lines{"show Cm_CNPJ \" CPF\"", "show Ed_DOCUMEN \"\"", "show Ed_DOCUMEN \"\"",
                        "show Ed_DOCUMEN \"123.456.789.09\"", "show Rbt_FIS on", "show Cm_CNPJ \" CPF\"",
                        "show Ed_DOCUMEN \"123.456.789.09\""}));
  EXPECT_EQ(participantsOnFile(), raw({participant(kBeta)}));
  // The line above builds both sides with the same helper. This one spells the key out: F,
  // fourteen zeros where a CNPJ would be, then the eleven digits of the CPF.
  EXPECT_EQ(participantsOnFile()[0].substr(0, 26), "F0000000000000012345678909");
}

// A zero document is refused outright, wrong check digits are put to the user, and a document
// already on file is refused. In the expected lines, answer 1 is OK, 6 is Yes and 7 is No.
TEST(ParticipantsRegister, KeyConfirmationRefusesZeroWrongAndExistingDocuments) {
  // For the last part of the test: a document with wrong check digits that is already on file, so
  // that both objections apply to it at once.
  const data::ParticipantRecord wrongOnFile = participant({'J', 12345678000199, "ERRADO"});
  struct Case {
    const char* steps;
    Lines said;
    bool keyOnly;  // the key-only record of 12345678000199 was written
  } cases[] = {
      {"clear Ed_DOCUMEN\nanswer ok\nclick Bt_KEY\n", {"message 16 \"CNPJ inválido !!!\""}, false},
      {"click Rbt_FIS\nanswer ok\nclick Bt_KEY\n", {"message 16 \"CPF inválido !!!\""}, false},
      {"set Ed_DOCUMEN 12345678000199\nanswer no\nclick Bt_KEY\n",
       {"message 292 \"CNPJ Inválido. Aceita ?\"", "answer 7"},
       false},
      {"click Rbt_FIS\nset Ed_DOCUMEN 12345678900\nanswer no\nclick Bt_KEY\n",
       {"message 292 \"CPF Inválido. Aceita ?\"", "answer 7"},
       false},
      {"set Ed_DOCUMEN 12345678000199\nanswer yes\nclick Bt_KEY\n",
       {"message 292 \"CNPJ Inválido. Aceita ?\"", "answer 6"},
       true},
      {"set Ed_DOCUMEN 12345678000195\nanswer ok\nclick Bt_KEY\n",
       {"message 16 \"Registro já existente !!!\"", "answer 1"},
       false},
  };
  for (const Case& c : cases) {
    EntitiesDrive d;
    writeParticipants({participant(kAlfa)});
    testing::Script s;
    s.steps(std::string(kOpen) + "toolbar 1\n" + c.steps);
    s.step([&](forms::Form& f) {
      // The key frame stays open after a refusal or a No, so the document can be corrected. It
      // closes only where the key-only record was written.
      EXPECT_EQ(f.Enabled("Frm_KEY"), !c.keyOnly) << c.steps;
      // A refusal puts the focus back on the document; No to the question leaves it alone.
      if (c.said[0].rfind("message 16", 0) == 0) {
        // The condition asks whether the text is found at position 0, that is, whether the first
        // line begins with the refusal.
        EXPECT_EQ(f.GetFocus(), "Ed_DOCUMEN") << c.steps;
      }
    });
    s.call([&] {
      std::vector<data::ParticipantRecord> expected = {participant(kAlfa)};
      if (c.keyOnly) expected.push_back(participant({'J', 12345678000199}));
      EXPECT_EQ(participantsOnFile(), raw(expected)) << c.steps;
      // Finding ALFA on file takes a read of its record, and that read must not keep others out of
      // it.
      EXPECT_EQ(otherReads(key('J', 12345678000195)), "00") << c.steps;  // no lock left behind
    });
    // Every case ends with Cancelar, from whichever stage it reached, and must return to the
    // participant shown before.
    s.steps("toolbar 9\nshow Ed_RAZASOC\n");
    Lines said = c.said;
    // The two zero-document cases list just the message; the OK that closes it is added here.
    if (said.size() == 1) said.push_back("answer 1");
    said.push_back("show Ed_RAZASOC \"ALFA INDÚSTRIA LTDA\"");
    EXPECT_EQ(only(play(s), {"message", "answer", "show", "error"}), said) << c.steps;
    // Cancelar took the key-only record away again.
    EXPECT_EQ(participantsOnFile(), raw({participant(kAlfa)})) << c.steps;
  }

  // The check digits are asked about before the file is read.
  EntitiesDrive d;
  writeParticipants({wrongOnFile});
  // Two answers are queued because both messages come, first the question and then the refusal.
  // Accepting the wrong digits does not get a document past the check for an existing record.
  Lines got = only(play(std::string(kOpen) + "toolbar 1\nset Ed_DOCUMEN 12345678000199\nanswer yes\nanswer ok\n"
                                             "click Bt_KEY\n"),
                   {"message"});
  EXPECT_EQ(got, (Lines{"message 292 \"CNPJ Inválido. Aceita ?\"", "message 16 \"Registro já existente !!!\""}));
  EXPECT_EQ(participantsOnFile(), raw({wrongOnFile}));
}

// Cancelling is tried before the key is confirmed and after it, when a key-only record has to be
// removed as well. The move to ALFA beforehand matters: Beta is the first record, so a form that
// simply went back to the start would fail.
TEST(ParticipantsRegister, CancelledIncludeShowsTheParticipantBeforeIt) {
  for (const char* confirm : {"", "set Ed_DOCUMEN 11222333000181\nclick Bt_KEY\nset Ed_RAZASOC GAMA\n"}) {
    EntitiesDrive d;
    writeParticipants({participant(kBeta), participant(kAlfa)});
    Lines got = only(play(std::string(kOpen) + "toolbar 5\ntoolbar 1\n" + confirm +
                          "toolbar 9\nshow Ed_RAZASOC\n"
                          "buttons\n"),
                     {"show", "button 8", "button 9", "message"});
    EXPECT_EQ(got, (Lines{"show Ed_RAZASOC \"ALFA INDÚSTRIA LTDA\"", "button 8 \"Salvar\" disabled",
                          "button 9 \"Cancelar\" disabled"}))
        << confirm;
    EXPECT_EQ(participantsOnFile(), raw({participant(kBeta), participant(kAlfa)})) << confirm;
  }
}

// The participant on screen is a natural person, yet an include starts as a legal entity with the
// CNPJ mask. A type carried over from the screen would give the new record an F key.
TEST(ParticipantsRegister, IncludeAfterANaturalPersonTypesACnpj) {
  EntitiesDrive d;
  writeParticipants({participant(kBeta)});
  Lines got =
      only(play(std::string(kOpen) + "toolbar 1\nshow Rbt_JUR\nshow Cm_CNPJ\nset Ed_DOCUMEN 11222333000181\n"
                                     "show Ed_DOCUMEN\nclick Bt_KEY\nset Ed_RAZASOC GAMA COMÉRCIO\ntoolbar 8\n"),
           {"show", "message"});
  EXPECT_EQ(got, (Lines{"show Rbt_JUR on", "show Cm_CNPJ \" CNPJ\"", "show Ed_DOCUMEN \"11.222.333/0001.81\""}));
  EXPECT_EQ(participantsOnFile(), raw({participant(kBeta), participant(kGama)}));
}

// The reserve holds bytes this form does not show, so a save must write them back as they were
// read. The test changes once and cancels, then changes again and saves, checking the lock along
// the way.
TEST(ParticipantsRegister, AlterKeepsTheReserveAndCancelDropsTheChanges) {
  EntitiesDrive d;
  Party reserved = kAlfa;
  reserved.reserva = "DADOS DE OUTRO PROGRAMA";
  writeParticipants({participant(reserved)});
  const std::string alfaKey = key('J', 12345678000195);

  testing::Script s;
  s.steps(std::string(kOpen) + "toolbar 2\nstate Frm_KEY\nstate Frm_Dados\nset Ed_RAZASOC Outro nome\n");
  // The record is locked from the moment Alterar is pressed, before anything is saved.
  s.call([&] { EXPECT_EQ(otherReads(alfaKey), "99"); });
  // Cancelar puts the name from the file back on the screen and, as the next step checks, frees
  // the record.
  s.steps("toolbar 9\nshow Ed_RAZASOC\n");
  s.call([&] { EXPECT_EQ(otherReads(alfaKey), "00"); });
  // Covers a code that is emptied, stored as zero, and one that was empty and is filled.
  s.steps("toolbar 2\nset Ed_RAZASOC ALFA S.A.\nclear Ed_CODIBGE\nset Ed_CODISUF 987654321\ntoolbar 8\n");
  Lines got = only(play(s), {"state", "show", "message", "error"});
  EXPECT_EQ(got, (Lines{"state Frm_KEY visible disabled", "state Frm_Dados visible enabled",
                        "show Ed_RAZASOC \"ALFA INDÚSTRIA LTDA\""}));
  // Copied from the record with the reserve, so the comparison of bytes includes it.
  Party saved = reserved;
  saved.name = "ALFA S.A.";
  saved.ibge = 0;
  saved.codisuf = "987654321";
  EXPECT_EQ(participantsOnFile(), raw({participant(saved)}));
  EXPECT_EQ(otherReads(alfaKey), "00");
}

TEST(ParticipantsRegister, SaveNeedsANameOnly) {
  EntitiesDrive d;
  writeParticipants({participant(kGama)});
  // After the refusal the include is still open, with Salvar and Cancelar enabled, and the user
  // can type a name and try again.
  Lines got = only(play(std::string(kOpen) +
                        "toolbar 1\nset Ed_DOCUMEN 12345678000195\nclick Bt_KEY\nset Ed_RAZASOC \\s\\s\nanswer ok\n"
                        "toolbar 8\nbuttons\n"),
                   {"message", "button 8", "button 9"});
  EXPECT_EQ(got, (Lines{"message 48 \"Razão Social inválida !!!\"", "button 8 \"Salvar\" enabled",
                        "button 9 \"Cancelar\" enabled"}));
  // The window closed in the middle of the include takes its key-only record away.
  EXPECT_EQ(participantsOnFile(), raw({participant(kGama)}));

  // A one-letter name, and a name another participant has: both are saved.
  for (const char* name : {"A", "GAMA COMÉRCIO"}) {
    // Written anew for each name, as both rounds share one drive and the first leaves ALFA
    // renamed.
    writeParticipants({participant(kGama), participant(kAlfa)});
    // Gama has the lower key and is shown first; one step forward reaches ALFA, the one to be
    // altered.
    Lines said = only(play(std::string(kOpen) + "toolbar 5\ntoolbar 2\nset Ed_RAZASOC " + name + "\ntoolbar 8\n"),
                      {"message", "error"});
    EXPECT_EQ(said, Lines{}) << name;
    Party alfa = kAlfa;
    alfa.name = name;
    EXPECT_EQ(participantsOnFile(), raw({participant(kGama), participant(alfa)})) << name;
  }
}

// The form opens on Gama, the lower key of the two, and goes on showing it after the record is
// gone. Alterar reads the record again to lock it, and that is when the loss is noticed.
TEST(ParticipantsRegister, AlterOfAParticipantDeletedElsewhereSaysSo) {
  EntitiesDrive d;
  writeParticipants({participant(kAlfa), participant(kGama)});
  testing::Script s;
  s.steps(kOpen);
  // A second handle stands in for another program and is closed before the form's next step, so no
  // lock of its own is involved.
  s.call([] {
    IndexedFile f(files::PARTITN());
    EXPECT_TRUE(f.OpenUpdate().ok());
    EXPECT_TRUE(f.DeleteRecord(participant(kGama).raw).ok());
    f.CloseFile();
  });
  s.steps("answer ok\ntoolbar 2\nbuttons\nstate Frm_Dados\n");
  // The refusal leaves the register browsing, with the data frame closed.
  Lines expected = {"message 16 \"Registro inexistente !!!\""};
  for (const std::string& b : browseButtons()) expected.push_back(b);
  expected.push_back("state Frm_Dados visible disabled");
  EXPECT_EQ(only(play(s), {"message", "button", "state"}), expected);
  EXPECT_EQ(participantsOnFile(), raw({participant(kAlfa)}));
}

// The same lock is met in three ways: moving onto the record and altering it ask whether to try
// again, while deleting it fails with the file's status. No record changes in any of them.
TEST(ParticipantsRegister, ParticipantsLockedElsewhereAskOrRefuse) {
  EntitiesDrive d;
  writeParticipants({participant(kBeta), participant(kAlfa)});
  IndexedFile other(files::PARTITN());
  testing::Script s;
  s.call([&] {
    EXPECT_TRUE(other.OpenUpdate().ok());
    std::string area = participant(kAlfa).raw;
    ASSERT_EQ(other.ReadByKey(area).str(), "00");
  });
  // The form opens on Beta, which is free, so the first question comes from the move to ALFA.
  s.steps(std::string(kOpen) +
          // Moving onto it asks; No keeps the participant shown.
          "answer no\ntoolbar 5\nshow Ed_RAZASOC\n");
  // Freed for a moment so that the form can reach ALFA, which the delete and the change below need
  // on screen.
  s.call([&] { other.UnlockRecord(); });
  s.steps("toolbar 5\n");
  // The lock can be taken again while the form shows ALFA, so browsing keeps no lock on the
  // participant displayed.
  s.call([&] {
    std::string area = participant(kAlfa).raw;
    ASSERT_EQ(other.ReadByKey(area).str(), "00");
  });
  // Its delete is refused by the file.
  s.steps(
      "answer yes\nanswer ok\ntoolbar 3\nshow Ed_RAZASOC\n"
      // Altering it asks; No leaves the register browsing, Yes tries again.
      "answer no\ntoolbar 2\nstate Frm_Dados\n");
  Lines got = only(play(s), {"message", "show", "state", "error"});
  other.CloseFile();
  // The delete brings two messages, the question and then the error 99, and ALFA stays on the
  // screen.
  EXPECT_EQ(got,
            (Lines{"message 36 \"Registro sendo acessado. Tenta novamente ?\"", "show Ed_RAZASOC \"Beta da Silva\"",
                   "message 292 \"Exclui Registro ?\"", "message 16 \"Erro 99 exclusão PARTITN.VLM\"",
                   "show Ed_RAZASOC \"ALFA INDÚSTRIA LTDA\"",
                   "message 36 \"Registro sendo acessado. Tenta novamente ?\"", "state Frm_Dados visible disabled"}));
  EXPECT_EQ(participantsOnFile(), raw({participant(kBeta), participant(kAlfa)}));
}

// After a delete the form goes to the lowest key, not to the neighbour. In the second case Gama is
// deleted from the middle and Beta appears, although ALFA is the next one.
TEST(ParticipantsRegister, DeleteAsksAndThenShowsTheFirstParticipant) {
  struct Case {
    std::vector<Party> parties;
    const char* steps;
    const char* shown;
    std::vector<Party> left;
  } cases[] = {
      {{kBeta, kAlfa}, "toolbar 5\nanswer no\ntoolbar 3\n", "ALFA INDÚSTRIA LTDA", {kBeta, kAlfa}},
      {{kBeta, kAlfa, kGama}, "toolbar 5\nanswer yes\ntoolbar 3\n", "Beta da Silva", {kBeta, kAlfa}},
      {{kBeta, kAlfa}, "answer yes\ntoolbar 3\n", "ALFA INDÚSTRIA LTDA", {kAlfa}},
  };
  for (const Case& c : cases) {
    EntitiesDrive d;
    std::vector<data::ParticipantRecord> records, left;
    for (const Party& p : c.parties) records.push_back(participant(p));
    for (const Party& p : c.left) left.push_back(participant(p));
    writeParticipants(records);
    // The question itself is filtered out here. What counts is the participant shown afterwards
    // and the records left.
    Lines got = only(play(std::string(kOpen) + c.steps + "show Ed_RAZASOC\n"), {"show", "error"});
    EXPECT_EQ(got, Lines{std::string("show Ed_RAZASOC \"") + c.shown + "\""}) << c.steps;
    EXPECT_EQ(participantsOnFile(), raw(left)) << c.steps;
  }

  // The only participant: the screen is cleared, the document box keeps the deleted number.
  EntitiesDrive d;
  writeParticipants({participant(kBeta)});
  Lines got = only(play(std::string(kOpen) + "answer yes\ntoolbar 3\nshow Rbt_JUR\nshow Ed_RAZASOC\nshow Ed_DOCUMEN\n"),
                   {"show", "error"});
  // With nothing left to show, the type returns to legal entity and the name is cleared, while the
  // document keeps its CPF mask under a type that would use the other one.
  EXPECT_EQ(got, (Lines{"show Rbt_JUR on", "show Ed_RAZASOC \"\"", "show Ed_DOCUMEN \"123.456.789.09\""}));
  EXPECT_EQ(participantsOnFile(), Lines{});
}

// Moving past either end stays where it is and says nothing. The path is Beta, Beta again, Delta,
// Gama, back to Delta, Gama, ALFA and ALFA again. The document label must change with the type
// when the path crosses from F to J and back.
TEST(ParticipantsRegister, PreviousAndNextFollowTheKey) {
  EntitiesDrive d;
  writeParticipants({participant(kAlfa), participant(kBeta), participant(kGama), participant(kDelta)});
  // Beta (F 123...), Delta (F 529...), Gama (J 112...), Alfa (J 123...).
  Lines got =
      only(play(std::string(kOpen) + "toolbar 4\nshow Ed_RAZASOC\ntoolbar 5\ntoolbar 5\nshow Ed_RAZASOC\nshow Cm_CNPJ\n"
                                     "toolbar 4\nshow Ed_RAZASOC\nshow Cm_CNPJ\ntoolbar 5\ntoolbar 5\nshow Ed_RAZASOC\n"
                                     "toolbar 5\nshow Ed_RAZASOC\n"),
           {"show", "message"});
  EXPECT_EQ(got, (Lines{"show Ed_RAZASOC \"Beta da Silva\"", "show Ed_RAZASOC \"GAMA COMÉRCIO\"",
                        "show Cm_CNPJ \" CNPJ\"", "show Ed_RAZASOC \"Delta Souza\"", "show Cm_CNPJ \" CPF\"",
                        "show Ed_RAZASOC \"ALFA INDÚSTRIA LTDA\"", "show Ed_RAZASOC \"ALFA INDÚSTRIA LTDA\""}));
}

// Row 3 is ALFA, last by key though first by name, so the search lists by key here. The pick takes
// effect in the register once the search is closed.
TEST(ParticipantsRegister, SearchShowsTheParticipantPicked) {
  EntitiesDrive d;
  writeParticipants({participant(kAlfa), participant(kBeta), participant(kGama)});
  // The space after "button 1" in the filter keeps out button 10, which begins the same way.
  Lines got = only(
      play(std::string(kOpen) + "toolbar 6\nclick Bt_Ok\npick Lv_Consulta 3\nclick Bt_Sair\nshow Ed_RAZASOC\nbuttons\n"
                                // Left without a pick: nothing changes.
                                "toolbar 6\nclick Bt_Sair\nshow Ed_RAZASOC\n"),
      {"show", "form", "button 1 ", "button 8", "message", "error"});
  EXPECT_EQ(got, (Lines{"form \"05-Entities\" opened", "form \"99-Pes_Participantes\" opened",
                        "form \"99-Pes_Participantes\" closed", "show Ed_RAZASOC \"ALFA INDÚSTRIA LTDA\"",
                        "button 1 \"Incluir\" enabled", "button 8 \"Salvar\" disabled",
                        "form \"99-Pes_Participantes\" opened", "form \"99-Pes_Participantes\" closed",
                        "show Ed_RAZASOC \"ALFA INDÚSTRIA LTDA\"", "form \"05-Entities\" closed"}));
}

// The panel is left by its return button or by way of either import. All three must end with the
// panel hidden, the toolbar restored and the same participant on screen.
TEST(ParticipantsRegister, ImportPanelOpensTheImportsAndReturnsToBrowsing) {
  for (const char* button : {"Bt_RET", "Bt_ZEP", "Bt_EXCEL"}) {
    EntitiesDrive d;
    // Empty ERP files are enough for the ZEP import to open; a missing one would bring up its
    // message and close it.
    writeZep({}, {});
    writeParticipants({participant(kBeta)});
    testing::Script s;
    s.steps(std::string(kOpen) + "toolbar 7\nstate Frm_Importa\nbuttons\n");
    s.call([] {
      // Another program replaces the participant shown; the register keeps showing what it read.
      IndexedFile f(files::PARTITN());
      EXPECT_TRUE(f.OpenUpdate().ok());
      EXPECT_TRUE(f.RewriteRecord(participant({'F', 12345678909, "Novo nome"}).raw).ok());
      f.CloseFile();
    });
    // Bt_RET merely hides the panel. The other two open a form, which needs a step of its own to
    // close it before the register can be looked at again.
    s.steps(std::string("click ") + button + "\n" + (std::string(button) == "Bt_RET" ? "" : "close\n") +
            "state Frm_Importa\nbuttons\nshow Ed_RAZASOC\n");
    Lines expected = {"state Frm_Importa visible enabled"};
    for (int i = 1; i <= 10; ++i) {
      std::string b = browseButtons()[size_t(i - 1)];
      // While the panel is open all ten buttons are disabled. Each expected line is the browsing
      // one with its last word replaced, so "enabled" gives way at the last space whatever the
      // caption.
      expected.push_back(b.substr(0, b.rfind(' ')) + " disabled");
    }
    expected.push_back("state Frm_Importa hidden enabled");
    for (const std::string& b : browseButtons()) expected.push_back(b);
    // The old name is expected although the file now holds "Novo nome": returning from the panel
    // does not read the record again.
    expected.push_back("show Ed_RAZASOC \"Beta da Silva\"");
    EXPECT_EQ(only(play(s), {"state", "button", "show", "message", "error"}), expected) << button;
  }
}

// The button is disabled while browsing and works after Alterar. Cancelar then ends the change, so
// no record is altered.
TEST(ParticipantsRegister, MunicipalityPageOpensOnlyWhileEditing) {
  EntitiesDrive d;
  writeParticipants({participant(kAlfa)});
  Lines got = only(play(std::string(kOpen) + "state Bt_KEY4\ntoolbar 2\nclick Bt_KEY4\ntoolbar 9\n"),
                   {"state", "command", "error"});
  // The first quoted text after start is taken as the window title. Without it, the quoted address
  // would be read as the title and no page would open.
  EXPECT_EQ(got, (Lines{"state Bt_KEY4 visible disabled",
                        "command 1 \"cmd /c start \\\"Códigos de Municípios - IBGE\\\" "
                        "\\\"https://www.ibge.gov.br/explica/codigos-dos-municipios.php\\\"\""}));
}

// Enter usually moves the focus to the next control. On Bt_KEY it confirms the key instead, which
// the jump to the name field shows.
TEST(ParticipantsRegister, EnterMovesOnExceptOnTheConfirmButton) {
  EntitiesDrive d;
  testing::Script s;
  s.steps(std::string(kOpen) + "toolbar 1\nset Ed_DOCUMEN 12345678000195\nkey Ed_DOCUMEN Enter\n");
  s.step([](forms::Form& f) { EXPECT_EQ(f.GetFocus(), "Bt_KEY"); });
  s.steps("key Bt_KEY Enter\n");
  s.step([](forms::Form& f) { EXPECT_EQ(f.GetFocus(), "Ed_RAZASOC"); });
  s.steps("key Ed_RAZASOC Enter\n");
  s.step([](forms::Form& f) { EXPECT_EQ(f.GetFocus(), "Ed_ENDEREC"); });
  // The name is typed and saved before the panel is opened, as Importar is disabled during an
  // include.
  s.steps("set Ed_RAZASOC ALFA\ntoolbar 8\ntoolbar 7\nkey Bt_ZEP Enter\nstate Frm_Importa\n");
  // On Bt_ZEP, Enter goes on to the next button and does not open the import. The list of forms
  // below would show it if it did.
  s.step([](forms::Form& f) { EXPECT_EQ(f.GetFocus(), "Bt_EXCEL"); });
  s.steps("click Bt_RET\n");
  EXPECT_EQ(only(play(s), {"form", "state", "message", "error"}),
            (Lines{"form \"05-Entities\" opened", "state Frm_Importa visible enabled", "form \"05-Entities\" closed"}));
  // One record, with the key confirmed by Enter and the name saved afterwards.
  EXPECT_EQ(participantsOnFile(), raw({participant({'J', 12345678000195, "ALFA"})}));
}

// The register needs its parameter file as much as the participants, and closes itself if either
// is missing.
TEST(ParticipantsRegister, MissingFilesCloseTheForm) {
  struct Case {
    const char* file;
    const char* said;
  } cases[] = {
      {"PARTITN", "message 16 \"Arquivo PARTITN Inexistente !!!\""},
      {"PARAMTN", "message 16 \"Arquivo PARAMTN Inexistente !!!\""},
  };
  for (const Case& c : cases) {
    EntitiesDrive d;
    // Removed after the drive is set up and before the form opens, so the other file is still in
    // place.
    std::filesystem::remove(dataFilePath(c.file));
    EXPECT_EQ(only(play(std::string("answer ok\n") + kOpen), {"message", "form", "error"}),
              (Lines{"form \"05-Entities\" opened", c.said, "form \"05-Entities\" closed"}));
  }
}

}  // namespace
}  // namespace vlm::entities::test
