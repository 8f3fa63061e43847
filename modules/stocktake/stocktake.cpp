#include "modules/stocktake/stocktake.h"

#include "common/frame/frame.h"
#include "common/items/items.h"
#include "common/items/runtime.h"
#include "common/records/paths.h"
#include "common/text/text.h"

namespace vlm::stocktake {

const std::string kNoInventories = cp1252("Inventários inexistentes !!!");
const std::string kNothingFound = cp1252("Nenhum registro encontrado !!!");
const std::string kLoadingInfo = cp1252("Aguarde, carregando informações ...");
const std::string kLoadingInv = cp1252("Aguarde, carregando inventários ...");

std::string editValue(int64_t millionths) { return editNumber(millionths, 6, kValueMask); }

std::string editQuantity(int64_t thousandths) { return editNumber(thousandths, 3, kQuantityMask); }

int64_t valueOfEdited(std::string_view edited) { return deEdit(edited, 7, 6); }

std::string registerTypeText(int type) {
  if (type < 0 || type > 2) return {};
  return std::to_string(type) + " - " + cp1252(kInventoryTypes[size_t(type)]);
}

std::string periodTypeText(int64_t ano, int64_t mes, std::string_view tipo) {
  std::string period = zoned(mes, 2) + "/" + zoned(ano, 4);
  if (tipo.size() != 1 || tipo[0] < '0' || tipo[0] > '2') return std::string(62, ' ');
  return period + "  " + std::string(tipo) + "-" + cp1252(kInventoryTypes[size_t(tipo[0] - '0')]);
}

bool loadInventoryChoices(forms::Form& form, IndexedFile& inventn, size_t keyLength,
                          const std::function<std::string(const data::InventoryRecord&)>& item) {
  data::InventoryRecord inv;
  bool found = false;
  if (inventn.StartAt(inv.raw, Rel::NotLess).ok()) {
    frame::showProgress(form, kLoadingInv);
    LLink link;
    for (;;) {
      Status st = frame::askWhileLocked(form, [&] { return inventn.ReadNext(inv.raw); });
      if (inventn.atEnd()) break;
      if (!st.ok()) {
        found = false;  // given up: taken as no inventory at all
        break;
      }
      inventn.UnlockRecord();
      found = true;
      link.set(llink::TEXTO, item(inv));
      form.ComboAddItem("Cb_TIPOINV", link.get(llink::TEXTO));
      // Each choice once: on to the first record of the next run of keys.
      if (!inventn.StartAt(inv.raw, Rel::Greater, 0, keyLength).ok()) break;
    }
    inventn.UnlockRecord();
  }
  frame::hideProgress(form);
  if (!found) {
    form.MessageBox(kNoInventories, forms::mb::kWarning);
    form.CloseForm();
    return false;
  }
  form.ComboIndex("Cb_TIPOINV", 1);
  form.Caption("Frm_Dsp", "");
  return true;
}

FileDef sortFileDef(size_t recordLength, size_t keyLength) {
  FileDef d{"ARQSOR", recordLength, {0, keyLength}, {}};
  d.work = true;
  return d;
}

Status recreateSortFile(IndexedFile& arqsor) {
  arqsor.CloseFile();
  // The shell makes the work folder at every start; a folder removed since is made again.
  CreateFolder("C:\\VelmorInformatica");
  CreateFolder(kWorkFolder);
  // A work file that cannot be made is not used as it was: its records are another run's.
  const Status made = arqsor.OpenOutput();
  if (!made.ok()) return made;
  arqsor.CloseFile();
  return arqsor.OpenUpdate();
}

}  // namespace vlm::stocktake
