// Laying composed pages on paper with Qt: page size and orientation from the settings (turned to
// landscape when the form is too wide to read upright), a fixed-pitch font sized so that the
// form's lines fit a page, then QPdfWriter, QPrintPreviewDialog or QPrinter.
#include "common/print/render.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>

#include "common/text/text.h"

namespace vlm::print {

namespace {

constexpr double kMarginMm = 10;
constexpr double kLargestPoints = 10;    // a narrow form does not print in large type
constexpr double kTurnBelowPoints = 7;   // upright type smaller than this turns the page

bool unattended() {
  if (std::getenv("VLM_NO_VIEWER")) return true;
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

QString qtext(std::string_view cp1252text) {
  static const std::array<QChar, 256> table = [] {
    std::array<QChar, 256> t;
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      t[b] = QString::fromUtf8(utf8(std::string_view(&c, 1))).at(0);
    }
    return t;
  }();
  QString q(static_cast<qsizetype>(cp1252text.size()), Qt::Uninitialized);
  QChar* out = q.data();
  for (unsigned char c : cp1252text) *out++ = table[c];
  return q;
}

QPageSize pageSizeFor(const std::string& formsize) {
  const std::string s = upper(trim(formsize));
  if (s == "A3") return QPageSize(QPageSize::A3);
  if (s == "A5") return QPageSize(QPageSize::A5);
  if (s == "LETTER" || s == "CARTA") return QPageSize(QPageSize::Letter);
  if (s == "LEGAL" || s == "OFICIO") return QPageSize(QPageSize::Legal);
  return QPageSize(QPageSize::A4);
}

// The font the settings name when the machine has that very family and it is fixed-pitch
// (columns must line up); otherwise DejaVu Sans Mono ("Courier New" is not on these machines),
// never whichever substitute fontconfig would pick, so a listing prints alike wherever it runs.
QFont monospaceFont(const std::string& face) {
  const QString asked = qtext(trim(face));
  QFont font(asked);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  const QFontInfo info(font);
  if (info.fixedPitch() && info.family().compare(asked, Qt::CaseInsensitive) == 0) return font;
  font = QFont(QStringLiteral("DejaVu Sans Mono"));
  if (QFontInfo(font).fixedPitch()) return font;
  return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

struct Geometry {
  QPageLayout layout;
  QFont font;
  double pitch = 12;  // points from one line to the next
};

Geometry geometryFor(const Document& doc, const PrintSettings& s) {
  Geometry g;
  g.font = monospaceFont(s.fontface);
  QFont probe(g.font);
  probe.setPixelSize(1000);
  const QFontMetricsF fm(probe);
  const double advance = fm.horizontalAdvance(QLatin1Char('0')) / 1000.0;  // em ratios
  const double height = fm.height() / 1000.0;
  const QPageSize size = pageSizeFor(s.formsize);
  const QMarginsF margins(kMarginMm, kMarginMm, kMarginMm, kMarginMm);
  auto fit = [&](QPageLayout::Orientation o, double& pitch) {
    const QRectF r = QPageLayout(size, o, margins, QPageLayout::Millimeter).paintRect(QPageLayout::Point);
    pitch = r.height() / doc.pageLines;
    const double byWidth = r.width() / (static_cast<double>(doc.columns) * advance) * 0.99;
    return std::min({kLargestPoints, pitch / height, byWidth});
  };
  bool landscape = upper(trim(s.prtform)).starts_with('L');
  double points = fit(landscape ? QPageLayout::Landscape : QPageLayout::Portrait, g.pitch);
  if (!landscape && points < kTurnBelowPoints) {
    double pitch = 0;
    const double turned = fit(QPageLayout::Landscape, pitch);
    if (turned > points) {
      landscape = true;
      points = turned;
      g.pitch = pitch;
    }
  }
  g.font.setPointSizeF(points);
  g.layout = QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                         QPageLayout::Millimeter);
  return g;
}

// The painter's origin is the top left corner inside the margins, in device units.
void paintPages(QPainter& painter, QPagedPaintDevice& device, const Document& doc, const Geometry& g) {
  painter.setFont(g.font);
  const double unitsPerPoint = device.logicalDpiY() / 72.0;
  const double pitch = g.pitch * unitsPerPoint;
  const double ascent = QFontMetricsF(g.font, &device).ascent();
  bool first = true;
  for (const auto& page : doc.pages) {
    if (!first) device.newPage();
    first = false;
    double baseline = ascent;
    for (const std::string& line : page) {
      if (!line.empty()) painter.drawText(QPointF(0, baseline), qtext(line));
      baseline += pitch;
    }
  }
}

}  // namespace

PrintDestination effectiveDestination(PrintDestination asked) {
  if (!QGuiApplication::instance()) throw std::logic_error("printing needs a QGuiApplication");
  if (asked == PrintDestination::PdfFile) return asked;
  if (unattended() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return PrintDestination::PdfFile;
  return asked;
}

Status writePdf(const Document& doc, const PrintSettings& settings, const std::string& localPath) {
  QFile file(QString::fromLocal8Bit(localPath.c_str()));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return st::kUnreachable;
  const Geometry g = geometryFor(doc, settings);
  {
    QPdfWriter writer(&file);
    writer.setPageLayout(g.layout);
    writer.setResolution(720);
    writer.setTitle(qtext(doc.title));
    writer.setCreator(QStringLiteral("Tarnel"));
    QPainter painter;
    if (!painter.begin(&writer)) return st::kUnreachable;
    paintPages(painter, writer, doc, g);
    if (!painter.end()) return st::kUnreachable;
  }
  if (!file.flush() || file.error() != QFileDevice::NoError) return st::kUnreachable;
  file.close();
  return st::kOk;
}

void showPdf(const std::string& localPath) {
  if (unattended()) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(localPath.c_str())));
}

Status sendToScreenOrPrinter(const Document& doc, const PrintSettings& settings, PrintDestination dest) {
  const Geometry g = geometryFor(doc, settings);
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(g.layout);
  printer.setDocName(qtext(doc.title));
  if (dest == PrintDestination::Preview) {
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(qtext(doc.title));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* p) {
      QPainter painter(p);
      paintPages(painter, *p, doc, g);
    });
    dialog.exec();
    return st::kOk;
  }
  if (upper(trim(settings.prtdialg)) == "Y") {
    QPrintDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted) return st::kOk;  // the user chose not to print
  }
  QPainter painter;
  if (!painter.begin(&printer)) return st::kUnreachable;
  paintPages(painter, printer, doc, g);
  return painter.end() ? st::kOk : st::kUnreachable;
}

}  // namespace vlm::print
