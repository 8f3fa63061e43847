// Transcript lines of the script driver: texts in double quotes, as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace vlm::testing {

// `text` (Windows-1252) in double quotes as UTF-8: `"` and `\` escaped by `\`, trailing blanks kept,
// control bytes and the bytes Windows-1252 leaves undefined written `\xNN`.
std::string quote(std::string_view text);

}  // namespace vlm::testing
