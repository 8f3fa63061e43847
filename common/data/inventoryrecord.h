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
  // Key INV-CHAVE (year to owner); alternate key INV-CODIPRO.
  static FileDef file() { return {"INVENTN", kLength, {0, 47}, {{7, 20, true}}}; }

  int64_t ano() const { return number(0, 4); }
  void setAno(int64_t v) { setNumber(0, 4, v); }
  int64_t mes() const { return number(4, 2); }
  void setMes(int64_t v) { setNumber(4, 2, v); }
  std::string tipoinv() const { return text(6, 1); }
  void setTipoinv(std::string_view v) { setText(6, 1, v); }
  std::string codipro() const { return text(7, 20); }
  void setCodipro(std::string_view v) { setText(7, 20, v); }
  std::string codpart() const { return text(27, 20); }
  void setCodpart(std::string_view v) { setText(27, 20, v); }
  // Thousandths.
  int64_t quantid() const { return number(47, 10); }
  void setQuantid(int64_t v) { setNumber(47, 10, v); }
  // Millionths.
  int64_t valouni() const { return number(57, 13); }
  void setValouni(int64_t v) { setNumber(57, 13, v); }
  std::string reservaN() const { return text(70, 100); }
  void setReservaN(std::string_view v) { setText(70, 100, v); }
  std::string reservaX() const { return text(170, 100); }
  void setReservaX(std::string_view v) { setText(170, 100, v); }
  // The primary key INV-CHAVE (47 bytes).
  std::string chave() const { return text(0, 47); }
  // The same inventory: year, month and type, the head of INV-CHAVE.
  bool sameInventory(const InventoryRecord& o) const { return raw.compare(0, 7, o.raw, 0, 7) == 0; }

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
    r.setReservaN(std::string(100, '0'));
    return r;
  }
  // The area for a start on the alternate key: zeros and spaces around the product code.
  static InventoryRecord productKey(std::string_view codipro) { return fresh(0, 0, "0", codipro, ""); }
};

}  // namespace vlm::data
