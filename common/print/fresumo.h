// FRESUMO: the report form of the problem lists. The Block K generation prints its problems in
// DET01, the inventory export its missing products in DET02; both libraries register the form
// through this one definition, so it is the same whichever of them registered it last.
#pragma once

#include <string>
#include <utility>

#include "common/print/print.h"

namespace vlm::fresumo {

constexpr const char* kFormName = "FRESUMO";
// The print record IMP-REGISTRO; each program fills only the fields of its own groups.
constexpr size_t kRecordLength = 551;
constexpr PrintField TEXTO{5, 130};      // DET01: a problem of the generation
constexpr PrintField RAZASOC{140, 40};   // CABEC: company name (the export's heading)
constexpr PrintField DATA{190, 10};      // CABEC: DD/MM/YYYY (the export's heading)
constexpr PrintField HORA{205, 5};       // CABEC: HH.MM
constexpr PrintField FOLHA{215, 4};      // CABEC: sheet number, 0001 for the first
constexpr PrintField PRODUTO{289, 110};  // DET02: a missing product of the export

constexpr int kPageLines = 66;
// As wide as the widest text printed (a missing product's 110 characters; a problem has 100 and
// blanks), so the list prints upright, as its settings ask.
constexpr size_t kColumns = 110;

inline void registerFresumo() {
  using P = PrintPiece;
  ReportForm f;
  f.name = kFormName;
  f.groups = {
      {"CABEC",
       {{P::field(0, RAZASOC.offset, RAZASOC.width), P::field(44, DATA.offset, DATA.width), P::literal(58, "Hora: "),
         P::field(64, HORA.offset, HORA.width), P::literal(72, "Folha: "), P::field(79, FOLHA.offset, FOLHA.width)},
        {P::documentTitle(0)},
        {P::literal(0, std::string(kColumns, '-'))}}},
      {"DET01", {{P::field(0, TEXTO.offset, TEXTO.width)}}},
      {"DET02", {{P::field(0, PRODUTO.offset, PRODUTO.width)}}},
  };
  f.pageLines = kPageLines;
  f.columns = kColumns;
  registerReportForm(std::move(f));
}

}  // namespace vlm::fresumo
