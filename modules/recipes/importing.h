// What the two structure imports share: adding one component to the first free slot of its
// product's structure in ESTRUTN (creating the structure when the product has none), and the
// closing message that counts what was stored and what was not and why, so an import never
// reports success over rows it did not store.
#pragma once

#include <string>

#include "common/frame/frame.h"
#include "common/data/datafiles.h"
#include "common/data/structurerecord.h"

namespace vlm::recipes {

struct ImportTally {
  int stored = 0;
  int noCode = 0;      // a blank product or component code: never written under a blank key
  int outOfRange = 0;  // a quantity or loss that does not fit its field
  int full = 0;        // the structure already holds 99 components
  int locked = 0;      // another workstation holds the structure
  int failed = 0;      // the file did not take it for another reason
  Status failure = "00";

  bool complete() const { return noCode + outOfRange + full + locked + failed == 0; }
  // "Estruturas importadas com sucesso !!!" when complete; otherwise what was and was not
  // imported and why (Windows-1252).
  std::string message() const;
};

class StructureImport : public frame::ModuleProgram {
 protected:
  enum class Added { Stored, Full, Locked, Failed };

  // Reads the structure of `key` for update (the lock question while another workstation holds
  // it), creates it when missing, puts the component into its first free slot and rewrites it.
  // The structure is never rewritten from a read that failed, and is unlocked in every case.
  Added addComponent(const std::string& key, const std::string& component, int64_t quantid, int64_t percper);
  // Counts the outcome in m_tally.
  void count(Added a);

  IndexedFile m_estrutn{files::ESTRUTN()};
  ImportTally m_tally;

 private:
  Status m_last = "00";
};

}  // namespace vlm::recipes
