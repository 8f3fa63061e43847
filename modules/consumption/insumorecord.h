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
  static constexpr Field CODIPRS{0, 20};
  static constexpr Field TIPOMOV{20, 2};
  static constexpr Field QUANTID{22, 11};
  // The key: component and movement type.
  static constexpr Field CHAVE = runOf(CODIPRS, TIPOMOV);
  // 9(7)V9(4): the largest sum in ten-thousandths.
  static constexpr int64_t kMaxQuantid = 99999999999;

  std::string codiprs() const { return text(CODIPRS); }
  void setCodiprs(std::string_view v) { setText(CODIPRS, v); }
  // "03" from a "02" posting, "05" from a "04" posting.
  std::string tipomov() const { return text(TIPOMOV); }
  void setTipomov(std::string_view v) { setText(TIPOMOV, v); }
  // Ten-thousandths.
  int64_t quantid() const { return number(QUANTID); }
  void setQuantid(int64_t v) { setNumber(QUANTID, v); }
  std::string chave() const { return text(CHAVE); }

  static InsumoRecord key(std::string_view codiprs, std::string_view tipomov) {
    InsumoRecord r;
    r.setCodiprs(codiprs);
    r.setTipomov(tipomov);
    return r;
  }
};

inline FileDef arqsorInsumo() { return {"ARQSOR", InsumoRecord::kLength, keyOn(InsumoRecord::CHAVE), {}, true}; }
inline constexpr const char* kArqsorPath = "C:\\VelmorInformatica\\Temp\\ARQSOR.VLM";

}  // namespace vlm::consumption
