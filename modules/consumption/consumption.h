// 07-Consumption: the automatic consumption. The form selects the postings of items produced
// on one date ("02", and "04" by third parties), explodes each through its product's structure,
// lists the summed input consumption per component and writes it back as postings of type
// "03" or "05". consumption.cpp holds the form (opening, checks, reset), explosion.cpp the load
// (CARREGA) and the generation (GERAMOV).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "common/frame/frame.h"
#include "common/data/datafiles.h"
#include "common/records/records.h"
#include "modules/consumption/insumorecord.h"
#include "common/data/postingrecord.h"

namespace vlm::consumption {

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
  // The load's sums by their ARQSOR key, written to ARQSOR in key order once the selection ends.
  using Sums = std::map<std::string, int64_t>;
  Load selectPostings(Sums& sums);
  Load writeSums(const Sums& sums, Load selected);
  Load listSums();
  Load readFailed(Status st, const char* file);
  void GERAMOV();

  IndexedFile m_produtn{files::PRODUTN()};
  IndexedFile m_estrutn{files::ESTRUTN()};
  IndexedFile m_movimtn{files::MOVIMTN()};
  IndexedFile m_arqsor{arqsorInsumo(), kArqsorPath};

  int64_t m_datamov = 0;   // the chosen date, YYYYMMDD, taken by the last load
  std::string m_numerop;   // the production-order filter of the load, blank for none
  bool m_opTicked = false, m_indTicked = false;
  bool m_loaded = false;   // a component quantity has been summed
};

}  // namespace vlm::consumption
