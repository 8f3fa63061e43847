// 09-Generator: the Block K generation form. The user picks a month and the optional registers;
// "Gerar Arquivo" reads the seven data files (opened for input while the form is open) and
// writes that month's SPED text file, listing the units, owners and products it did not find.
// The procedures live in generator.cpp (form), run.cpp (the run and block 9), classifica.cpp
// (work files), block0.cpp, blockh.cpp, blockk.cpp and problems.cpp (problem list and print).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/frame/frame.h"
#include "common/data/datafiles.h"
#include "common/records/records.h"
#include "modules/generator/spedline.h"
#include "modules/generator/workfiles.h"

namespace vlm::generator {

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
  void progress(std::string_view text);

  // The run (run.cpp).
  void GERAR();
  void fixedLine(std::string_view literal);
  void line0000();
  void TOTALIZA();
  void FIM_GERACAO(bool complete);
  bool stopped() const { return !m_prossegue || !m_failure.empty(); }
  // A read of a data or work file: the lock question while another workstation holds the record
  // (No stops the run), the lock released after a read that succeeded, and any status but "00",
  // "10" and "23" a failure that ends the run. Returns the final status.
  Status readRecord(IndexedFile& file, const std::function<Status()>& read);
  // START not less than the area's key; false when no record qualifies or the file failed.
  bool startAt(IndexedFile& file, const std::string& area, int key = 0, size_t length = 0);
  // A work-file write: a key already held is no error, any other refusal ends the run.
  void writeWork(IndexedFile& file, const std::string& area);
  void failed(std::string_view action, std::string_view fileName, Status status);

  // Work files and block 0 (classifica.cpp, block0.cpp).
  void CLASSIFICA();
  bool hasInventory(const std::string& codiprod);
  void GERA_0150();
  void GERA_0190();
  void GERA_0200();

  // Blocks H and K (blockh.cpp, blockk.cpp).
  void GERA_H();
  void GERA_K();

  // Problem list (problems.cpp).
  void GRAVA_ERRO(std::string_view text);
  void IMPRIMIR();

  IndexedFile m_produtn{files::PRODUTN()};
  IndexedFile m_unidatn{files::UNIDATN()};
  IndexedFile m_partitn{files::PARTITN()};
  IndexedFile m_estrutn{files::ESTRUTN()};
  IndexedFile m_inventn{files::INVENTN()};
  IndexedFile m_movimtn{files::MOVIMTN()};
  IndexedFile m_arqsor1{ARQSOR1(), workPath(ARQSOR1())};
  IndexedFile m_arqsor2{ARQSOR2(), workPath(ARQSOR2())};
  IndexedFile m_arqsor3{ARQSOR3(), workPath(ARQSOR3())};
  sped::SpedFile m_tarnel;

  // The period of the last run.
  int64_t m_ano = 0, m_mes = 0;
  std::string m_dtini, m_dtfin;        // DDMMYYYY
  int64_t m_dtiniAmd = 0, m_dtfinAmd = 0;  // YYYYMMDD

  bool m_prossegue = true;  // false: the user stopped the run at a locked record
  std::string m_failure;    // a file failure that ends the run, as its message
  bool m_erro = false;      // a problem row was listed
};

}  // namespace vlm::generator
