// 08-Stocktake-Exp-Excel: the export of one period's inventory to two CSV files in the work folder,
// the product file and the booked-stock file. With "Exporta somente produtos com Inventário" the
// inventory records whose product is missing are listed instead, and the list can be printed on
// the problem-list form FRESUMO.
#include <filesystem>

#include "common/data/datafiles.h"
#include "common/data/inventoryrecord.h"
#include "common/data/productrecord.h"
#include "common/frame/frame.h"
#include "common/frame/listing.h"
#include "common/items/items.h"
#include "common/print/fresumo.h"
#include "common/records/paths.h"
#include "common/records/seqfiles.h"
#include "common/text/dates.h"
#include "common/text/text.h"
#include "modules/stocktake/csvlines.h"
#include "modules/stocktake/programs.h"
#include "modules/stocktake/stocktake.h"

namespace vlm::stocktake {
namespace {

namespace mb = forms::mb;
using data::ProductRecord;

const std::string kDone = cp1252("Arquivos gerados na pasta C:\\VelmorInformatica\\Temp !!!");
// This text and the next have no " !!!" because EXPORTAR appends it, sometimes after naming a
// deleted file: "...não gerado; o arquivo anterior ESTOQUE_ESCRITURADO_2024_03.CSV foi excluído
// !!!".
const std::string kStopped = cp1252("Exportação interrompida: os arquivos gerados estão incompletos");
const std::string kNoProducts = cp1252("Nenhum produto exportado: arquivo de estoque escriturado não gerado");
const std::string kExportingProducts = cp1252("Aguarde, exportando produtos ...");
const std::string kExportingStock = cp1252("Aguarde, exportando inventário ...");
const std::string kPrinting = cp1252("Aguarde, imprimindo ...");
const std::string kTooManyPages = cp1252("A lista passa de 9999 folhas !!!");
constexpr const char* kTitle = "FRESUMO-Produtos Inexistentes";
constexpr const char* kErrors = "Lv_Erro";
constexpr const char* kExport = "Bt_Excel";
constexpr const char* kExit = "CmCommand6";       // "Sair"
constexpr const char* kInventory = "Cb_TIPOINV";  // the month and type to export
constexpr const char* kWithProducts = "Chk_PRO";
constexpr const char* kErrorPanel = "Frm_Erro";  // the products not found, with their Sair and Imprimir
constexpr const char* kCloseErrors = "CmCommand7";
constexpr const char* kPrintErrors = "CmCommand8";

// A sheet of the missing products: the heading counts 3 lines, the items end at line 58.
constexpr int kLastLine = 58;
constexpr int kHeadingLines = 3;

// Both indexed files are opened once in ABRAR and repositioned at each export. EXPORTAR runs
// writeProducts and then writeStock, which talk to it through the three flags below; the rows that
// writeProducts leaves in Lv_Erro are the input of IMPRIMIR.
class InventoryExport : public frame::ModuleProgram {
 public:
  InventoryExport() { trackFocus({kExit, kExport}); }

 protected:
  void ABRAR() override;
  void handle(forms::Event& e) override;

 private:
  void loadPeriods();
  void EXPORTAR();
  void IMPRIMIR();
  bool printRows();

  // The writers: false after a CSV file could not be written (the message was shown).
  bool writeProducts();
  bool writeStock();
  bool writeLine(ByteFile& out, const std::string& path, std::string_view line);
  bool closeFile(ByteFile& out, const std::string& path);
  // Returns false in every case, so that a writer can show the error and leave in one statement.
  bool failed(const std::string& path, Status st);

  // Both are read only by this program; the CSV files are separate ByteFile objects local to each
  // writer.
  IndexedFile m_produtn{files::PRODUTN()};
  IndexedFile m_inventn{files::INVENTN()};
  std::string m_year, m_month, m_period;  // the chosen period
  bool m_productRows = false;             // a line was written to the product file
  bool m_missing = false;                 // a missing product was listed
  bool m_stopped = false;                 // the user gave up at a locked record

  frame::Listing m_listing{{.reportForm = fresumo::kFormName,
                            .recordLength = fresumo::kRecordLength,
                            .time = fresumo::HORA,
                            .sheet = fresumo::FOLHA,
                            .lastLine = kLastLine}};
};

// Events other than a click are dropped. Closing the error panel just hides it: its rows stay
// until the next export clears them.
void InventoryExport::handle(forms::Event& e) {
  if (e.name != "Click") return;
  if (e.object == kExit) form().CloseForm();
  else if (e.object == kExport) EXPORTAR();
  else if (e.object == kCloseErrors) form().Visible(kErrorPanel, false);
  else if (e.object == kPrintErrors) IMPRIMIR();
}

// The order matters: loadPeriods reads INVENTN, so it comes after the file is open, and any failed
// opening leaves the choice of periods unfilled.
void InventoryExport::ABRAR() {
  if (!openParams()) return;
  if (!openFile(m_produtn, Open::Input)) return;
  if (!openFile(m_inventn, Open::Input)) return;
  form().PanelLeft(frame::kProgressPanel, 24);
  form().PanelTop(frame::kProgressPanel, 72);
  form().PanelLeft(kErrorPanel, 0);
  form().PanelTop(kErrorPanel, 0);
  loadPeriods();
}

// The label has to begin with MM/YYYY, month and year padded with zeros, because EXPORTAR cuts the
// chosen text by position.
void InventoryExport::loadPeriods() {
  loadInventoryChoices(form(), m_inventn, data::InventoryRecord::PERIODO.width, [](const data::InventoryRecord& inv) {
    return zoned(inv.mes(), 2) + "/" + zoned(inv.ano(), 4);
  });
}

bool InventoryExport::failed(const std::string& path, Status st) {
  frame::hideProgress(form());
  message("Erro " + st.str() + cp1252(" na gravação do arquivo ") + path + " !!!", mb::kStop);
  return false;
}

// The message is shown only when the write fails, since || does not call failed after a good
// status.
bool InventoryExport::writeLine(ByteFile& out, const std::string& path, std::string_view line) {
  Status st = out.WriteBytes(line);
  return st.ok() || failed(path, st);
}

// The status of the close is checked like that of a write: a file that fails to close ends the
// export with an error instead of the closing message.
bool InventoryExport::closeFile(ByteFile& out, const std::string& path) {
  Status st = out.CloseByteFile();
  return st.ok() || failed(path, st);
}

void InventoryExport::EXPORTAR() {
  form().ListClear(kErrors);
  LLink link;
  link.set(llink::TEXTO, form().GetText(kInventory));
  std::string text = link.get(llink::TEXTO);
  // A choice starting with "03/2024" gives month "03", year "2024" and m_period "03/2024";
  // whatever follows the year is ignored.
  m_month = text.substr(0, 2);
  m_year = text.substr(3, 4);
  m_period = m_month + "/" + m_year;
  form().Enabled(form().name(), false);
  // The button can be clicked again on the same form, so flags from the previous run must not
  // decide this one.
  m_productRows = m_missing = m_stopped = false;

  // The product file goes first because its outcome decides whether a booked-stock file is made at
  // all. On false the error was already shown, so nothing more is said here.
  if (!writeProducts()) return;
  bool stockWritten = false;
  std::string staleRemoved;
  if (m_productRows) {
    if (!writeStock()) return;
    stockWritten = true;
  } else {
    // No booked-stock file for this period: one left by an earlier export must not pass for it.
    std::string name = csv::stockFileName(m_year, m_month);
    std::error_code ec;
    // With an error_code, remove does not throw and gives true only when a file was really
    // deleted, so the message names the old file only in that case. The name is cut after its last
    // backslash.
    if (std::filesystem::remove(localPath(name), ec)) staleRemoved = name.substr(name.rfind('\\') + 1);
  }
  frame::hideProgress(form());

  std::string closingText;
  // m_stopped is tested apart from stockWritten because a stop inside writeStock leaves both true.
  // A stop takes precedence over the text for no products.
  if (m_stopped || !stockWritten) {
    closingText = m_stopped ? kStopped : kNoProducts;
    if (!staleRemoved.empty()) closingText += cp1252("; o arquivo anterior ") + staleRemoved + cp1252(" foi excluído");
    closingText += " !!!";
  } else if (!m_missing) {
    closingText = kDone;
  }
  if (!closingText.empty()) message(closingText, m_stopped || !stockWritten ? mb::kWarning : mb::kInformation);
  // Independent of the message above: after an interrupted export the panel still shows the
  // missing products found up to that point.
  if (m_missing) {
    form().Visible(kErrorPanel, true);
    form().SetFocus(kErrors);
    frame::listViewStyles(form(), kErrors);
  }
}

// Without the check box the whole of PRODUTN is exported; with it, the products are looked up from
// the period's inventory records. Returns false only for a CSV failure: a stop while reading still
// closes the file and returns true, with m_stopped set.
bool InventoryExport::writeProducts() {
  frame::showProgress(form(), kExportingProducts);
  const std::string path = csv::productFileName(m_year, m_month);
  ByteFile out;
  Status st = out.OpenByteFile(path);
  if (!st.ok()) return failed(path, st);
  if (!writeLine(out, path, csv::productHeader())) return false;

  ProductRecord p;
  // Clearing m_productRows as well makes EXPORTAR skip the booked-stock file, even if product
  // lines were already written.
  auto stop = [&] {
    m_productRows = false;
    m_stopped = true;
  };
  if (form().CheckValue(kWithProducts) != 1) {
    // An empty code is the lowest key, so the reading starts at the first product.
    p = ProductRecord::key("");
    if (m_produtn.StartAt(p.raw, Rel::NotLess).ok()) {
      for (;;) {
        Status rs = askWhileLocked([&] { return m_produtn.ReadNext(p.raw); });
        // The end of the file is tested before ok(), otherwise a normal end would be taken for an
        // interrupted reading.
        if (m_produtn.atEnd()) break;
        if (!rs.ok()) {
          stop();
          break;
        }
        // The data is already in p, so the record need not stay locked while its line is written.
        m_produtn.UnlockRecord();
        if (!writeLine(out, path, csv::productLine(p))) return false;
        m_productRows = true;
      }
    }
  } else {
    // ReadNext overwrites inv at each turn; key stays unchanged, so samePeriod has the chosen
    // period to compare with.
    const data::InventoryRecord key =
        data::InventoryRecord::fresh(zonedValue(m_year), zonedValue(m_month), "0", "", "");
    data::InventoryRecord inv = key;
    if (m_inventn.StartAt(inv.raw, Rel::NotLess).ok()) {
      for (;;) {
        Status rs = askWhileLocked([&] { return m_inventn.ReadNext(inv.raw); });
        if (m_inventn.atEnd()) break;
        if (!rs.ok()) {
          stop();
          break;
        }
        m_inventn.UnlockRecord();
        // The records come in key order, so the first one of another period ends the loop. The
        // unlock stands before this test so that leaving here holds no record.
        if (!inv.samePeriod(key)) break;
        p = ProductRecord::key(inv.codipro());
        Status ps = askWhileLocked([&] { return m_produtn.ReadByKey(p.raw); });
        m_produtn.UnlockRecord();
        // Not found is an expected answer, tested before the general failure below: the code goes
        // to the list and the export goes on. If every product is missing, m_productRows stays
        // false and no booked-stock file is made.
        if (ps.notFound()) {
          int row = form().ListAddRow(kErrors, 1, 1);
          form().SetCellText(kErrors, row, 1, inv.codipro());
          m_missing = true;
          continue;
        }
        if (!ps.ok()) {
          stop();
          break;
        }
        if (!writeLine(out, path, csv::productLine(p))) return false;
        m_productRows = true;
      }
    }
  }
  m_produtn.UnlockRecord();
  m_inventn.UnlockRecord();
  return closeFile(out, path);
}

// Called only after a product line was written. It goes through the period on its own, without
// looking up products, so balances of products listed as missing are written too.
bool InventoryExport::writeStock() {
  frame::showProgress(form(), kExportingStock);
  const std::string path = csv::stockFileName(m_year, m_month);
  ByteFile out;
  Status st = out.OpenByteFile(path);
  if (!st.ok()) return failed(path, st);
  if (!writeLine(out, path, csv::stockHeader())) return false;
  // A blank sorts before the digits, so the reading starts ahead of type 0 within the period.
  const data::InventoryRecord key = data::InventoryRecord::fresh(zonedValue(m_year), zonedValue(m_month), " ", "", "");
  data::InventoryRecord inv = key;
  if (m_inventn.StartAt(inv.raw, Rel::NotLess).ok()) {
    for (;;) {
      Status rs = askWhileLocked([&] { return m_inventn.ReadNext(inv.raw); });
      if (m_inventn.atEnd()) break;
      if (!rs.ok()) {
        // m_productRows is left alone here: the file exists, though cut short, and EXPORTAR
        // chooses its text by m_stopped.
        m_stopped = true;
        break;
      }
      m_inventn.UnlockRecord();
      if (!inv.samePeriod(key)) break;
      // A zero balance gets no line, though with the check box on its product is still in the
      // product file.
      if (inv.quantid() == 0) continue;
      if (!writeLine(out, path, csv::stockLine(inv, m_period))) return false;
    }
  }
  m_inventn.UnlockRecord();
  return closeFile(out, path);
}

// One pass over the rows of the list: counted, or printed; false when the pass ended (the limit of
// sheets, a print failure).
bool InventoryExport::printRows() {
  const int rows = form().ListCount(kErrors);
  for (int row = 1; row <= rows; ++row) {
    if (!m_listing.counting()) m_listing.put(fresumo::PRODUTO, form().GetCellText(kErrors, row, 1));
    // When add reports that a new sheet is needed, the heading comes first and the row is then
    // counted again, this time on the new sheet.
    if (m_listing.add(1)) {
      if (!m_listing.heading(form(), kHeadingLines)) return false;
      m_listing.add(1);
    }
    if (!m_listing.write(form(), "DET02")) return false;
  }
  return true;
}

// The heading fields are filled before the passes start, and are the same for the whole list.
void InventoryExport::IMPRIMIR() {
  frame::showProgress(form(), kPrinting);
  m_listing.put(fresumo::DATA, slashDate(params().datasis()));
  m_listing.put(fresumo::RAZASOC, params().razasoc());
  // Blanks the five positions right after RAZASOC.
  m_listing.put({fresumo::RAZASOC.offset + fresumo::RAZASOC.width, 5}, "");
  frame::callPrintEntry(form(), {.title = kTitle});

  m_listing.beginCount();
  // If the counting pass ends early, && keeps the printing from starting.
  if (printRows() && m_listing.beginPrint()) printRows();
  frame::hideProgress(form());
  // The list is sent only when it was not refused, after the progress panel is gone.
  if (!m_listing.refused(form(), kTooManyPages)) m_listing.send(form());
}

}  // namespace

std::unique_ptr<forms::Program> makeExport() { return std::make_unique<InventoryExport>(); }

// Includes the progress panel, which belongs to common/frame but is moved and shown by this class.
forms::ControlNames exportControls() {
  return {kExport, kExit,        kInventory,   kWithProducts,        kErrorPanel,
          kErrors, kCloseErrors, kPrintErrors, frame::kProgressPanel};
}

}  // namespace vlm::stocktake
