// CLASSIFICA: fills the three work files with what block 0 declares, the items (all products,
// or only those with an inventory of the period), the units they use and the owners of the
// period's third-party stock, and lists every unit and owner that its register lacks.
#include <map>

#include "common/data/inventoryrecord.h"
#include "common/data/participantrecord.h"
#include "common/data/productrecord.h"
#include "common/data/unitrecord.h"
#include "common/text/text.h"
#include "modules/generator/writer.h"

namespace vlm::generator {
namespace {

const std::string kClassifying = cp1252("Aguarde, classificando produtos ...");
const std::string kOwner = cp1252("Proprietário ");

ItemRecord itemOf(const data::ProductRecord& p) {
  ItemRecord r;
  r.setCodigo(p.codiprod());
  r.setDescric(p.descric());
  r.setUnidade(p.unidade());
  r.setTipo(p.tipoprod());
  r.setAliqicm(p.aliqicm() == 0 ? "" : spedout::number(p.aliqicm(), 2));
  r.setCest(p.codcest());
  bool service = p.tipoprod() == "09";
  r.setNcm(service ? "" : p.codincmText());
  r.setCodgen(service ? "00" : p.codincmText().substr(0, 2));
  return r;
}

OwnerRecord ownerOf(const data::ParticipantRecord& p) {
  OwnerRecord r;
  r.setCodpart(p.tipopes() == "F" ? p.codicpfText() : p.codcnpjText());
  r.setCpf(p.codicpf() == 0 ? "" : p.codicpfText());
  r.setCnpj(p.codcnpj() == 0 ? "" : p.codcnpjText());
  r.setNome(p.razasoc());
  r.setEnderec(p.enderec());
  r.setNumero(p.nnumero());
  r.setComplem(p.complem());
  r.setBairro(p.nbairro());
  r.setCodibge(p.text(data::ParticipantRecord::CODIBGE));
  r.setCodpais(p.text(data::ParticipantRecord::CODPAIS));
  r.setSuframa(p.codisuf());
  r.setInscric(p.inscric());
  return r;
}

}  // namespace

bool BlockKWriter::hasInventory(const std::string& codiprod) {
  data::InventoryRecord inv = data::InventoryRecord::productKey(codiprod);
  if (!startAt(m_files.inventn, inv.raw, 1, data::InventoryRecord::CODIPRO.width)) return false;
  for (;;) {
    Status st = readRecord(m_files.inventn, [&] { return m_files.inventn.ReadNext(inv.raw); });
    if (stopped() || !st.ok() || inv.codipro() != codiprod) return false;
    if (inv.ano() == m_period.ano && inv.mes() == m_period.mes) return true;
  }
}

void BlockKWriter::CLASSIFICA() {
  for (IndexedFile* f : {&m_arqsor1, &m_arqsor2, &m_arqsor3}) {
    f->CloseFile();
    Status st = f->OpenOutput();
    f->CloseFile();
    if (st.ok()) st = f->OpenUpdate();
    if (!st.ok()) return failed(cp1252(" gravação "), workPath(f->def()), st);
  }

  // Units and owners are read once each: the items share a few units and the rows a few owners,
  // and block 0 declares the first record of each key (the work files refuse the others). One
  // that is missing still gives a problem row for every item or row that names it.
  std::map<std::string, bool, std::less<>> units, owners;  // key -> registered

  // Items and their units.
  if (m_options.reg0200) {
    bool onlyStocked = m_options.onlyStocked;
    data::ProductRecord p;
    if (startAt(m_files.produtn, p.raw)) {
      m_host.progress(kClassifying);
      for (;;) {
        Status st = readRecord(m_files.produtn, [&] { return m_files.produtn.ReadNext(p.raw); });
        if (stopped()) return;
        if (!st.ok()) break;
        std::string code = p.codiprod();
        if (onlyStocked) {
          bool stocked = hasInventory(code);
          if (stopped()) return;
          if (!stocked) continue;
        }
        writeWork(m_arqsor1, itemOf(p).raw);
        std::string unitKey = p.unidade() + " ";
        auto unit = units.find(unitKey);
        if (unit == units.end()) {
          data::UnitRecord u;
          u.setCodiunid(unitKey);
          st = readRecord(m_files.unidatn, [&] { return m_files.unidatn.ReadByKey(u.raw); });
          if (stopped()) return;
          bool registered = !st.notFound();
          if (registered) {
            UnitUsedRecord used;
            used.setCodiunid(u.codiunid().substr(0, 2));
            used.setDescric(u.descric());
            writeWork(m_arqsor2, used.raw);
          }
          unit = units.emplace(unitKey, registered).first;
        }
        if (stopped()) return;
        if (!unit->second) GRAVA_ERRO("Unidade de medida " + p.unidade() + " inexistente !!!");
      }
      if (stopped()) return;
    }
  }
  if (stopped()) return;

  // Owners of the period's stock of types 1 and 2.
  data::InventoryRecord inv = data::InventoryRecord::fresh(m_period.ano, m_period.mes, "1", "", "");
  if (!startAt(m_files.inventn, inv.raw, 0, data::InventoryRecord::CHAVE.width)) return;
  for (;;) {
    Status st = readRecord(m_files.inventn, [&] { return m_files.inventn.ReadNext(inv.raw); });
    if (stopped() || !st.ok()) return;
    if (inv.ano() != m_period.ano || inv.mes() != m_period.mes) return;
    if (isBlank(inv.codpart())) continue;
    std::string key = ownerKey(inv.codpart());
    auto owner = owners.find(key);
    if (owner == owners.end()) {
      data::ParticipantRecord ptc;
      ptc.setChave(key);
      st = readRecord(m_files.partitn, [&] { return m_files.partitn.ReadByKey(ptc.raw); });
      if (stopped()) return;
      bool registered = !st.notFound();
      if (registered) writeWork(m_arqsor3, ownerOf(ptc).raw);
      owner = owners.emplace(key, registered).first;
      if (stopped()) return;
    }
    if (!owner->second) GRAVA_ERRO(kOwner + inv.codpart() + " do produto " + inv.codipro() + " inexistente !!!");
  }
}

}  // namespace vlm::generator
