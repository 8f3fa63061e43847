// Report forms and the print file: composes the printed lines of each group into pages of the
// form's length, and hands the finished document to the paper side (render.cpp).
#include "common/print/print.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>

#include "common/print/render.h"
#include "common/records/paths.h"
#include "common/text/text.h"

namespace vlm {

PrintPiece PrintPiece::literal(size_t column, std::string_view cp1252text) {
  PrintPiece p;
  p.column = column;
  p.text = std::string(cp1252text);
  return p;
}

PrintPiece PrintPiece::field(size_t column, size_t offset, size_t width) {
  if (width == 0) throw std::logic_error("print field of width 0");
  PrintPiece p;
  p.column = column;
  p.offset = offset;
  p.width = width;
  return p;
}

namespace {

std::string formKey(std::string_view name) { return upper(trim(name)); }

struct Registry {
  std::mutex mutex;
  // Forms are replaced in place, so a pointer handed out stays valid.
  std::map<std::string, std::unique_ptr<ReportForm>> forms;
};

Registry& registry() {
  static Registry r;
  return r;
}

size_t widestLine(const ReportForm& form) {
  size_t widest = 1;
  for (const LineGroup& g : form.groups)
    for (const PrintedLine& line : g.lines)
      for (const PrintPiece& p : line) widest = std::max(widest, p.column + (p.width ? p.width : p.text.size()));
  return widest;
}

bool sameName(std::string_view a, std::string_view b) {
  a = trim(a);
  b = trim(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upperChar(a[i]) != upperChar(b[i])) return false;
  return true;
}

// A printed byte: control bytes (the record's unset areas hold zeros) print as blanks.
char printable(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F ? ' ' : c;
}

}  // namespace

void registerReportForm(ReportForm form) {
  if (isBlank(form.name)) throw std::logic_error("report form without a name");
  if (form.pageLines < 1) throw std::logic_error("report form " + form.name + ": no line fits a page");
  if (form.columns == 0) form.columns = widestLine(form);
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto& slot = r.forms[formKey(form.name)];
  if (slot)
    *slot = std::move(form);
  else
    slot = std::make_unique<ReportForm>(std::move(form));
}

const ReportForm* findReportForm(std::string_view name) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.forms.find(formKey(name));
  return it == r.forms.end() ? nullptr : it->second.get();
}

struct PrintFile::Impl {
  size_t recordLength;
  std::string formName = std::string(8, ' ');
  std::string groupName = std::string(8, ' ');
  bool open = false;
  const ReportForm* form = nullptr;  // the form of the open document
  PrintSettings settings;
  PrintDestination destination = PrintDestination::PdfFile;
  std::string pdfPath;
  print::Document doc;

  const ReportForm& currentForm() {
    if (form && sameName(form->name, formName)) return *form;
    const ReportForm* f = findReportForm(formName);
    if (!f) throw std::logic_error("report form not registered: " + std::string(trim(formName)));
    form = f;
    return *f;
  }

  const LineGroup& currentGroup(const ReportForm& f) const {
    for (const LineGroup& g : f.groups)
      if (sameName(g.name, groupName)) return g;
    throw std::logic_error("report form " + f.name + " has no group " + std::string(trim(groupName)));
  }

  std::string compose(const PrintedLine& line, std::string_view record, size_t columns) const {
    std::string out(columns, ' ');
    for (const PrintPiece& p : line) {
      std::string_view text = p.width ? record.substr(p.offset, p.width) : std::string_view(p.text);
      for (size_t i = 0; i < text.size() && p.column + i < columns; ++i) out[p.column + i] = printable(text[i]);
    }
    out.resize(rtrim(out).size());
    return out;
  }

  std::string partPath() const { return pdfPath + ".part"; }
};

PrintFile::PrintFile(size_t recordLength) : m_impl(std::make_unique<Impl>()) { m_impl->recordLength = recordLength; }

PrintFile::~PrintFile() {
  if (!m_impl->open) return;
  try {
    CloseFile();
  } catch (...) {
  }
}

void PrintFile::setFormName(std::string_view name) { m_impl->formName = pad(name, 8); }
void PrintFile::setGroupName(std::string_view name) { m_impl->groupName = pad(name, 8); }
const std::string& PrintFile::formName() const { return m_impl->formName; }
const std::string& PrintFile::groupName() const { return m_impl->groupName; }
bool PrintFile::isOpen() const { return m_impl->open; }
int PrintFile::pageCount() const { return static_cast<int>(m_impl->doc.pages.size()); }
PrintDestination PrintFile::destination() const { return m_impl->destination; }
const std::string& PrintFile::pdfPath() const { return m_impl->pdfPath; }

Status PrintFile::OpenOutput() {
  if (m_impl->open) return st::kAlreadyOpen;
  m_impl->form = nullptr;
  const ReportForm& form = m_impl->currentForm();
  m_impl->settings = readPrintSettings();
  m_impl->destination = print::effectiveDestination(destinationFor(m_impl->settings));
  m_impl->doc = print::Document{};
  m_impl->doc.title = isBlank(m_impl->settings.prtid) ? form.name : m_impl->settings.prtid;
  m_impl->doc.pageLines = form.pageLines;
  m_impl->doc.columns = form.columns;
  m_impl->pdfPath.clear();
  if (m_impl->destination == PrintDestination::PdfFile) {
    m_impl->pdfPath = workFilePath(std::string(trim(m_impl->formName)) + ".PDF");
    // Claim the file now, so a work folder that cannot take it is known before the run prints.
    std::FILE* f = std::fopen(m_impl->partPath().c_str(), "wb");
    if (!f) return st::kUnreachable;
    std::fclose(f);
  }
  m_impl->open = true;
  return st::kOk;
}

Status PrintFile::PrintLine(std::string_view record, bool afterPage) {
  if (!m_impl->open) return st::kWrongModeWrite;
  const ReportForm& form = m_impl->currentForm();
  const LineGroup& group = m_impl->currentGroup(form);
  if (record.size() != m_impl->recordLength)
    throw std::logic_error("print record of " + std::to_string(record.size()) + " bytes, the file takes " +
                           std::to_string(m_impl->recordLength));
  for (const PrintedLine& line : group.lines)
    for (const PrintPiece& p : line)
      if (p.width && p.offset + p.width > record.size())
        throw std::logic_error("report form " + form.name + ", group " + group.name + ": a field lies past the record");

  if (group.lines.empty()) return st::kOk;
  auto& pages = m_impl->doc.pages;
  const size_t pageLines = static_cast<size_t>(m_impl->doc.pageLines);
  if (pages.empty()) pages.emplace_back();
  // A group is kept on one page when it fits one; a break on a page still empty adds no blank page.
  if (!pages.back().empty() && (afterPage || pages.back().size() + group.lines.size() > pageLines))
    pages.emplace_back();
  for (const PrintedLine& line : group.lines) {
    if (pages.back().size() == pageLines) pages.emplace_back();
    pages.back().push_back(m_impl->compose(line, record, m_impl->doc.columns));
  }
  return st::kOk;
}

Status PrintFile::CloseFile() {
  if (!m_impl->open) return st::kNotOpen;
  m_impl->open = false;
  bool empty = m_impl->doc.pages.empty();
  if (m_impl->destination != PrintDestination::PdfFile) {
    return empty ? st::kOk : print::sendToScreenOrPrinter(m_impl->doc, m_impl->settings, m_impl->destination);
  }
  std::string part = m_impl->partPath();
  if (empty) {
    std::remove(part.c_str());
    return st::kOk;
  }
  Status s = print::writePdf(m_impl->doc, m_impl->settings, part);
  if (!(s == st::kOk) || std::rename(part.c_str(), m_impl->pdfPath.c_str()) != 0) {
    std::remove(part.c_str());
    return st::kUnreachable;
  }
  print::showPdf(m_impl->pdfPath);
  return st::kOk;
}

}  // namespace vlm
