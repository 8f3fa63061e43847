// What the user sees of the runtime's windows: where called forms and popup menus open, readable
// disabled boxes, message boxes as wide as their titles, and Qt's own texts in pt-BR.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QTreeView>
#include <cmath>

#include "common/forms/dialogs.h"
#include "common/forms/formwindow.h"
#include "common/items/items.h"
#include "common/testing/script.h"

namespace vlm::forms {
namespace {

using testing::Script;
using testing::TempDrive;

// WCAG's relative luminance: each channel is brought from 0..255 to linear light and weighted. The
// weights add up to 1, so white gives 1 and black 0.
double luminance(QColor c) {
  auto channel = [](double v) {
    v /= 255;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The lighter colour goes on top, so the order of the arguments does not matter. White against
// black gives 1.05 / 0.05 = 21, equal colours give 1.
double contrast(QColor a, QColor b) {
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(WindowTest, ACalledFormOpensCentredOverItsCaller) {
  TempDrive drive{true};
  Script s;
  QRect caller, called;
  s.steps("open Forms-Test Forms-Test.DLL");
  s.step([&](Form&) {
    Form::Impl* f = Runtime::get().active();
    // The caller is moved to a fixed place, so that the called form's position is measured against
    // the caller and not against wherever the caller happened to open.
    f->root()->move(300, 200);
    caller = f->root()->frameGeometry();
  });
  s.steps("click Bt_Filho");
  s.step([&](Form&) { called = Runtime::get().active()->root()->frameGeometry(); });
  // Ends the called form and then the caller, so that the script leaves no form open.
  s.steps("set Ed_NOME ANA\nclick Bt_OK\nclose");
  ASSERT_TRUE(s.play().ok);
  // Compares the centres, since the two forms may differ in size. Three pixels leave room for
  // rounding.
  EXPECT_LE(std::abs(called.center().x() - caller.center().x()), 3) << called.x() << " " << caller.x();
  EXPECT_LE(std::abs(called.center().y() - caller.center().y()), 3) << called.y() << " " << caller.y();
}

TEST(WindowTest, APopupMenuOpensWhereTheRightClickWas) {
  TempDrive drive{true};
  Script s;
  QPoint clicked, opened;
  s.steps("open Forms-Test Forms-Test.DLL");
  s.step([](Form& f) { f.ListSelected("Lv_Itens", f.ListAddRow("Lv_Itens")); });
  s.steps("rightclick Lv_Itens");
  s.step([&](Form&) {
    Form::Impl* f = Runtime::get().active();
    QWidget* list = f->find("Lv_Itens")->widget();
    // The same middle point that user::rightClick works out for its event.
    clicked = list->mapToGlobal(QPoint(list->width() / 2, list->height() / 2));
    // Can still be read after the click: rightClick empties the popup's name, not its position.
    opened = f->m_openedPopupAt;
  });
  s.steps("close");
  ASSERT_TRUE(s.play().ok);
  EXPECT_EQ(opened, clicked);
}

TEST(WindowTest, DisabledBoxesKeepTheirTextReadable) {
  testing::ensureTestApplication();
  QLineEdit box;
  box.setEnabled(false);
  // The box is never shown; its palette alone gives the colours to compare.
  const QPalette p = box.palette();
  // WCAG's ratio for body text: a pale grey on the box's ground makes "18,00" read as "18.00".
  EXPECT_GE(contrast(p.color(QPalette::Disabled, QPalette::Text), p.color(QPalette::Disabled, QPalette::Base)), 4.5);
  EXPECT_GE(contrast(p.color(QPalette::Disabled, QPalette::WindowText), p.color(QPalette::Disabled, QPalette::Window)),
            4.5);
}

TEST(WindowTest, AMessageBoxIsWideEnoughForItsTitle) {
  testing::ensureTestApplication();
  const QString title = QString::fromUtf8("Cadastro de Unidades de Medida (19.02a)");
  // The message is kept very short, so the width has to come from the title.
  auto box = makeMessageBox(nullptr, title, "OK ?", 36);
  QFont bold = box->font();
  // Measured in bold, which is usually wider than the box's own font.
  bold.setBold(true);
  EXPECT_GT(box->sizeHint().width(), QFontMetrics(bold).horizontalAdvance(title) + 100);
}

TEST(WindowTest, QtSpeaksBrazilianPortugueseAndTheCLibraryKeepsItsNumbers) {
  testing::ensureTestApplication();
  EXPECT_EQ(QLocale::system().name().toStdString(), "pt_BR");
  EXPECT_EQ(QLocale::system().toString(QDate(2026, 12, 31), QLocale::ShortFormat).toStdString(), "31/12/2026");
  // Lower case on both sides, so the capital letter of the month is not part of the test.
  EXPECT_EQ(QLocale::system().monthName(12, QLocale::ShortFormat).toLower().toStdString(), "dez.");
  // std::to_string follows the C library's locale: with Brazilian number settings it would give
  // "1,500000".
  EXPECT_EQ(std::to_string(1.5), "1.500000");
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Open").toStdString(), "Abrir");
  EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder").toStdString(), "Pasta");
}

}  // namespace
}  // namespace vlm::forms
