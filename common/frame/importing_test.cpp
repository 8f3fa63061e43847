// The import tally's closing message: success only when every row was stored, and otherwise what
// was not stored and why, the declared reasons first.
#include "common/frame/importing.h"

#include <gtest/gtest.h>

#include "common/text/text.h"

namespace vlm::frame {
namespace {

// The first two statuses count as stored, and the tally is still complete. Two refusals, one lock
// and one failure then make 2 + 1 + 1 = 4 not stored, with equal reasons added into one count.
TEST(ImportTally, SaysSuccessOnlyWhenEveryRowWasStored) {
  ImportTally t;
  t.count("00");
  t.count("02");
  EXPECT_TRUE(t.complete());
  t.refuse("com data inválida");
  t.refuse("com data inválida");
  t.count("99");
  t.count("30");
  EXPECT_FALSE(t.complete());
  // The message is in Windows-1252, so it is turned back to UTF-8 to compare with the literals of
  // this source.
  EXPECT_EQ(utf8(t.shortfall({.done = "Inventários importados", .fileName = "INVENTN.VLM"})),
            "Inventários importados: 2. Não importados: 4 (2 com data inválida, 1 sendo acessado(s) por outro usuário, "
            "1 com erro 30 na gravação de INVENTN.VLM) !!!");
}

TEST(ImportTally, NamesTheDeclaredReasonsFirstInTheirOrder) {
  ImportTally t;
  // The undeclared reason is refused between the two declared ones, so its last place in the
  // message cannot come from the order of the calls.
  t.refuse("com quantidade inválida");
  t.refuse("zzz outro motivo");
  t.refuse("com data inválida");
  t.count("00");
  const TallyWords words{.done = "Movimentos importados",
                         .fileName = "MOVIMTN.VLM",
                         .reasons = {"com quantidade inválida", "com data inválida"},
                         .lockedWhy = "em uso"};
  EXPECT_EQ(utf8(t.message("ok", words)),
            "Movimentos importados: 1. Não importados: 3 (1 com quantidade inválida, 1 com data inválida, "
            "1 zzz outro motivo) !!!");
  EXPECT_EQ(t.style(), forms::mb::kWarning);
  // A new tally, since nothing takes a refusal back out of the first one.
  ImportTally done;
  done.count("02");
  EXPECT_EQ(done.message("Movimentos importados com sucesso !!!", words), "Movimentos importados com sucesso !!!");
  EXPECT_EQ(done.style(), forms::mb::kInformation);
}

}  // namespace
}  // namespace vlm::frame
