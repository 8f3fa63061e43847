// Block H, the inventory of the period: H001, H005 with the total value and the reason, one
// H010 per inventory record whose product exists, H990. Without "Gera Registros H" only H001
// (no data) and H990.
#include "common/data/inventoryrecord.h"
#include "common/data/productrecord.h"
#include "common/items/items.h"
#include "common/text/text.h"
#include "modules/generator/stocklines.h"
#include "modules/generator/writer.h"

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
    unsigned __int128 total = 0;
    if (!readMonthInventory([&](const data::InventoryRecord& inv) { total += itemValue(inv); })) return;

    fixedLine("|H001|0");
    LLink link;
    link.set(llink::TEXTO, m_options.motInv);
    std::string reason = link.get(llink::TEXTO).substr(0, 2);
    m_out->write(spedout::Line("H005").field(m_period.dtfin).number(total, 2).field(reason));

    H010Lines items([&](const spedout::Line& l) { m_out->write(l); });
    const bool read = readMonthStock([&](const data::InventoryRecord& inv, const data::ProductRecord& p) {
      std::string owner = inv.tipoinv() == "0" ? "" : ownerCode(ownerKey(inv.codpart()));
      items.add(spedout::trimmedCode(inv.codipro()), spedout::codeField(p.unidade()), inv.tipoinv(), owner,
                inv.quantid(), inv.valouni(), itemValue(inv));
    });
    if (!read) return;
    items.finish();
  }
  m_out->write(spedout::Line("H990").field(spedout::count(m_out->block('H') + 1)));
}

}  // namespace vlm::generator
