/*
 * Stores one product and words the outcome of a whole import. The status from storeProduct() is of
 * the kind ImportTally::count() sorts into stored, locked or failed. From those counts, and the
 * refused rows its caller adds, message() builds the closing text.
 */
#include "modules/items/storing.h"

#include "common/text/text.h"

namespace vlm::items {

Status storeProduct(IndexedFile& produtn, const ProductRecord& record) {
  Status st = produtn.WriteRecord(record.raw);
  // "22" means the key is already on file, so the record is replaced.
  if (st == "22") st = produtn.RewriteRecord(record.raw);
  return st;
}

void ImportTally::count(Status st) {
  if (st.ok()) {
    ++stored;
  } else if (st == "99") {
    ++locked;
  } else {
    ++failed;
    // A later failure overwrites this, so the message gives one status for all failed rows.
    failure = st;
  }
}

std::string ImportTally::message(const char* refusedReason) const {
  if (complete()) return cp1252("Produtos importados com sucesso !!!");
  std::string reasons;
  auto add = [&](int n, const std::string& why) {
    if (n == 0) return;
    if (!reasons.empty()) reasons += ", ";
    reasons += std::to_string(n) + " " + why;
  };
  add(refused, cp1252(refusedReason));
  add(locked, cp1252("sendo acessado(s) por outro usuário"));
  add(failed, cp1252("com erro ") + failure.str() + cp1252(" na gravação de PRODUTN.VLM"));
  return cp1252("Produtos importados: ") + std::to_string(stored) + cp1252(". Não importados: ") +
         std::to_string(refused + locked + failed) + " (" + reasons + ") !!!";
}

}  // namespace vlm::items
