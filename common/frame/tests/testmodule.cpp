// A module plug-in for the frame's tests ("Frame-Test.DLL"): small form programs on the frame,
// loaded by CallProgram as a real module is. What each did is left in the shared item FRAME-TEST
// and in the box Ed_Resultado; the listing prints under the report form FTESTE.
#include <cstdlib>
#include <memory>

#include "common/data/datafiles.h"
#include "common/frame/frame.h"
#include "common/frame/listing.h"
#include "common/items/items.h"
#include "common/print/print.h"
#include "common/text/text.h"

namespace vlm::frame::test {
namespace {

// FRAME-TEST: which files were still open once the form had closed: PRODUTN, UNIDATN, PARAMTN.
std::string& leftOpen() { return sharedItem("FRAME-TEST", 3); }

class FrameTest : public ModuleProgram {
 public:
  // kind: 'R' a register (PRODUTN, UNIDATN), 'N' the same without Enter as Tab, 'P' only PARAMTN for update.
  explicit FrameTest(char kind) : m_kind(kind) {
    trackFocus({"Bt_Ok"});
    toolbarFrames("Frm_Chave", "Frm_Dados");
    enterAsTab(kind != 'N');
  }
  ~FrameTest() override {
    std::string& s = leftOpen();
    s[0] = m_produtn.isOpen() ? '1' : '0';
    s[1] = m_unidatn.isOpen() ? '1' : '0';
    s[2] = paramFile().isOpen() ? '1' : '0';
  }

 protected:
  void ABRAR() override {
    if (m_kind == 'P') {
      if (!openParams(true)) return;
    } else if (!openParams() || !openFile(m_produtn, Open::Update) || !openFile(m_unidatn, Open::Input)) {
      return;
    }
    result("aberto " + params().razasoc().substr(0, 5) + (paramFound() ? "" : " sem registro"));
  }

  void handle(forms::Event& e) override {
    if (e.is("Bt_Ok", "Click")) {
      result("ok");
    } else if (e.is("Bt_Cancela", "Click")) {
      result("cancela");
    } else if (e.is("Bt_Trava", "Click")) {
      // A second open of the file locks as another workstation would.
      const Status opened = m_holder.OpenUpdate();
      std::string area = key();
      result("travado " + (opened.ok() ? m_holder.ReadByKey(area) : opened).str());
    } else if (e.is("Bt_Ler", "Click")) {
      start();
      Status st = askWhileLocked([this] { return readP1(); });
      result(st.str() + " " + std::to_string(m_reads));
    } else if (e.is("Bt_Espera", "Click")) {
      start();
      Status st = waitWhileLocked([this] { return readP1(); });
      result(st.str() + " " + std::to_string(m_reads) + (m_panelSeen ? " painel" : "") +
             (form().Visible("Frm_Bloq") ? " visivel" : ""));
    } else if (e.is("Bt_Servidor", "Click")) {
      // The read answers "30" as often as Ed_Libera says.
      start();
      Status st = retryWhileUnreachable([this] { return ++m_reads <= m_releaseAt ? Status("30") : Status("00"); });
      result(st.str() + " " + std::to_string(m_reads));
    } else if (e.is("Bt_Estado1", "Click")) {
      applyToolbar({"10-01", true, false});
    } else if (e.is("Bt_Estado2", "Click")) {
      applyToolbar({"01-1", false, true});
    } else if (e.name == "ToolbarClick" && e.index == 5) {
      form().CloseForm();
    }
  }

 private:
  static std::string key() { return pad("P1", files::PRODUTN().recordLength); }

  void result(const std::string& text) { form().SetText("Ed_Resultado", text); }

  void start() {
    m_reads = 0;
    m_panelSeen = false;
    m_releaseAt = std::atoi(std::string(trim(form().GetText("Ed_Libera"))).c_str());
  }

  // Reads P1; the holder lets go just before read number Ed_Libera (0: never).
  Status readP1() {
    ++m_reads;
    if (m_reads > 1 && form().Visible("Frm_Bloq")) m_panelSeen = true;
    if (m_reads == m_releaseAt) m_holder.UnlockRecord();
    std::string area = key();
    return m_produtn.ReadByKey(area);
  }

  char m_kind;
  IndexedFile m_produtn{files::PRODUTN()};
  IndexedFile m_unidatn{files::UNIDATN()};
  IndexedFile m_holder{files::PRODUTN()};
  int m_reads = 0, m_releaseAt = 0;
  bool m_panelSeen = false;
};

// A listing of Ed_Linhas lines "LINHA nnnnn" on the frame, two a page under a heading "Folha nnnn"
// (the heading leaves the count at 1 and a page's last line is 3; the form's page would hold 66).
// Ed_Linhas says "fim" once the run has gone past its refusals. With `panel` false its heading
// names no progress panel.
constexpr PrintField kTime{0, 5}, kSheet{5, 4}, kLine{9, 11};

class ListingTest : public ModuleProgram {
 public:
  explicit ListingTest(bool panel)
      : m_listing({.reportForm = "FTESTE",
                   .recordLength = 20,
                   .time = kTime,
                   .sheet = kSheet,
                   .lastLine = 3,
                   .panel = panel ? "Frm_Dsp" : ""}) {}

 protected:
  void ABRAR() override {}
  void handle(forms::Event& e) override {
    if (!e.is("Bt_Imprimir", "Click")) return;
    const int lines = std::atoi(std::string(trim(form().GetText("Ed_Linhas"))).c_str());
    m_listing.beginCount();
    pass(lines);
    if (m_listing.beginPrint() && m_listing.pagesCounted() > 0) pass(lines);
    if (m_listing.refused(form(), "Passa de 9999 folhas !!!")) return;
    form().SetText("Ed_Linhas", "fim");  // the run went on to its end
    if (!m_listing.nothingPrinted(form(), forms::mb::kInformation)) m_listing.send(form());
  }

 private:
  void pass(int lines) {
    for (int i = 1; i <= lines; ++i) {
      m_listing.put(kLine, "LINHA " + zoned(i, 5));
      if (m_listing.add(1)) {
        if (!m_listing.heading(form(), 1)) return;
        m_listing.add(1);
      }
      if (!m_listing.write(form(), "DET")) return;
    }
  }

  Listing m_listing;
};

void registerListingForm() {
  using P = PrintPiece;
  ReportForm f;
  f.name = "FTESTE";
  f.groups = {{"CABEC", {{P::literal(0, "Folha "), P::field(6, kSheet.offset, kSheet.width)}}},
              {"DET", {{P::field(0, kLine.offset, kLine.width)}}}};
  registerReportForm(std::move(f));
}

}  // namespace
}  // namespace vlm::frame::test

extern "C" void vlm_register_programs() {
  using vlm::frame::test::FrameTest;
  using vlm::frame::test::ListingTest;
  vlm::frame::test::registerListingForm();
  vlm::forms::registerFormProgram("Frame-Test-Lis", ":/frame-test/Frame-Test-Lis.ui",
                                  [] { return std::make_unique<ListingTest>(true); });
  vlm::forms::registerFormProgram("Frame-Test-Lis-SemPainel", ":/frame-test/Frame-Test-Lis.ui",
                                  [] { return std::make_unique<ListingTest>(false); });
  vlm::forms::registerFormProgram("Frame-Test", ":/frame-test/Frame-Test.ui",
                                  [] { return std::make_unique<FrameTest>('R'); });
  vlm::forms::registerFormProgram("Frame-Test-SemTab", ":/frame-test/Frame-Test.ui",
                                  [] { return std::make_unique<FrameTest>('N'); });
  vlm::forms::registerFormProgram("Frame-Test-Param", ":/frame-test/Frame-Test.ui",
                                  [] { return std::make_unique<FrameTest>('P'); });
}
