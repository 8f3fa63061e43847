// Opens every form of the shell and of every module offscreen, as the runtime loads it, and checks
// what a user would see: a visible control lies inside its parent (below a frame's caption), its
// caption or the widest value of its mask fits its font, a panel laid over other controls (or
// shown later over the form) paints a background, and every picture a form names is there.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QRadioButton>
#include <QStyleOptionGroupBox>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>
#include <memory>

#include "common/forms/app.h"
#include "common/forms/formwindow.h"
#include "common/forms/listview.h"
#include "common/forms/masks.h"
#include "common/forms/qtext.h"

namespace vlm::forms {
namespace {

// The tests see only the forms and programs of the libraries loaded from here: a module missing
// from this list goes unchecked without any failure.
const char* const kLibraries[] = {"00-Tarnel.DLL",    "01-Settings.DLL",  "02-Items.DLL",    "03-Units.DLL",
                                  "04-Recipes.DLL",   "05-Entities.DLL",  "06-Postings.DLL", "07-Consumption.DLL",
                                  "08-Stocktake.DLL", "09-Generator.DLL", "99-Lookups.DLL"};

class FormsLayout : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. The assertion leaves at the first library that
  // does not load, and names it with the loader's reason.
  static void SetUpTestSuite() {
    // Static because QApplication keeps a reference to argc and uses argv for as long as it lives,
    // well after this function returns.
    static int argc = 1;
    static char name[] = "forms_layout_test";
    static char* argv[] = {name, nullptr};
    ensureApplication(argc, argv);
    for (const char* lib : kLibraries) {
      std::string why;
      ASSERT_TRUE(loadLibrary(lib, &why)) << lib << ": " << why;
    }
  }

  // Every form definition the loaded libraries hold.
  static QStringList forms() {
    QStringList out;
    QDirIterator it(":/", {"*.ui"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    // A directory iterator promises no order; sorting keeps the reports of two runs comparable.
    out.sort();
    return out;
  }

  // Loads a form from a resource or from a plain file, and returns null when it cannot be read or
  // built. The caller owns the window.
  static std::unique_ptr<QWidget> open(const QString& resource) {
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    std::string why;
    std::unique_ptr<QWidget> w(loadFormWidget(f, &why));
    if (w) {
      fitToolbars(w.get());
      // Showing the window also clears the hidden state of the children that were not hidden
      // explicitly. From here on isHidden() on a control means the form itself hides it, which
      // problemsOf relies on.
      w->show();
    }
    return w;
  }
};

std::string nameOf(const QWidget* w) { return w->objectName().toStdString(); }

// Controls of the form itself, not the parts Qt builds inside its own widgets.
bool isFormControl(const QWidget* root, const QWidget* w) {
  // Qt names its own helper widgets with the prefix "qt_"; others it leaves without a name.
  if (w->objectName().isEmpty() || w->objectName().startsWith("qt_")) return false;
  // Looks at the ancestors up to the form: whatever sits within a toolbar, menu bar, combo box,
  // item view or spin box is laid out by that widget, not by the form.
  for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
    if (qobject_cast<const QToolBar*>(p) || qobject_cast<const QMenuBar*>(p) || qobject_cast<const QComboBox*>(p) ||
        qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QAbstractSpinBox*>(p))
      return false;
  return !qobject_cast<const QToolBar*>(w) && !qobject_cast<const QMenuBar*>(w) && w->parentWidget() &&
         !(qobject_cast<const QMainWindow*>(root) && w == static_cast<const QMainWindow*>(root)->centralWidget());
}

// The mark of a shortcut letter takes no width on screen, so "&Salvar" is measured as "Salvar".
QString plain(QString caption) { return caption.remove('&'); }

// The widest text a mask shows: every digit place an 8, the separators as they are.
QString widestShown(const Mask& m) {
  // A picture that expands to "Z.ZZZ.ZZ9,999999" gives "8.888.888,888888".
  QString out;
  for (char c : expandMask(m.picture())) out += (c == '9' || c == 'Z' || c == 'z') ? QChar('8') : QChar(c);
  return out;
}

// Labels are tested first because QLabel is itself a QFrame: one without a frame is plain text,
// not a panel. Scroll areas are frames too, and lists and text boxes derive from them, so they are
// ruled out.
bool panelLike(const QWidget* w) {
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->frameShape() != QFrame::NoFrame;
  return qobject_cast<const QGroupBox*>(w) ||
         (qobject_cast<const QFrame*>(w) && !qobject_cast<const QAbstractScrollArea*>(w));
}

// Goes through all descendants of an opened form and returns one "name: fault" line for each
// fault, or an empty list. It does not stop at the first, so one control may add several lines.
std::vector<std::string> problemsOf(QWidget* root) {
  std::vector<std::string> out;
  auto say = [&](const QWidget* w, const std::string& what) { out.push_back(nameOf(w) + ": " + what); };
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!isFormControl(root, w)) continue;
    if (w->property("kind").isValid()) continue;  // timers and the spreadsheet control never show
    // Pictures the form names are there.
    const QString picture = w->property("picture").toString();
    // Only buttons and labels have a picture to look at; a picture named on any other control is
    // reported as missing.
    if (!picture.isEmpty()) {
      auto* b = qobject_cast<QAbstractButton*>(w);
      auto* l = qobject_cast<QLabel*>(w);
      if ((b && b->icon().isNull()) || (l && l->pixmap().isNull()) || (!b && !l))
        say(w, "has no picture " + picture.toStdString());
    }
    QWidget* parent = w->parentWidget();
    // A panel that is shown later, or that lies over its siblings, must cover what is under it.
    if (panelLike(w) && !w->autoFillBackground() && !w->styleSheet().contains("background")) {
      // A panel inside a hidden parent does not count here: it is the parent that will be shown
      // over the form.
      const bool shownLater = w->isHidden() && !parent->isHidden();
      bool covers = false;
      const auto siblings = parent->children();
      // Qt paints siblings in the order of children(), later ones on top, so only those before
      // this panel can lie under it.
      for (qsizetype i = 0; i < siblings.indexOf(w); ++i) {
        // The children may include objects that are not widgets, such as layouts; the cast gives
        // null for them.
        auto* s = qobject_cast<QWidget*>(siblings[i]);
        // Cells of a drawn table share their borders: only a real overlap counts.
        const QRect both = s ? s->geometry().intersected(w->geometry()) : QRect();
        // The overlap must exceed 2 pixels both ways. In the faulty form below, Frm_Painel covers
        // 80 by 50 pixels of Frm_A and counts.
        if (s && !s->isHidden() && !w->isHidden() && both.width() > 2 && both.height() > 2) covers = true;
      }
      if (shownLater || covers)
        say(w,
            shownLater ? "panel shown over the form has no background" : "covers other controls without a background");
    }
    // Panels the programs place and show themselves are checked inside, not where they wait.
    if (w->isHidden() && panelLike(w) && (parent == root || parent->parentWidget() == root)) continue;
    bool placed = false;
    for (QWidget* p = parent; p && p != root; p = p->parentWidget())
      placed |=
          p->isHidden() && panelLike(p) && (p->parentWidget() == root || p->parentWidget()->parentWidget() == root);
    (void)placed;
    // Inside the parent, and below a frame's caption.
    if (!parent->rect().contains(w->geometry())) say(w, "lies outside " + nameOf(parent));
    // The frame and caption of a group box depend on the style, so the style is asked for both
    // rectangles. The option is filled by hand because QGroupBox keeps its own initStyleOption
    // protected.
    if (auto* g = qobject_cast<QGroupBox*>(parent)) {
      QStyleOptionGroupBox opt;
      opt.initFrom(g);
      opt.text = g->title();
      opt.lineWidth = 1;
      opt.textAlignment = g->alignment();
      opt.subControls = QStyle::SC_GroupBoxFrame | (g->title().isEmpty() ? QStyle::SC_None : QStyle::SC_GroupBoxLabel);
      const QRect frame = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxFrame, g);
      const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
      // bottom() is the last row inside the caption, so a control may start on the row right after
      // it: with a bottom of 14, y = 15 passes. The border is checked only when the caption is
      // clear.
      if (!g->title().isEmpty() && w->y() <= label.bottom()) say(w, "lies over the caption of " + nameOf(parent));
      else if (!frame.adjusted(1, 1, -1, -1).contains(w->geometry())) say(w, "crosses the border of " + nameOf(parent));
    }
    const QFontMetrics fm = w->fontMetrics();
    // Text exactly as wide as the room passes, and empty text is never reported. A room of 0
    // forces a report for any text that has width.
    auto fits = [&](const QString& text, int room, const char* what) {
      if (!text.isEmpty() && fm.horizontalAdvance(text) > room)
        say(w, std::string(what) + " \"" + text.toStdString() + "\" needs " +
                   std::to_string(fm.horizontalAdvance(text)) + " pixels, has " + std::to_string(room));
    };
    // The order of these branches matters: check boxes and radio buttons are also
    // QAbstractButtons, and must be caught before the general button branch, which leaves no place
    // for their indicator.
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
      fits(g->title(), g->width() - 12, "caption");
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      // A label's indent is -1 until one is set, hence the floor of 0; otherwise the room would
      // grow by a pixel.
      const int room = l->contentsRect().width() - 2 * l->margin() - qMax(0, l->indent());
      if (l->pixmap().isNull() && !l->wordWrap()) {
        // The huge rectangle keeps the text from being limited by the label, so the result is the
        // widest line by the height of all lines.
        const QRect need = fm.boundingRect(QRect(0, 0, 100000, 100000), int(l->alignment()), l->text());
        // The width was already found too large, so the room of 0 only triggers the message: it
        // quotes the first line of the caption and reads "has 0".
        if (need.width() > room) fits(l->text().section('\n', 0, 0), 0, "caption");
        if (need.height() > l->contentsRect().height() + 2) say(w, "text does not fit its height");
      }
      // Wrapped text has no fixed width to compare; what can overflow is the height it takes at
      // the label's width.
      if (l->wordWrap() && l->heightForWidth(l->width()) > l->height()) say(w, "text does not fit its height");
      if (const Mask m(fromQt(l->property("mask").toString())); m.numeric()) fits(widestShown(m), room - 2, "value");
    } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
      // The size hint less the text is what the indicator and its spacing take. With a hint of
      // 120, a text of 90 and a width of 100, 30 go to the indicator, 70 remain and the caption is
      // reported.
      if (b->sizeHint().width() > b->width())
        fits(plain(b->text()), b->width() - (b->sizeHint().width() - fm.horizontalAdvance(plain(b->text()))),
             "caption");
    } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
      if (r->sizeHint().width() > r->width())
        fits(plain(r->text()), r->width() - (r->sizeHint().width() - fm.horizontalAdvance(plain(r->text()))),
             "caption");
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      // A 16 pixel icon takes 20 with its gap, so a button 40 wide has 40 - 10 - 20 = 10 pixels
      // left for its caption.
      const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
      fits(plain(b->text()), b->width() - 10 - icon, "caption");
      if (b->text().isEmpty() && b->icon().isNull()) say(w, "shows neither a caption nor a picture");
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      if (const Mask m(fromQt(e->property("mask").toString())); m.numeric())
        fits(widestShown(m), e->width() - 10, "value");
    } else if (auto* v = qobject_cast<QTreeView*>(w); v && v->property("columns").isValid()) {
      const auto columns = parseColumns(v->property("columns").toStringList());
      // Headings are drawn in the header's font, which may differ from that of the rows; the masks
      // below are measured with the view's own.
      const QFontMetrics hm = v->header()->fontMetrics();
      for (const ListColumn& c : columns) {
        // A column of width 0 takes no room on screen, so there is nothing to fit.
        if (c.width == 0) continue;
        if (hm.horizontalAdvance(c.heading) > c.width - 8)
          say(w, "heading \"" + c.heading.toStdString() + "\" does not fit its column");
        if (c.mask.numeric() && fm.horizontalAdvance(widestShown(c.mask)) > c.width - 8)
          say(w, "column \"" + c.heading.toStdString() + "\" is narrower than its mask");
      }
    }
  }
  return out;
}

TEST_F(FormsLayout, EveryFormShowsWhatItHolds) {
  const QStringList all = forms();
  // Without this floor, an empty list of forms would pass the test with nothing checked.
  ASSERT_GE(all.size(), 30) << "the plug-ins' forms were not found";
  // Faults are gathered over all forms and compared once at the end, so a single run lists them
  // all.
  std::string report;
  for (const QString& resource : all) {
    auto w = open(resource);
    ASSERT_TRUE(w) << resource.toStdString();
    for (const std::string& p : problemsOf(w.get())) report += resource.toStdString() + " " + p + "\n";
    // VLM_LAYOUT_SHOTS=FOLDER keeps a picture of every form, to look at them all in one go.
    if (const QString shots = qEnvironmentVariable("VLM_LAYOUT_SHOTS"); !shots.isEmpty())
      w->grab().save(QDir(shots).filePath(QString(resource).remove(0, 2).replace('/', '_') + ".png"));
  }
  EXPECT_EQ(report, "");
}

// Every control a program names is a control of its form, as the runtime finds controls: a wrong
// name fails here, whatever path of the program it lies on.
TEST_F(FormsLayout, EveryControlAProgramNamesIsOnItsForm) {
  std::string report;
  int checked = 0;
  for (const auto& [key, entry] : Runtime::get().programs()) {
    if (entry.controls.empty()) continue;
    // Counts the programs that do name controls; if none did, the empty report would prove
    // nothing.
    ++checked;
    std::vector<std::string> unknown;
    std::string why;
    // A false result means the form could not be examined, with the reason in why; names it lacks
    // come back in unknown instead.
    if (!unknownControls(entry, &unknown, &why)) report += entry.id + ": " + why + "\n";
    for (const std::string& name : unknown) report += entry.id + " " + entry.ui + ": no control " + name + "\n";
  }
  EXPECT_GT(checked, 0) << "no program names its controls";
  EXPECT_EQ(report, "");
}

// The check itself: a form with every fault it looks for.
TEST_F(FormsLayout, TheCheckFindsEachFault) {
  // Ed_OUT runs from x = 60 to 120 in a frame 100 wide. Ed_NUM has 40 - 10 = 30 pixels for 16
  // characters, and Bt_LONG the same 30 for its caption. Frm_Painel comes after Frm_A and lies
  // over it with no background.
  QByteArray ui = R"(<ui version="4.0"><widget class="QWidget" name="Bad">
    <property name="geometry"><rect><x>0</x><y>0</y><width>300</width><height>200</height></rect></property>
    <widget class="QGroupBox" name="Frm_A"><property name="title"><string>Frame</string></property>
     <property name="geometry"><rect><x>0</x><y>0</y><width>100</width><height>60</height></rect></property>
     <widget class="QLineEdit" name="Ed_OUT"><property name="geometry"><rect><x>60</x><y>20</y><width>60</width><height>20</height></rect></property></widget>
     <widget class="QLineEdit" name="Ed_NUM"><property name="mask" stdset="0"><string>Z.ZZZ.ZZ9,999999</string></property>
      <property name="geometry"><rect><x>4</x><y>20</y><width>40</width><height>20</height></rect></property></widget>
    </widget>
    <widget class="QPushButton" name="Bt_LONG"><property name="text"><string>Uma legenda longa demais</string></property>
     <property name="geometry"><rect><x>0</x><y>70</y><width>40</width><height>24</height></rect></property></widget>
    <widget class="QPushButton" name="Bt_PIC"><property name="picture" stdset="0"><string>BT_NENHUMA</string></property>
     <property name="geometry"><rect><x>50</x><y>70</y><width>24</width><height>24</height></rect></property></widget>
    <widget class="QFrame" name="Frm_Painel"><property name="frameShape"><enum>QFrame::Box</enum></property>
     <property name="geometry"><rect><x>10</x><y>10</y><width>80</width><height>80</height></rect></property></widget>
   </widget></ui>)";
  // Goes to a real file because open() and unknownControls both read the form by its path.
  QFile f(QDir::temp().filePath("layout_check_bad.ui"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(ui);
  // Closing flushes the text to disk before open() reads the file through another handle.
  f.close();
  auto w = open(f.fileName());
  ASSERT_TRUE(w);
  std::string all;
  for (const std::string& p : problemsOf(w.get())) all += p + "\n";
  f.remove();
  // Only the start of each message is looked for: the pixel counts that follow depend on the font,
  // and further faults in this form do no harm.
  for (const char* want : {"Ed_OUT: lies outside Frm_A", "Ed_NUM: value", "Bt_LONG: caption", "Bt_PIC: has no picture",
                           "Frm_Painel: covers other controls"})
    EXPECT_NE(all.find(want), std::string::npos) << want << " not in:\n" << all;
  // Names: the form, its controls and a menu item are found, a name it lacks is not.
  ProgramEntry entry{"Bad", f.fileName().toStdString(), nullptr, {"Bad", "Ed_OUT", "Frm_A", "M_Item", "Ed_FORA"}};
  std::vector<std::string> unknown;
  std::string why;
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Puts a menu with one item just before the form's closing tag, working on a copy of the text.
  // M_Item is an action, not a widget, so this proves that the search covers actions as well.
  f.write(QByteArray(ui).replace("</widget></ui>",
                                 "<widget class=\"QMenu\" name=\"Menu\"><addaction name=\"M_Item\"/>"
                                 "</widget><action name=\"M_Item\"/></widget></ui>"));
  f.close();
  EXPECT_TRUE(unknownControls(entry, &unknown, &why)) << why;
  f.remove();
  // The other four names were found, the form's own among them.
  EXPECT_EQ(unknown, std::vector<std::string>{"Ed_FORA"});
  // The file is gone by now, so this call must fail rather than report the names as unknown.
  EXPECT_FALSE(unknownControls(entry, &unknown, &why));
}

}  // namespace
}  // namespace vlm::forms
