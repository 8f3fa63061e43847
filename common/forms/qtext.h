// The one crossing between the system's Windows-1252 texts and Qt's QString.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "common/text/text.h"

namespace vlm::forms {

inline QString toQt(std::string_view cp1252text) { return QString::fromStdString(utf8(cp1252text)); }
// Characters outside Windows-1252 become "?".
inline std::string fromQt(const QString& s) { return cp1252(s.toStdString()); }

}  // namespace vlm::forms
