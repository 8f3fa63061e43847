// The run of the Block K writer: the fixed registers, the order of the writers with the test
// after each that can stop the run, and block 9 with its register counts.
#include "modules/generator/writer.h"

#include <array>

#include "common/text/numbers.h"
#include "common/text/text.h"

namespace vlm::generator {
namespace {

// The spaces at both ends belong to the text: failed() joins status, action and file name with
// nothing between them.
const std::string kReading = " leitura ";
const std::string kWriting = cp1252(" gravação ");

// The register types of the 9900 list, in their order.
constexpr std::array<const char*, 39> k9900Types = {
    "0000", "0001", "0150", "0190", "0200", "0210", "0990", "B001", "B990", "C001", "C990", "D001", "D990",
    "E001", "E990", "G001", "G990", "H001", "H005", "H010", "H020", "H990", "K001", "K010", "K100", "K200",
    "K220", "K230", "K235", "K250", "K255", "K990", "1001", "1010", "1990", "9001", "9900", "9990", "9999"};

}  // namespace

// month(2025, 7, 31) gives dtini "01072025", dtfin "31072025", dtiniAmd 20250701 and dtfinAmd
// 20250731. The numeric pair sorts by date, which the DDMMYYYY texts do not. lastDay is taken as
// given, so the caller must pass the right one for the month.
Period Period::month(int64_t ano, int64_t mes, int lastDay) {
  Period p;
  p.ano = ano;
  p.mes = mes;
  p.dtini = "01" + zoned(mes, 2) + zoned(ano, 4);
  p.dtfin = zoned(lastDay, 2) + zoned(mes, 2) + zoned(ano, 4);
  p.dtiniAmd = ano * 10000 + mes * 100 + 1;
  p.dtfinAmd = ano * 10000 + mes * 100 + lastDay;
  return p;
}

// DataFiles holds references, so the company record and the data files must outlive the writer.
BlockKWriter::BlockKWriter(DataFiles files, Host host) : m_files(files), m_host(std::move(host)) {}

// Only the first failure is kept: a later one, perhaps a consequence of it, does not replace the
// message. A filled m_failure is also what makes stopped() true.
void BlockKWriter::failed(std::string_view action, std::string_view fileName, Status status) {
  if (m_failure.empty()) m_failure = "Erro " + status.str() + std::string(action) + std::string(fileName);
}

void BlockKWriter::afterRead(IndexedFile& file, Status st) {
  // Still locked here means that tryAgain() answered no, since readRecord() repeats the read until
  // then.
  if (st.locked()) {
    m_prossegue = false;
  } else if (st.ok()) {
    file.UnlockRecord();
  } else if (!(st.atEnd() || st.notFound() || file.atEnd())) {
    failed(kReading, file.def().assignName + ".VLM", st);
  }
}

// false covers both an empty range and a failure, so a caller that must tell them apart asks
// stopped() afterwards, as readMonthInventory() does.
bool BlockKWriter::startAt(IndexedFile& file, const std::string& area, int key, size_t length, Rel rel) {
  Status st = file.StartAt(area, rel, key, length);
  if (!st.ok() && !st.notFound()) failed(kReading, file.def().assignName + ".VLM", st);
  return st.ok();
}

void BlockKWriter::writeWork(IndexedFile& file, const std::string& area) {
  Status st = file.WriteRecord(area);
  if (!st.ok() && !st.duplicate()) failed(kWriting, workPath(file.def()), st);
}

void BlockKWriter::fixedLine(std::string_view literal) {
  // "|B001|1": the register type and its fields as one literal.
  spedout::Line l(literal.substr(1, 4));
  // Position 5 is the bar after the four-character register type. Each turn takes the text between
  // two bars: "|0001|0" gives type 0001 and the field "0". Two bars side by side would give an
  // empty field.
  size_t at = 5;
  while (at < literal.size()) {
    size_t next = literal.find('|', at + 1);
    l.field(literal.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1));
    at = next == std::string_view::npos ? literal.size() : next;
  }
  m_out->write(l);
}

void BlockKWriter::line0000() {
  const data::ParamRecord& p = m_files.params;
  spedout::Line l("0000");
  l.field(spedout::layoutVersion(static_cast<int>(m_period.ano)))
      .field("0")
      .field(m_period.dtini)
      .field(m_period.dtfin);
  l.field(spedout::nameField(p.razasoc())).field(p.numcnpj()).empty();                      // CPF
  // Fields count by position in a SPED line, so the empty ones must be written too; without them
  // the profile and activity fields would move to the left.
  l.field(p.nestado()).field(spedout::codeField(p.inscric())).field(p.codibge()).empty(2);  // IM, SUFRAMA
  l.field(p.perfil()).field(p.indativ());
  m_out->write(l);
}

Outcome BlockKWriter::run(const Period& period, const Options& options, spedout::LineSink& out) {
  // Everything a previous run left is reset here, so one writer can run several times.
  m_period = period;
  m_options = options;
  m_out = &out;
  m_prossegue = true;
  m_failure.clear();
  m_problems.clear();
  // However the run ends, the work files are closed with it.
  struct CloseWorkFiles {
    BlockKWriter& w;
    ~CloseWorkFiles() {
      for (IndexedFile* f : {&w.m_arqsor1, &w.m_arqsor2, &w.m_arqsor3})
        if (f->isOpen()) f->CloseFile();
    }
  } closeWorkFiles{*this};

  line0000();
  fixedLine("|0001|0");
  CLASSIFICA();
  if (!stopped()) GERA_0150();
  if (!stopped()) GERA_0190();
  if (!stopped()) GERA_0200();
  if (!stopped()) {
    // The closing line counts itself: with 5 lines of block 0 already given, 0990 says 6.
    out.write(spedout::Line("0990").field(spedout::count(out.block('0') + 1)));
    // Indicator 1 marks a block without data, so each of these blocks is just its opening and
    // closing line, which makes the closing count 2.
    for (const char* l :
         {"|B001|1", "|B990|2", "|C001|1", "|C990|2", "|D001|1", "|D990|2", "|E001|1", "|E990|2", "|G001|1", "|G990|2"})
      fixedLine(l);
    GERA_H();
  }
  if (!stopped()) GERA_K();
  if (!stopped()) {
    fixedLine("|1001|0");
    fixedLine("|1010|N|N|S|N|N|N|N|N|N|N|N|N|N");
    // Block 1 is fixed: 1001, 1010 and 1990 itself make 3. Another line in the block changes this
    // number.
    fixedLine("|1990|3");
    fixedLine("|9001|0");
    TOTALIZA();
  }

  Outcome o;
  // A failure outranks a stop, should a run have both.
  o.end = !m_failure.empty() ? Outcome::End::Failed : !m_prossegue ? Outcome::End::Stopped : Outcome::End::Complete;
  o.failure = m_failure;
  o.problems = std::move(m_problems);
  // A moved-from vector has no specified content, hence the clear.
  m_problems.clear();
  // The sink belongs to the caller and is not kept beyond the run.
  m_out = nullptr;
  return o;
}

// Runs last, because it counts what the sink has already received. A register written elsewhere
// but not named in k9900Types would get no 9900 line.
void BlockKWriter::TOTALIZA() {
  int64_t lines9900 = 0;
  for (const char* reg : k9900Types) {
    std::string_view r = reg;
    // The 9900 count takes in its own line and those of 9990 and 9999, still to come; the
    // 9990 and 9999 lines are one each.
    int64_t n = r == "9900" ? lines9900 + 3 : (r == "9990" || r == "9999") ? 1 : m_out->count(r);
    // Registers that this month lacks get no line, and so do not count in lines9900 either.
    if (n == 0) continue;
    m_out->write(spedout::Line("9900").field(r).field(spedout::count(n)));
    ++lines9900;
  }
  // The 2 stands for 9990 itself and 9999, still to come. With 9001 and 20 lines of 9900 given,
  // 9990 says 23.
  m_out->write(spedout::Line("9990").field(spedout::count(m_out->block('9') + 2)));
  // The total of the whole file, with this line included.
  m_out->write(spedout::Line("9999").field(spedout::count(m_out->lines() + 1)));
}

}  // namespace vlm::generator
