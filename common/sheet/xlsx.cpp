// The .xlsx reader, Workbook::open's (sheet.cpp) for a zip: finds the workbook, the sheet asked
// for, its styles and its shared strings through the package's relationships, and reads them into
// the sheet's data. The parts come out of the zip in chunks (partstream.h); the small ones go
// through QXmlStreamReader (xmlstream.h), the sheet and the shared strings through a scanner of
// our own (scanner.h; docs/SHEETS.md says why), side by side on two threads.
#include <QString>
#include <QXmlStreamReader>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "common/sheet/numfmt.h"
#include "common/sheet/partstream.h"
#include "common/sheet/relationships.h"
#include "common/sheet/sharedstrings.h"
#include "common/sheet/sheetdata.h"
#include "common/sheet/sheetpart.h"
#include "common/sheet/xmlstream.h"
#include "common/sheet/ziparchive.h"

namespace vlm::sheet {
namespace {

bool readWorkbook(const ZipArchive& zip, const std::string& part, int sheet, std::string& sheetId, bool& date1904,
                  std::string& error) {
  PartStream p(zip, part, kMaxSmallPartBytes);
  XmlStream xs(p);
  int seen = 0;
  bool ok = readPart(xs, error, [&](QXmlStreamReader::TokenType t) {
    if (t != QXmlStreamReader::StartElement) return true;
    auto& x = xs.xml();
    if (x.name() == u"workbookPr") {
      std::string v = attr(x, "date1904");
      date1904 = v == "1" || v == "true";
    } else if (x.name() == u"sheet" && ++seen == sheet) {
      sheetId = relationshipId(x);
    }
    return true;
  });
  if (!ok) return false;
  if (sheetId.empty()) {
    error = "the workbook has no sheet " + std::to_string(sheet);
    return false;
  }
  return true;
}

// Number formats of the cell styles, as format ids of `out`.
bool readStyles(const ZipArchive& zip, const std::string& part, SheetData& out, std::vector<uint32_t>& styleFormat,
                std::string& error) {
  PartStream p(zip, part, kMaxSmallPartBytes);
  XmlStream xs(p);
  std::map<int, std::string> custom;
  std::vector<int> xfIds;
  bool inCellXfs = false;
  bool ok = readPart(xs, error, [&](QXmlStreamReader::TokenType t) {
    auto& x = xs.xml();
    if (t == QXmlStreamReader::StartElement) {
      if (x.name() == u"numFmt") {
        custom[x.attributes().value(QLatin1String("numFmtId")).toInt()] = attr(x, "formatCode");
      } else if (x.name() == u"cellXfs") {
        inCellXfs = true;
      } else if (inCellXfs && x.name() == u"xf") {
        if (xfIds.size() >= kMaxCells) return p.fail("too many cell styles");
        xfIds.push_back(x.attributes().value(QLatin1String("numFmtId")).toInt());
      }
    } else if (t == QXmlStreamReader::EndElement && x.name() == u"cellXfs") {
      inCellXfs = false;
    }
    return true;
  });
  if (!ok) return false;
  for (int id : xfIds) {
    auto it = custom.find(id);
    styleFormat.push_back(out.addFormat(it != custom.end() ? it->second : builtinFormat(id)));
  }
  return true;
}

// The shared strings and the sheet read side by side, each from its own handle on the package
// (libzip reads one archive from one thread): the two big parts cost the longer of the two
// instead of both. The outcome is the one of reading them one after the other: a failure of the
// shared strings is the workbook's reason, whatever the sheet held.
bool readSharedAndSheet(const std::string& path, const ZipArchive& zip, const std::string& shared,
                        const std::string& sheet, SheetData& out, const std::vector<uint32_t>& styleFormat,
                        std::string& error) {
  auto oneAfterTheOther = [&] {
    SharedCount count;
    return readSharedStrings(zip, shared, out, count, error) && readSheet(zip, sheet, out, styleFormat, count, error);
  };
  // The second handle opens the file this one has open (a name could meanwhile name another).
  ZipArchive own;
  std::string unused;
  if (path.rfind("/proc/self/fd/", 0) != 0 || !own.open(path, unused)) return oneAfterTheOther();
  SharedCount count(0, false);
  bool sharedOk = false, sheetOk = false;
  std::string sharedError;
  std::exception_ptr sharedThrew, sheetThrew;
  std::thread reader;
  try {
    reader = std::thread([&] {
      try {
        sharedOk = readSharedStrings(own, shared, out, count, sharedError);
      } catch (...) {
        sharedThrew = std::current_exception();
      }
      count.end();
    });
  } catch (const std::system_error&) {  // no thread to be had
    return oneAfterTheOther();
  }
  try {
    sheetOk = readSheet(zip, sheet, out, styleFormat, count, error);
  } catch (...) {
    sheetThrew = std::current_exception();
  }
  reader.join();
  if (sharedThrew) std::rethrow_exception(sharedThrew);
  if (!sharedOk) {
    error = sharedError;
    return false;
  }
  if (sheetThrew) std::rethrow_exception(sheetThrew);
  return sheetOk;
}

}  // namespace

bool readXlsx(const std::string& path, int sheet, SheetData& out, std::string& error) {
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "cannot read the file";
    return false;
  }
  if (size > kMaxFileBytes) {
    error = "file larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
    return false;
  }
  ZipArchive zip;
  if (!zip.open(path, error)) return false;
  std::map<std::string, Relationship> rels;
  if (!readRelationships(zip, "", rels, error)) return false;
  std::string workbook = targetOfType(rels, "/officeDocument");
  if (workbook.empty()) workbook = "xl/workbook.xml";
  if (zip.locate(workbook) < 0) {
    error = "not a workbook";
    return false;
  }
  std::string sheetId;
  if (!readWorkbook(zip, workbook, sheet, sheetId, out.date1904, error)) return false;
  std::map<std::string, Relationship> wbRels;
  if (!readRelationships(zip, workbook, wbRels, error)) return false;
  auto it = wbRels.find(sheetId);
  if (it == wbRels.end()) {
    error = "sheet " + std::to_string(sheet) + " has no part";
    return false;
  }
  std::vector<uint32_t> styleFormat;
  std::string styles = targetOfType(wbRels, "/styles");
  if (!styles.empty() && !readStyles(zip, styles, out, styleFormat, error)) return false;
  std::string shared = targetOfType(wbRels, "/sharedStrings");
  if (shared.empty()) {
    SharedCount none;
    if (!readSheet(zip, it->second.target, out, styleFormat, none, error)) return false;
  } else if (!readSharedAndSheet(path, zip, shared, it->second.target, out, styleFormat, error)) {
    return false;
  }
  return finishSheet(out, error);
}

}  // namespace vlm::sheet
