#include "common/sheet/sheet.h"

#include <unistd.h>

#include <cstring>
#include <new>

#include "common/records/seqfiles.h"
#include "common/sheet/sheetdata.h"

namespace vlm {

struct Workbook::Data {
  sheet::SheetData sheet;
};

Workbook::Workbook(std::unique_ptr<Data> data) : m_data(std::move(data)) {}
Workbook::~Workbook() = default;

namespace {

// The kind of workbook from its first bytes, not its name: users rename .xlsx files to .xls.
bool readAny(const std::string& file, int sheet, sheet::SheetData& out, std::string& why) {
  // Only a regular file (a FIFO or a device chosen in the dialog would be read forever), read
  // through the descriptor opened here, so the name cannot be swapped meanwhile.
  int fd = -1;
  if (!(openRegularFile(file, fd).ok())) {
    why = isRegularFile(file) ? "cannot be opened" : "no such file (or not a regular file)";
    return false;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (::access(path.c_str(), R_OK) != 0) path = file;
  char head[8] = {};
  ssize_t got = ::pread(fd, head, sizeof head, 0);
  if (got < 0) got = 0;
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
