// What the participants tests share: a drive root with PARAMTN and PARTITN, participants and the
// ERP's customers and suppliers on disk, workbooks written with libxlsxwriter, and the players of
// the user's steps.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/data/erp/zepparties.h"
#include "common/data/participantrecord.h"
#include "common/records/records.h"
#include "common/testing/script.h"
#include "modules/testsupport/moduletest.h"

namespace vlm::entities::test {

using moduletest::Lines;

// A fresh drive root with the data folder, PARAMTN (batch size `batch`) and PARTITN empty, the
// work folder, and the shared items blank.
class EntitiesDrive {
 public:
  explicit EntitiesDrive(int64_t batch = 500);
  const std::string& root() const { return m_drive.path(); }

 private:
  testing::TempDrive m_drive{true};
};

// A participant as the register stores it: type "J" with a CNPJ or "F" with a CPF (UTF-8 texts).
struct Party {
  Party(char t, int64_t doc, std::string n = "", std::string end = "", std::string num = "", std::string comp = "",
        std::string bairro = "", std::string insc = "", std::string suf = "", int64_t ibgeCode = 0,
        int64_t paisCode = 0, std::string reserve = "")
      : type(t),
        document(doc),
        name(std::move(n)),
        enderec(std::move(end)),
        nnumero(std::move(num)),
        complem(std::move(comp)),
        nbairro(std::move(bairro)),
        inscric(std::move(insc)),
        codisuf(std::move(suf)),
        ibge(ibgeCode),
        pais(paisCode),
        reserva(std::move(reserve)) {}
  char type;
  int64_t document;
  std::string name, enderec, nnumero, complem, nbairro, inscric, codisuf;
  int64_t ibge, pais;
  std::string reserva;
};
data::ParticipantRecord participant(const Party& p);
std::string key(char type, int64_t document);
void writeParticipants(const std::vector<data::ParticipantRecord>& records);
std::vector<std::string> participantsOnFile();
std::vector<std::string> raw(const std::vector<data::ParticipantRecord>& records);

using moduletest::writeRecords;

// The ERP's CLIENTE and FORNECE; a file left out by `skip` is not created.
void writeZep(const std::vector<data::zep::ZepCliente>& clientes,
              const std::vector<data::zep::ZepFornece>& fornecedores, const std::vector<std::string>& skip = {});

// A workbook of one sheet with the heading row and these rows; a cell is a text, a number or empty.
using moduletest::Cell;
using moduletest::num;
using moduletest::txt;
// Written at `name` under the drive root (folders created); returns `name` for the `file` step.
std::string writeWorkbook(const std::string& name, const std::vector<std::vector<Cell>>& rows);

using moduletest::only;
using moduletest::play;
// The transcript's `record` line of a participant, as `dump PARTITN` prints it.
std::string recordLine(const data::ParticipantRecord& r);

// What another workstation's read with lock answers for that key.
std::string otherReads(const std::string& key);

}  // namespace vlm::entities::test
