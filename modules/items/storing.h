// Storing imported products: add or replace one PRODUTN record, and the closing message of an
// import that counts what was stored, refused and not stored, so an import never reports success
// over rows it did not store.
#pragma once

#include <string>

#include "common/records/records.h"
#include "common/data/productrecord.h"

namespace vlm::items {

// Adds the record, or replaces the stored one of its code. "00"/"02" stored; "99" locked by
// another workstation; any other status a failure of the file.
Status storeProduct(IndexedFile& produtn, const ProductRecord& record);

struct ImportTally {
  int stored = 0;
  int refused = 0;  // rows the import itself refuses (such as a blank code)
  int locked = 0;   // rows whose product another workstation holds locked
  int failed = 0;   // rows the file did not take for another reason
  Status failure = "00";  // the status of the last such failure

  void count(Status st);
  bool complete() const { return refused == 0 && locked == 0 && failed == 0; }
  // "Produtos importados com sucesso !!!" when complete; otherwise what was and was not stored
  // and why (Windows-1252).
  std::string message(const char* refusedReason) const;
};

}  // namespace vlm::items
