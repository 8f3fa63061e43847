// The generation run as the form carries it: the period check, the choices of the check boxes,
// the Block K writer over the open data files, and the end of the run. The file is written beside
// its target and replaces it only when the run is complete and every write succeeded.
#include "common/frame/frame.h"
#include "common/text/text.h"
#include "modules/generator/generator.h"

namespace vlm::generator {
namespace {

namespace mb = forms::mb;

const std::string kDone = cp1252("Geração Efetuada com Sucesso !!!");
const std::string kWriting = cp1252(" gravação ");

}  // namespace

Options GeneratorProgram::options() {
  forms::Form& f = form();
  Options o;
  o.reg0200 = f.CheckValue(kReg0200) != 0;
  o.onlyStocked = f.CheckValue(kOnlyStocked) != 0;
  o.reg0210 = f.CheckValue(kReg0210) != 0;
  o.blockH = f.CheckValue(kBlockH) != 0;
  o.motInv = f.GetText(kReason);
  return o;
}

bool GeneratorProgram::TENTA_NOVAMENTE() { return message(frame::kLockQuestion, mb::kYesNo) != mb::kNo; }

void GeneratorProgram::GERAR() {
  if (!VERIFICA_PERIODO()) return;
  std::string name(rtrim(pad(form().GetText(kFileName), 60)));
  // The output lives as long as this run: however the run ends, its temporary goes with it.
  spedout::SpedFile tarnel;
  Status opened = tarnel.open(name);
  if (!opened.ok()) {
    message("Erro " + opened.str() + kWriting + name, mb::kStop);
    return;
  }
  form().ListClear(kProblems);

  Host host;
  host.progress = [this](std::string_view text) { progress(text); };
  host.tryAgain = [this] { return TENTA_NOVAMENTE(); };
  BlockKWriter writer({params(), m_produtn, m_unidatn, m_partitn, m_estrutn, m_inventn, m_movimtn}, host);
  FIM_GERACAO(writer.run(m_period, options(), tarnel), tarnel);
}

void GeneratorProgram::FIM_GERACAO(const Outcome& outcome, spedout::SpedFile& tarnel) {
  progress("");
  listProblems(outcome.problems);
  if (outcome.end != Outcome::End::Complete) {
    tarnel.discard();
    if (outcome.end == Outcome::End::Failed) message(outcome.failure, mb::kStop);
    return;
  }
  Status st = tarnel.commit();
  if (!st.ok()) {
    message("Erro " + st.str() + kWriting + tarnel.path(), mb::kStop);
    return;
  }
  if (!outcome.problems.empty()) {
    form().Visible(kProblemPanel, true);
    form().SetFocus(kProblems);
    frame::listViewStyles(form(), kProblems);
  } else {
    message(kDone, mb::kInformation);
  }
}

}  // namespace vlm::generator
