#include "modules/recipes/importing.h"

#include "common/text/text.h"

namespace vlm::recipes {

std::string ImportTally::message() const {
  if (complete()) return cp1252("Estruturas importadas com sucesso !!!");
  std::string reasons;
  auto add = [&](int n, const char* why) {
    if (n == 0) return;
    if (!reasons.empty()) reasons += ", ";
    reasons += std::to_string(n) + " " + cp1252(why);
  };
  add(noCode, "sem código de produto ou componente");
  add(outOfRange, "com quantidade ou perda fora do limite");
  add(full, "em estrutura já com 99 itens");
  add(locked, "em estrutura sendo acessada por outro usuário");
  if (failed) add(failed, ("com erro " + failure.str() + " na gravação de ESTRUTN.VLM").c_str());
  return cp1252("Componentes importados: ") + std::to_string(stored) + cp1252(". Não importados: ") +
         std::to_string(noCode + outOfRange + full + locked + failed) + " (" + reasons + ") !!!";
}

StructureImport::Added StructureImport::addComponent(const std::string& key, const std::string& component,
                                                     int64_t quantid, int64_t percper) {
  // A structure another workstation creates between the read and the write is read again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    StructureRecord rec = StructureRecord::key(key);
    Status st = askWhileLocked([&] { return m_estrutn.ReadByKey(rec.raw); });
    bool fresh = st == "23";
    if (fresh) {
      rec = StructureRecord::fresh(key);
    } else if (!st.ok()) {
      m_estrutn.UnlockRecord();
      m_last = st;
      return st == "99" ? Added::Locked : Added::Failed;
    }
    int slot = 1;
    while (slot <= StructureRecord::kSlots && rec.slotUsed(slot)) ++slot;
    if (slot > StructureRecord::kSlots) {
      m_estrutn.UnlockRecord();
      return Added::Full;
    }
    rec.setCodiprs(slot, component);
    rec.setQuantid(slot, quantid);
    rec.setPercper(slot, percper);
    st = fresh ? m_estrutn.WriteRecord(rec.raw) : m_estrutn.RewriteRecord(rec.raw);
    m_estrutn.UnlockRecord();
    if (fresh && st == "22") continue;
    if (st.ok()) return Added::Stored;
    m_last = st;
    return st == "99" ? Added::Locked : Added::Failed;
  }
  return Added::Locked;
}

void StructureImport::count(Added a) {
  switch (a) {
    case Added::Stored: ++m_tally.stored; break;
    case Added::Full: ++m_tally.full; break;
    case Added::Locked: ++m_tally.locked; break;
    case Added::Failed:
      ++m_tally.failed;
      m_tally.failure = m_last;
      break;
  }
}

}  // namespace vlm::recipes
