// The closing message of the two product imports (workbook and ERP).
#pragma once

#include "common/frame/importing.h"

namespace vlm::items {

inline constexpr const char* kImported = "Produtos importados com sucesso !!!";
inline const frame::TallyWords kTallyWords{"Produtos importados", "PRODUTN.VLM", {"sem código"}};

}  // namespace vlm::items
