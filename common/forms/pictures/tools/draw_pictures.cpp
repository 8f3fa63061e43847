// One-off tool: draws every picture the forms name (buttons, the warning sign, the shell's
// background, globe and hand cursor) into common/forms/pictures. Run it again only to change them:
//   QT_QPA_PLATFORM=offscreen form-pictures common/forms/pictures
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <functional>

namespace {

// The pixels of a new QImage are undefined, so the fill must come before any painting: what a
// picture leaves unpainted has to be clear, not random. The premultiplied format is the one
// QPainter blends into directly.
QImage blank(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

// The one opaque picture here: its gradient covers the whole 800 x 600, so it needs no alpha
// channel and does not go through blank(). The order counts, as the bands and then the texts are
// laid over what is already there.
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
  // The bands start on the left edge at y = 330, 370, 410 and 450, with alpha 14, 18, 22 and 26.
  // Each is filled down to the bottom edge, so they overlap and the white adds up: the picture
  // gets lighter step by step towards the bottom.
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
  // Text is drawn with the pen, which was switched off for the bands; without a new one the title
  // would not show.
  p.setPen(QColor(255, 255, 255));
  QFont title("DejaVu Sans", 34, QFont::Bold);
  p.setFont(title);
  // The three text boxes span the full width, so centring in them centres on the picture. They
  // follow one another downwards (120 to 180, 185 to 215, 215 to 245); a larger font needs its box
  // and those below it moved.
  p.drawText(QRect(0, 120, 800, 60), Qt::AlignHCenter, QString::fromUtf8("Geração Bloco K"));
  QFont sub("DejaVu Sans", 15);
  p.setFont(sub);
  p.setPen(QColor(0xdc, 0xe8, 0xf2));
  p.drawText(QRect(0, 185, 800, 30), Qt::AlignHCenter, QString::fromUtf8("SPED Fiscal  ·  EFD ICMS/IPI"));
  p.drawText(QRect(0, 215, 800, 30), Qt::AlignHCenter, QString::fromUtf8("Controle da Produção e do Estoque"));
  return img;
}

QImage exclamation() {
  QImage img = blank(48, 48);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath tri;
  // The triangle is symmetrical about x = 24, with its base corners 22 to each side. The pen is 2
  // wide and adds 1 outside the path, so the ink runs from about 1 to 47 and stays inside the 48
  // pixels.
  tri.moveTo(24, 3);
  tri.lineTo(46, 44);
  tri.lineTo(2, 44);
  tri.closeSubpath();
  p.setPen(QPen(QColor(0x7a, 0x55, 0x00), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(QColor(0xf5, 0xc2, 0x1b));
  p.drawPath(tri);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  // The bar is 5 wide from 21.5, so its middle is 24, the same x as the dot below. It ends at y =
  // 32 and the dot begins at 37.5 - 2.8 = 34.7, which leaves the gap between them.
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
  // The arrow begins at x = 13, inside the door that ends at 14, and is drawn after it so that it
  // passes over the door's edge. Its tip at 21.5 plus half the pen, 1.2, ends at 22.7 of 24.
  p.drawLine(QPointF(13, 12), QPointF(21.5, 12));
  p.drawLine(QPointF(18, 8.5), QPointF(21.5, 12));
  p.drawLine(QPointF(18, 15.5), QPointF(21.5, 12));
  return img;
}

QImage globe() {
  QImage img = blank(64, 64);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The light centre (24, 22) lies up and left of the disc's centre (32, 32), which gives the ball
  // its shine. The far edge of the disc is about 39 away from it, more than the radius of 34, so
  // the lower right rim has the plain end colour.
  QRadialGradient g(QPointF(24, 22), 34);
  g.setColorAt(0, QColor(0x9f, 0xd4, 0xff));
  g.setColorAt(1, QColor(0x1c, 0x71, 0xd8));
  p.setBrush(g);
  p.setPen(QPen(QColor(0x0b, 0x3d, 0x7a), 2));
  const QRectF r(6, 6, 52, 52);
  p.drawEllipse(r);
  // Without this the meridian ellipse would be filled with the gradient again, over the disc.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 190), 1.6));
  p.drawEllipse(QRectF(20, 6, 24, 52));
  p.drawLine(QPointF(32, 6), QPointF(32, 58));
  p.drawLine(QPointF(6, 32), QPointF(58, 32));
  // The two parallels lie 13 above and below the centre. On a circle of radius 26 the half chord
  // there is about 22.5, so lines from 10 to 54 (22 to each side) stop just inside the rim.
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
  h.cubicTo(1, 0, 5, 0, 5, 2);  // finger tip
  h.lineTo(5, 12);
  h.cubicTo(5, 10, 9, 10, 9, 12);     // second finger
  h.cubicTo(9, 10, 13, 10, 13, 13);   // third
  h.cubicTo(13, 11, 17, 11, 17, 14);  // little finger
  h.lineTo(17, 21);
  h.cubicTo(17, 26, 14, 29, 10, 29);
  h.lineTo(7, 29);
  h.cubicTo(4, 29, 2, 27, 0.5, 23);
  h.lineTo(-1, 17);
  h.cubicTo(-1.5, 15, 1, 14, 1, 16);
  h.closeSubpath();
  // The outline goes left of zero (x = -1 at the wrist), so everything is moved 2 right and 1 down
  // to fit the image. The move must come before the drawing and holds for the finger lines below
  // too; it also shifts the finger tip, which matters to the hot spot.
  p.translate(2, 1);
  p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::white);
  p.drawPath(h);
  // The lines that part the fingers come after the outline, as its white fill would cover them.
  p.drawLine(QPointF(9, 12.5), QPointF(9, 17));
  p.drawLine(QPointF(13, 13.5), QPointF(13, 17));
  p.drawLine(QPointF(5, 12), QPointF(5, 17));
  return img;
}

// Button pictures: 24 x 24, drawn on a transparent ground with the same pen weights.
QImage button(const std::function<void(QPainter&)>& draw) {
  // The callback gets a painter with antialiasing already on and draws in pixels, with (12, 12) as
  // the middle. It runs before this method returns, and the painter ends here, so it must not be
  // kept.
  QImage img = blank(24, 24);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p);
  return img;
}

// Round caps add half the width beyond both ends of a line: the plus sign's stroke from 4 to 20
// with a pen of 3.6 inks 2.2 to 21.8. Check this sum against the 24 pixels when a pen or an end
// point changes.
QPen pen(QColor c, double w) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

QImage saveSign() {  // a floppy disk: the "save" icon
  return button([](QPainter& p) {
    p.setPen(pen(QColor(0x1a, 0x3c, 0x7a), 1.4));
    p.setBrush(QColor(0x35, 0x6a, 0xc4));
    QPainterPath d;
    d.moveTo(3, 3);
    d.lineTo(18, 3);
    d.lineTo(21, 6);
    d.lineTo(21, 21);
    d.lineTo(3, 21);
    d.closeSubpath();
    p.drawPath(d);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 3.5, 11, 6));
    p.setBrush(QColor(0x1a, 0x3c, 0x7a));
    p.drawRect(QRectF(13, 4.5, 2.5, 4));
    p.setBrush(QColor(0xe8, 0xee, 0xf7));
    p.drawRect(QRectF(6, 13, 12, 8));
  });
}

QImage cancelSign() {
  return button([](QPainter& p) {
    p.setPen(pen(QColor(0xc0, 0x1c, 0x28), 3.2));
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
  });
}

// The layers give the depth: the sheet going in is drawn first and the body, from y = 9, hides its
// lower edge at 9.5; the sheet coming out is drawn after the body and starts at 14, over it.
QImage printer() {
  return button([](QPainter& p) {
    p.setPen(pen(QColor(0x30, 0x30, 0x30), 1.3));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 2.5, 10, 7));  // paper in
    p.setBrush(QColor(0x55, 0x5b, 0x63));
    p.drawRoundedRect(QRectF(2.5, 9, 19, 8), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 14, 10, 7.5));  // paper out
    p.setPen(pen(QColor(0x90, 0x90, 0x90), 1));
    p.drawLine(QPointF(9, 17), QPointF(15, 17));
    p.drawLine(QPointF(9, 19.3), QPointF(15, 19.3));
    // The lamp has a radius of 1, so an outline 1 wide would cover much of its green.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3c, 0xc0, 0x4a));
    p.drawEllipse(QPointF(18.5, 11.5), 1, 1);
  });
}

QImage magnifier() {
  return button([](QPainter& p) {
    p.setPen(pen(QColor(0x5a, 0x3a, 0x1e), 3.4));
    // The handle comes before the lens: its round cap reaches into the lens, whose fill then hides
    // that end.
    p.drawLine(QPointF(14.5, 14.5), QPointF(21, 21));
    p.setPen(pen(QColor(0x1c, 0x4f, 0x9c), 2));
    p.setBrush(QColor(0xcf, 0xe6, 0xff));
    p.drawEllipse(QPointF(9.5, 9.5), 6.5, 6.5);
  });
}

QImage loadSign() {  // a folder with an arrow into it
  return button([](QPainter& p) {
    p.setPen(pen(QColor(0x8a, 0x62, 0x10), 1.3));
    p.setBrush(QColor(0xf2, 0xc4, 0x4e));
    QPainterPath f;
    f.moveTo(2.5, 7);
    f.lineTo(9, 7);
    f.lineTo(11, 9);
    f.lineTo(21.5, 9);
    f.lineTo(21.5, 21);
    f.lineTo(2.5, 21);
    f.closeSubpath();
    p.drawPath(f);
    p.setPen(pen(QColor(0x1c, 0x4f, 0x9c), 2.6));
    p.drawLine(QPointF(12, 2), QPointF(12, 16));
    p.drawLine(QPointF(8, 12), QPointF(12, 16));
    p.drawLine(QPointF(16, 12), QPointF(12, 16));
  });
}

QImage backArrow() {
  return button([](QPainter& p) {
    p.setPen(pen(QColor(0x1c, 0x4f, 0x9c), 1.3));
    p.setBrush(QColor(0x5b, 0x9b, 0xe6));
    QPainterPath a;
    // The arrow is mirrored about y = 12 (4 and 20, 8.5 and 15.5), so a change to one half needs
    // the same change in the other.
    a.moveTo(2.5, 12);
    a.lineTo(11, 4);
    a.lineTo(11, 8.5);
    a.lineTo(21.5, 8.5);
    a.lineTo(21.5, 15.5);
    a.lineTo(11, 15.5);
    a.lineTo(11, 20);
    a.closeSubpath();
    p.drawPath(a);
  });
}

QImage sheetSign() {  // a green workbook grid
  return button([](QPainter& p) {
    p.setPen(pen(QColor(0x10, 0x6b, 0x2e), 1.3));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3, 3, 18, 18));
    p.setBrush(QColor(0x1d, 0x8f, 0x43));
    p.drawRect(QRectF(3, 3, 18, 4.5));
    // The columns at 9 and 15 cut the 18 pixels of width in thirds and run through the header too.
    // The rows keep the header's height of 4.5: 7.5, 12, 16.5, 21.
    for (double x : {9.0, 15.0}) p.drawLine(QPointF(x, 3), QPointF(x, 21));
    for (double y : {12.0, 16.5}) p.drawLine(QPointF(3, y), QPointF(21, y));
  });
}

QImage erpSign() {  // the ERP's data: a stack of disks
  return button([](QPainter& p) {
    p.setPen(pen(QColor(0x1a, 0x3c, 0x7a), 1.2));
    // Counts down to draw the lowest disk first (y = 16, then 10.5, then 5), so that each disk
    // covers part of the top of the one under it. The lower the disk, the lighter its colour.
    for (int i = 2; i >= 0; --i) {
      const double y = 5 + i * 5.5;
      p.setBrush(QColor(0x35 + i * 20, 0x6a + i * 20, 0xc4));
      p.drawRect(QRectF(4, y, 16, 5));
      p.drawEllipse(QRectF(4, y - 2, 16, 4));
    }
    // The lid repeats the top ellipse of the last disk drawn (y = 5 - 2 = 3) in a paler blue, so
    // it must stay after the loop.
    p.setBrush(QColor(0x9f, 0xc4, 0xf0));
    p.drawEllipse(QRectF(4, 3, 16, 4));
  });
}

QImage plusSign() {
  return button([](QPainter& p) {
    p.setPen(pen(QColor(0x1c, 0x4f, 0x9c), 3.6));
    p.drawLine(QPointF(12, 4), QPointF(12, 20));
    p.drawLine(QPointF(4, 12), QPointF(20, 12));
  });
}

QImage helpSign() {  // information: "i" in a blue disc
  return button([](QPainter& p) {
    p.setPen(pen(QColor(0x0b, 0x3d, 0x7a), 1.3));
    p.setBrush(QColor(0x1c, 0x71, 0xd8));
    p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(12, 7.3), 1.7, 1.7);
    p.drawRoundedRect(QRectF(10.5, 10, 3, 8.5), 1, 1);
  });
}

QImage mapSign() {  // the municipality codes: a pin on a map
  return button([](QPainter& p) {
    p.setPen(pen(QColor(0x10, 0x6b, 0x2e), 1.2));
    p.setBrush(QColor(0xb9, 0xe3, 0xa4));
    QPainterPath m;
    // The folds come from moving top and bottom edges together: the corners alternate between 8 to
    // 22 and 6 to 20, so the sheet is 14 high at each of them.
    m.moveTo(2.5, 8);
    m.lineTo(8.5, 6);
    m.lineTo(15.5, 8);
    m.lineTo(21.5, 6);
    m.lineTo(21.5, 20);
    m.lineTo(15.5, 22);
    m.lineTo(8.5, 20);
    m.lineTo(2.5, 22);
    m.closeSubpath();
    p.drawPath(m);
    p.setPen(pen(QColor(0x8a, 0x10, 0x18), 1.2));
    p.setBrush(QColor(0xe0, 0x1b, 0x24));
    QPainterPath pin;
    pin.moveTo(12, 17);
    // The two curves mirror each other about x = 12, from the tip up to the head and back. The
    // second ends where the first began, which closes the outline without closeSubpath().
    pin.cubicTo(7, 11, 7.5, 2.5, 12, 2.5);
    pin.cubicTo(16.5, 2.5, 17, 11, 12, 17);
    p.drawPath(pin);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(12, 7.5), 1.8, 1.8);
  });
}

}  // namespace

int main(int argc, char** argv) {
  // Must exist before the first picture is drawn, since the background's text needs the fonts the
  // application object sets up.
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: form-pictures FOLDER\n");
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  // All pictures are drawn before the first is saved. The file name without its extension is the
  // name a .ui gives, so a renamed entry also means changing the forms that use it; the extension
  // chooses the format written.
  const std::pair<const char*, QImage> pictures[] = {{"FUNDO_ABERTURA.png", background()},
                                                     {"BT_EXCLAMACAO.png", exclamation()},
                                                     {"BT_SAIR.png", exitSign()},
                                                     {"LINK.png", globe()},
                                                     {"MAO.png", hand()},
                                                     {"BT_SALVAR.png", saveSign()},
                                                     {"BT_CANCELAR.png", cancelSign()},
                                                     {"BT_IMPRESSORA.png", printer()},
                                                     {"BT_PESQUISAR.png", magnifier()},
                                                     {"BT_CARREGA.png", loadSign()},
                                                     {"BT_VOLTAR.png", backArrow()},
                                                     {"BT_EXCEL.png", sheetSign()},
                                                     {"BT_ZEP.png", erpSign()},
                                                     {"BT_MAIS.png", plusSign()},
                                                     {"BT_AJUDA.png", helpSign()},
                                                     {"BT_IBGE.png", mapSign()}};
  for (const auto& [name, img] : pictures) {
    // save() does not create the folder, so a missing one fails on the first picture. The first
    // failure ends the run with 1 and leaves the files already written in place.
    if (!img.save(dir.filePath(name))) {
      std::fprintf(stderr, "cannot write %s\n", name);
      return 1;
    }
  }
  return 0;
}
