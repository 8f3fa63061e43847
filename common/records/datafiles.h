// The seven data files of the system: assign name, record length and keys. Every program
// that opens one of them declares it with exactly these values.
#pragma once

#include "common/records/records.h"

namespace vlm::files {

inline FileDef PARAMTN() { return {"PARAMTN", 297, {0, 1}, {}}; }
inline FileDef PRODUTN() { return {"PRODUTN", 303, {0, 20}, {{20, 60, true}}}; }
inline FileDef ESTRUTN() { return {"ESTRUTN", 3883, {0, 20}, {}}; }
inline FileDef INVENTN() { return {"INVENTN", 270, {0, 47}, {{7, 20, true}}}; }
inline FileDef MOVIMTN() { return {"MOVIMTN", 276, {0, 65}, {}}; }
inline FileDef PARTITN() { return {"PARTITN", 410, {0, 26}, {{26, 60, true}}}; }
inline FileDef UNIDATN() { return {"UNIDATN", 28, {0, 3}, {}}; }

}  // namespace vlm::files
