/*
 * Builds the names, headers and data lines of the two CSV files as plain strings; no file is
 * opened here. Headers and lines already end in CR LF, so the caller writes each returned string
 * exactly as it comes. Text taken from a record goes through noSemicolons, in the booked-stock
 * line by way of word.
 */
#include "modules/stocktake/csvlines.h"

#include "common/text/numbers.h"
#include "common/text/text.h"

namespace vlm::stocktake::csv {
namespace {

constexpr const char* kEnd = "\r\n";

std::string noSemicolons(std::string s) {
  for (char& c : s)
    if (c == ';') c = ',';
  return s;
}

// A booked-stock field: taken up to its first blank.
std::string word(std::string_view s) { return noSemicolons(std::string(firstWord(s))); }

}  // namespace

std::string productFileName(std::string_view year, std::string_view month) {
  return "C:\\VelmorInformatica\\Temp\\PRODUTOS_" + std::string(year) + "_" + std::string(month) + ".CSV";
}

std::string stockFileName(std::string_view year, std::string_view month) {
  return "C:\\VelmorInformatica\\Temp\\ESTOQUE_ESCRITURADO_" + std::string(year) + "_" + std::string(month) + ".CSV";
}

std::string productHeader() {
  return "COD_ITEM;DESCR_ITEM;COD_BARRA;COD_ANT_ITEM;UNID_INV;TIPO_ITEM;COD_NCM;EX_IPI;COD_LST;"
         "COD_SERV_BLOCO_P;ALIQ_ICMS;COD_GRUPO;DESC_GRUPO;COD_SEFAZ;CSOSN;CST_ICMS;PER_RED_BC_ICMS;BC_ICMS_ST;"
         "CST_IPI_ENTRADA;CST_IPI_SAIDA;ALIQ_IPI;CST_PIS_COFINS_SAIDA;CST_PIS_COFINS_ENTRADA;NAT_REC_PIS_COFINS;"
         "APURACAO_PIS_COFINS;ALIQ_PIS;ALIQ_COFINS;CC;DATA_INC_ALTERACAO;COD_NAT;IND_TIPO_CONTA;NIVEL;NOME_CONTA;"
         "COD_CENTRO_DE_CUSTOS;DATA_INC_ALTERACAO_CUSTOS;NOME_CENTRO_CUSTOS;COD_PLANO_CONTAS_REF;"
         "CNPJ_ESTABELECIMENTO;OBSERVACAO;COD_CEST" +
         std::string(kEnd);
}

std::string productLine(const data::ProductRecord& p) {
  // Padding to 8 digits keeps the three cuts below in place: 1012100 becomes 01012100 and is
  // written as 0101.21.00.
  std::string ncm = zoned(p.codincm(), 8);
  // The runs of ";" stand for empty columns: 10 separators bring the rate to column 11 (ALIQ_ICMS)
  // and the last 29 fill up to column 40. A column added to productHeader needs its ";" here.
  return noSemicolons(p.codiprod()) + ";" + noSemicolons(p.descric()) + ";;;" + noSemicolons(p.unidade()) + ";" +
         noSemicolons(p.tipoprod()) + ";" + ncm.substr(0, 4) + "." + ncm.substr(4, 2) + "." + ncm.substr(6, 2) +
         ";;;;" + editNumber(p.aliqicm(), 2, "Z9,99") + std::string(29, ';') + kEnd;
}

std::string stockHeader() { return "TIPO;MES_ANO;COD_ITEM;QTDE;TP_ESTOQUE;CNPJ_PARTICIP" + std::string(kEnd); }

std::string stockLine(const data::InventoryRecord& inv, std::string_view period) {
  // For type 0 only the text is dropped; its ";" is still written, so the line keeps six columns.
  std::string owner = inv.tipoinv() == "0" ? "" : word(inv.codpart().substr(0, 18));
  return "2;" + word(period.substr(0, 7)) + ";" + word(inv.codipro().substr(0, 18)) + ";" +
         std::string(ltrim(editNumber(inv.quantid(), 3, "ZZZZZZ9,999"))) + ";" + word(inv.tipoinv()) + ";" + owner +
         kEnd;
}

}  // namespace vlm::stocktake::csv
