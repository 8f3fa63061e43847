// Codes 05 and 06 over L-LINK-TEXTO: the text fold (capitals without accents, in place)
// and the file check (is there a file of that name).
#include <array>

#include "common/records/seqfiles.h"
#include "common/text/text.h"
#include "services/services.h"

namespace vlm::services {
namespace {

// The fold table: a character of the first string becomes the one at the same place in the second.
constexpr const char* kFrom = "aäãâáàÄÃÂÁÀbcçÇdeêëéèÊËÉÈfghiïíìîÏÍÌÎjklmnñÑoöõôóòÖÕÔÓÒpqrstuüûúùÜÛÚÙvwxyz";
constexpr const char* kTo = "AAAAAAAAAAABCCCDEEEEEEEEEFGHIIIIIIIIIJKLMNNNOOOOOOOOOOOPQRSTUUUUUUUUUVWXYZ";

const std::array<unsigned char, 256>& foldTable() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c);
    const std::string from = cp1252(kFrom), to = cp1252(kTo);
    for (size_t i = 0; i < from.size() && i < to.size(); ++i)
      t[static_cast<unsigned char>(from[i])] = static_cast<unsigned char>(to[i]);
    return t;
  }();
  return table;
}

}  // namespace

void textFold(std::string& link) {
  const auto& table = foldTable();
  for (size_t i = llink::TEXTO.offset; i < llink::TEXTO.offset + llink::TEXTO.width; ++i)
    link[i] = static_cast<char>(table[static_cast<unsigned char>(link[i])]);
}

void fileCheck(std::string& link) {
  // The whole field is the name, less its trailing spaces.
  std::string_view name = field(link, llink::TEXTO);
  name = name.substr(0, name.find_last_not_of(' ') + 1);
  // A blank name, or one holding a NUL byte, names no file; the open would otherwise
  // look at the drive root or at a shorter name.
  if (name.empty() || name.find('\0') != std::string_view::npos) {
    link[llink::RETORNO.offset] = 'N';
    return;
  }
  LineFile file{std::string(name)};
  // Only "file not found" says no: a file that is there but cannot be read still exists.
  link[llink::RETORNO.offset] = file.OpenInput().missing() ? 'N' : 'S';
  static_cast<void>(file.CloseFile());  // opened for reading only
}

}  // namespace vlm::services
