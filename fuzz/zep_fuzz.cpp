// libFuzzer target for what the ERP imports take from the ERP's records: the input's first byte
// picks a layout (product, NCM, code table, customer, supplier, structure, movement history), the
// rest is the record (blank-filled or cut to its length). Every field the imports read is taken
// with the helpers they apply to it, and a participant's cells become a PARTITN record as the
// import's rows do. Built and run by scripts/fuzz-readers.sh.
#include <cstdint>
#include <string>

#include "common/text/numbers.h"
#include "common/text/text.h"
#include "modules/entities/importing.h"
#include "common/data/erp/zepparties.h"
#include "common/data/erp/zepfiles.h"
#include "common/data/erp/zepstructure.h"
#include "common/data/erp/zephistory.h"

namespace {

template <class R>
R recordOf(const uint8_t* data, size_t size) {
  R r;
  r.raw.replace(0, std::min(size, R::kLength), reinterpret_cast<const char*>(data), std::min(size, R::kLength));
  return r;
}

template <class Party>
void party(const Party& p) {
  using namespace vlm;
  entities::PartyCells cells;
  char type = upperChar(p.tipopes()[0]);
  cells.text = {std::string(1, type), type == 'F' ? p.codicpf() : p.codcnpj(), p.razasoc(), p.enderec(),
                zep::zeroField(p.nnumero()) ? std::string() : p.nnumero(), p.complem(), p.nbairro(), p.codibge(),
                p.codpais(), "", p.inscric()};
  cells.ibge = zonedValue(p.codibge()) * kScale;
  cells.pais = zonedValue(p.codpais()) * kScale;
  entities::PartyRow row = entities::partyFromCells(cells);
  if (row.record.raw.size() != entities::ParticipantRecord::kLength) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vlm;
  if (size == 0) return 0;
  const uint8_t kind = data[0] % 7;
  ++data;
  --size;
  switch (kind) {
    case 0: {
      auto p = recordOf<zep::ZepProduct>(data, size);
      for (const std::string& f : {p.numero(), p.aliqicm(), p.tipo(), p.ncm(), p.cest()}) {
        zep::zeroField(f);
        zonedValue(f);
      }
      upper(p.descricao());
      break;
    }
    case 1: {
      auto n = recordOf<zep::ZepNcm>(data, size);
      zep::zeroField(n.cest());
      break;
    }
    case 2: {
      auto c = recordOf<zep::ZepCode>(data, size);
      trim(c.codigo());
      break;
    }
    case 3: party(recordOf<entities::zep::ZepCliente>(data, size)); break;
    case 4: party(recordOf<entities::zep::ZepFornece>(data, size)); break;
    case 5: {
      auto s = recordOf<zep::ZepStructure>(data, size);
      for (int i = 1; i <= zep::ZepStructure::kItems; ++i) {
        if (zonedValue(s.componente(i)) == 0) break;
        zonedValue(s.quantidade(i));
      }
      break;
    }
    case 6: {
      auto h = recordOf<zep::ZepHistory>(data, size);
      h.quantidade();
      h.valor();
      zep::zeroField(h.chave2());
      zonedValue(h.data());
      break;
    }
  }
  return 0;
}
