// A review-list row into the PARTITN record both imports store, and the closing message of an
// import, which says what was not stored.
#include <gtest/gtest.h>

#include "common/text/text.h"
#include "modules/entities/importing.h"

namespace vlm::entities {
namespace {

// Only the type and the document vary between cases. Slot 2 gets a fixed name and the other slots
// stay as PartyCells makes them.
PartyCells cells(std::string type, std::string document) {
  PartyCells c;
  c.text[0] = std::move(type);
  c.text[1] = std::move(document);
  c.text[2] = "NOME";
  return c;
}

// A key is one upper-case letter and 25 digits, 14 for a CNPJ and then 11 for a CPF, with the
// unused part all zeros. The digits sit at the right of their own part, so the CNPJ 345678000195
// becomes 00345678000195 before the eleven zeros. The type goes by its first character, untrimmed:
// "Juridica" passes as J and " F" is refused.
TEST(PartyRow, KeysKeepTheDigitsRightAlignedOrAreRefused) {
  struct Case {
    const char* type;
    const char* document;
    Refusal refusal;
    const char* key;  // when stored
  } cases[] = {
      {"F", "12345678909", Refusal::None, "F0000000000000012345678909"},
      {"F", "1234567890", Refusal::None, "F0000000000000001234567890"},  // a number cell that lost its 0
      {"F", "123.456.789-09", Refusal::None, "F0000000000000012345678909"},
      {"f", "12345678909", Refusal::None, "F0000000000000012345678909"},
      {"J", "12.345.678/0001-95", Refusal::None, "J1234567800019500000000000"},
      {"J", " 12345678000195 ", Refusal::None, "J1234567800019500000000000"},
      {"j", "345678000195", Refusal::None, "J0034567800019500000000000"},
      {"Juridica", "12345678000195", Refusal::None, "J1234567800019500000000000"},
      {"X", "12345678909", Refusal::Type, ""},
      {"", "12345678909", Refusal::Type, ""},
      {" F", "12345678909", Refusal::Type, ""},
      {"F", "123456789012", Refusal::Document, ""},     // more digits than a CPF has
      {"J", "123456780001950", Refusal::Document, ""},  // ... than a CNPJ
      {"F", "", Refusal::Document, ""},
      {"J", "00000000000000", Refusal::Document, ""},
      {"J", "1,23457E+13", Refusal::Document, ""},  // a number shown in scientific notation
      {"F", "123456789O9", Refusal::Document, ""},  // a letter among the digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "/" + c.document);
    const PartyRow r = partyFromCells(cells(c.type, c.document));
    EXPECT_EQ(r.refusal, c.refusal);
    // A refused row's key is not compared; the empty string in those cases is a filler.
    if (c.refusal == Refusal::None) {
      EXPECT_EQ(r.record.chave(), c.key);
    }
  }
}

TEST(PartyRow, FieldsAreCutToTheirWidthsAndCodesKeepTheirLowDigits) {
  PartyCells c = cells("J", "12345678000195");
  // Ten letters more than the 60 the record has room for.
  c.text[2] = std::string(70, 'N');
  c.text[3] = cp1252("Rua São João");
  c.text[4] = "12";
  c.text[5] = " Sala 3";
  c.text[6] = "Centro";
  c.text[9] = "1234567890";
  c.text[10] = "123456789012345";
  // Nine digits for a seven-digit field: the low ones stay, giving 3456789. The text codes below
  // are cut at the other end, so 1234567890 is stored as 123456789.
  c.ibge = 123456789 * kScale;
  c.pais = 0;
  const PartyRow r = partyFromCells(c);
  ASSERT_EQ(r.refusal, Refusal::None);
  // The whole record is compared, so a field that shifts its neighbours fails here: 26 bytes of
  // key, 270 of text and codes up to the nine-digit code, 14 for the last code and 100 blanks, 410
  // in all. The accented street is padded after conversion to cp1252, where each letter takes one
  // byte.
  std::string expected = "J1234567800019500000000000" + std::string(60, 'N') + pad(cp1252("Rua São João"), 60) +
                         pad("12", 10) + pad(" Sala 3", 60) + pad("Centro", 60) + "3456789" + "0000" + "123456789" +
                         "12345678901234" + std::string(100, ' ');
  EXPECT_EQ(r.record.raw, expected);
}

TEST(ImportTally, SuccessOnlyWhenEveryRowWasStored) {
  frame::ImportTally all;
  all.count(Status("00"));
  all.count(Status("02"));  // a name that repeats another's is stored all the same
  EXPECT_TRUE(all.complete());
  EXPECT_EQ(all.message(kImported, kTallyWords), "Registros importados com sucesso !!!");

  // One row stored against five that were not: one refused for its type, two for the document, one
  // locked (status 99) and one failed with status 30. Equal reasons are added up, and a status
  // without wording of its own is reported by its number.
  frame::ImportTally some;
  some.count(Status("00"));
  some.refuse(refusalText(Refusal::Type));
  some.refuse(refusalText(Refusal::Document));
  some.refuse(refusalText(Refusal::Document));
  some.count(Status("99"));
  some.count(Status("30"));
  EXPECT_FALSE(some.complete());
  EXPECT_EQ(utf8(some.message(kImported, kTallyWords)),
            "Participantes importados: 1. Não importados: 5 (1 com tipo diferente de F e J, 2 com CPF/CNPJ inválido, "
            "1 sendo acessado(s) por outro usuário, 1 com erro 30 na gravação de PARTITN.VLM) !!!");
}

}  // namespace
}  // namespace vlm::entities
