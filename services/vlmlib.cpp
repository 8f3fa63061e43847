/*
 * Runs the service chosen by the code in L-LINK and wraps the calling steps in plain functions for
 * the other modules. A helper writes its inputs into the shared block, call() adds the code, runs
 * the entry and unloads it, and the helper then reads its answer from the same block. Because that
 * block is shared, an answer has to be read before the next call overwrites it. The digit
 * functions hold the one reading of numeric characters that the dispatch and the services use.
 */
#include "services/vlmlib.h"

#include <algorithm>
#include <stdexcept>

#include "common/items/runtime.h"
#include "services/services.h"

namespace vlm::services {

void write(std::string& link, Field f, std::string_view value) {
  // The two replacements together cover exactly the field's width, so the block keeps its length
  // and the fields behind stay at their offsets.
  size_t n = std::min(value.size(), f.width);
  link.replace(f.offset, n, value.substr(0, n));
  link.replace(f.offset + n, f.width - n, f.width - n, ' ');
}

int64_t countValue(std::string_view digits) {
  int64_t value = 0;
  // ':' has the low bits 10, so "1:" gives 1 * 10 + 10 = 20. An empty field gives 0.
  for (char c : digits) value = value * 10 + nibble(c);
  return value;
}

std::optional<int64_t> digitValue(std::string_view digits) {
  int64_t value = 0;
  for (char c : digits) {
    // Here "1:" gives nothing, where countValue would give 20.
    if (nibble(c) > 9) return std::nullopt;
    value = value * 10 + nibble(c);
  }
  return value;
}

bool readsAsZero(std::string_view digits) {
  return std::all_of(digits.begin(), digits.end(), [](char c) { return nibble(c) == 0; });
}

std::string digits(int64_t value, size_t width) {
  std::string out(width, '0');
  // Fills from the right: 1234 in three digits becomes "234". Zero and negative values leave all
  // zeros.
  for (size_t i = width; i-- > 0 && value > 0; value /= 10) out[i] = char('0' + value % 10);
  return out;
}

int functionCode(const std::string& link) { return int(countValue(field(link, llink::FUNCAO))); }

}  // namespace vlm::services

extern "C" void VLMLIB() {
  using namespace vlm::services;
  // Bound on every run: the first run after a load binds the process's one copy.
  std::string& link = vlm::sharedItem("L-LINK", vlm::llink::kSize);
  // Other bytes can select a service as well: "P1" counts as 01, since 'P' is 0x50.
  switch (functionCode(link)) {
    case 1: dateService(link); break;
    case 2: documentCheck(link); break;
    case 3:
    case 4: wordsService(link); break;
    case 5: textFold(link); break;
    case 6: fileCheck(link); break;
    default: break;  // no service: L-LINK stays as it was
  }
}

namespace {
// Registered when the library is loaded, so a program may also call it by name. The services
// keep nothing between calls, so the unload has nothing to reset.
const bool registered = (vlm::registerProgram("VLMLIB", &VLMLIB, {}), true);
}  // namespace

namespace vlm::vlmlib {

using services::write;

namespace {
std::string& link() { return sharedItem("L-LINK", llink::kSize); }
}  // namespace

void call(std::string_view funcao) {
  write(link(), llink::FUNCAO, funcao);
  VLMLIB();
  // The answers stand in L-LINK, not in the library, so they can still be read after the unload.
  CancelByName("VLMLIB");
}

char retorno() { return link()[llink::RETORNO.offset]; }

bool checkDate(std::string_view ddmmyyyy) {
  write(link(), llink::DATA1, ddmmyyyy);
  // The zeros ask for the form that adds L-LINK-DIAS to the date. Days the caller left there are
  // added, and the sum replaces these zeros in DATA2.
  write(link(), llink::DATA2, "00000000");
  call("01");
  return retorno() != 'N';
}

bool checkDateRange(std::string_view from, std::string_view to) {
  write(link(), llink::DATA1, from);
  write(link(), llink::DATA2, to);
  call("01");
  return retorno() != 'N';
}

bool checkDocument(char kind, std::string_view digits) {
  write(link(), kind == 'F' ? llink::CPF : llink::CNPJ, digits);
  // The kind goes in through the field that brings the answer back, so it has to be written anew
  // for each check.
  write(link(), llink::RETORNO, std::string_view(&kind, 1));
  call("02");
  return retorno() != 'N';
}

std::string fold(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size(); at += llink::TEXTO.width) {
    std::string_view part = text.substr(at, llink::TEXTO.width);
    write(link(), llink::TEXTO, part);
    call("05");
    // write() pads a short last part with blanks, so only part.size() characters are taken back:
    // 307 characters go through as 210 and 97.
    out += services::field(link(), llink::TEXTO).substr(0, part.size());
  }
  return out;
}

bool fileExists(std::string_view systemPath) {
  // write() would cut the path silently, and the answer would then be about another file.
  if (systemPath.size() > llink::TEXTO.width) throw std::length_error("file check: path longer than L-LINK-TEXTO");
  write(link(), llink::TEXTO, systemPath);
  call("06");
  return retorno() != 'N';
}

}  // namespace vlm::vlmlib
