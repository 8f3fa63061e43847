/*
 * Loads a PNG from the Qt resources by its trimmed, upper-cased name and puts it on the button or
 * label whose `picture` property names it.
 */
#include "common/forms/pictures.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QVariant>

namespace vlm::forms {

QPixmap picture(const QString& name) {
  const QString path = ":/pictures/" + name.trimmed().toUpper() + ".png";
  if (name.trimmed().isEmpty() || !QFile::exists(path)) return {};
  return QPixmap(path);
}

bool applyPicture(QWidget* w) {
  const QString name = w->property("picture").toString();
  // No name counts as success; false means the picture did not load or the widget is neither
  // button nor label.
  if (name.isEmpty()) return true;
  QPixmap pm = picture(name);
  if (pm.isNull()) return false;
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setIcon(QIcon(pm));
    // A picture larger than the button shrinks to fit it (the shell's 64-point globe).
    const int room = qMax(8, qMin(w->width(), w->height()) - 6);
    // A 40 by 30 button leaves 24: a 64-point picture shrinks to that, a 16-point one keeps its
    // size.
    b->setIconSize(pm.size().boundedTo(QSize(room, room)));
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    if (pm.width() > l->width() || pm.height() > l->height())
      pm = pm.scaled(l->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    l->setPixmap(pm);
  } else {
    return false;
  }
  return true;
}

}  // namespace vlm::forms
