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

PrintPiece PrintPiece::documentTitle(size_t column) {
  PrintPiece p;
  p.column = column;
  p.title = true;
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
  if (slot) *slot = std::move(form);
  else slot = std::make_unique<ReportForm>(std::move(form));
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
  std::unique_ptr<print::PageSink> sink;
  print::Page page;   // the page being filled; each full page goes to the sink at once
  int pages = 0;      // pages begun
  std::string title;  // what PrintPiece::documentTitle prints
  size_t pageLines = 66, columns = 80;
  Status failure = st::kOk;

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

  void compose(const PrintedLine& line, std::string_view record, size_t columns, std::string& out) const {
    out.assign(columns, ' ');
    for (const PrintPiece& p : line) {
      std::string_view text = p.width ? record.substr(p.offset, p.width) : std::string_view(p.title ? title : p.text);
      for (size_t i = 0; i < text.size() && p.column + i < columns; ++i) out[p.column + i] = printable(text[i]);
    }
    out.resize(rtrim(out).size());
  }

  void sendPage() {
    if (failure.ok()) failure = sink->page(page);
  }
  // Hands the page filled to the sink and starts the next one.
  void nextPage() {
    if (pages > 0) sendPage();
    page.clear();
    ++pages;
  }

  std::string partPath() const { return pdfPath + ".part"; }

  // Ends the document: sent when `send` and nothing failed; otherwise nothing is sent and no
  // part of the PDF is left behind.
  Status end(bool send) {
    open = false;
    if (pages > 0 && send) sendPage();
    std::unique_ptr<print::PageSink> s = std::move(sink);
    if (pages == 0 || !send || !failure.ok()) {
      s->discard();
      return send ? failure : st::kOk;
    }
    Status done = s->finish();
    if (destination != PrintDestination::PdfFile || !done.ok()) return done;
    if (std::rename(partPath().c_str(), pdfPath.c_str()) != 0) {
      std::remove(partPath().c_str());
      return st::kUnreachable;
    }
    print::showPdf(pdfPath);
    return st::kOk;
  }
};

PrintFile::PrintFile(size_t recordLength) : m_impl(std::make_unique<Impl>()) { m_impl->recordLength = recordLength; }

PrintFile::~PrintFile() {
  if (!m_impl->open) return;
  try {
    static_cast<void>(CloseFile());  // a print file left open is sent as it stands; nobody is left to tell
  } catch (...) {}
}

void PrintFile::setFormName(std::string_view name) { m_impl->formName = pad(name, 8); }
void PrintFile::setGroupName(std::string_view name) { m_impl->groupName = pad(name, 8); }
const std::string& PrintFile::formName() const { return m_impl->formName; }
const std::string& PrintFile::groupName() const { return m_impl->groupName; }
bool PrintFile::isOpen() const { return m_impl->open; }
int PrintFile::pageCount() const { return m_impl->pages; }
PrintDestination PrintFile::destination() const { return m_impl->destination; }
const std::string& PrintFile::pdfPath() const { return m_impl->pdfPath; }

Status PrintFile::OpenOutput() {
  if (m_impl->open) return st::kAlreadyOpen;
  m_impl->form = nullptr;
  const ReportForm& form = m_impl->currentForm();
  m_impl->settings = readPrintSettings();
  m_impl->destination = print::effectiveDestination(destinationFor(m_impl->settings));
  print::DocumentShape shape;
  shape.title = isBlank(m_impl->settings.prtid) ? form.name : m_impl->settings.prtid;
  const std::string_view id = m_impl->settings.prtid;
  m_impl->title = std::string(trim(id.substr(id.find('-') == std::string_view::npos ? 0 : id.find('-') + 1)));
  shape.pageLines = form.pageLines;
  shape.columns = form.columns;
  m_impl->pageLines = static_cast<size_t>(form.pageLines);
  m_impl->columns = form.columns;
  m_impl->page.clear();
  m_impl->pages = 0;
  m_impl->failure = st::kOk;
  m_impl->pdfPath.clear();
  if (m_impl->destination == PrintDestination::PdfFile) {
    m_impl->pdfPath = workFilePath(std::string(trim(m_impl->formName)) + ".PDF");
    // Claimed now, so a work folder that cannot take it is known before the run prints.
    m_impl->sink = print::pdfSink(shape, m_impl->settings, m_impl->partPath());
    if (!m_impl->sink) return st::kUnreachable;
  } else {
    m_impl->sink = print::screenOrPrinterSink(shape, m_impl->settings, m_impl->destination);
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

  if (group.lines.empty()) return m_impl->failure;
  print::Page& page = m_impl->page;
  const size_t pageLines = m_impl->pageLines;
  if (m_impl->pages == 0) m_impl->nextPage();
  // A group is kept on one page when it fits one; a break on a page still empty adds no blank page.
  if (!page.empty() && (afterPage || page.size() + group.lines.size() > pageLines)) m_impl->nextPage();
  for (const PrintedLine& line : group.lines) {
    if (page.size() == pageLines) m_impl->nextPage();
    page.emplace_back();
    m_impl->compose(line, record, m_impl->columns, page.back());
  }
  return m_impl->failure;
}

Status PrintFile::CloseFile() {
  if (!m_impl->open) return st::kNotOpen;
  return m_impl->end(true);
}

Status PrintFile::DiscardOutput() {
  if (!m_impl->open) return st::kNotOpen;
  return m_impl->end(false);
}

}  // namespace vlm
