// The sinks of a document with Qt: our PDF writer given the font and the positions Qt's PDF
// engine would use; Qt's PDF writer painting page by page where our writer cannot embed the font;
// the preview dialog and the printer painting the pages kept.
#include "common/print/render.h"

#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRawFont>
#include <QUrl>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "common/print/pdfwriter.h"
#include "common/text/text.h"

namespace vlm::print {

namespace {

constexpr int kResolution = 720;  // device units of Qt's PDF engine: a tenth of a point

bool unattended() {
  if (std::getenv("VLM_NO_VIEWER")) return true;
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

// The five bytes Windows-1252 leaves undefined print nothing, as Qt draws nothing for them.
bool undefinedByte(int b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

// The glyph of each byte in a font at a device's resolution; 0 where the font has none.
std::array<uint32_t, 256> glyphsOf(const QRawFont& font) {
  std::array<uint32_t, 256> glyphs{};
  std::string bytes(256, ' ');
  for (int b = 0; b < 256; ++b) bytes[size_t(b)] = char(b);
  const QString all = qtext(bytes);
  int count = 256;
  if (!font.isValid() || !font.glyphIndexesForChars(all.constData(), 256, glyphs.data(), &count) || count != 256)
    glyphs.fill(0);
  for (int b = 0; b < 256; ++b)
    if (b < 0x20 || b == 0x7F || undefinedByte(b)) glyphs[size_t(b)] = 0;
  return glyphs;
}

// Draws the lines of a fixed-pitch page without laying text out: each byte's glyph is looked up
// once, every glyph stands at its column times the font's advance, and blanks draw nothing.
class LinePainter {
 public:
  LinePainter(QPainter& painter, QPaintDevice& device, const QFont& font) : m_painter(painter) {
    const QFont onDevice(font, &device);
    m_font = QRawFont::fromFont(onDevice);
    m_advance = QFontMetricsF(onDevice, &device).horizontalAdvance(QLatin1Char('0'));
    m_glyphs = glyphsOf(m_font);
  }

  void draw(double baseline, std::string_view line) {
    m_run.clear();
    m_at.clear();
    for (size_t i = 0; i < line.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      if (c == ' ' || undefinedByte(c)) continue;
      const quint32 glyph = m_glyphs[c];
      if (glyph == 0) {  // a character the font lacks: let Qt find it in another font
        m_painter.drawText(QPointF(0, baseline), qtext(line));
        return;
      }
      m_run.push_back(glyph);
      m_at.push_back(QPointF(m_advance * double(i), baseline));
    }
    if (m_run.isEmpty()) return;
    QGlyphRun run;
    run.setRawFont(m_font);
    run.setGlyphIndexes(m_run);
    run.setPositions(m_at);
    m_painter.drawGlyphRun(QPointF(0, 0), run);
  }

 private:
  QPainter& m_painter;
  QRawFont m_font;
  double m_advance = 0;
  std::array<uint32_t, 256> m_glyphs{};
  QList<quint32> m_run;
  QList<QPointF> m_at;
};

// Paints pages one after the other; the painter's origin is the top left corner inside the margins.
class PagePainter {
 public:
  PagePainter(QPainter& painter, QPagedPaintDevice& device, const Geometry& g)
      : m_device(device), m_lines(painter, device, g.font) {
    painter.setFont(g.font);
    m_pitch = g.pitch * device.logicalDpiY() / 72.0;
    m_ascent = QFontMetricsF(g.font, &device).ascent();
  }
  void paint(const Page& page) {
    if (m_painted++ > 0) m_device.newPage();
    double baseline = m_ascent;
    for (const std::string& line : page) {
      if (!line.empty()) m_lines.draw(baseline, line);
      baseline += m_pitch;
    }
  }

 private:
  QPagedPaintDevice& m_device;
  LinePainter m_lines;
  double m_pitch = 0, m_ascent = 0;
  int m_painted = 0;
};

// Our own writer, when the font is a TrueType font that has every character of Windows-1252.
std::unique_ptr<PdfWriter> ownWriter(const DocumentShape& doc, const Geometry& g) {
  QBuffer nowhere;  // the device whose units the positions are taken in; nothing is drawn on it
  QPdfWriter device(&nowhere);
  device.setPageLayout(g.layout);
  device.setResolution(kResolution);
  const QFont onDevice(g.font, &device);
  QRawFont raw = QRawFont::fromFont(onDevice);
  if (!raw.isValid()) return nullptr;
  PdfFont font;
  font.tables = [raw](const char* tag) {
    const QByteArray t = raw.fontTable(tag);
    return std::string(t.constData(), size_t(t.size()));
  };
  const std::optional<FontFacts> facts = readFontFacts(font.tables);
  if (!facts) return nullptr;
  font.facts = *facts;
  font.glyphs = glyphsOf(raw);
  std::string bytes(256, ' ');
  for (int b = 0; b < 256; ++b) bytes[size_t(b)] = char(b);
  const QString all = qtext(bytes);
  for (int b = 0; b < 256; ++b) {
    font.unicode[size_t(b)] = all.at(b).unicode();
    const bool printable = b >= 0x20 && b != 0x7F && !undefinedByte(b);
    if (printable && (font.glyphs[size_t(b)] == 0 || font.glyphs[size_t(b)] >= font.facts.advances.size()))
      return nullptr;  // Qt would take that character from another font
  }
  font.postscriptName = postscriptName(font.tables);
  if (font.postscriptName.empty()) font.postscriptName = "Font";

  PdfPageLayout l;
  const QRect full = g.layout.fullRectPoints();
  const QRect paint = g.layout.paintRectPixels(kResolution);
  l.width = full.width();
  l.height = full.height();
  l.scale = 72.0 / kResolution;
  l.left = paint.left() * l.scale;
  l.top = paint.top() * l.scale;
  l.fontSize = raw.pixelSize();
  l.advance = QFontMetricsF(onDevice, &device).horizontalAdvance(QLatin1Char('0'));
  // Condensed type that Qt makes by narrowing the font's glyphs (a condensed face of its own
  // needs none): the advance Qt gives against the font's own.
  const double own = double(font.facts.advances[font.glyphs['0']]) * l.fontSize / font.facts.unitsPerEm;
  l.narrowing = std::round(l.advance / own * 100) / 100;
  l.ascent = QFontMetricsF(g.font, &device).ascent();
  l.pitch = g.pitch * kResolution / 72.0;
  const QString title = qtext(doc.title);
  return std::make_unique<PdfWriter>(
      l, std::move(font), std::u16string(reinterpret_cast<const char16_t*>(title.utf16()), size_t(title.size())));
}

class OwnPdfSink : public PageSink {
 public:
  explicit OwnPdfSink(std::unique_ptr<PdfWriter> writer) : m_writer(std::move(writer)) {}
  Status page(const Page& lines) override { return m_writer->writePage(lines) ? st::kOk : st::kUnreachable; }
  Status finish() override { return m_writer->finish() ? st::kOk : st::kUnreachable; }
  void discard() override { m_writer->discard(); }

 private:
  std::unique_ptr<PdfWriter> m_writer;
};

// Qt's PDF writer, painting each page as it comes.
class QtPdfSink : public PageSink {
 public:
  QtPdfSink(const DocumentShape& doc, const Geometry& g, const std::string& localPath)
      : m_geometry(g), m_file(QString::fromLocal8Bit(localPath.c_str())), m_title(qtext(doc.title)) {}
  bool open() { return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate); }
  Status page(const Page& lines) override {
    if (!m_writer) {
      m_writer = std::make_unique<QPdfWriter>(&m_file);
      m_writer->setPageLayout(m_geometry.layout);
      m_writer->setResolution(kResolution);
      m_writer->setTitle(m_title);
      m_writer->setCreator(QStringLiteral("Tarnel"));
      if (!m_painter.begin(m_writer.get())) return st::kUnreachable;
      m_pages = std::make_unique<PagePainter>(m_painter, *m_writer, m_geometry);
    }
    m_pages->paint(lines);
    return m_file.error() == QFileDevice::NoError ? st::kOk : st::kUnreachable;
  }
  Status finish() override {
    bool ok = !m_painter.isActive() || m_painter.end();
    m_pages.reset();
    m_writer.reset();
    ok = ok && m_file.flush() && m_file.error() == QFileDevice::NoError;
    m_file.close();
    return ok ? st::kOk : st::kUnreachable;
  }
  void discard() override {
    if (m_painter.isActive()) m_painter.end();
    m_pages.reset();
    m_writer.reset();
    m_file.close();
    m_file.remove();
  }

 private:
  Geometry m_geometry;
  QFile m_file;
  QString m_title;
  std::unique_ptr<QPdfWriter> m_writer;
  QPainter m_painter;
  std::unique_ptr<PagePainter> m_pages;
};

// The preview and the printer paint the whole document when it ends (the preview again on every
// change of its own settings), so the pages are kept until then.
class ScreenOrPrinterSink : public PageSink {
 public:
  ScreenOrPrinterSink(const DocumentShape& doc, const Geometry& g, const PrintSettings& s, PrintDestination dest)
      : m_title(qtext(doc.title)), m_geometry(g), m_dialog(upper(trim(s.prtdialg)) == "Y"), m_dest(dest) {}
  Status page(const Page& lines) override {
    m_pages.push_back(lines);
    return st::kOk;
  }
  Status finish() override {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_geometry.layout);
    printer.setDocName(m_title);
    auto paintAll = [&](QPrinter& p) {
      QPainter painter;
      if (!painter.begin(&p)) return false;
      PagePainter pages(painter, p, m_geometry);
      for (const Page& page : m_pages) pages.paint(page);
      return painter.end();
    };
    if (m_dest == PrintDestination::Preview) {
      QPrintPreviewDialog dialog(&printer);
      dialog.setWindowTitle(m_title);
      QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* p) { paintAll(*p); });
      dialog.exec();
      return st::kOk;
    }
    if (m_dialog) {
      QPrintDialog dialog(&printer);
      if (dialog.exec() != QDialog::Accepted) return st::kOk;  // the user chose not to print
    }
    return paintAll(printer) ? st::kOk : st::kUnreachable;
  }
  void discard() override { m_pages.clear(); }

 private:
  QString m_title;
  Geometry m_geometry;
  bool m_dialog;
  PrintDestination m_dest;
  std::vector<Page> m_pages;
};

}  // namespace

PrintDestination effectiveDestination(PrintDestination asked) {
  if (!QGuiApplication::instance()) throw std::logic_error("printing needs a QGuiApplication");
  if (asked == PrintDestination::PdfFile) return asked;
  if (unattended() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return PrintDestination::PdfFile;
  return asked;
}

std::unique_ptr<PageSink> pdfSink(const DocumentShape& doc, const PrintSettings& settings,
                                  const std::string& localPath) {
  const Geometry g = geometryFor(doc, settings);
  if (std::unique_ptr<PdfWriter> own = ownWriter(doc, g)) {
    if (!own->open(localPath)) return nullptr;
    return std::make_unique<OwnPdfSink>(std::move(own));
  }
  return qtPdfSink(doc, settings, localPath);
}

std::unique_ptr<PageSink> qtPdfSink(const DocumentShape& doc, const PrintSettings& settings,
                                    const std::string& localPath) {
  auto qt = std::make_unique<QtPdfSink>(doc, geometryFor(doc, settings), localPath);
  if (!qt->open()) return nullptr;
  return qt;
}

std::unique_ptr<PageSink> screenOrPrinterSink(const DocumentShape& doc, const PrintSettings& settings,
                                              PrintDestination dest) {
  return std::make_unique<ScreenOrPrinterSink>(doc, geometryFor(doc, settings), settings, dest);
}

void showPdf(const std::string& localPath) {
  if (unattended()) return;
  const QString path = QString::fromLocal8Bit(localPath.c_str());
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return;
  // No program shows PDF files here: the user is told where the report is.
  QMessageBox::information(
      QApplication::activeWindow(), QStringLiteral("Impressão"),
      QStringLiteral("Nenhum programa abriu o relatório. Ele foi gravado em:\n") + QDir::toNativeSeparators(path));
}

}  // namespace vlm::print
