// The relationships of a part of an .xlsx package: which part is the workbook, and which are its
// sheets, styles and shared strings. Used by the workbook reader (xlsx.cpp).
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace vlm::sheet {

class ZipArchive;

struct Relationship {
  std::string type, target;
};

// A relationship target as a part name: relative to the source part's folder (`baseDir`) unless
// absolute; "." and ".." are resolved, never above the package's root.
std::string resolve(const std::string& baseDir, const std::string& target);

// The relationships of a part ("" for the package's own), by id, external targets left out; a
// part without them has none. False, with the reason, when they cannot be read.
bool readRelationships(const ZipArchive& zip, const std::string& part, std::map<std::string, Relationship>& out,
                       std::string& error);

// The target of the first relationship whose type ends in `type` ("/styles"); "" when none.
std::string targetOfType(const std::map<std::string, Relationship>& rels, std::string_view type);

}  // namespace vlm::sheet
