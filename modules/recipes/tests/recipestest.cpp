/*
 * Prepares the drive, the records and the script steps that the structure tests run on. A test
 * builds a RecipesDrive first, because the writers and readers work on the files under its root;
 * it then writes products and structures, plays steps against the forms and reads the stored
 * records back. Script text passes through steps(), which cuts it at the right clicks and runs
 * those as C++ calls in their place.
 */
#include "modules/recipes/tests/recipestest.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>

#include <sstream>
#include <stdexcept>

#include "common/data/datafiles.h"
#include "common/forms/driving.h"
#include "common/items/items.h"
#include "common/text/text.h"

namespace vlm::recipes::test {

RecipesDrive::RecipesDrive() {
  writeRecords(files::PARAMTN(), {moduletest::companyParams()});
  writeRecords(files::PRODUTN(), {});
  writeRecords(files::ESTRUTN(), {});
  moduletest::makeWorkFolder();
  // These keys and the link area are reached through free functions, not through the drive, so a
  // new drive alone would not clear what the previous test left in them.
  wEtnKey().assign(20, ' ');
  wPtnKey().assign(20, ' ');
  LLink().bytes().assign(llink::kSize, ' ');
}

data::ProductRecord product(std::string_view code, std::string_view descric, std::string_view unidade) {
  data::ProductRecord r = data::ProductRecord::fresh(code);
  r.setDescric(cp1252(descric));
  r.setUnidade(unidade);
  return r;
}

void writeProducts(const std::vector<data::ProductRecord>& products) {
  // The list replaces what the file held; a test that needs one more product writes them all
  // again.
  writeRecords(files::PRODUTN(), moduletest::raw(products));
}

data::StructureRecord structure(std::string_view code, const std::vector<Component>& list) {
  // Slots beyond the list stay as fresh() leaves them, which is the state components() checks for.
  data::StructureRecord r = data::StructureRecord::fresh(code);
  int i = 0;
  for (const Component& c : list) {
    ++i;
    r.setCodiprs(i, c.code);
    r.setQuantid(i, c.quantid);
    r.setPercper(i, c.percper);
  }
  return r;
}

void writeStructures(const std::vector<data::StructureRecord>& structures) {
  writeRecords(files::ESTRUTN(), moduletest::raw(structures));
}

std::vector<data::StructureRecord> structuresOnFile() {
  std::vector<data::StructureRecord> out;
  for (const std::string& raw : recordsOnFile(files::ESTRUTN())) {
    data::StructureRecord r;
    r.raw = raw;
    out.push_back(r);
  }
  return out;
}

// An empty result can also mean a structure on file without components, so tests pair it with a
// record count.
std::vector<std::string> components(std::string_view code) {
  for (const data::StructureRecord& r : structuresOnFile()) {
    if (r.codiprod() != pad(code, 20)) continue;
    std::vector<std::string> out;
    int i = 1;
    for (; i <= data::StructureRecord::kSlots && r.slotUsed(i); ++i)
      out.push_back(std::string(rtrim(r.codiprs(i))) + "|" + std::to_string(r.quantid(i)) + "|" +
                    std::to_string(r.percper(i)));
    // A used slot behind the first free one is added as text, so the caller's comparison fails and
    // names the slot.
    for (; i <= data::StructureRecord::kSlots; ++i)
      if (r.slot(i) != data::StructureRecord::kFreeSlot()) out.push_back("slot " + std::to_string(i) + " not free");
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
  // The click lands 4 pixels above the lower edge, below the rows of a short list.
  const QPoint at(port->width() / 2, port->height() - 4);
  static quint64 clock = 1000;
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), QPointF(port->mapToGlobal(at)), Qt::RightButton, Qt::NoButton,
                 Qt::NoModifier);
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
      // Text gathered so far goes in first, or the click would run ahead of the steps written
      // before it.
      flush();
      std::string list = line.substr(11);
      // The name is captured by copy because the call runs later, when the script is played.
      s.call([list] { rightClick(list); });
    } else {
      pending += line + "\n";
    }
  }
  flush();
}

Lines play(std::string_view text) {
  testing::Script s;
  steps(s, text);
  return play(s);
}

std::string writeWorkbook(const std::string& name, const std::vector<std::vector<Cell>>& rows) {
  return moduletest::writeWorkbook(name, "Estruturas", {"Código Produto", "Componente/Insumo", "Quantidade", "Perda"},
                                   rows);
}

}  // namespace vlm::recipes::test
