// The load (CARREGA) and the generation (GERAMOV) of the automatic consumption.
#include <algorithm>
#include <string>

#include "common/data/productrecord.h"
#include "common/data/structurerecord.h"
#include "common/frame/importing.h"
#include "common/items/runtime.h"
#include "common/records/paths.h"
#include "common/text/numbers.h"
#include "common/text/text.h"
#include "modules/consumption/consumption.h"

namespace vlm::consumption {
namespace {

namespace mb = forms::mb;
using data::PostingRecord;

const std::string kNothing = cp1252("Movimentos inexistentes !!!");
const std::string kGenerated = cp1252("Movimentos gerados !!!");
const std::string kUnregistered(40, '*');
constexpr const char* kQuantityMask = "Z.ZZZ.ZZ9,9999";
constexpr int kItens = 0, kInsumos = 1;
const char* const kLists[] = {kItems, kComponents};

// One posting's part of a component: quantity produced (4 decimals) times the quantity per
// unit (6 decimals), the digits after the fourth decimal dropped. The product needs up to 24
// digits; the result fits an int64.
int64_t consumptionOf(int64_t produced, int64_t perUnit) {
  return static_cast<int64_t>(static_cast<unsigned __int128>(produced) * static_cast<uint64_t>(perUnit) / 1000000);
}

std::string quantityText(int64_t tenThousandths) {
  return std::string(trim(editNumber(tenThousandths, 4, kQuantityMask)));
}

// The closing message of the generation: success only when every posting was stored.
constexpr const char* kKept = "mantido(s) sem substituição";
const frame::TallyWords kTallyWords{
    .done = "Movimentos gerados", .fileName = "MOVIMTN.VLM", .reasons = {kKept}, .notDone = "Não gerados"};

}  // namespace

void ConsumptionProgram::CARREGA() {
  if (!selectionAndDateValid()) return;
  forms::Form& f = form();
  f.ListClear(kLists[kItens]);
  f.ListClear(kLists[kInsumos]);

  m_datamov = data::dmyToYmd(f.GetNumber(kDate) / kScale % 100000000);
  m_numerop = f.GetText(kOrder);
  m_opTicked = f.CheckValue(kByOrder) != 0;
  m_indTicked = f.CheckValue(kThirdParty) != 0;

  // Whatever layout another program left in the work file, it starts empty.
  CreateFolder(kWorkFolder);
  Status st = m_arqsor.OpenOutput();
  if (st.ok()) {
    m_arqsor.CloseFile();
    st = m_arqsor.OpenUpdate();
  }
  if (!st.ok()) {
    message(frame::openFailureText("ARQSOR", st), mb::kStop);
    return;
  }

  Sums sums;
  Load result = selectPostings(sums);
  if (result == Load::Done) result = writeSums(sums);
  if (result == Load::Done) result = m_loaded ? listSums() : Load::Nothing;
  m_arqsor.CloseFile();

  if (result == Load::Nothing) {
    message(kNothing, mb::kInformation);
    return;
  }
  if (result == Load::Failed) {
    // Lists of a load that did not end must not look like one that did.
    f.ListClear(kLists[kItens]);
    f.ListClear(kLists[kInsumos]);
    return;
  }
  f.Enabled(kSelection, false);
  f.Enabled(kGenerate, true);
  f.Enabled(kBack, true);
}

// The "02" and "04" postings of the chosen date that pass the boxes and the order filter, each
// with a registered product and a structure, listed and exploded.
ConsumptionProgram::Load ConsumptionProgram::selectPostings(Sums& sums) {
  PostingRecord start = PostingRecord::dateKey(m_datamov);
  start.setTipomov("02");
  Status st = m_movimtn.StartAt(start.raw, Rel::NotLess);
  if (st.notFound()) return Load::Done;
  if (!st.ok()) return readFailed(st, "MOVIMTN");
  const std::string chosenDate = zoned(m_datamov, 8);
  const bool byOrder = !isBlank(m_numerop);
  const std::string order = pad(m_numerop, PostingRecord::kOpWidth);
  std::unordered_map<std::string, Produced> produced;
  forms::Form& f = form();
  PostingRecord posting;

  for (;;) {
    st = askWhileLocked([&] { return m_movimtn.ReadNext(posting.raw); });
    if (st.atEnd()) return Load::Done;
    if (st.locked()) return Load::Nothing;
    if (!st.ok()) return readFailed(st, "MOVIMTN");
    m_movimtn.UnlockRecord();
    // The key orders by the date's bytes, so the scan ends by the same comparison.
    if (posting.datamovText() > chosenDate) return Load::Done;

    int type;  // 0: "02" gives "03"; 1: "04" gives "05"
    if (posting.tipomov() == "02") {
      if (!m_opTicked || (byOrder && posting.numerop() != order)) continue;
      type = 0;
    } else if (posting.tipomov() == "04") {
      if (!m_indTicked) continue;
      type = 1;
    } else {
      continue;
    }

    auto [item, first] = produced.try_emplace(posting.codiprod());
    Produced& p = item->second;
    if (first) {
      Load read = readProduced(item->first, p);
      if (read != Load::Done) return read;
    }
    if (!p.explodes) continue;

    f.ListAddRow(kLists[kItens],
                 {posting.numerop(), item->first, p.descric, forms::Form::Cell::number(posting.quantid())});

    std::vector<size_t>& into = p.sums[type];
    const char* tipoInsumo = type == 0 ? "03" : "05";
    if (into.empty())
      for (const auto& [component, perUnit] : p.slots)
        into.push_back(sums.of(InsumoRecord::key(component, tipoInsumo).chave()));
    for (size_t k = 0; k < into.size(); ++k) {
      int64_t& summed = sums.totals[into[k]].second;
      const int64_t total = summed + consumptionOf(posting.quantid(), p.slots[k].second);
      if (total > InsumoRecord::kMaxQuantid) {
        message(cp1252("Consumo do insumo ") + std::string(rtrim(p.slots[k].first)) + " (" + tipoInsumo +
                    cp1252(") passa de 9.999.999,9999 !!!"),
                mb::kWarning);
        return Load::Failed;
      }
      summed = total;
    }
  }
}

// The product of a posting and its structure, each read once a load (with the lock question).
ConsumptionProgram::Load ConsumptionProgram::readProduced(const std::string& code, Produced& p) {
  data::ProductRecord product = data::ProductRecord::key(code);
  Status st = askWhileLocked([&] { return m_produtn.ReadByKey(product.raw); });
  if (st.notFound()) return Load::Done;
  if (st.locked()) return Load::Nothing;
  if (!st.ok()) return readFailed(st, "PRODUTN");

  data::StructureRecord structure = data::StructureRecord::key(code);
  st = askWhileLocked([&] { return m_estrutn.ReadByKey(structure.raw); });
  if (st.notFound()) return Load::Done;
  if (st.locked()) return Load::Nothing;
  if (!st.ok()) return readFailed(st, "ESTRUTN");

  p.explodes = true;
  p.descric = product.descric();
  for (int slot = 1; slot <= data::StructureRecord::kSlots && structure.slotUsed(slot); ++slot)
    p.slots.emplace_back(structure.codiprs(slot), structure.quantid(slot));
  return Load::Done;
}

size_t ConsumptionProgram::Sums::of(const std::string& key) {
  auto [it, fresh] = at.try_emplace(key, totals.size());
  if (fresh) totals.emplace_back(key, 0);
  return it->second;
}

// The sums go to ARQSOR in key order.
ConsumptionProgram::Load ConsumptionProgram::writeSums(Sums& sums) {
  std::sort(sums.totals.begin(), sums.totals.end());
  for (const auto& [key, total] : sums.totals) {
    InsumoRecord sum;
    sum.setText(InsumoRecord::CHAVE, key);
    sum.setQuantid(total);
    Status st = m_arqsor.WriteRecord(sum.raw);
    if (!st.ok()) {
      message("Erro " + st.str() + cp1252(" gravação ARQSOR.VLM"), mb::kStop);
      return Load::Failed;
    }
    m_loaded = true;
  }
  return Load::Done;
}

// The sums in key order (component, then type), each with its product's description.
ConsumptionProgram::Load ConsumptionProgram::listSums() {
  InsumoRecord sum;
  Status st = m_arqsor.StartAt(sum.raw, Rel::NotLess);
  if (st.notFound()) return Load::Done;
  if (!st.ok()) return readFailed(st, "ARQSOR");
  forms::Form& f = form();
  for (;;) {
    st = m_arqsor.ReadNext(sum.raw);
    if (st.atEnd()) return Load::Done;
    if (!st.ok()) return readFailed(st, "ARQSOR");

    data::ProductRecord product = data::ProductRecord::key(sum.codiprs());
    st = askWhileLocked([&] { return m_produtn.ReadByKey(product.raw); });
    if (st.locked()) return Load::Nothing;
    if (!st.ok() && !st.notFound()) return readFailed(st, "PRODUTN");
    // An unregistered component is listed, and generated, all the same.
    const std::string descric = st.notFound() ? kUnregistered : product.descric();

    int row = f.ListAddRow(kLists[kInsumos], 1, 1);
    f.SetCellText(kLists[kInsumos], row, 1, sum.tipomov());
    f.SetCellText(kLists[kInsumos], row, 2, sum.codiprs());
    f.SetCellText(kLists[kInsumos], row, 3, descric);
    f.SetCellNumber(kLists[kInsumos], row, 4, sum.quantid());
  }
}

ConsumptionProgram::Load ConsumptionProgram::readFailed(Status st, const char* file) {
  message("Erro " + st.str() + " leitura " + file + ".VLM", mb::kStop);
  return Load::Failed;
}

// One posting per row of Lv_Insumos, on the date of the load. A posting already on file (an
// earlier run, or a run for another production order) is replaced only when the user says so.
void ConsumptionProgram::GERAMOV() {
  forms::Form& f = form();
  const char* list = kLists[kInsumos];
  frame::ImportTally tally;
  const int rows = f.ListCount(list);
  for (int row = 1; row <= rows; ++row) {
    PostingRecord posting = PostingRecord::fresh();
    posting.setDatamov(m_datamov);
    posting.setTipomov(f.GetCellText(list, row, 1));
    posting.setCodiprod(f.GetCellText(list, row, 2));
    posting.setQuantid(f.GetCellNumber(list, row, 4));

    PostingRecord stored = posting;
    Status st = askWhileLocked([&] { return m_movimtn.ReadByKey(stored.raw); });
    if (st.locked()) {
      tally.count(st);
      continue;
    }
    if (st.notFound()) {
      st = m_movimtn.WriteRecord(posting.raw);
    } else if (st.ok()) {
      // The stored posting is now locked by this form until it is replaced or kept.
      if (stored.raw != posting.raw) {
        std::string question = cp1252("Já existe movimento ") + posting.tipomov() + cp1252(" do insumo ") +
                               std::string(rtrim(posting.codiprod())) + cp1252(" nesta data, quantidade ") +
                               quantityText(stored.quantid()) + cp1252(". Substitui pela quantidade ") +
                               quantityText(posting.quantid()) + " ?";
        if (message(question, mb::kYesNoDefaultNo) == mb::kYes) {
          st = m_movimtn.RewriteRecord(posting.raw);
        } else {
          m_movimtn.UnlockRecord();
          tally.refuse(kKept);
          continue;
        }
      }
      m_movimtn.UnlockRecord();
    }
    tally.count(st, row);
  }
  std::set<int> lost;  // the form is emptied after the message whatever became of the rows
  tally.commit(m_movimtn, lost);
  message(tally.message(kGenerated, kTallyWords), tally.style());
  ZERATELA();
  f.SetFocus(kDate);
}

}  // namespace vlm::consumption
