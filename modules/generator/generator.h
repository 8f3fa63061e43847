// 09-Generator: the Block K generation form. The user picks a month and the optional registers;
// "Gerar Arquivo" runs the Block K writer (writer.h) over the seven data files, opened for input
// while the form is open, writes its lines to that month's SPED text file and lists the units,
// owners and products it did not find. The procedures live in generator.cpp (form), run.cpp
// (the run and its outcome) and problems.cpp (problem list and print).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/data/datafiles.h"
#include "common/frame/frame.h"
#include "common/records/records.h"
#include "modules/generator/spedout.h"
#include "modules/generator/writer.h"

namespace vlm::generator {

// The controls of the form (09-Generator.ui) the program names.
inline constexpr const char* kGenerate = "CmCommand4";  // "Gerar Arquivo"
inline constexpr const char* kExit = "CmCommand5";      // "Sair"
inline constexpr const char* kPeriod = "Ed_PERIODO";
inline constexpr const char* kFileName = "Ds_NTARNEL";
inline constexpr const char* kReg0200 = "Chk_200";
inline constexpr const char* kOnlyStocked = "Chk_GERA";
inline constexpr const char* kReg0210 = "Chk_EST";
inline constexpr const char* kBlockH = "Chk_H";
inline constexpr const char* kReasonFrame = "Frm_MOT";
inline constexpr const char* kReason = "Cb_MOTINVE";
// The problem list, with its Imprimir and Sair.
inline constexpr const char* kProblemPanel = "Frm_Erro";
inline constexpr const char* kProblems = "Lv_Erro";
inline constexpr const char* kPrintProblems = "CmCommand7";
inline constexpr const char* kCloseProblems = "CmCommand6";

class GeneratorProgram : public frame::ModuleProgram {
 public:
  GeneratorProgram();

 protected:
  void ABRAR() override;
  void handle(forms::Event& e) override;

 private:
  // The form (generator.cpp).
  void initialState();
  void periodLeft();
  void defaultName(int64_t mmyyyy);
  void rule200();
  void ruleH();
  // Sets the period of the run; false (after "Período inválido !!!") when it is not one.
  bool VERIFICA_PERIODO();
  // The lock question "Registro sendo acessado. Tenta novamente ?": true for Yes.
  bool TENTA_NOVAMENTE();
  void progress(std::string_view text);

  // The run (run.cpp): the choices, the writer, the file and the outcome.
  void GERAR();
  Options options();
  void FIM_GERACAO(const Outcome& outcome, spedout::SpedFile& tarnel);

  // Problem list (problems.cpp).
  void listProblems(const std::vector<std::string>& problems);
  void IMPRIMIR();

  IndexedFile m_produtn{files::PRODUTN()};
  IndexedFile m_unidatn{files::UNIDATN()};
  IndexedFile m_partitn{files::PARTITN()};
  IndexedFile m_estrutn{files::ESTRUTN()};
  IndexedFile m_inventn{files::INVENTN()};
  IndexedFile m_movimtn{files::MOVIMTN()};

  Period m_period;  // of the last run
};

}  // namespace vlm::generator
