/*
 * Reads the relationships part that belongs to a package part into a map by id, and finds targets
 * in it by the end of their type. readRelationships() derives the name of that part, streams it
 * through PartStream and XmlStream, and passes each target it keeps through resolve(), so the map
 * holds names counted from the package's root, without a leading slash.
 */
#include "common/sheet/relationships.h"

#include <QXmlStreamReader>
#include <vector>

#include "common/sheet/partstream.h"
#include "common/sheet/sheetdata.h"
#include "common/sheet/xmlstream.h"

namespace vlm::sheet {
namespace {

std::string directoryOf(const std::string& part) {
  size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash);
}

bool endsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string resolve(const std::string& baseDir, const std::string& target) {
  std::string path = !target.empty() && target[0] == '/' ? target.substr(1)
                     : baseDir.empty()                   ? target
                                                         : baseDir + "/" + target;
  std::vector<std::string> parts;
  size_t start = 0;
  // Base "xl/worksheets" and target "../styles.xml" give the segments xl, worksheets, ..,
  // styles.xml, and so "xl/styles.xml". Empty segments, as from a doubled slash, are dropped.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string seg = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (seg == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!seg.empty() && seg != ".") {
      parts.push_back(seg);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

bool readRelationships(const ZipArchive& zip, const std::string& part, std::map<std::string, Relationship>& out,
                       std::string& error) {
  std::string dir = directoryOf(part);
  // "xl/workbook.xml" is split into "xl" and "workbook.xml" and leads to
  // "xl/_rels/workbook.xml.rels"; an empty part leads to "_rels/.rels".
  std::string file = part.substr(dir.empty() ? 0 : dir.size() + 1);
  PartStream p(zip, (dir.empty() ? "" : dir + "/") + "_rels/" + file + ".rels", kMaxSmallPartBytes);
  if (!p.exists()) return true;
  XmlStream xs(p);
  return readPart(xs, error, [&](QXmlStreamReader::TokenType t) {
    auto& x = xs.xml();
    // When an Id is repeated, the later element replaces the earlier one.
    if (t == QXmlStreamReader::StartElement && x.name() == u"Relationship" && attr(x, "TargetMode") != "External")
      out[attr(x, "Id")] = {attr(x, "Type"), resolve(dir, attr(x, "Target"))};
    return true;
  });
}

// First means first in the map's string order, where "rId10" comes before "rId2", not first in the
// file.
std::string targetOfType(const std::map<std::string, Relationship>& rels, std::string_view type) {
  for (const auto& [id, r] : rels)
    if (endsWith(r.type, type)) return r.target;
  return {};
}

}  // namespace vlm::sheet
