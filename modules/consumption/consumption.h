// 07-Consumption: the automatic consumption. The form selects the postings of items produced
// on one date ("02", and "04" by third parties), explodes each through its product's structure,
// lists the summed input consumption per component and writes it back as postings of type
// "03" or "05". consumption.cpp holds the form (opening, checks, reset), explosion.cpp the load
// (CARREGA) and the generation (GERAMOV).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/data/datafiles.h"
#include "common/data/postingrecord.h"
#include "common/frame/frame.h"
#include "common/records/records.h"
#include "modules/consumption/insumorecord.h"

namespace vlm::consumption {

// The controls of the form (07-Consumption.ui) the program names.
inline constexpr const char* kDate = "Ed_DATAMOV";  // the selection
inline constexpr const char* kByOrder = "Chk_OP";
inline constexpr const char* kOrderFrame = "Frm_OP";
inline constexpr const char* kOrder = "Ed_NUMEROP";
inline constexpr const char* kThirdParty = "Chk_IND";
inline constexpr const char* kSelection = "Frm_Dados";
inline constexpr const char* kLoad = "Bt_OK";
inline constexpr const char* kExit = "Bt_Sair";
inline constexpr const char* kItems = "Lv_Itens";  // what the selection found, and its buttons
inline constexpr const char* kComponents = "Lv_Insumos";
inline constexpr const char* kGenerate = "Bt_GERA";
inline constexpr const char* kBack = "Bt_VOLTAR";

class ConsumptionProgram : public frame::ModuleProgram {
 public:
  ConsumptionProgram();

 protected:
  void ABRAR() override;
  void handle(forms::Event& e) override;

 private:
  // The form.
  bool selectionAndDateValid();
  void syncOrderFrame();
  void ZERATELA();

  // The load and the generation.
  enum class Load { Done, Nothing, Failed };
  void CARREGA();
  // The load's sums, each under its ARQSOR key (component and type), written to ARQSOR in key
  // order once the selection is done: one write each instead of a read and a rewrite per
  // component of every posting.
  struct Sums {
    std::unordered_map<std::string, size_t> at;           // key -> its place in `totals`
    std::vector<std::pair<std::string, int64_t>> totals;  // key, ten-thousandths
    size_t of(const std::string& key);
  };
  // A product the selection met, read with its structure at its first posting: a day holds
  // thousands of postings of a few products, and each of them costs no reads of its own.
  struct Produced {
    bool explodes = false;  // registered, with a structure
    std::string descric;
    std::vector<std::pair<std::string, int64_t>> slots;  // component, quantity per unit (millionths)
    std::vector<size_t> sums[2];                         // the sums its slots add to, for "03" and for "05"
  };
  Load selectPostings(Sums& sums);
  Load readProduced(const std::string& code, Produced& p);
  Load writeSums(Sums& sums);
  Load listSums();
  Load readFailed(Status st, const char* file);
  void GERAMOV();

  IndexedFile m_produtn{files::PRODUTN()};
  IndexedFile m_estrutn{files::ESTRUTN()};
  IndexedFile m_movimtn{files::MOVIMTN()};
  IndexedFile m_arqsor{arqsorInsumo(), kArqsorPath};

  int64_t m_datamov = 0;  // the chosen date, YYYYMMDD, taken by the last load
  std::string m_numerop;  // the production-order filter of the load, blank for none
  bool m_opTicked = false, m_indTicked = false;
  bool m_loaded = false;  // a component quantity has been summed
};

}  // namespace vlm::consumption
