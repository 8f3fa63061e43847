// Block K: K001, K010, K100, the period's stock in K200 lines, then one pass per movement type
// over the period's postings of that type (K220, K230, K235, K250, K255), and K990.
#include <array>

#include "common/data/inventoryrecord.h"
#include "common/data/postingrecord.h"
#include "common/data/productrecord.h"
#include "common/text/text.h"
#include "modules/generator/stocklines.h"
#include "modules/generator/writer.h"

namespace vlm::generator {
namespace {

using data::PostingRecord;

const std::string kK200 = cp1252("Aguarde, gerandos registros K200 ...");

struct Pass {
  const char* tipomov;
  const char* reg;
};
constexpr std::array<Pass, 5> kPasses = {
    {{"01", "K220"}, {"02", "K230"}, {"03", "K235"}, {"04", "K250"}, {"05", "K255"}}};

// The item types whose stock Block K declares.
bool inBlockK(std::string_view tipoprod) {
  for (std::string_view t : {"00", "01", "02", "03", "04", "05", "06", "10"})
    if (tipoprod == t) return true;
  return false;
}

// The posting's line, made in `l` (one line serves every posting of a pass, so its text keeps
// its room).
void postingLine(std::string_view reg, const PostingRecord& m, spedout::Line& l) {
  // Quantities keep three of their four decimals; the fourth is dropped.
  const int64_t qtd = m.quantid() / 10;
  std::string_view ymd = m.view(PostingRecord::DATAMOV);
  const char date[8] = {ymd[6], ymd[7], ymd[4], ymd[5], ymd[0], ymd[1], ymd[2], ymd[3]};
  std::string_view dmy(date, 8);
  std::string_view codiprod = rtrim(m.view(PostingRecord::CODIPROD));
  l.restart(reg);
  if (reg == "K220") {
    std::string_view codides = rtrim(m.view(PostingRecord::CODIDES));
    l.field(dmy).field(codiprod).field(codides).number(qtd, 3).number(qtd, 3);
  } else if (reg == "K230") {
    // An order still open has no end date.
    std::string_view numerop = m.view(PostingRecord::NUMEROP);
    l.field(dmy).field(m.datafin() == 0 ? std::string_view() : m.view(PostingRecord::DATAFIN));
    l.field(numerop.substr(0, numerop.find("  "))).field(codiprod).number(qtd, 3);
  } else {
    l.field(dmy).field(codiprod).number(qtd, 3);
    if (reg == "K235" || reg == "K255") l.empty();  // COD_INS_SUBST
  }
}

}  // namespace

void BlockKWriter::GERA_K() {
  fixedLine("|K001|0");
  fixedLine("|K010|2");
  m_out->write(spedout::Line("K100").field(m_period.dtini).field(m_period.dtfin));

  m_host.progress(kK200);
  K200Lines stock(m_period.dtfin, [&](const spedout::Line& l) { m_out->write(l); });
  const bool read = readMonthStock([&](const data::InventoryRecord& inv, const data::ProductRecord& p) {
    if (!inBlockK(p.tipoprod())) return;
    // The owner as 0150 declares it; own stock names none.
    std::string owner = inv.tipoinv() == "0" ? "" : ownerCode(ownerKey(inv.codpart()));
    stock.add(spedout::trimmedCode(inv.codipro()), inv.tipoinv(), owner, inv.quantid());
  });
  if (!read) return;
  stock.finish();

  for (const Pass& pass : kPasses) {
    m_host.progress(cp1252("Aguarde, gerando registros ") + pass.reg + " ...");
    postingPass(pass.tipomov, pass.reg);
    if (stopped()) return;
  }
  m_out->write(spedout::Line("K990").field(spedout::count(m_out->block('K') + 1)));
}

// The key leads with the date and the type, so each day's postings of one type lie together:
// the pass reads a day's run of its type and, at the first key of another type, starts again
// where its type's run of that day or of the next day begins. Every posting of the period is
// read by one pass only (plus a key at each end of a run), and the lines keep the key's order.
// A skipped key shares its date with a key read, so the end of the period is found where a
// pass over every posting would find it.
void BlockKWriter::postingPass(std::string_view tipomov, std::string_view reg) {
  IndexedFile& movimtn = m_files.movimtn;
  PostingRecord m = PostingRecord::dateKey(m_period.dtiniAmd);
  m.setTipomov(tipomov);
  if (!startAt(movimtn, m.raw, 0, PostingRecord::CHAVE.width)) return;
  spedout::Line l(reg);
  for (;;) {
    Status st = readRecord(movimtn, [&] { return movimtn.ReadNext(m.raw); });
    if (stopped() || !st.ok() || m.datamov() > m_period.dtfinAmd) return;
    std::string_view tipo = m.view(PostingRecord::TIPOMOV);
    if (tipo == tipomov) {
      postingLine(reg, m, l);
      m_out->write(l);
      continue;
    }
    PostingRecord at = PostingRecord::dateKey(0);
    at.setChave(m.datamovText());
    bool found;
    if (tipo < tipomov) {
      // This day's run of the type lies ahead.
      at.setTipomov(tipomov);
      found = startAt(movimtn, at.raw, 0, PostingRecord::CHAVE.width);
    } else {
      // Past it: the next day.
      found = startAt(movimtn, at.raw, 0, PostingRecord::DATAMOV.width, Rel::Greater);
    }
    if (!found) return;
  }
}

}  // namespace vlm::generator
