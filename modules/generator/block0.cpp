// Block 0 registers from the work files: 0150 participants, 0190 units, 0200 items each
// followed by the 0210 lines of its product structure.
#include "common/data/productrecord.h"
#include "common/data/structurerecord.h"
#include "common/text/text.h"
#include "modules/generator/writer.h"

namespace vlm::generator {
namespace {

using spedout::codeField;
using spedout::nameField;

const std::string k0150 = cp1252("Aguarde, gerando registros 0150 ...");
const std::string k0190 = cp1252("Aguarde, gerando registros 0190 ...");
const std::string k0200 = cp1252("Aguarde, gerando registros 0200/0210 ...");

}  // namespace

void BlockKWriter::GERA_0150() {
  OwnerRecord r;
  if (!startAt(m_arqsor3, r.raw)) return;
  m_host.progress(k0150);
  while (readRecord(m_arqsor3, [&] { return m_arqsor3.ReadNext(r.raw); }).ok()) {
    spedout::Line l("0150");
    // COD_PART is the CNPJ's 14 digits or the CPF's 11, as H010 and K200 write the owner.
    l.field(codeField(r.codpart())).field(nameField(r.nome())).field(r.codpais());
    l.field(codeField(r.cnpj())).field(codeField(r.cpf())).field(codeField(r.inscric())).field(r.codibge());
    l.field(codeField(r.suframa())).field(nameField(r.enderec())).field(nameField(r.numero()));
    l.field(nameField(r.complem())).field(nameField(r.bairro()));
    m_out->write(l);
  }
}

void BlockKWriter::GERA_0190() {
  UnitUsedRecord r;
  if (!startAt(m_arqsor2, r.raw)) return;
  m_host.progress(k0190);
  while (readRecord(m_arqsor2, [&] { return m_arqsor2.ReadNext(r.raw); }).ok())
    m_out->write(spedout::Line("0190").field(codeField(r.codiunid())).field(nameField(r.descric())));
}

void BlockKWriter::GERA_0200() {
  if (!m_options.reg0200) return;
  ItemRecord r;
  if (!startAt(m_arqsor1, r.raw)) return;
  m_host.progress(k0200);
  spedout::Line l("0200");  // one line for every 0200 and 0210 line, so its text keeps its room
  // One area for every product and structure read: only its key counts until a read fills it.
  data::ProductRecord p;
  data::StructureRecord est;
  while (readRecord(m_arqsor1, [&] { return m_arqsor1.ReadNext(r.raw); }).ok()) {
    std::string code = r.codigo().substr(0, data::ProductRecord::kCodeWidth);
    // The product is read again only so that a record held by another workstation is waited for.
    p.setCodiprod(code);
    readRecord(m_files.produtn, [&] { return m_files.produtn.ReadByKey(p.raw); });
    if (stopped()) return;

    l.restart("0200")
        .field(spedout::trimmedCode(r.codigo()))
        .field(nameField(r.descric()))
        .empty(2);                                                                      // COD_BARRA, COD_ANT_ITEM
    l.field(codeField(r.unidade())).field(r.tipo()).field(codeField(r.ncm())).empty();  // EX_IPI
    l.field(codeField(r.codgen())).empty().field(codeField(r.aliqicm())).field(codeField(r.cest()));  // COD_LST
    m_out->write(l);
    if (!m_options.reg0210) continue;

    est.setCodiprod(code);
    Status st = readRecord(m_files.estrutn, [&] { return m_files.estrutn.ReadByKey(est.raw); });
    if (stopped()) return;
    if (!st.ok()) continue;
    for (int slot = 1; slot <= data::StructureRecord::kSlots && est.slotUsed(slot); ++slot) {
      m_out->write(l.restart("0210")
                       .field(spedout::trimmedCode(est.codiprs(slot)))
                       .number(est.quantid(slot), 6)
                       .number(est.percper(slot), 2));
    }
  }
}

}  // namespace vlm::generator
