/*
 * Adds one component to a structure by reading the record, filling its first free slot and writing
 * it back, then counts the outcome. The file work leaves a failing status in m_last, which the
 * counting step reads right after for Added::Failed.
 */
#include "modules/recipes/importing.h"

#include "common/text/text.h"

namespace vlm::recipes {

StructureStore::Added StructureStore::addComponent(const std::string& key, const std::string& component,
                                                   int64_t quantid, int64_t percper, frame::ImportTally& tally,
                                                   int row) {
  const Added a = add(key, component, quantid, percper);
  switch (a) {
    case Added::Stored: tally.count(st::kOk, row); break;
    // The index is tied to the order of the reasons in kTallyWords; the third one is the text for
    // a full structure.
    case Added::Full: tally.refuse(kTallyWords.reasons[2]); break;
    case Added::Locked: tally.count(st::kLocked); break;
    case Added::Failed: tally.count(m_last); break;
  }
  return a;
}

StructureStore::Added StructureStore::add(const std::string& key, const std::string& component, int64_t quantid,
                                          int64_t percper) {
  // A structure another workstation creates between the read and the write is read again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    data::StructureRecord rec = data::StructureRecord::key(key);
    Status st = frame::askWhileLocked(m_form, [&] { return m_estrutn.ReadByKey(rec.raw); });
    bool fresh = st.notFound();
    if (fresh) {
      rec = data::StructureRecord::fresh(key);
    } else if (!st.ok()) {
      m_estrutn.UnlockRecord();
      m_last = st;
      return st.locked() ? Added::Locked : Added::Failed;
    }
    // Ends at kSlots + 1 when no slot is free. The component is not compared with those already
    // there, so adding it twice fills two slots.
    int slot = 1;
    while (slot <= data::StructureRecord::kSlots && rec.slotUsed(slot)) ++slot;
    if (slot > data::StructureRecord::kSlots) {
      m_estrutn.UnlockRecord();
      return Added::Full;
    }
    rec.setCodiprs(slot, component);
    rec.setQuantid(slot, quantid);
    rec.setPercper(slot, percper);
    st = fresh ? m_estrutn.WriteRecord(rec.raw) : m_estrutn.RewriteRecord(rec.raw);
    m_estrutn.UnlockRecord();
    if (fresh && st.duplicate()) continue;
    if (st.ok()) return Added::Stored;
    m_last = st;
    return st.locked() ? Added::Locked : Added::Failed;
  }
  // Reached when both attempts met a duplicate key. Reporting Locked makes the importers keep the
  // row for another try.
  return Added::Locked;
}

}  // namespace vlm::recipes
