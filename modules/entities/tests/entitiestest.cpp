#include "modules/entities/tests/entitiestest.h"

#include <sqlite3.h>
#include <stdlib.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "common/items/items.h"
#include "common/records/datafiles.h"
#include "common/records/paths.h"
#include "common/text/text.h"
#include "modules/settings/paramrecord.h"

namespace vlm::entities::test {

namespace fs = std::filesystem;

EntitiesDrive::EntitiesDrive(int64_t batch) {
  settings::ParamRecord p = settings::ParamRecord::defaults();
  p.setRazasoc("VELMOR TESTE LTDA");
  p.setRegpesq(batch);
  writeRecords(files::PARAMTN(), {p.raw});
  writeRecords(files::PARTITN(), {});
  fs::create_directories(root() + "/VelmorInformatica/Temp");
  LLink().bytes() = std::string(llink::kSize, ' ');
  wPtcKey() = std::string(ParticipantRecord::kKeyWidth, ' ');
}

ParticipantRecord participant(const Party& p) {
  ParticipantRecord r = ParticipantRecord::fresh();
  r.setTipopes(std::string(1, p.type));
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

std::string key(char type, int64_t document) { return ParticipantRecord::keyOf(type, document); }

void writeRecords(const FileDef& def, const std::vector<std::string>& records, const std::string& systemPath) {
  IndexedFile f = systemPath.empty() ? IndexedFile(def) : IndexedFile(def, systemPath);
  if (!(f.OpenOutput() == "00")) throw std::runtime_error("cannot create " + def.assignName);
  for (const std::string& r : records)
    if (!f.WriteRecord(r).ok()) throw std::runtime_error("cannot write " + def.assignName);
  f.CloseFile();
}

void writeParticipants(const std::vector<ParticipantRecord>& records) { writeRecords(files::PARTITN(), raw(records)); }

std::vector<std::string> participantsOnFile() {
  // Straight from the database, so records another open holds locked are seen too.
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(dataFilePath("PARTITN").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return out;
  }
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "select data from records order by pk", -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW)
      out.emplace_back(static_cast<const char*>(sqlite3_column_blob(st, 0)), size_t(sqlite3_column_bytes(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

std::vector<std::string> raw(const std::vector<ParticipantRecord>& records) {
  std::vector<std::string> out;
  for (const ParticipantRecord& r : records) out.push_back(r.raw);
  return out;
}

void writeZep(const std::vector<zep::ZepCliente>& clientes, const std::vector<zep::ZepFornece>& fornecedores,
              const std::vector<std::string>& skip) {
  fs::create_directories(driveRoot() + "/VelmorInformatica/ZEP/Arquivos");
  auto skipped = [&](const char* name) {
    for (const std::string& s : skip)
      if (s == name) return true;
    return false;
  };
  std::vector<std::string> c, f;
  for (const auto& r : clientes) c.push_back(r.raw);
  for (const auto& r : fornecedores) f.push_back(r.raw);
  if (!skipped("CLIENTE")) writeRecords(zep::CLIENTE(), c, zep::kClientePath);
  if (!skipped("FORNECE")) writeRecords(zep::FORNECE(), f, zep::kFornecePath);
}

Cell txt(std::string s) { return Cell{std::move(s)}; }
Cell num(double v) { return Cell{"", true, v}; }

std::string writeWorkbook(const std::string& name, const std::vector<std::vector<Cell>>& rows) {
  const fs::path path = fs::path(driveRoot()) / name;
  fs::create_directories(path.parent_path());
  lxw_workbook* wb = workbook_new(path.c_str());
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Participantes");
  const char* heading[] = {"F/J", "CPF/CNPJ", "Razão Social", "Endereço", "Nº", "Complemento",
                           "Bairro", "IBGE Município", "Codigo País", "Inscrição SUFRAMA", "Inscrição"};
  for (int c = 0; c < 11; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), heading[c], nullptr);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const Cell& cell = rows[r][c];
      if (cell.number) worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), cell.value, nullptr);
      else if (!cell.text.empty()) worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), cell.text.c_str(), nullptr);
    }
  if (workbook_close(wb) != LXW_NO_ERROR) throw std::runtime_error("cannot write " + path.string());
  return name;
}

Lines play(testing::Script& s) {
  testing::Transcript t = s.play();
  if (getenv("ENTITIES_TRACE")) std::fputs(t.text().c_str(), stderr);
  return t.lines;
}

Lines play(std::string_view steps) {
  testing::Script s;
  s.steps(steps);
  return play(s);
}

Lines only(const Lines& lines, std::initializer_list<std::string_view> prefixes) {
  Lines out;
  for (const std::string& l : lines)
    for (std::string_view p : prefixes)
      if (l.compare(0, p.size(), p) == 0) {
        out.push_back(l);
        break;
      }
  return out;
}

std::string recordLine(const ParticipantRecord& r) { return "record PARTITN \"" + utf8(r.raw) + "\""; }

std::string otherReads(const std::string& k) {
  IndexedFile f(files::PARTITN());
  f.OpenUpdate();
  ParticipantRecord area;
  area.setChave(k);
  const Status st = f.ReadByKey(area.raw);
  f.CloseFile();
  return st.str();
}

}  // namespace vlm::entities::test
