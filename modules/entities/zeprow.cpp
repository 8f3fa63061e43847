/*
 * Turns a customer or supplier record into the eleven cells of its import row. Both overloads of
 * zepPartyCells go through one template, cellsOf, and differ only in the SUFRAMA cell they hand
 * it.
 */
#include "modules/entities/zeprow.h"

#include <string_view>

#include "common/data/erp/zepfiles.h"
#include "common/text/text.h"

namespace vlm::entities {
namespace {

using vlm::data::zep::zeroField;

// The digits of a registration typed with its punctuation, closed up.
std::string digitsOf(std::string_view s) {
  // Leading zeros stay, since this is text: "012.345-6" becomes "0123456".
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

template <class Party>
std::array<std::string, 11> cellsOf(const Party& p, std::string suframa) {
  // The capital fills the first cell and also picks the document in the second, so "f" gets the
  // CPF too.
  const char type = upperChar(p.tipopes()[0]);
  return {std::string(1, type),
          type == 'F' ? p.codicpf() : p.codcnpj(),
          p.razasoc(),
          p.enderec(),
          zeroField(p.nnumero()) ? std::string() : p.nnumero(),
          p.complem(),
          p.nbairro(),
          p.codibge(),
          p.codpais(),
          std::move(suframa),
          digitsOf(p.inscric())};
}

}  // namespace

std::array<std::string, 11> zepPartyCells(const data::zep::ZepCliente& p) {
  return cellsOf(p, zeroField(p.codisuf()) ? std::string() : p.codisuf());
}

std::array<std::string, 11> zepPartyCells(const data::zep::ZepFornece& p) { return cellsOf(p, std::string()); }

}  // namespace vlm::entities
