// The layout rules: margins of 10 mm; the largest type up to 10 pt with which the page's lines and
// the form's widest line fit; upright unless the settings lie the page down, or upright type
// would be smaller than 7 pt and lying it down gives larger type; a line too wide for 7 pt type
// on the page it gets prints condensed.
#include "common/print/layout.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <algorithm>
#include <array>
#include <cmath>

#include "common/text/text.h"

namespace vlm::print {

namespace {

constexpr double kMarginMm = 10;
constexpr double kLargestPoints = 10;   // a narrow form does not print in large type
constexpr double kTurnBelowPoints = 7;  // upright type smaller than this turns the page
constexpr double kNarrowest = 0.8;      // condensed type keeps this much of the font's width at least

}  // namespace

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

namespace {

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

}  // namespace

Geometry geometryFor(const DocumentShape& doc, const PrintSettings& s) {
  Geometry g;
  g.font = monospaceFont(s.fontface);
  QFont probe(g.font);
  probe.setPixelSize(1000);
  const QFontMetricsF fm(probe);
  const double advance = fm.horizontalAdvance(QLatin1Char('0')) / 1000.0;  // em ratios
  const double height = fm.height() / 1000.0;
  const QPageSize size = pageSizeFor(s.formsize);
  const QMarginsF margins(kMarginMm, kMarginMm, kMarginMm, kMarginMm);
  struct Fit {
    double pitch, byHeight, byWidth;
    double points() const { return std::min({kLargestPoints, byHeight, byWidth}); }
  };
  auto fit = [&](QPageLayout::Orientation o) {
    const QRectF r = QPageLayout(size, o, margins, QPageLayout::Millimeter).paintRect(QPageLayout::Point);
    const double pitch = r.height() / doc.pageLines;
    return Fit{pitch, pitch / height, r.width() / (static_cast<double>(doc.columns) * advance) * 0.99};
  };
  bool landscape = upper(trim(s.prtform)).starts_with('L');
  Fit f = fit(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  if (!landscape && f.points() < kTurnBelowPoints) {
    const Fit turned = fit(QPageLayout::Landscape);
    if (turned.points() > f.points()) {
      landscape = true;
      f = turned;
    }
  }
  double points = f.points();
  if (points < kTurnBelowPoints) {
    // Too wide for 7 pt type even lying down: narrower glyphs, as a printer's condensed mode, so
    // the type can be larger; the columns keep the width the line needs.
    points = std::min({kLargestPoints, f.byHeight, f.byWidth / kNarrowest});
    g.stretch = std::max(int(kNarrowest * 100), int(std::floor(f.byWidth / points * 100)));
    g.font.setStretch(g.stretch);
  }
  g.pitch = f.pitch;
  g.font.setPointSizeF(points);
  g.layout =
      QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins, QPageLayout::Millimeter);
  return g;
}

}  // namespace vlm::print
