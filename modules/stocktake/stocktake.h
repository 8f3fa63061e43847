// What the programs of 08-Stocktake share: the inventory-type texts of their combo boxes and the
// loading of those boxes, the edited forms of quantities and unit values, and the sort work file
// ARQSOR.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "common/data/inventoryrecord.h"
#include "common/forms/forms.h"
#include "common/records/records.h"
#include "common/text/numbers.h"

namespace vlm::stocktake {

inline constexpr const char* kValueMask = "Z.ZZZ.ZZ9,999999";  // INV-VALOUNI, 16 characters
inline constexpr const char* kQuantityMask = "Z.ZZZ.ZZ9,999";  // INV-QUANTID, 13 characters

// INV-VALOUNI (millionths) as the register's list and the listing show it: "        0,000000".
std::string editValue(int64_t millionths);
// INV-QUANTID (thousandths) edited in 13 characters.
std::string editQuantity(int64_t thousandths);
// The digits an edited unit value shows, as millionths (blank: zero).
int64_t valueOfEdited(std::string_view edited);

// The three inventory types (UTF-8, as the source holds them). The register offers them as
// "0 - Estoque ..."; the listing's and the export's items put "MM/YYYY" and two blanks first.
inline constexpr std::array<std::string_view, 3> kInventoryTypes = {
    "Estoque de Propriedade do Informante e em seu Poder", "Estoque de Propriedade do Informante em Poder de 3º",
    "Estoque de Propriedade de 3º em Poder do Informante"};
// "0 - Estoque de Propriedade do Informante e em seu Poder" (Windows-1252).
std::string registerTypeText(int type);
// "12/2024  0-Estoque de Propriedade do Informante e em seu Poder" (Windows-1252); an unknown type
// gives blanks, as the listing's combo shows it.
std::string periodTypeText(int64_t ano, int64_t mes, std::string_view tipo);

// Fills the combo Cb_TIPOINV, under the progress panel, with one item for each run of INVENTN's
// keys that share their first `keyLength` bytes (6: year and month, a period; 7: and the type, an
// inventory), in key order, the text `item` gives of the run's first record (cut to L-LINK's
// TEXTO), and chooses the first. false when there is none or the user gave up at a locked record:
// "Inventários inexistentes !!!" was shown and the form is closing.
bool loadInventoryChoices(forms::Form& form, IndexedFile& inventn, size_t keyLength,
                          const std::function<std::string(const data::InventoryRecord&)>& item);

// The messages the module's programs share (Windows-1252).
extern const std::string kNoInventories;  // "Inventários inexistentes !!!"
extern const std::string kNothingFound;   // "Nenhum registro encontrado !!!"
extern const std::string kLoadingInfo;    // "Aguarde, carregando informações ..."
extern const std::string kLoadingInv;     // "Aguarde, carregando inventários ..."

// ARQSOR, the workstation's sort work file "C:\VelmorInformatica\Temp\ARQSOR.VLM", in the record
// layout of the program using it: created empty and opened for update (whatever layout it had).
inline constexpr const char* kSortFile = "C:\\VelmorInformatica\\Temp\\ARQSOR.VLM";
FileDef sortFileDef(size_t recordLength, size_t keyLength);
Status recreateSortFile(IndexedFile& arqsor);

}  // namespace vlm::stocktake
