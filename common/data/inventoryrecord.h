// INV-REGISTRO: one stock balance of INVENTN, per month, inventory type, product and owner.
// Written by the inventory module; read by the generation; the product register deletes
// a product's records through the alternate key INV-CODIPRO.
#pragma once

#include <string>
#include <string_view>

#include "common/records/record.h"
#include "common/records/records.h"

namespace vlm::data {

struct InventoryRecord : FixedRecord<270> {
  static constexpr Field ANO{0, 4};
  static constexpr Field MES{4, 2};
  static constexpr Field TIPOINV{6, 1};
  static constexpr Field CODIPRO{7, 20};
  static constexpr Field CODPART{27, 20};
  static constexpr Field QUANTID{47, 10};
  static constexpr Field VALOUNI{57, 13};
  static constexpr Field RESERVAN{70, 100};
  static constexpr Field RESERVAX{170, 100};
  static_assert(RESERVAX.end() == kLength);
  // The primary key INV-CHAVE: year to owner.
  static constexpr Field CHAVE = runOf(ANO, CODPART);
  // Its head: the inventories of a month (year and month), and one inventory (and its type).
  static constexpr Field PERIODO = runOf(ANO, MES);
  static constexpr Field INVENTARIO = runOf(ANO, TIPOINV);

  // Key INV-CHAVE; alternate key INV-CODIPRO.
  static FileDef file() { return {"INVENTN", kLength, keyOn(CHAVE), {keyOn(CODIPRO, true)}}; }

  int64_t ano() const { return number(ANO); }
  void setAno(int64_t v) { setNumber(ANO, v); }
  int64_t mes() const { return number(MES); }
  void setMes(int64_t v) { setNumber(MES, v); }
  std::string tipoinv() const { return text(TIPOINV); }
  void setTipoinv(std::string_view v) { setText(TIPOINV, v); }
  std::string codipro() const { return text(CODIPRO); }
  void setCodipro(std::string_view v) { setText(CODIPRO, v); }
  std::string codpart() const { return text(CODPART); }
  void setCodpart(std::string_view v) { setText(CODPART, v); }
  // Thousandths.
  int64_t quantid() const { return number(QUANTID); }
  void setQuantid(int64_t v) { setNumber(QUANTID, v); }
  // Millionths.
  int64_t valouni() const { return number(VALOUNI); }
  void setValouni(int64_t v) { setNumber(VALOUNI, v); }
  std::string reservaN() const { return text(RESERVAN); }
  void setReservaN(std::string_view v) { setText(RESERVAN, v); }
  std::string reservaX() const { return text(RESERVAX); }
  void setReservaX(std::string_view v) { setText(RESERVAX, v); }
  std::string chave() const { return text(CHAVE); }
  // The same month's inventories; the same inventory (month and type).
  bool samePeriod(const InventoryRecord& o) const { return view(PERIODO) == o.view(PERIODO); }
  bool sameInventory(const InventoryRecord& o) const { return view(INVENTARIO) == o.view(INVENTARIO); }

  // A new record of that key: zero quantity and value, reserves as every writer fills them.
  static InventoryRecord fresh(int64_t ano, int64_t mes, std::string_view tipo, std::string_view codipro,
                               std::string_view codpart) {
    InventoryRecord r;
    r.setAno(ano);
    r.setMes(mes);
    r.setTipoinv(tipo);
    r.setCodipro(codipro);
    r.setCodpart(codpart);
    r.setQuantid(0);
    r.setValouni(0);
    r.setReservaN(std::string(RESERVAN.width, '0'));
    return r;
  }
  // The area for a start on the alternate key: zeros and spaces around the product code.
  static InventoryRecord productKey(std::string_view codipro) { return fresh(0, 0, "0", codipro, ""); }
};

}  // namespace vlm::data
