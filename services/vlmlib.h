// The service library VLMLIB: one entry that runs the service chosen by L-LINK-FUNCAO
// (01 dates, 02 CPF/CNPJ, 03/04 amounts in words, 05 text fold, 06 file check), with all
// arguments and answers in the shared item L-LINK. The modules call it through the helpers
// below, which follow the calling protocol and leave L-LINK as the service leaves it.
#pragma once

#include <string>
#include <string_view>

// The entry itself: reads L-LINK-FUNCAO and runs one service. Also callable by name ("VLMLIB").
extern "C" void VLMLIB();

namespace vlm::vlmlib {

// Moves the two-digit code into L-LINK-FUNCAO (the last move), calls the entry and unloads
// it by name, so the next call starts afresh. The inputs must already be in L-LINK.
void call(std::string_view funcao);
// L-LINK-RETORNO as it stands.
char retorno();

// Code 01 with no second date: true unless the service answers "N".
bool checkDate(std::string_view ddmmyyyy);
// Code 01 with two dates: both calendar dates and `from` not after `to`; on success
// L-LINK-DIAS holds the days between them.
bool checkDateRange(std::string_view from, std::string_view to);
// Code 02: kind 'F' checks `digits` as a CPF (L-LINK-CPF), any other kind as a CNPJ (L-LINK-CNPJ).
bool checkDocument(char kind, std::string_view digits);
// Code 05 over the text, 210 characters at a time: capitals without accents, same length.
std::string fold(std::string_view text);
// Code 06: is there a file at this system path? A path longer than L-LINK-TEXTO cannot be
// asked without cutting it into another name: std::length_error.
bool fileExists(std::string_view systemPath);

}  // namespace vlm::vlmlib
