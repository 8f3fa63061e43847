// The pictures the forms name: one set of bitmaps (common/forms/pictures), shared by every
// module through this library. A .ui names a control's picture with the dynamic property
// `picture` ("BT_SALVAR"); the runtime puts it on the control when the form loads.
#pragma once

#include <QPixmap>
#include <QString>

class QWidget;

namespace vlm::forms {

// The picture of that name (case does not matter); a null pixmap when there is none.
QPixmap picture(const QString& name);
// Puts the picture its `picture` property names on `w` (button icon, label pixmap). False when
// the property names a picture that does not exist; true when it names none.
bool applyPicture(QWidget* w);

}  // namespace vlm::forms
