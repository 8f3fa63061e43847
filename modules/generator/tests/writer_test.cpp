// The Block K writer without its form: small months written to a temporary drive root, the
// lines and problems each gives, the progress texts, and the runs that a locked record stops
// or a file failure ends.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/data/datafiles.h"
#include "common/data/inventoryrecord.h"
#include "common/data/participantrecord.h"
#include "common/data/productrecord.h"
#include "common/data/structurerecord.h"
#include "common/records/paths.h"
#include "common/testing/script.h"
#include "common/text/text.h"
#include "modules/generator/spedout.h"
#include "modules/generator/tests/months.h"
#include "modules/generator/writer.h"

namespace vlm::generator {
namespace {

using namespace months;
using testing::TempDrive;
using Lines = std::vector<std::string>;

// The period every run here uses. Inventory rows of 2025/7 belong to it, and postings belong to it
// from 20250701 to 20250731, both days included.
const Period kJuly = Period::month(2025, 7, 31);

// The six data files open for input, as the form keeps them, and the company record.
struct OpenFiles {
  data::ParamRecord params = company();
  IndexedFile produtn{files::PRODUTN()}, unidatn{files::UNIDATN()}, partitn{files::PARTITN()},
      estrutn{files::ESTRUTN()}, inventn{files::INVENTN()}, movimtn{files::MOVIMTN()};
  explicit OpenFiles(bool movimtnOpen = true) {
    // EXPECT is used because the fatal ASSERT macros of GoogleTest cannot stand in a constructor.
    // A file that does not open is reported by name and construction goes on.
    for (IndexedFile* f : {&produtn, &unidatn, &partitn, &estrutn, &inventn})
      EXPECT_EQ(f->OpenInput().str(), "00") << f->def().assignName;
    // With false, MOVIMTN is constructed but stays closed, so the writer's first read of it fails.
    // The last test uses this to end a run in block K.
    if (movimtnOpen) {
      EXPECT_EQ(movimtn.OpenInput().str(), "00");
    }
  }
  DataFiles data() { return {params, produtn, unidatn, partitn, estrutn, inventn, movimtn}; }
};

// What one run leaves behind, whether it completed, stopped or failed. The texts are turned into
// UTF-8 so that they compare with the literals of this file, except outcome.failure, which keeps
// the writer's bytes.
struct Generated {
  Outcome outcome;
  Lines lines;     // as UTF-8, without CR LF
  Lines progress;  // every text shown, in order
  // Counts the calls of the lock question, whatever the answer, so a Yes followed by a No gives 2.
  int questions = 0;
};

// One run of the writer; `tryAgain` answers the lock questions (No when it is not given).
Generated generate(const Options& options, std::function<bool()> tryAgain = nullptr, bool movimtnOpen = true) {
  // The files are opened anew by each call, so a test must write its month first. Calling twice on
  // the same drive reads the same month twice.
  OpenFiles files(movimtnOpen);
  Generated r;
  Host host;
  // Both callbacks write into the local r by reference, which holds because the writer runs and
  // ends inside this function.
  host.progress = [&](std::string_view text) { r.progress.push_back(utf8(text)); };
  host.tryAgain = [&] {
    ++r.questions;
    // An empty std::function throws when called, so it is tested first. Without an answerer the
    // question gets No, and the run stops at the first locked record.
    return tryAgain && tryAgain();
  };
  BlockKWriter writer(files.data(), host);
  spedout::LineList out;
  r.outcome = writer.run(kJuly, options, out);
  // The lines are collected after a stopped or failed run too, which lets the tests see how far it
  // got. The check takes the last three bytes, so a line needs at least three: substr throws on a
  // start beyond the end. Then two bytes are cut and the closing bar stays.
  for (const std::string& bytes : out.written()) {
    EXPECT_EQ(bytes.substr(bytes.size() - 3), "|\r\n");
    r.lines.push_back(utf8(bytes.substr(0, bytes.size() - 2)));
  }
  for (std::string& p : r.outcome.problems) p = utf8(p);
  return r;
}

// Keeps the lines that begin with one of the prefixes, in the order of the file and not in that of
// the prefixes. A short prefix selects a family: "|K2" takes K200 as well as K220 to K255.
Lines withPrefixes(const Lines& lines, const std::vector<std::string>& prefixes) {
  Lines out;
  for (const std::string& l : lines)
    for (const std::string& p : prefixes)
      if (l.rfind(p, 0) == 0) {
        // The break keeps a line that fits two prefixes from being listed twice.
        out.push_back(l);
        break;
      }
  return out;
}

// Builds the options of a case from the defaults of Options plus an inventory reason, which `set`
// may replace. The first two characters of the reason are what H005 is expected to show: 01 here,
// 05 where a case sets "05-...".
Options with(std::function<void(Options&)> set) {
  Options o;
  o.motInv = cp1252("01-No final do período");
  set(o);
  return o;
}

// Builds the expected text of an owner problem. Owner and product each take 20 places, so "P002"
// is followed by 16 blanks before the closing words, and a change of width in the writer breaks
// the comparison.
std::string problemText(const char* a, const char* owner, const char* b, const char* product, const char* c) {
  return std::string(a) + pad(owner, 20) + b + pad(product, 20) + c;
}

TEST(BlockKWriterTest, MonthsAndTheirLines) {
  // The month is a function and not a list of records because its files can be written only once
  // the case's TempDrive exists, which happens in the loop below.
  struct Case {
    const char* name;
    std::function<void()> month;
    Options options;
    std::vector<std::string> shown;  // the prefixes of the lines compared
    Lines lines;
    Lines problems;
  } cases[] = {
      {"no data and no options",
       [] { emptyFiles(); },
       with([](Options&) {}),
       {"|0990|", "|H", "|K", "|9990|", "|9999|"},
       {"|0990|000003|", "|H001|1|", "|H990|000002|", "|K001|0|", "|K010|2|", "|K100|01072025|31072025|",
        "|K990|000004|", "|9990|000029|", "|9999|000051|"},
       {}},
      {"block H asked for a month without inventory",
       [] { emptyFiles(); },
       with([](Options& o) {
         // Asking for block H opens it even with no rows: H001 turns from 1 to 0 and H005 gives a
         // total of 0,00, so H990 counts three lines where the case above has two.
         o.blockH = true;
         o.motInv = cp1252("05-Por determinação dos fiscos");
       }),
       {"|H"},
       {"|H001|0|", "|H005|31072025|0,00|05|", "|H990|000003|"},
       {}},
      {"values cut after the second decimal, never carried",
       [] {
         emptyFiles();
         writeRecords(files::UNIDATN(), {unit("UN ", "UNIDADE")});
         writeRecords(files::PRODUTN(),
                      {product("P1", "ITEM", "UN", "04", 0, 0), product("P2", "ITEM", "UN", "04", 0, 0)});
         writeRecords(files::PARTITN(), {participant('J', 11222333000181, "ALFA", "", "", "", "", 0, "")});
         // The values are 1,005 once and 0,005 twice, cut to 1,00 and 0,00; rounding would give
         // 1,01 and 0,01. The H005 total adds the cut values and stays 1,00, while cutting the
         // plain sum of 1,015 would give 1,01.
         writeRecords(files::INVENTN(),
                      {inventory(2025, 7, "0", "P1", "", 1000, 1005000), inventory(2025, 7, "0", "P2", "", 1000, 5000),
                       inventory(2025, 7, "1", "P2", "11.222.333/0001-81", 1000, 5000)});
       },
       with([](Options& o) { o.blockH = true; }),
       {"|H"},
       {"|H001|0|", "|H005|31072025|1,00|01|", "|H010|P1|UN|1,000|1,005000|1,00|0|||||",
        "|H010|P2|UN|1,000|0,005000|0,00|0|||||", "|H010|P2|UN|1,000|0,005000|0,00|1|11222333000181||||",
        "|H990|000006|"},
       {}},
      {"structures: a blank first slot, a gap, none at all",
       [] {
         emptyFiles();
         writeRecords(files::UNIDATN(), {unit("U  ", "UNIDADE")});
         writeRecords(files::PRODUTN(),
                      {product("A", "ITEM A", "U", "04", 73181500, 0), product("B", "ITEM B", "U", "04", 73181500, 0),
                       product("C", "ITEM C", "U", "04", 73181500, 0)});
         // A has its first slot blank and a component in the second. The first blank slot ends the
         // list, so A gets no 0210 line at all.
         data::StructureRecord a = data::StructureRecord::fresh("A");
         a.setCodiprs(2, "C");
         a.setQuantid(2, 1000000);
         data::StructureRecord b = data::StructureRecord::fresh("B");
         b.setCodiprs(1, "A");
         b.setQuantid(1, 1000000);
         b.setCodiprs(2, "C");
         b.setQuantid(2, 2500000);
         // X1 is not a product of this month, yet its 0210 line is written and no problem is
         // reported. A stored quantity of 1 shows as 0,000001 and a stored percentage of 9999 as
         // 99,99.
         b.setCodiprs(3, "X1");
         b.setQuantid(3, 1);
         b.setPercper(3, 9999);
         // Slot 4 stays blank, so the list of B ends after X1 and X5 must not appear.
         b.setCodiprs(5, "X5");
         b.setQuantid(5, 1000000);
         writeRecords(files::ESTRUTN(), {a.raw, b.raw});
       },
       with([](Options& o) { o.reg0200 = o.reg0210 = true; }),
       {"|0190|", "|0200|", "|0210|"},
       {"|0190|U|UNIDADE|", "|0200|A|ITEM A|||U|04|73181500||73||||", "|0200|B|ITEM B|||U|04|73181500||73||||",
        "|0210|A|1,000000|0,00|", "|0210|C|2,500000|0,00|", "|0210|X1|0,000001|99,99|",
        "|0200|C|ITEM C|||U|04|73181500||73||||"},
       {}},
      {"units: blank, registered with three characters, shared",
       [] {
         emptyFiles();
         // A product's unit has two places, so "KG" does not find the unit registered as "KGS". It
         // is reported like the blank unit of D, and both products still get their 0200 line. F
         // and G share UN, which gives a single 0190 line.
         writeRecords(files::UNIDATN(), {unit("KGS", "QUILOS"), unit("UN ", "UNIDADE")});
         writeRecords(files::PRODUTN(),
                      {product("D", "ITEM", "", "04", 0, 0), product("E", "ITEM", "KG", "04", 0, 0),
                       product("F", "ITEM", "UN", "04", 0, 0), product("G", "ITEM", "UN", "04", 0, 0)});
       },
       with([](Options& o) { o.reg0200 = true; }),
       {"|0190|", "|0200|"},
       {"|0190|UN|UNIDADE|", "|0200|D|ITEM||||04|00000000||00||||", "|0200|E|ITEM|||KG|04|00000000||00||||",
        "|0200|F|ITEM|||UN|04|00000000||00||||", "|0200|G|ITEM|||UN|04|00000000||00||||"},
       {"Unidade de medida    inexistente !!!", "Unidade de medida KG inexistente !!!"}},
      {"0200 only for products with an inventory of the period",
       [] {
         emptyFiles();
         writeRecords(files::UNIDATN(), {unit("UN ", "UNIDADE")});
         writeRecords(files::PRODUTN(),
                      {product("H", "JUNHO", "UN", "04", 0, 0), product("I", "TERCEIRO", "UN", "04", 0, 0),
                       product("J", "SEM ESTOQUE", "UN", "04", 0, 0)});
         writeRecords(files::PARTITN(), {participant('F', 12345678909, "PESSOA", "", "", "", "", 0, "")});
         writeRecords(files::INVENTN(), {inventory(2025, 6, "0", "H", "", 1000, 0),
                                         inventory(2025, 7, "2", "I", "123.456.789-09", 0, 0)});
       },
       with([](Options& o) { o.reg0200 = o.onlyStocked = true; }),
       {"|0200|"},
       {"|0200|I|TERCEIRO|||UN|04|00000000||00||||"},
       {}},
      {"owners: missing, repeated, without digits; own stock never looked up",
       [] {
         emptyFiles();
         // The unit UN is not registered in this month, but no problem is expected because the
         // 0200 lines are not asked for.
         writeRecords(files::PRODUTN(),
                      {product("K1", "ITEM", "UN", "04", 0, 0), product("K2", "ITEM", "UN", "04", 0, 0)});
         // Type "0" is own stock, so its unknown owner raises no problem and K200 shows none. The
         // owner missing for K1 and K2 is reported once per product. "SEM DOC" has no digits:
         // ownerKey makes an "F" key whose CPF is ten blanks and a 0, and ownerCode cuts at the
         // first blank, leaving the K200 field empty.
         writeRecords(files::INVENTN(), {inventory(2025, 7, "0", "K1", "88.888.888/0001-88", 1000, 0),
                                         inventory(2025, 7, "1", "K1", "99.999.999/0001-99", 2000, 0),
                                         inventory(2025, 7, "1", "K2", "99.999.999/0001-99", 3000, 0),
                                         inventory(2025, 7, "2", "K1", "SEM DOC", 4000, 0)});
       },
       with([](Options&) {}),
       {"|0150|", "|K200|"},
       {"|K200|31072025|K1|1,000|0||", "|K200|31072025|K1|2,000|1|99999999000199|",
        "|K200|31072025|K2|3,000|1|99999999000199|", "|K200|31072025|K1|4,000|2||"},
       {problemText("Proprietário ", "99.999.999/0001-99", " do produto ", "K1", " inexistente !!!"),
        problemText("Proprietário ", "99.999.999/0001-99", " do produto ", "K2", " inexistente !!!"),
        problemText("Proprietário ", "SEM DOC", " do produto ", "K1", " inexistente !!!")}},
      {"postings of each type in key order; other types and months never written",
       [] {
         emptyFiles();
         // The postings that must stay out are those one day before or after July and those of
         // type "00", "06" or "1 ". They carry 10000, so one let in by mistake would show as
         // 1,000, a quantity no expected line has. The others carry 1000 to 8000, a different one
         // each, which ties every line to its posting.
         writeRecords(files::MOVIMTN(),
                      {posting(20250630, "02", "OP0", "A", "", 10000), posting(20250701, "00", "", "A", "", 10000),
                       posting(20250701, "02", "OP1", "A", "", 1000), posting(20250701, "05", "", "B", "", 2000),
                       posting(20250702, "01", "", "A", "B", 3000), posting(20250702, "03", "OP1", "B", "", 4000),
                       posting(20250702, "06", "", "A", "", 10000), posting(20250715, "04", "", "A", "", 5000),
                       posting(20250715, "1 ", "", "A", "", 10000), posting(20250731, "01", "", "B", "A", 6000),
                       posting(20250731, "02", "OP2", "A", "", 7000), posting(20250731, "05", "", "A", "", 8000),
                       posting(20250801, "01", "", "A", "B", 10000), posting(20250801, "03", "OP3", "A", "", 10000)});
       },
       with([](Options&) {}),
       {"|K2"},
       {"|K220|02072025|A|B|0,300|0,300|", "|K220|31072025|B|A|0,600|0,600|", "|K230|01072025||OP1|A|0,100|",
        "|K230|31072025||OP2|A|0,700|", "|K235|02072025|B|0,400||", "|K250|15072025|A|0,500|",
        "|K255|01072025|B|0,200||", "|K255|31072025|A|0,800||"},
       {}},
  };
  for (const Case& c : cases) {
    // A new drive for each case keeps the records of one month out of the next. It must exist
    // before the month is written and before generate opens the files.
    TempDrive drive{true};
    c.month();
    Generated r = generate(c.options);
    EXPECT_EQ(r.outcome.end, Outcome::End::Complete) << c.name;
    EXPECT_EQ(withPrefixes(r.lines, c.shown), c.lines) << c.name;
    EXPECT_EQ(r.outcome.problems, c.problems) << c.name;
    // Nobody holds a record here, so a question would mean that the writer met a lock of its own.
    EXPECT_EQ(r.questions, 0) << c.name;
    // Every run's last line counts the lines given.
    ASSERT_FALSE(r.lines.empty()) << c.name;
    // The count includes the 9999 line itself: the first case has 51 lines and ends with 000051.
    EXPECT_EQ(r.lines.back(), "|9999|" + spedout::count(static_cast<int64_t>(r.lines.size())) + "|") << c.name;
  }
}

TEST(BlockKWriterTest, ProgressTextsOfEachStep) {
  TempDrive drive{true};
  sampleMonth();
  // With the three options on, each step shows its text once, and the 0200 and 0210 lines share
  // one.
  Generated r = generate(with([](Options& o) { o.reg0200 = o.reg0210 = o.blockH = true; }));
  EXPECT_EQ(r.outcome.end, Outcome::End::Complete);
  EXPECT_EQ(r.progress, (Lines{"Aguarde, classificando produtos ...", "Aguarde, gerando registros 0150 ...",
                               "Aguarde, gerando registros 0190 ...", "Aguarde, gerando registros 0200/0210 ...",
                               "Aguarde, gerando dados do inventário ...", "Aguarde, gerandos registros K200 ...",
                               "Aguarde, gerando registros K220 ...", "Aguarde, gerando registros K230 ...",
                               "Aguarde, gerando registros K235 ...", "Aguarde, gerando registros K250 ...",
                               "Aguarde, gerando registros K255 ..."}));
  // Without the options, nothing to classify and no inventory step.
  r = generate(with([](Options&) {}));
  EXPECT_EQ(r.progress[0], "Aguarde, gerando registros 0150 ...");
  // K200 follows 0150 directly, so the texts of the 0190 and 0200/0210 steps are absent too.
  EXPECT_EQ(r.progress[1], "Aguarde, gerandos registros K200 ...");
}

// A No ends the run as Stopped. The lines written and the problems found up to then are kept, so
// the last line of each case shows which read met the lock.
TEST(BlockKWriterTest, ALockedRecordStopsTheRunWhereTheUserSaysNo) {
  const std::string unitProblem = "Unidade de medida CX inexistente !!!";
  const std::string ownerProblem =
      problemText("Proprietário ", "99999999999", " do produto ", "P002", " inexistente !!!");
  struct Case {
    const char* name;
    FileDef file;
    std::string key;
    Options options;
    // The last line written before the locked read. For the structure it is the product's own 0200
    // line, as the components are read after it. For block H it is still G990, because the first
    // inventory row is read before any H line is written.
    std::string lastLine;
    // The problems found before the stop, in the order of the steps: units come up while the
    // products are classified, owners while the 0150 lines are prepared. A lock on the first
    // product therefore leaves the list empty.
    Lines problems;
  } cases[] = {
      {"a product, in CLASSIFICA",
       files::PRODUTN(),
       data::ProductRecord::key("P001").raw,
       with([](Options& o) { o.reg0200 = true; }),
       "|0001|0|",
       {}},
      {"a structure, in GERA-0200",
       files::ESTRUTN(),
       data::StructureRecord::key("P001").raw,
       with([](Options& o) { o.reg0200 = o.reg0210 = true; }),
       "|0200|P001|PARAFUSO SEXTAVADO|||UN|04|73181500||73||18,00|0100100|",
       {unitProblem, ownerProblem}},
      {"an inventory row, in GERA-H",
       files::INVENTN(),
       inventory(2025, 7, "0", "P001", "", 0, 0),
       with([](Options& o) { o.blockH = true; }),
       "|G990|2|",
       {ownerProblem}},
      {"an inventory row, in GERA-K",
       files::INVENTN(),
       inventory(2025, 7, "0", "P001", "", 0, 0),
       with([](Options&) {}),
       "|K100|01072025|31072025|",
       {ownerProblem}},
  };
  for (const Case& c : cases) {
    TempDrive drive{true};
    sampleMonth();
    IndexedFile other(c.file);
    // A record read through a file opened for update stays held by it. This second handle plays
    // the other workstation.
    ASSERT_EQ(other.OpenUpdate().str(), "00");
    // The read works on a copy, which leaves the key of the case as it is.
    std::string area = c.key;
    ASSERT_EQ(other.ReadByKey(area).str(), "00") << c.name;
    // Yes once, then No.
    int asked = 0;
    // The first answer is Yes, so the writer reads again and finds the record still held. The
    // second is No and stops it, hence two questions.
    Generated r = generate(c.options, [&] { return ++asked == 1; });
    EXPECT_EQ(r.outcome.end, Outcome::End::Stopped) << c.name;
    EXPECT_EQ(r.questions, 2) << c.name;
    ASSERT_FALSE(r.lines.empty()) << c.name;
    EXPECT_EQ(r.lines.back(), c.lastLine) << c.name;
    EXPECT_EQ(r.outcome.problems, c.problems) << c.name;
    // A stop by the user is not a failure and brings no message.
    EXPECT_EQ(r.outcome.failure, "") << c.name;
  }
}

TEST(BlockKWriterTest, EachPostingPassReadsThePostingsOfItsTypeAndTheKeysAtTheirEnds) {
  TempDrive drive{true};
  emptyFiles();
  // Key order puts the "05" of A before that of B. The K250 pass reads one key beyond its own type
  // and meets A, which is free; B is met first by the K255 pass, after the line of A has been
  // written.
  writeRecords(files::MOVIMTN(),
               {posting(20250710, "01", "", "A", "B", 10000), posting(20250710, "04", "", "A", "", 20000),
                posting(20250710, "05", "", "A", "", 30000), posting(20250710, "05", "", "B", "", 40000)});
  // The second "05" posting is read by the K255 pass only (a pass over every posting would have
  // met it while writing the K220 lines).
  IndexedFile other(files::MOVIMTN());
  ASSERT_EQ(other.OpenUpdate().str(), "00");
  // The quantity of 0 differs from the 40000 stored and the record is still found, since the key
  // alone decides.
  std::string area = posting(20250710, "05", "", "B", "", 0);
  ASSERT_EQ(other.ReadByKey(area).str(), "00");
  Generated r = generate(with([](Options&) {}));
  EXPECT_EQ(r.outcome.end, Outcome::End::Stopped);
  // No answerer is given, so the first question already stops the run.
  EXPECT_EQ(r.questions, 1);
  EXPECT_EQ(withPrefixes(r.lines, {"|K2"}),
            (Lines{"|K220|10072025|A|B|1,000|1,000|", "|K250|10072025|A|2,000|", "|K255|10072025|A|3,000||"}));
}

TEST(BlockKWriterTest, AUnitOrAnOwnerIsReadOncePerRun) {
  // Another workstation holds the second item (or inventory row), and while the question is
  // asked it lets it go and takes the unit (or owner) that the first one already read.
  struct Case {
    const char* name;
    FileDef held, taken;
    std::string heldKey, takenKey;
  } cases[] = {
      {"a unit", files::PRODUTN(), files::UNIDATN(), data::ProductRecord::key("P2").raw, unit("UN ", "")},
      {"an owner", files::INVENTN(), files::PARTITN(), inventory(2025, 7, "1", "P2", "11.222.333/0001-81", 0, 0),
       data::ParticipantRecord::keyOf('J', 11222333000181) + std::string(384, ' ')},
  };
  for (const Case& c : cases) {
    TempDrive drive{true};
    emptyFiles();
    writeRecords(files::UNIDATN(), {unit("UN ", "UNIDADE")});
    writeRecords(files::PRODUTN(), {product("P1", "ITEM", "UN", "04", 0, 0), product("P2", "ITEM", "UN", "04", 0, 0)});
    writeRecords(files::PARTITN(), {participant('J', 11222333000181, "ALFA", "", "", "", "", 0, "")});
    // The same owner typed in two ways. Both reduce to the 14 digits of one "J" key, so they must
    // give one 0150 line.
    writeRecords(files::INVENTN(), {inventory(2025, 7, "1", "P1", "11222333000181", 1000, 0),
                                    inventory(2025, 7, "1", "P2", "11.222.333/0001-81", 1000, 0)});
    IndexedFile held(c.held), taken(c.taken);
    ASSERT_EQ(held.OpenUpdate().str(), "00");
    ASSERT_EQ(taken.OpenUpdate().str(), "00");
    std::string area = c.heldKey;
    ASSERT_EQ(held.ReadByKey(area).str(), "00") << c.name;
    bool swapped = false;  // a second question is answered No
    // At the first question the held record is released and the unit or owner is locked instead,
    // then Yes lets the writer go on. If it read that unit or owner again it would ask a second
    // time, get No and stop, so Complete with one question shows that it did not.
    Generated r = generate(with([](Options& o) { o.reg0200 = true; }), [&] {
      if (swapped) return false;
      held.UnlockRecord();
      std::string takenArea = c.takenKey;
      // The flag is set only if the lock was really taken. Otherwise the answer is No and the test
      // fails, instead of passing with nothing locked.
      return swapped = taken.ReadByKey(takenArea).ok();
    });
    EXPECT_EQ(r.outcome.end, Outcome::End::Complete) << c.name;
    EXPECT_EQ(r.questions, 1) << c.name;
    EXPECT_EQ(withPrefixes(r.lines, {"|0150|", "|0190|"}),
              (Lines{"|0150|11222333000181|ALFA|1058|11222333000181|||0000000||||||", "|0190|UN|UNIDADE|"}))
        << c.name;
  }
}

TEST(BlockKWriterTest, YesReadsTheRecordAgainOnceItIsReleased) {
  TempDrive drive{true};
  sampleMonth();
  // The lines of the same month with no lock, as the reference for the second run.
  Lines free = generate(with([](Options&) {})).lines;
  IndexedFile other(files::INVENTN());
  ASSERT_EQ(other.OpenUpdate().str(), "00");
  std::string area = inventory(2025, 7, "0", "P001", "", 0, 0);
  ASSERT_EQ(other.ReadByKey(area).str(), "00");
  // The record is released inside the question, so the read repeated after Yes succeeds.
  Generated r = generate(with([](Options&) {}), [&] { return other.UnlockRecord().ok(); });
  EXPECT_EQ(r.outcome.end, Outcome::End::Complete);
  EXPECT_EQ(r.questions, 1);
  // Equal lines show that the row read again was neither skipped nor written twice.
  EXPECT_EQ(r.lines, free);
}

TEST(BlockKWriterTest, AFileThatFailsEndsTheRunWithItsMessage) {
  {
    // The work folder is gone: the work files cannot be made.
    TempDrive drive{true};
    sampleMonth();
    // The folder is removed through localPath, which turns the C: path into its place under the
    // temporary drive. The 0200 option is needed below because the items go to ARQSOR1.
    std::filesystem::remove_all(localPath("C:\\VelmorInformatica\\Temp"));
    Generated r = generate(with([](Options& o) { o.reg0200 = true; }));
    EXPECT_EQ(r.outcome.end, Outcome::End::Failed);
    // The failure text is converted here because generate converts only the problems.
    EXPECT_EQ(utf8(r.outcome.failure), "Erro 30 gravação C:\\VelmorInformatica\\Temp\\ARQSOR1.VLM");
    // ASSERT, because the next line reads the second element.
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[1], "|0001|0|");
  }
  {
    // A data file that does not answer: block K's posting passes.
    TempDrive drive{true};
    sampleMonth();
    // MOVIMTN is left closed. Nothing before the posting passes reads it, so the K200 lines are
    // complete when the read fails with status 47.
    Generated r = generate(with([](Options&) {}), nullptr, false);
    EXPECT_EQ(r.outcome.end, Outcome::End::Failed);
    EXPECT_EQ(r.outcome.failure, "Erro 47 leitura MOVIMTN.VLM");
    EXPECT_EQ(withPrefixes(r.lines, {"|K"}).back(), "|K200|31072025|P002|1,000|2|99999999999|");
    // After a failure the run writes no closing lines: neither the K990 count nor block 9.
    EXPECT_EQ(withPrefixes(r.lines, {"|K990|", "|9"}), Lines{});
  }
}

}  // namespace
}  // namespace vlm::generator
