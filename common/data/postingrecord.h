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
  // Key MTN-CHAVE (date to destination product).
  static FileDef file() { return {"MOVIMTN", kLength, {0, 65}, {}}; }

  static constexpr size_t kKeyWidth = 65;
  static constexpr size_t kOpWidth = 15;
  static constexpr size_t kCodeWidth = 20;
  // 9(7)V9(4): the largest quantity in ten-thousandths.
  static constexpr int64_t kMaxQuantid = 99999999999;

  // YYYYMMDD.
  int64_t datamov() const { return number(0, 8); }
  std::string datamovText() const { return text(0, 8); }
  void setDatamov(int64_t v) { setNumber(0, 8, v); }
  // "01" to "05" from the register; the import stores any two characters.
  std::string tipomov() const { return text(8, 2); }
  void setTipomov(std::string_view v) { setText(8, 2, v); }
  std::string numerop() const { return text(10, 15); }
  void setNumerop(std::string_view v) { setText(10, 15, v); }
  std::string codiprod() const { return text(25, 20); }
  void setCodiprod(std::string_view v) { setText(25, 20, v); }
  std::string codides() const { return text(45, 20); }
  void setCodides(std::string_view v) { setText(45, 20, v); }
  // Ten-thousandths.
  int64_t quantid() const { return number(65, 11); }
  void setQuantid(int64_t v) { setNumber(65, 11, v); }
  // DDMMYYYY; zeros when the posting has none.
  int64_t datafin() const { return number(76, 8); }
  std::string datafinText() const { return text(76, 8); }
  void setDatafin(int64_t v) { setNumber(76, 8, v); }
  void setDatafinText(std::string_view v) { setText(76, 8, v); }
  std::string reservaN() const { return text(84, 92); }
  void setReservaN(std::string_view v) { setText(84, 92, v); }
  std::string reservaX() const { return text(176, 100); }
  void setReservaX(std::string_view v) { setText(176, 100, v); }

  // The primary key MTN-CHAVE.
  std::string chave() const { return text(0, kKeyWidth); }
  void setChave(std::string_view v) { setText(0, kKeyWidth, v); }

  // The record as the register and the automatic consumption start it: zero dates and
  // quantity, reserve N of zeros.
  static PostingRecord fresh() {
    PostingRecord r;
    r.setDatamov(0);
    r.setQuantid(0);
    r.setDatafin(0);
    r.setReservaN(std::string(92, '0'));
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
