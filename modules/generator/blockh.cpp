// Block H, the inventory of the period: H001, H005 with the total value and the reason, one
// H010 per inventory record whose product exists, H990. Without "Gera Registros H" only H001
// (no data) and H990.
#include "common/items/items.h"
#include "common/text/text.h"
#include "modules/generator/writer.h"
#include "modules/generator/stocklines.h"
#include "common/data/productrecord.h"
#include "common/data/inventoryrecord.h"

namespace vlm::generator {
namespace {

const std::string kInventory = cp1252("Aguarde, gerando dados do inventário ...");

// Quantity (thousandths) times unit value (millionths), cut after the second decimal.
unsigned __int128 itemValue(const data::InventoryRecord& r) {
  unsigned __int128 exact = static_cast<unsigned __int128>(r.quantid()) * static_cast<uint64_t>(r.valouni());
  return exact / 10000000;
}

}  // namespace

void BlockKWriter::GERA_H() {
  if (!m_options.blockH) {
    fixedLine("|H001|1");
  } else {
    m_host.progress(kInventory);
    const data::InventoryRecord start = data::InventoryRecord::fresh(m_period.ano, m_period.mes, "0", "", "");
    data::InventoryRecord inv = start;
    unsigned __int128 total = 0;
    if (startAt(m_files.inventn, inv.raw, 0, data::InventoryRecord::CHAVE.width)) {
      for (;;) {
        Status st = readRecord(m_files.inventn, [&] { return m_files.inventn.ReadNext(inv.raw); });
        if (stopped()) return;
        if (!st.ok() || inv.ano() != m_period.ano || inv.mes() != m_period.mes) break;
        total += itemValue(inv);
      }
    }
    if (stopped()) return;

    fixedLine("|H001|0");
    LLink link;
    link.set(llink::TEXTO, m_options.motInv);
    std::string reason = link.get(llink::TEXTO).substr(0, 2);
    m_out->write(spedout::Line("H005").field(m_period.dtfin).number(total, 2).field(reason));

    H010Lines items([&](const spedout::Line& l) { m_out->write(l); });
    inv = start;
    data::ProductRecord p;  // one area for every product read: only its key counts until a read fills it
    if (startAt(m_files.inventn, inv.raw, 0, data::InventoryRecord::CHAVE.width)) {
      for (;;) {
        Status st = readRecord(m_files.inventn, [&] { return m_files.inventn.ReadNext(inv.raw); });
        if (stopped()) return;
        if (!st.ok() || inv.ano() != m_period.ano || inv.mes() != m_period.mes) break;
        p.setCodiprod(inv.codipro());
        st = readRecord(m_files.produtn, [&] { return m_files.produtn.ReadByKey(p.raw); });
        if (stopped()) return;
        if (st.notFound()) {
          GRAVA_ERRO("Produto " + inv.codipro() + " inexistente !!!");
          continue;
        }
        std::string owner = inv.tipoinv() == "0" ? "" : ownerCode(ownerKey(inv.codpart()));
        items.add(spedout::trimmedCode(inv.codipro()), spedout::codeField(p.unidade()), inv.tipoinv(), owner,
                  inv.quantid(), inv.valouni(), itemValue(inv));
      }
    }
    if (stopped()) return;
    items.finish();
  }
  m_out->write(spedout::Line("H990").field(spedout::count(m_out->block('H') + 1)));
}

}  // namespace vlm::generator
