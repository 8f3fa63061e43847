/*
 * Builds the files the participants tests start from and reads back what the programs leave in
 * them. An EntitiesDrive comes first, because it lays down PARAMTN and an empty PARTITN; the
 * writers then put participants, ERP files or a workbook under the same root. Expected records are
 * built by participant() and compared as raw bytes with those on file.
 */
#include "modules/entities/tests/entitiestest.h"

#include <filesystem>

#include "common/data/datafiles.h"
#include "common/data/paramrecord.h"
#include "common/items/items.h"
#include "common/records/paths.h"
#include "common/text/text.h"

namespace vlm::entities::test {

namespace fs = std::filesystem;

EntitiesDrive::EntitiesDrive(int64_t batch) {
  data::ParamRecord p = data::ParamRecord::defaults();
  p.setRazasoc("VELMOR TESTE LTDA");
  p.setRegpesq(batch);
  writeRecords(files::PARAMTN(), {p.raw});
  writeRecords(files::PARTITN(), {});
  moduletest::makeWorkFolder();
  // L-LINK and the participant key are shared items that outlive a program, so they are blanked to
  // keep one test from seeing another's values.
  LLink().bytes() = std::string(llink::kSize, ' ');
  wPtcKey() = std::string(data::ParticipantRecord::kKeyWidth, ' ');
}

data::ParticipantRecord participant(const Party& p) {
  data::ParticipantRecord r = data::ParticipantRecord::fresh();
  r.setTipopes(std::string(1, p.type));
  // Only the document of the person's type is set; the other stays as fresh() gives it.
  if (p.type == 'J') r.setCodcnpj(p.document);
  if (p.type == 'F') r.setCodicpf(p.document);
  r.setRazasoc(cp1252(p.name));
  r.setEnderec(cp1252(p.enderec));
  r.setNnumero(cp1252(p.nnumero));
  r.setComplem(cp1252(p.complem));
  r.setNbairro(cp1252(p.nbairro));
  r.setCodibge(p.ibge);
  r.setCodpais(p.pais);
  r.setCodisuf(cp1252(p.codisuf));
  r.setInscric(cp1252(p.inscric));
  r.setReserva(cp1252(p.reserva));
  return r;
}

std::string key(char type, int64_t document) { return data::ParticipantRecord::keyOf(type, document); }

void writeParticipants(const std::vector<data::ParticipantRecord>& records) {
  writeRecords(files::PARTITN(), raw(records));
}

std::vector<std::string> participantsOnFile() { return moduletest::recordsOnFile(files::PARTITN()); }
std::vector<std::string> raw(const std::vector<data::ParticipantRecord>& records) { return moduletest::raw(records); }

void writeZep(const std::vector<data::zep::ZepCliente>& clientes,
              const std::vector<data::zep::ZepFornece>& fornecedores, const std::vector<std::string>& skip) {
  fs::create_directories(driveRoot() + "/VelmorInformatica/ZEP/Arquivos");
  // A skipped file is absent from the disk, unlike an empty vector, which gives a file without
  // records.
  if (!moduletest::listed(skip, "CLIENTE"))
    writeRecords(data::zep::CLIENTE(), moduletest::raw(clientes), data::zep::kClientePath);
  if (!moduletest::listed(skip, "FORNECE"))
    writeRecords(data::zep::FORNECE(), moduletest::raw(fornecedores), data::zep::kFornecePath);
}

// The headings take row 1, so rows[0] lands on row 2, where the import starts reading.
std::string writeWorkbook(const std::string& name, const std::vector<std::vector<Cell>>& rows) {
  return moduletest::writeWorkbook(name, "Participantes",
                                   {"F/J", "CPF/CNPJ", "Razão Social", "Endereço", "Nº", "Complemento", "Bairro",
                                    "IBGE Município", "Codigo País", "Inscrição SUFRAMA", "Inscrição"},
                                   rows);
}

std::string recordLine(const data::ParticipantRecord& r) { return "record PARTITN \"" + utf8(r.raw) + "\""; }

std::string otherReads(const std::string& k) {
  IndexedFile f(files::PARTITN());
  // A failed open returns its own status, so a test sees it instead of a read result.
  if (const Status opened = f.OpenUpdate(); !opened.ok()) return opened.str();
  data::ParticipantRecord area;
  area.setChave(k);
  const Status st = f.ReadByKey(area.raw);
  // Closed before returning, so the lock taken by this read does not disturb the steps that
  // follow.
  f.CloseFile();
  return st.str();
}

}  // namespace vlm::entities::test
