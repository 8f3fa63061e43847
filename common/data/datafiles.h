// The seven data files of the system by assign name. Each record type defines its own file
// (length and keys), so a file and its record cannot disagree; every program opens them here.
#pragma once

#include "common/data/inventoryrecord.h"
#include "common/data/paramrecord.h"
#include "common/data/participantrecord.h"
#include "common/data/postingrecord.h"
#include "common/data/productrecord.h"
#include "common/data/structurerecord.h"
#include "common/data/unitrecord.h"

namespace vlm::files {

inline FileDef PARAMTN() { return data::ParamRecord::file(); }
inline FileDef PRODUTN() { return data::ProductRecord::file(); }
inline FileDef ESTRUTN() { return data::StructureRecord::file(); }
inline FileDef INVENTN() { return data::InventoryRecord::file(); }
inline FileDef MOVIMTN() { return data::PostingRecord::file(); }
inline FileDef PARTITN() { return data::ParticipantRecord::file(); }
inline FileDef UNIDATN() { return data::UnitRecord::file(); }

}  // namespace vlm::files
