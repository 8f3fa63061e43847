// 04-Recipes, the structure register, on the shared register machine: one ESTRUTN record at a
// time, its head product in the key frame and its components in Lv_Consulta (the data frame),
// edited one at a time in the item panel Frm_Linha. register.cpp holds the form's events, the
// product look-ups and the machine's hooks; components.cpp the component list and its mirror in
// the record's slots.
#pragma once

#include <string>

#include "common/data/datafiles.h"
#include "common/data/productrecord.h"
#include "common/data/structurerecord.h"
#include "common/register/register.h"

namespace vlm::recipes {

// W-MODO-ITEM: what the item panel does with its row.
enum class ItemMode { None, Add, Insert, Alter };

// The controls of the form (04-Recipes.ui) the program names, besides the machine's.
inline constexpr const char* kKeyBox = "Ed_EST-CODIPRO";  // the head product
inline constexpr const char* kHeadDescription = "Ds_PRO-DESCRIC";
inline constexpr const char* kFindHead = "Bt_PesqPro";
inline constexpr const char* kLoadComponents = "Bt_CarEst";
inline constexpr const char* kComponents = "Frm_Dados2";  // the data frame: the component list and its popup menu
inline constexpr const char* kList = "Lv_Consulta";
inline constexpr const char* kMenu = "MenuFuncoes";
inline constexpr const char* kMenuAdd = "Menu_Adicionar";
inline constexpr const char* kMenuInsert = "Menu_Inserir";
inline constexpr const char* kMenuAlter = "Menu_Alterar";
inline constexpr const char* kMenuDelete = "Menu_Excluir";
inline constexpr const char* kItemPanel = "Frm_Linha";  // the item panel
inline constexpr const char* kItemMode = "Cm_FLAG";
inline constexpr const char* kItemIndex = "Ds_EST-INDICE";
inline constexpr const char* kItemCode = "Ed_EST-CODIPRS";
inline constexpr const char* kFindItem = "Bt_PesqBus";
inline constexpr const char* kItemDescription = "Ds_PRO-DESCITE";
inline constexpr const char* kItemUnit = "Ds_PRO-UNIDITE";
inline constexpr const char* kItemQuantity = "Ed_EST-QUANTID";
inline constexpr const char* kItemLoss = "Ed_EST-PERCPER";
inline constexpr const char* kConfirmItem = "Bt_Confirma";
inline constexpr const char* kCloseItem = "Bt_Excitem";
inline constexpr const char* kFromErp = "Bt_ZEP";  // the import panel
inline constexpr const char* kFromSheet = "Bt_EXCEL";
inline constexpr const char* kNoImport = "Bt_RET";

class RecipesRegister : public reg::RecordRegister {
 public:
  RecipesRegister();

 protected:
  void ABRAR() override;
  void handle(forms::Event& e) override;

  // The machine's hooks (register.cpp).
  std::string& area() override { return m_est.raw; }
  void newRecord() override { m_est = data::StructureRecord::fresh(""); }
  std::string screenKey() override;
  bool keyAccepted() override;
  std::string keyToReturnTo() override { return areaKey(); }
  bool CONSISTE() override;
  void Incluir() override;

  // The component list (components.cpp).
  void LIMPATELA() override;
  void REGTELA() override;
  // LISTA-P-REG: the key box and the rows into the record's key and slots.
  void TELAREG() override;

 private:
  // The product look-ups of the head (PROCAB) and of a component (PROTAB): false when the
  // product was not shown (its message given) or the form is closing.
  bool PROCAB();
  bool PROTAB();
  bool readProduct(bool head);
  // The search behind Bt_CarEst: the components of the structure chosen start a new one.
  void CARREGA();

  // The component list (components.cpp).
  void rightClick(const forms::Event& e);
  bool limitReached();
  void openPanel(ItemMode itemMode);
  void closePanel();
  void enterAdicionar();
  void enterInserir();
  void enterAlterar();
  void ADDITEM();
  void EXCITEM();
  void MOSTRA_ITENS();
  // Description and unit of a product for a head or a row: the product's, or the status text.
  void describe(const std::string& code, std::string& descric, std::string& unidade);

  IndexedFile m_produtn{files::PRODUTN()};
  data::StructureRecord m_est = data::StructureRecord::fresh("");  // record area: the structure read or written
  data::ProductRecord m_pro;                                       // the product last read

  ItemMode m_itemMode = ItemMode::None;
  int m_indice = 0;         // EST-INDICE
  bool m_closing = false;   // a procedure closed the form: the rest is abandoned
  bool m_template = false;  // the list holds a structure loaded as a template (Bt_CarEst)
};

}  // namespace vlm::recipes
