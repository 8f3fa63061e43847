// MTN-REGISTRO: one production posting of MOVIMTN (276 bytes, key MTN-CHAVE of 65 bytes).
// Written by the postings register, the postings spreadsheet import and the automatic
// consumption; read by the postings search, the postings report and the Block K generation.
// The posting date is stored YYYYMMDD inside the key, so postings sort by date; the OP end
// date outside the key is stored DDMMYYYY, as it is typed.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/records/record.h"
#include "common/records/records.h"

namespace vlm::data {

struct PostingRecord : FixedRecord<276> {
  static constexpr Field DATAMOV{0, 8};
  static constexpr Field TIPOMOV{8, 2};
  static constexpr Field NUMEROP{10, 15};
  static constexpr Field CODIPROD{25, 20};
  static constexpr Field CODIDES{45, 20};
  static constexpr Field QUANTID{65, 11};
  static constexpr Field DATAFIN{76, 8};
  static constexpr Field RESERVAN{84, 92};
  static constexpr Field RESERVAX{176, 100};
  static_assert(RESERVAX.end() == kLength);
  // The primary key MTN-CHAVE: date to destination product.
  static constexpr Field CHAVE = runOf(DATAMOV, CODIDES);

  static FileDef file() { return {"MOVIMTN", kLength, keyOn(CHAVE), {}}; }

  static constexpr size_t kKeyWidth = CHAVE.width;
  static constexpr size_t kOpWidth = NUMEROP.width;
  static constexpr size_t kCodeWidth = CODIPROD.width;
  // 9(7)V9(4): the largest quantity in ten-thousandths.
  static constexpr int64_t kMaxQuantid = 99999999999;

  // YYYYMMDD.
  int64_t datamov() const { return number(DATAMOV); }
  std::string datamovText() const { return text(DATAMOV); }
  void setDatamov(int64_t v) { setNumber(DATAMOV, v); }
  // "01" to "05" from the register; the import stores any two characters.
  std::string tipomov() const { return text(TIPOMOV); }
  void setTipomov(std::string_view v) { setText(TIPOMOV, v); }
  std::string numerop() const { return text(NUMEROP); }
  void setNumerop(std::string_view v) { setText(NUMEROP, v); }
  std::string codiprod() const { return text(CODIPROD); }
  void setCodiprod(std::string_view v) { setText(CODIPROD, v); }
  std::string codides() const { return text(CODIDES); }
  void setCodides(std::string_view v) { setText(CODIDES, v); }
  // Ten-thousandths.
  int64_t quantid() const { return number(QUANTID); }
  void setQuantid(int64_t v) { setNumber(QUANTID, v); }
  // DDMMYYYY; zeros when the posting has none.
  int64_t datafin() const { return number(DATAFIN); }
  std::string datafinText() const { return text(DATAFIN); }
  void setDatafin(int64_t v) { setNumber(DATAFIN, v); }
  void setDatafinText(std::string_view v) { setText(DATAFIN, v); }
  std::string reservaN() const { return text(RESERVAN); }
  void setReservaN(std::string_view v) { setText(RESERVAN, v); }
  std::string reservaX() const { return text(RESERVAX); }
  void setReservaX(std::string_view v) { setText(RESERVAX, v); }

  std::string chave() const { return text(CHAVE); }
  void setChave(std::string_view v) { setText(CHAVE, v); }

  // The record as the register and the automatic consumption start it: zero dates and
  // quantity, reserve N of zeros.
  static PostingRecord fresh() {
    PostingRecord r;
    r.setDatamov(0);
    r.setQuantid(0);
    r.setDatafin(0);
    r.setReservaN(std::string(RESERVAN.width, '0'));
    return r;
  }
  // The record as the spreadsheet import starts it: both reserves of spaces.
  static PostingRecord imported() {
    PostingRecord r;
    r.setDatamov(0);
    r.setQuantid(0);
    r.setDatafin(0);
    return r;
  }
  // The key area readers start on: a date (YYYYMMDD) and blanks.
  static PostingRecord dateKey(int64_t yyyymmdd) {
    PostingRecord r;
    r.setDatamov(yyyymmdd);
    return r;
  }
};

// Movement types, UTF-8 as the source holds them; item n of the register's list is type "0n".
inline constexpr std::array<std::string_view, 5> kMovementTypes = {
    "01-Movimentação Interna", "02-Itens Produzidos (OP´s)", "03-Insumos Consumidos",
    "04-Industrialização em 3º (Itens Produzidos)", "05-Industrialização em 3º (Insumos Consumidos)"};

// DDMMYYYY <-> YYYYMMDD.
inline int64_t dmyToYmd(int64_t ddmmyyyy) {
  return (ddmmyyyy % 10000) * 10000 + (ddmmyyyy / 10000 % 100) * 100 + ddmmyyyy / 1000000;
}
inline int64_t ymdToDmy(int64_t yyyymmdd) {
  return (yyyymmdd % 100) * 1000000 + (yyyymmdd / 100 % 100) * 10000 + yyyymmdd / 10000;
}

}  // namespace vlm::data
