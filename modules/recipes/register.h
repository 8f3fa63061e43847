// 04-Recipes, the structure register: one ESTRUTN record at a time, its head product in the key
// frame and its components in Lv_Consulta, edited one at a time in the item panel Frm_Linha.
// register.cpp holds the form's events, the modes and the record operations; components.cpp
// the component list and its mirror in the record's slots.
#pragma once

#include <string>

#include "common/frame/frame.h"
#include "common/data/datafiles.h"
#include "common/data/productrecord.h"
#include "common/data/structurerecord.h"

namespace vlm::recipes {

class RecipesRegister : public frame::ModuleProgram {
 public:
  RecipesRegister();

 protected:
  void ABRAR() override;
  void handle(forms::Event& e) override;

 private:
  // Procedures of the key, the modes and the record (register.cpp).
  void toolbar(int index);
  void HABBOT();
  void EDIBOT();
  // The product look-ups of the head (PROCAB) and of a component (PROTAB): false when the
  // product was not shown (its message given, W-ERRO "N") or the form is closing.
  bool PROCAB();
  bool PROTAB();
  bool readProduct(bool head);
  void LERKEY();
  void Incluir();
  void Alterar();
  void Excluir();
  void Importa();
  void Cancelar();
  bool saveCheck();
  void Salvar();
  void browse();
  // Shows the record a StartAt of `probe` placed the file on; false when nothing was shown.
  bool LERMOSTRA(StructureRecord& probe);
  void fileError(Status st, const std::string& action);

  // The component list (components.cpp).
  void rightClick(const forms::Event& e);
  bool limitReached();
  void openPanel(const char* mode);
  void closePanel();
  void enterAdicionar();
  void enterInserir();
  void enterAlterar();
  void ADDITEM();
  void EXCITEM();
  void RETPES(bool template_);
  void LIMPA_TELA();
  void MOSTRA_REG();
  void MOSTRA_ITENS();
  void LISTA_P_REG();
  // Description and unit of a product for a head or a row: the product's, or the status text.
  void describe(const std::string& code, std::string& descric, std::string& unidade);

  IndexedFile m_estrutn{files::ESTRUTN()};
  IndexedFile m_produtn{files::PRODUTN()};
  StructureRecord m_est = StructureRecord::fresh("");  // record area: the structure read or written
  items::ProductRecord m_pro;                            // the product last read

  std::string m_acao;      // W-ACAO: the toolbar procedure last clicked
  std::string m_modo;      // W-MODO: "Incluir", "Alterar" or blank
  char m_gravou = ' ';     // W-GRAVOU: "S" once the include's record is on file
  char m_erro = ' ';       // W-ERRO
  std::string m_modoItem;  // W-MODO-ITEM
  int m_indice = 0;        // EST-INDICE
  std::string m_editKey;   // the key read for the alter, or written for the include
  bool m_closing = false;  // a procedure closed the form: the rest is abandoned
  bool m_template = false; // the list holds a structure loaded as a template (Bt_CarEst)
};

}  // namespace vlm::recipes
