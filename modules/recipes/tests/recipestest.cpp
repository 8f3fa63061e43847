#include "modules/recipes/tests/recipestest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "common/forms/driving.h"
#include "common/items/items.h"
#include "common/records/datafiles.h"
#include "common/records/paths.h"
#include "common/text/text.h"
#include "modules/settings/paramrecord.h"

namespace vlm::recipes::test {

namespace fs = std::filesystem;

RecipesDrive::RecipesDrive() {
  settings::ParamRecord p = settings::ParamRecord::defaults();
  p.setRazasoc("VELMOR TESTE LTDA");
  p.setDatasis("15032024");
  writeRecords(files::PARAMTN(), {p.raw});
  writeRecords(files::PRODUTN(), {});
  writeRecords(files::ESTRUTN(), {});
  fs::create_directories(root() + "/VelmorInformatica/Temp");
  wEtnKey().assign(20, ' ');
  wPtnKey().assign(20, ' ');
  LLink().bytes().assign(llink::kSize, ' ');
}

items::ProductRecord product(std::string_view code, std::string_view descric, std::string_view unidade) {
  items::ProductRecord r = items::ProductRecord::fresh(code);
  r.setDescric(cp1252(descric));
  r.setUnidade(unidade);
  return r;
}

void writeProducts(const std::vector<items::ProductRecord>& products) {
  std::vector<std::string> raw;
  for (const auto& p : products) raw.push_back(p.raw);
  writeRecords(files::PRODUTN(), raw);
}

StructureRecord structure(std::string_view code, const std::vector<Component>& list) {
  StructureRecord r = StructureRecord::fresh(code);
  int i = 0;
  for (const Component& c : list) {
    ++i;
    r.setCodiprs(i, c.code);
    r.setQuantid(i, c.quantid);
    r.setPercper(i, c.percper);
  }
  return r;
}

void writeStructures(const std::vector<StructureRecord>& structures) {
  std::vector<std::string> raw;
  for (const auto& s : structures) raw.push_back(s.raw);
  writeRecords(files::ESTRUTN(), raw);
}

void writeRecords(const FileDef& def, const std::vector<std::string>& records, const std::string& systemPath) {
  IndexedFile f = systemPath.empty() ? IndexedFile(def) : IndexedFile(def, systemPath);
  if (!(f.OpenOutput() == "00")) throw std::runtime_error("cannot create " + def.assignName);
  for (const std::string& r : records)
    if (!f.WriteRecord(r).ok()) throw std::runtime_error("cannot write " + def.assignName);
  f.CloseFile();
}

std::vector<std::string> recordsOnFile(const FileDef& def, const std::string& systemPath) {
  std::vector<std::string> out;
  std::string path = systemPath.empty() ? dataFilePath(def.assignName) : localPath(systemPath);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return out;
  }
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "select data from records order by pk", -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW)
      out.emplace_back(static_cast<const char*>(sqlite3_column_blob(st, 0)), size_t(sqlite3_column_bytes(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

std::vector<StructureRecord> structuresOnFile() {
  std::vector<StructureRecord> out;
  for (const std::string& raw : recordsOnFile(files::ESTRUTN())) {
    StructureRecord r;
    r.raw = raw;
    out.push_back(r);
  }
  return out;
}

std::vector<std::string> components(std::string_view code) {
  for (const StructureRecord& r : structuresOnFile()) {
    if (r.codiprod() != pad(code, 20)) continue;
    std::vector<std::string> out;
    int i = 1;
    for (; i <= StructureRecord::kSlots && r.slotUsed(i); ++i)
      out.push_back(std::string(rtrim(r.codiprs(i))) + "|" + std::to_string(r.quantid(i)) + "|" +
                    std::to_string(r.percper(i)));
    for (; i <= StructureRecord::kSlots; ++i)
      if (r.slot(i) != StructureRecord::kFreeSlot()) out.push_back("slot " + std::to_string(i) + " not free");
    EXPECT_EQ(r.reservaN(), std::string(100, '0'));
    EXPECT_EQ(r.reservaX(), std::string(100, ' '));
    return out;
  }
  return {};
}

namespace {

void rightClick(const std::string& list) {
  const QString formName = QString::fromStdString(forms::user::activeForm());
  QWidget* top = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == formName && w->isVisible()) top = w;
  if (!top) throw std::runtime_error("no window " + formName.toStdString());
  auto* view = top->findChild<QAbstractItemView*>(QString::fromStdString(list));
  if (!view || !view->isVisible() || !view->isEnabled()) throw std::runtime_error(list + " is not usable");
  QWidget* port = view->viewport();
  const QPoint at(port->width() / 2, port->height() - 4);
  static quint64 clock = 1000;
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), QPointF(port->mapToGlobal(at)), Qt::RightButton,
                 Qt::NoButton, Qt::NoModifier);
  up.setTimestamp(++clock);
  QApplication::sendEvent(port, &up);
}

}  // namespace

void steps(testing::Script& s, std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string line, pending;
  auto flush = [&] {
    if (!pending.empty()) s.steps(pending);
    pending.clear();
  };
  while (std::getline(in, line)) {
    if (line.rfind("rightclick ", 0) == 0) {
      flush();
      std::string list = line.substr(11);
      s.call([list] { rightClick(list); });
    } else {
      pending += line + "\n";
    }
  }
  flush();
}

Lines play(testing::Script& s) {
  testing::Transcript t = s.play();
  if (getenv("RECIPES_TRACE")) std::fputs(t.text().c_str(), stderr);
  return t.lines;
}

Lines play(std::string_view text) {
  testing::Script s;
  steps(s, text);
  return play(s);
}

Lines only(const Lines& lines, std::initializer_list<std::string_view> prefixes) {
  Lines out;
  for (const std::string& l : lines)
    for (std::string_view p : prefixes)
      if (l.compare(0, p.size(), p) == 0) {
        out.push_back(l);
        break;
      }
  return out;
}

std::string row(const char* list, int n, const std::vector<std::string>& cells) {
  std::string s = std::string("row ") + list + " " + std::to_string(n);
  for (const std::string& c : cells) s += " \"" + c + "\"";
  return s;
}

Cell txt(std::string s) { return Cell{std::move(s)}; }
Cell num(double v) { return Cell{"", true, v}; }

std::string writeWorkbook(const std::string& name, const std::vector<std::vector<Cell>>& rows) {
  std::string path = driveRoot() + "/" + name;
  lxw_workbook* wb = workbook_new(path.c_str());
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Estruturas");
  const char* heading[] = {"Código Produto", "Componente/Insumo", "Quantidade", "Perda"};
  for (int c = 0; c < 4; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), heading[c], nullptr);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const Cell& cell = rows[r][c];
      if (cell.number)
        worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), cell.value, nullptr);
      else if (!cell.text.empty())
        worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), cell.text.c_str(), nullptr);
    }
  if (workbook_close(wb) != LXW_NO_ERROR) throw std::runtime_error("cannot write " + path);
  return name;
}

}  // namespace vlm::recipes::test
