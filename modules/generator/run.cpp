// The generation run: the output file, the fixed registers, the order of the writers, block 9
// with its register counts, and the end of the run. The file is written beside its target and
// replaces it only when the run is complete and every write succeeded.
#include <array>

#include "common/frame/frame.h"
#include "common/text/text.h"
#include "modules/generator/generator.h"

namespace vlm::generator {
namespace {

namespace mb = forms::mb;

const std::string kDone = cp1252("Geração Efetuada com Sucesso !!!");
const std::string kWriting = cp1252(" gravação ");
const std::string kReading = " leitura ";

// The register types of the 9900 list, in their order.
constexpr std::array<const char*, 39> k9900Types = {
    "0000", "0001", "0150", "0190", "0200", "0210", "0990", "B001", "B990", "C001", "C990", "D001", "D990",
    "E001", "E990", "G001", "G990", "H001", "H005", "H010", "H020", "H990", "K001", "K010", "K100", "K200",
    "K220", "K230", "K235", "K250", "K255", "K990", "1001", "1010", "1990", "9001", "9900", "9990", "9999"};

}  // namespace

void GeneratorProgram::failed(std::string_view action, std::string_view fileName, Status status) {
  if (m_failure.empty()) m_failure = "Erro " + status.str() + std::string(action) + std::string(fileName);
}

Status GeneratorProgram::readRecord(IndexedFile& file, const std::function<Status()>& read) {
  Status st = askWhileLocked(read);
  if (st == "99") {
    m_prossegue = false;
  } else if (st.ok()) {
    file.UnlockRecord();
  } else if (!(st == "10" || st == "23" || file.atEnd())) {
    failed(kReading, file.def().assignName + ".VLM", st);
  }
  return st;
}

bool GeneratorProgram::startAt(IndexedFile& file, const std::string& area, int key, size_t length) {
  Status st = file.StartAt(area, Rel::NotLess, key, length);
  if (!st.ok() && !(st == "23")) failed(kReading, file.def().assignName + ".VLM", st);
  return st.ok();
}

void GeneratorProgram::writeWork(IndexedFile& file, const std::string& area) {
  Status st = file.WriteRecord(area);
  if (!st.ok() && !(st == "22")) failed(kWriting, workPath(file.def()), st);
}

void GeneratorProgram::fixedLine(std::string_view literal) {
  // "|B001|1": the register type and its fields as one literal.
  sped::Line l(literal.substr(1, 4));
  size_t at = 5;
  while (at < literal.size()) {
    size_t next = literal.find('|', at + 1);
    l.field(literal.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1));
    at = next == std::string_view::npos ? literal.size() : next;
  }
  m_tarnel.write(l);
}

void GeneratorProgram::line0000() {
  const settings::ParamRecord& p = params();
  sped::Line l("0000");
  l.field(sped::layoutVersion(static_cast<int>(m_ano))).field("0").field(m_dtini).field(m_dtfin);
  l.field(sped::nameField(p.razasoc())).field(p.numcnpj()).empty();  // CPF
  l.field(p.nestado()).field(sped::codeField(p.inscric())).field(p.codibge()).empty(2);  // IM, SUFRAMA
  l.field(p.perfil()).field(p.indativ());
  m_tarnel.write(l);
}

void GeneratorProgram::GERAR() {
  if (!VERIFICA_PERIODO()) return;
  std::string name(rtrim(pad(form().GetText("Ds_NTARNEL"), 60)));
  Status opened = m_tarnel.open(name);
  if (!opened.ok()) {
    message("Erro " + opened.str() + kWriting + name, mb::kStop);
    return;
  }
  m_failure.clear();
  m_erro = false;
  form().ListClear("Lv_Erro");

  line0000();
  fixedLine("|0001|0");
  CLASSIFICA();
  if (!stopped()) GERA_0150();
  if (!stopped()) GERA_0190();
  if (!stopped()) GERA_0200();
  if (stopped()) return FIM_GERACAO(false);

  m_tarnel.write(sped::Line("0990").field(sped::count(m_tarnel.block('0') + 1)));
  for (const char* l : {"|B001|1", "|B990|2", "|C001|1", "|C990|2", "|D001|1", "|D990|2", "|E001|1", "|E990|2",
                        "|G001|1", "|G990|2"})
    fixedLine(l);
  GERA_H();
  if (!stopped()) GERA_K();
  if (stopped()) return FIM_GERACAO(false);

  fixedLine("|1001|0");
  fixedLine("|1010|N|N|S|N|N|N|N|N|N|N|N|N|N");
  fixedLine("|1990|3");
  fixedLine("|9001|0");
  TOTALIZA();
  FIM_GERACAO(true);
}

void GeneratorProgram::TOTALIZA() {
  int64_t lines9900 = 0;
  for (const char* reg : k9900Types) {
    std::string_view r = reg;
    // The 9900 count takes in its own line and those of 9990 and 9999, still to come; the
    // 9990 and 9999 lines are one each.
    int64_t n = r == "9900" ? lines9900 + 3 : (r == "9990" || r == "9999") ? 1 : m_tarnel.count(r);
    if (n == 0) continue;
    m_tarnel.write(sped::Line("9900").field(r).field(sped::count(n)));
    ++lines9900;
  }
  m_tarnel.write(sped::Line("9990").field(sped::count(m_tarnel.block('9') + 2)));
  m_tarnel.write(sped::Line("9999").field(sped::count(m_tarnel.lines() + 1)));
}

void GeneratorProgram::FIM_GERACAO(bool complete) {
  progress("");
  for (IndexedFile* f : {&m_arqsor1, &m_arqsor2, &m_arqsor3})
    if (f->isOpen()) f->CloseFile();
  if (!complete || !m_failure.empty()) {
    m_tarnel.discard();
    if (!m_failure.empty()) message(m_failure, mb::kStop);
    return;
  }
  Status st = m_tarnel.commit();
  if (!st.ok()) {
    message("Erro " + st.str() + kWriting + m_tarnel.path(), mb::kStop);
    return;
  }
  if (m_erro) {
    form().Visible("Frm_Erro", true);
    form().SetFocus("Lv_Erro");
    frame::listViewStyles(form(), "Lv_Erro");
  } else {
    message(kDone, mb::kInformation);
  }
}

}  // namespace vlm::generator
