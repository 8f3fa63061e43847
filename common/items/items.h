// Shared run-time items: named byte areas bound by name, one copy per process, alive
// as long as the process. Every program that declares a name sees the same bytes.
// The layouts of L-LINK, L-FORMULARIOS and the search result items live here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vlm {

// The item of that name; created blank-filled with `size` bytes on its first binding.
// Binding a name again with another size is a programming error (throws).
std::string& sharedItem(std::string_view name, size_t size);

// L-LINK (332 bytes): service-library parameter block and hand-off area between programs.
namespace llink {
constexpr size_t kSize = 332;
struct Field {
  size_t offset, width;
};
constexpr Field FUNCAO{0, 2};
constexpr Field DATA1{2, 8};
constexpr Field DATA2{10, 8};
constexpr Field DIASEM{18, 1};
constexpr Field TABELA{19, 3};
constexpr Field CODTAB{22, 3};
constexpr Field DIAS{25, 6};
constexpr Field CNPJ{31, 14};
constexpr Field CPF{45, 11};
constexpr Field TEXTO{56, 210};
constexpr Field TEXTO1{56, 105};
constexpr Field TEXTO2{161, 105};
constexpr Field DATAEXT{266, 25};
constexpr Field MES{291, 9};
constexpr Field VALOR{300, 11};
constexpr Field RETORNO{311, 1};
}  // namespace llink

// Typed view of L-LINK; get/set pad and cut to the field's width.
class LLink {
 public:
  LLink();
  std::string& bytes() { return *m_bytes; }
  std::string get(llink::Field f) const;
  void set(llink::Field f, std::string_view value);
  void blank(llink::Field f) { set(f, ""); }

 private:
  std::string* m_bytes;
};

// L-FORMULARIOS (96 bytes): report id and title and the print settings.
namespace lform {
constexpr size_t kSize = 96;
constexpr llink::Field RELATORIO{0, 50};
constexpr llink::Field PDF{50, 1};
constexpr llink::Field PRTFORM{51, 2};
constexpr llink::Field FORMKIND{53, 10};
constexpr llink::Field FORMSIZE{63, 10};
constexpr llink::Field PRTDIALG{73, 1};
constexpr llink::Field SETPRTDIALOG{74, 1};
constexpr llink::Field PREVIEW{75, 1};
constexpr llink::Field FONTFACE{76, 20};
}  // namespace lform

std::string& lFormularios();

// Result items of the search dialogs: the primary key of the chosen record.
std::string& wPtnKey();  // W-PTN-KEY, 20: product
std::string& wEtnKey();  // W-ETN-KEY, 20: structure
std::string& wMtnKey();  // W-MTN-KEY, 65: posting
std::string& wUtnKey();  // W-UTN-KEY, 3: unit
std::string& wPtcKey();  // W-PTC-KEY, 26: participant

}  // namespace vlm
