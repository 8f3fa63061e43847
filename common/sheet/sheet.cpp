#include "common/sheet/sheet.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

#include "common/sheet/sheetdata.h"

namespace vlm {

struct Workbook::Data {
  sheet::SheetData sheet;
};

Workbook::Workbook(std::unique_ptr<Data> data) : m_data(std::move(data)) {}
Workbook::~Workbook() = default;

namespace {

// The kind of workbook from its first bytes, not its name: users rename .xlsx files to .xls.
bool readAny(const std::string& path, int sheet, sheet::SheetData& out, std::string& why) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    why = "no such file";
    return false;
  }
  char head[8] = {};
  std::ifstream in(path, std::ios::binary);
  in.read(head, sizeof head);
  std::streamsize got = in.gcount();
  static const unsigned char kZip[4] = {'P', 'K', 3, 4};
  static const unsigned char kCompound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (got == 0) why = "empty file";
  else if (sheet < 1) why = "the workbook has no sheet " + std::to_string(sheet);
  else if (got >= 4 && std::memcmp(head, kZip, 4) == 0) return sheet::readXlsx(path, sheet, out, why);
  else if (got == 8 && std::memcmp(head, kCompound, 8) == 0) return sheet::readXls(path, sheet, out, why);
  else why = "not a workbook";
  return false;
}

}  // namespace

std::unique_ptr<Workbook> Workbook::open(const std::string& localPath, int sheet, std::string* error) {
  std::string why;
  auto data = std::make_unique<Data>();
  bool ok = false;
  try {
    ok = readAny(localPath, sheet, data->sheet, why);
  } catch (const std::bad_alloc&) {
    why = "out of memory";
  }
  if (!ok) {
    if (error) *error = why;
    return nullptr;
  }
  return std::unique_ptr<Workbook>(new Workbook(std::move(data)));
}

int Workbook::lastRow() const { return m_data->sheet.lastRow(); }
int Workbook::lastColumn() const { return m_data->sheet.lastColumn(); }

std::string Workbook::cellText(int row, int column) const {
  const sheet::Cell* c = m_data->sheet.find(row, column);
  return c ? m_data->sheet.display(*c) : std::string();
}

Scaled Workbook::cellValue(int row, int column) const {
  const sheet::Cell* c = m_data->sheet.find(row, column);
  return c ? m_data->sheet.value(*c) : 0;
}

}  // namespace vlm
