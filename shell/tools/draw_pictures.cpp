// One-off tool: draws the shell's pictures (background, warning sign, exit sign, globe, hand
// cursor) into shell/pictures. Run it again only to change them:
//   QT_QPA_PLATFORM=offscreen shell-pictures shell/pictures
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

QImage blank(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

QImage background() {
  QImage img(800, 600, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, img.height());
  g.setColorAt(0, QColor(0x1f, 0x3b, 0x5c));
  g.setColorAt(1, QColor(0x4d, 0x7f, 0xa8));
  p.fillRect(img.rect(), g);
  // A few soft bands, so the plain background is not flat.
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 4; ++i) {
    QPainterPath band;
    const int y = 330 + i * 40;
    band.moveTo(0, y);
    band.cubicTo(260, y - 80, 540, y + 70, 800, y - 30);
    band.lineTo(800, 600);
    band.lineTo(0, 600);
    band.closeSubpath();
    p.setBrush(QColor(255, 255, 255, 14 + i * 4));
    p.drawPath(band);
  }
  p.setPen(QColor(255, 255, 255));
  QFont title("DejaVu Sans", 34, QFont::Bold);
  p.setFont(title);
  p.drawText(QRect(0, 120, 800, 60), Qt::AlignHCenter, QString::fromUtf8("Geração Bloco K"));
  QFont sub("DejaVu Sans", 15);
  p.setFont(sub);
  p.setPen(QColor(0xdc, 0xe8, 0xf2));
  p.drawText(QRect(0, 185, 800, 30), Qt::AlignHCenter, QString::fromUtf8("SPED Fiscal  ·  EFD ICMS/IPI"));
  p.drawText(QRect(0, 215, 800, 30), Qt::AlignHCenter,
             QString::fromUtf8("Controle da Produção e do Estoque"));
  return img;
}

QImage exclamation() {
  QImage img = blank(48, 48);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath tri;
  tri.moveTo(24, 3);
  tri.lineTo(46, 44);
  tri.lineTo(2, 44);
  tri.closeSubpath();
  p.setPen(QPen(QColor(0x7a, 0x55, 0x00), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(QColor(0xf5, 0xc2, 0x1b));
  p.drawPath(tri);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawRoundedRect(QRectF(21.5, 15, 5, 17), 2, 2);
  p.drawEllipse(QPointF(24, 37.5), 2.8, 2.8);
  return img;
}

QImage exitSign() {
  QImage img = blank(24, 24);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x5a, 0x3a, 0x1e), 1.5));
  p.setBrush(QColor(0xa8, 0x6b, 0x32));
  p.drawRect(QRectF(3, 2, 11, 20));  // the door
  p.setBrush(QColor(0xf2, 0xd0, 0x6b));
  p.drawEllipse(QPointF(11.5, 12), 1.2, 1.2);
  p.setPen(QPen(QColor(0xc0, 0x1c, 0x28), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(QPointF(13, 12), QPointF(21.5, 12));
  p.drawLine(QPointF(18, 8.5), QPointF(21.5, 12));
  p.drawLine(QPointF(18, 15.5), QPointF(21.5, 12));
  return img;
}

QImage globe() {
  QImage img = blank(64, 64);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient g(QPointF(24, 22), 34);
  g.setColorAt(0, QColor(0x9f, 0xd4, 0xff));
  g.setColorAt(1, QColor(0x1c, 0x71, 0xd8));
  p.setBrush(g);
  p.setPen(QPen(QColor(0x0b, 0x3d, 0x7a), 2));
  const QRectF r(6, 6, 52, 52);
  p.drawEllipse(r);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 190), 1.6));
  p.drawEllipse(QRectF(20, 6, 24, 52));
  p.drawLine(QPointF(32, 6), QPointF(32, 58));
  p.drawLine(QPointF(6, 32), QPointF(58, 32));
  p.drawLine(QPointF(10, 19), QPointF(54, 19));
  p.drawLine(QPointF(10, 45), QPointF(54, 45));
  return img;
}

// The hand cursor: the index finger's tip is at the top left, where the cursor's hot spot is.
QImage hand() {
  QImage img = blank(32, 32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath h;
  h.moveTo(1, 2);
  h.cubicTo(1, 0, 5, 0, 5, 2);      // finger tip
  h.lineTo(5, 12);
  h.cubicTo(5, 10, 9, 10, 9, 12);   // second finger
  h.cubicTo(9, 10, 13, 10, 13, 13); // third
  h.cubicTo(13, 11, 17, 11, 17, 14);// little finger
  h.lineTo(17, 21);
  h.cubicTo(17, 26, 14, 29, 10, 29);
  h.lineTo(7, 29);
  h.cubicTo(4, 29, 2, 27, 0.5, 23);
  h.lineTo(-1, 17);
  h.cubicTo(-1.5, 15, 1, 14, 1, 16);
  h.closeSubpath();
  p.translate(2, 1);
  p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::white);
  p.drawPath(h);
  p.drawLine(QPointF(9, 12.5), QPointF(9, 17));
  p.drawLine(QPointF(13, 13.5), QPointF(13, 17));
  p.drawLine(QPointF(5, 12), QPointF(5, 17));
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: shell-pictures FOLDER\n");
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  const std::pair<const char*, QImage> pictures[] = {
      {"fundo_abertura.png", background()}, {"bt_exclamacao.png", exclamation()},
      {"bt_sair.png", exitSign()}, {"link.png", globe()}, {"mao.png", hand()}};
  for (const auto& [name, img] : pictures) {
    if (!img.save(dir.filePath(name))) {
      std::fprintf(stderr, "cannot write %s\n", name);
      return 1;
    }
  }
  return 0;
}
