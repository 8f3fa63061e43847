// Text inside the system: Windows-1252 bytes in a std::string, one byte a character.
// Conversion to and from UTF-8 (sources, Qt, terminals), fixed-width fields and the
// upper-case table shared by searches and record copies.
#pragma once

#include <string>
#include <string_view>

namespace vlm {

// UTF-8 to Windows-1252; a character that has no Windows-1252 byte becomes "?".
// Malformed UTF-8 bytes are taken as Windows-1252 bytes as they stand.
std::string cp1252(std::string_view utf8);
// Windows-1252 to UTF-8. The five bytes Windows-1252 leaves undefined map to U+0081 etc.
std::string utf8(std::string_view cp1252text);

// Left-aligned and blank-filled (or cut) to exactly `width` bytes.
std::string pad(std::string_view s, size_t width, char fill = ' ');
// Right-aligned and filled on the left (numbers as text).
std::string padLeft(std::string_view s, size_t width, char fill = ' ');
std::string_view rtrim(std::string_view s);
std::string_view ltrim(std::string_view s);
std::string_view trim(std::string_view s);
bool isBlank(std::string_view s);
// The text up to its first blank (the whole text when it has none).
std::string_view firstWord(std::string_view s);

// Windows-1252 upper case, keeping accents ("ç" -> "Ç").
std::string upper(std::string_view s);
char upperChar(char c);

// Overwrites `width` bytes of `area` at `offset` with `value` padded or cut to `width`.
void putField(std::string& area, size_t offset, size_t width, std::string_view value);
std::string_view getField(std::string_view area, size_t offset, size_t width);

}  // namespace vlm
