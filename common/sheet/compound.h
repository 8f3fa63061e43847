// The compound file container of .xls workbooks: finds one stream by name and reads it whole,
// checking the structure on the way (sectors inside the file, chains that end, sizes that fit).
#pragma once

#include <string>
#include <string_view>

namespace vlm::sheet {

// The stream `name` (compared without regard to case) of the compound file held in `file`.
// Fails with a reason when the container is unsound or holds no such stream or more than one.
bool readCompoundStream(std::string_view file, std::string_view name, std::string& stream, std::string& error);

// True when the directory holds a stream of that name.
bool hasCompoundStream(std::string_view file, std::string_view name);

}  // namespace vlm::sheet
