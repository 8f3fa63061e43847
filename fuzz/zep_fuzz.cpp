// libFuzzer target for what the ERP imports make of the ERP's records: the input's first byte picks
// a layout (product, NCM, code table, customer, supplier, structure, movement history followed by
// its product), the rest is the record (blank-filled or cut to its length). Each record goes
// through its import's own mapping into list cells (modules/*/zeprow.h), the cells through the list
// model as the import's list holds them, and a participant's cells, as the list gives them back,
// into the PARTITN record the import stores. Every result is checked against the widths and digits
// the list and the records take, so a fault aborts. Built and run by scripts/fuzz-readers.sh.
#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/data/erp/zepfiles.h"
#include "common/data/erp/zephistory.h"
#include "common/data/erp/zepparties.h"
#include "common/data/erp/zepstructure.h"
#include "common/data/inventoryrecord.h"
#include "common/data/participantrecord.h"
#include "common/data/productrecord.h"
#include "common/forms/listview.h"
#include "common/text/text.h"
#include "modules/entities/importing.h"
#include "modules/entities/zeprow.h"
#include "modules/items/zeprow.h"
#include "modules/recipes/zeprow.h"
#include "modules/stocktake/zeprow.h"

namespace {

using namespace vlm;

void check(bool ok) {
  if (!ok) std::abort();
}

bool digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// `s` has the shape of `picture`: "9" a digit, any other character itself.
bool shaped(std::string_view s, std::string_view picture) {
  if (s.size() != picture.size()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (picture[i] == '9' ? s[i] < '0' || s[i] > '9' : s[i] != picture[i]) return false;
  return true;
}

template <class R>
R recordOf(const uint8_t* data, size_t size) {
  R r;
  r.raw.replace(0, std::min(size, R::kLength), reinterpret_cast<const char*>(data), std::min(size, R::kLength));
  return r;
}

constexpr data::zep::CodeChoice kChoices[] = {data::zep::CodeChoice::None, data::zep::CodeChoice::Numero,
                                              data::zep::CodeChoice::Principal, data::zep::CodeChoice::Barras};

// One row of a list model, reused by every input: what SetCellText stores (the text without its
// trailing blanks) must come back whole from GetCellText.
forms::ListModel& list() {
  static forms::ListModel model(std::vector<forms::ListColumn>(11));
  static const int row = model.addRow();
  check(row == 1);
  return model;
}

std::string listed(int column, std::string_view text) {
  list().setTextCp1252(1, column, rtrim(text));
  std::string back = list().textCp1252(1, column);
  check(back == rtrim(text));
  return back;
}

void product(const data::zep::ZepProduct& p) {
  for (data::zep::CodeChoice choice : kChoices) {
    const auto cells = items::zepProductCells(p, choice);
    check(cells[0] == pad(data::zep::productCode(p, choice), data::ProductRecord::kCodeWidth));
    check(cells[1].size() == data::ProductRecord::DESCRIC.width &&
          cells[2].size() == data::ProductRecord::UNIDADE.width);
    check(shaped(cells[3], "9999.99.99") && shaped(cells[4], "99,99") && shaped(cells[5], "99"));
    check(cells[6].empty() || cells[6].size() == data::ProductRecord::CODCEST.width);
    for (int c = 0; c < 7; ++c) listed(c + 1, cells[size_t(c)]);
    check(recipes::listedCode(p, choice) == cells[0]);
  }
  const std::string key = items::ncmKey(p);
  check(key.size() == data::zep::ZepNcm::CHAVE.width && digits(key.substr(0, data::zep::ZepProduct::NCM.width)));
}

template <class Party>
void party(const Party& p) {
  const auto cells = entities::zepPartyCells(p);
  const char type = cells[0][0];
  check(cells[0].size() == 1 && cells[1].size() == (type == 'F' ? 11u : 14u));
  check(cells[4].empty() || cells[4].size() == 5);
  check(cells[9].empty() || cells[9].size() == 9);
  check(cells[10].size() <= 17 && digits(cells[10]));
  // The import reads the row back: every cell as text, the IBGE and country codes as numbers.
  entities::PartyCells back;
  for (int c = 0; c < 11; ++c) back.text[size_t(c)] = listed(c + 1, cells[size_t(c)]);
  back.ibge = list().number(1, 8);
  back.pais = list().number(1, 9);
  const entities::PartyRow row = entities::partyFromCells(back);
  check(row.record.raw.size() == data::ParticipantRecord::kLength);
  if (type != 'F' && type != 'J') check(row.refusal == entities::Refusal::Type);
  if (row.refusal != entities::Refusal::None) return;
  // A stored participant: a key of the type and 25 digits with its document, the texts as listed
  // (cut to their fields), and the codes of an ERP that holds them as digits.
  const data::ParticipantRecord& r = row.record;
  check(r.tipopes() == cells[0] && digits(r.chave().substr(1)));
  check(zonedValue(type == 'F' ? r.codicpfText() : r.codcnpjText()) != 0);
  const std::string texts[] = {r.razasoc(), r.enderec(), r.nnumero(), r.complem(), r.nbairro()};
  for (int c = 2; c <= 6; ++c) check(texts[c - 2] == pad(back.text[size_t(c)], texts[c - 2].size()));
  check(r.codisuf() == pad(back.text[9], data::ParticipantRecord::CODISUF.width) &&
        r.inscric() == pad(back.text[10], data::ParticipantRecord::INSCRIC.width));
  if (digits(p.codibge())) check(r.codibge() == zonedValue(p.codibge()));
  if (digits(p.codpais())) check(r.codpais() == zonedValue(p.codpais()));
}

void structure(const data::zep::ZepStructure& s) {
  constexpr size_t kNumero = data::zep::ZepProduct::NUMERO.width;  // the key of PRODUTO
  check(recipes::productKey(s.numero()).size() == kNumero && digits(recipes::productKey(s.numero())));
  const auto items = recipes::structureItems(s);
  check(items.size() <= size_t(data::zep::ZepStructure::kItems));
  for (const recipes::ZepItem& it : items) {
    check(it.numero.size() == kNumero && digits(it.numero));
    check(it.quantidade >= 0 && it.quantidade <= 15 * 11111111111LL);  // eleven places of at most 15
    list().setNumber(1, 3, it.quantidade);
    check(list().number(1, 3) == it.quantidade);
  }
}

void balance(const data::zep::ZepHistory& h, const data::zep::ZepProduct& p) {
  check(stocktake::productKey(h.numero()).size() == data::zep::ZepProduct::NUMERO.width);
  for (data::zep::CodeChoice choice : kChoices) {
    const stocktake::BalanceRow b = stocktake::balanceRow(h, p, choice);
    check(b.code.size() <= data::InventoryRecord::CODIPRO.width &&
          b.descricao.size() == data::zep::ZepProduct::DESCRICAO.width);
    check(b.valor >= 0);
    listed(1, b.code);
    listed(2, b.descricao);
    list().setNumber(1, 3, b.quantidade);
    list().setNumber(1, 4, b.valor);
    check(list().number(1, 3) == b.quantidade && list().number(1, 4) == b.valor);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The list model posts its batch of appended rows to the event loop, which needs an application.
  static QCoreApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t kind = data[0] % 7;
  ++data;
  --size;
  switch (kind) {
    case 0: product(recordOf<data::zep::ZepProduct>(data, size)); break;
    case 1: data::zep::zeroField(recordOf<data::zep::ZepNcm>(data, size).cest()); break;
    case 2: trim(recordOf<data::zep::ZepCode>(data, size).codigo()); break;
    case 3: party(recordOf<data::zep::ZepCliente>(data, size)); break;
    case 4: party(recordOf<data::zep::ZepFornece>(data, size)); break;
    case 5: structure(recordOf<data::zep::ZepStructure>(data, size)); break;
    case 6: {
      const size_t rest = size > data::zep::ZepHistory::kLength ? size - data::zep::ZepHistory::kLength : 0;
      balance(recordOf<data::zep::ZepHistory>(data, size), recordOf<data::zep::ZepProduct>(data + (size - rest), rest));
      break;
    }
  }
  return 0;
}
