// SOR-INSUMO: one record of the consumption's sort work file ARQSOR, the input consumption
// summed so far per component and movement type. The keyed file sums and sorts at once; it
// lives on the workstation's own drive and is re-created empty by every load.
#pragma once

#include <string>
#include <string_view>

#include "common/records/record.h"
#include "common/records/records.h"

namespace vlm::consumption {

struct InsumoRecord : FixedRecord<33> {
  // 9(7)V9(4): the largest sum in ten-thousandths.
  static constexpr int64_t kMaxQuantid = 99999999999;

  std::string codiprs() const { return text(0, 20); }
  void setCodiprs(std::string_view v) { setText(0, 20, v); }
  // "03" from a "02" posting, "05" from a "04" posting.
  std::string tipomov() const { return text(20, 2); }
  void setTipomov(std::string_view v) { setText(20, 2, v); }
  // Ten-thousandths.
  int64_t quantid() const { return number(22, 11); }
  void setQuantid(int64_t v) { setNumber(22, 11, v); }

  static InsumoRecord key(std::string_view codiprs, std::string_view tipomov) {
    InsumoRecord r;
    r.setCodiprs(codiprs);
    r.setTipomov(tipomov);
    return r;
  }
};

inline FileDef arqsorInsumo() { return {"ARQSOR", InsumoRecord::kLength, {0, 22}, {}, true}; }
inline constexpr const char* kArqsorPath = "C:\\VelmorInformatica\\Temp\\ARQSOR.VLM";

}  // namespace vlm::consumption
