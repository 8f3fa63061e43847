// What the two structure imports share: adding one component to the first free slot of its
// product's structure in ESTRUTN (creating the structure when the product has none), counted in
// the import's tally, and the words of the closing message, which never reports success over
// rows it did not store.
#pragma once

#include <string>

#include "common/data/datafiles.h"
#include "common/data/structurerecord.h"
#include "common/frame/importing.h"

namespace vlm::recipes {

inline constexpr const char* kImported = "Estruturas importadas com sucesso !!!";
inline constexpr const char* kNoCode = "sem código de produto ou componente";
inline constexpr const char* kOutOfRange = "com quantidade ou perda fora do limite";
inline const frame::TallyWords kTallyWords{.done = "Componentes importados",
                                           .fileName = "ESTRUTN.VLM",
                                           .reasons = {kNoCode, kOutOfRange, "em estrutura já com 99 itens"},
                                           .lockedWhy = "em estrutura sendo acessada por outro usuário"};

class StructureStore {
 public:
  enum class Added { Stored, Full, Locked, Failed };

  // ESTRUTN must be open for update; the lock question shows on `form`.
  StructureStore(forms::Form& form, IndexedFile& estrutn) : m_form(form), m_estrutn(estrutn) {}

  // Reads the structure of `key` for update (the lock question while another workstation holds
  // it), creates it when missing, puts the component into its first free slot and rewrites it.
  // The structure is never rewritten from a read that failed, and is unlocked in every case. The
  // outcome is counted in `tally` as that of list row `row`.
  Added addComponent(const std::string& key, const std::string& component, int64_t quantid, int64_t percper,
                     frame::ImportTally& tally, int row);

 private:
  Added add(const std::string& key, const std::string& component, int64_t quantid, int64_t percper);

  forms::Form& m_form;
  IndexedFile& m_estrutn;
  Status m_last = "00";
};

}  // namespace vlm::recipes
