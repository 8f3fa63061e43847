// Message boxes, the open-file dialog and the stand-in for Windows command lines.
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeView>
#include <QUrl>

#include "common/forms/dialogs.h"
#include "common/forms/driving.h"
#include "common/forms/qtext.h"
#include "common/records/paths.h"
#include "common/records/records.h"
#include "common/text/text.h"

namespace vlm::forms {
namespace {

// One button of a box: the Qt button, the number returned to the caller and the label. The order
// within a list matters, since makeMessageBox picks the default button by position and takes the
// last entry as the escape button.
struct ButtonChoice {
  QMessageBox::StandardButton button;
  int answer;
  const char* text;  // UTF-8
};

// The low four bits of the style choose the buttons, the next four the icon: 36 is 32 + 4, so Sim
// and Não with the question icon. A value without a case gets a single OK.
std::vector<ButtonChoice> buttonsOf(int style) {
  switch (style & 0x0F) {
    case 1: return {{QMessageBox::Ok, mb::kOk, "OK"}, {QMessageBox::Cancel, mb::kCancel, "Cancelar"}};
    case 2:
      return {{QMessageBox::Abort, 3, "Anular"},
              {QMessageBox::Retry, mb::kRetry, "Repetir"},
              {QMessageBox::Ignore, 5, "Ignorar"}};
    case 3:
      return {{QMessageBox::Yes, mb::kYes, "Sim"},
              {QMessageBox::No, mb::kNo, "Não"},
              {QMessageBox::Cancel, mb::kCancel, "Cancelar"}};
    case 4: return {{QMessageBox::Yes, mb::kYes, "Sim"}, {QMessageBox::No, mb::kNo, "Não"}};
    case 5: return {{QMessageBox::Retry, mb::kRetry, "Repetir"}, {QMessageBox::Cancel, mb::kCancel, "Cancelar"}};
    default: return {{QMessageBox::Ok, mb::kOk, "OK"}};
  }
}

QMessageBox::Icon iconOf(int style) {
  switch (style & 0xF0) {
    case 16: return QMessageBox::Critical;
    case 32: return QMessageBox::Question;
    case 48: return QMessageBox::Warning;
    case 64: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// "Arquivos Excel|*.xl*|" -> "Arquivos Excel (*.xl* *.XL*)"; patterns match either case, as on Windows.
QString qtFilter(std::string_view filter) {
  QStringList parts = toQt(rtrim(filter)).split('|');
  QStringList out;
  // Names and patterns come in pairs, and a part without a partner is dropped. "Arquivos
  // Excel|*.xl*|" splits into three parts, so only i = 0 passes and the empty tail is ignored.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
      const QString t = p.trimmed();
      patterns << t;
      // A pattern without lower-case letters, such as "*.*", is listed once.
      if (t.toUpper() != t) patterns << t.toUpper();
    }
    if (!parts[i].trimmed().isEmpty()) out << parts[i].trimmed() + " (" + patterns.join(' ') + ")";
  }
  return out.join(";;");
}

// Room the window manager takes beside a title: its icon and the close, minimize, maximize buttons.
constexpr int kTitleBarButtons = 140;

}  // namespace

// The caller owns the box even when it has a parent, so it must be destroyed before that parent.
std::unique_ptr<QMessageBox> makeMessageBox(QWidget* parent, const QString& title, const QString& text, int style) {
  auto box = std::make_unique<QMessageBox>(iconOf(style), title, text, QMessageBox::NoButton, parent);
  const auto choices = buttonsOf(style);
  // Bits 8 and 9 hold the position of the default button: 292 is 256 + 32 + 4, which gives 1, the
  // second button, Não. A position past the last button matches none, and the choice is left to
  // Qt.
  const int defaultIndex = (style >> 8) & 0x03;
  for (size_t i = 0; i < choices.size(); ++i) {
    QPushButton* b = box->addButton(choices[i].button);
    b->setText(QString::fromUtf8(choices[i].text));
    if (int(i) == defaultIndex) box->setDefaultButton(b);
  }
  // Esc and the window's close button count as the last choice: Cancelar where the box has it, Não
  // in a Sim/Não box.
  box->setEscapeButton(box->button(choices.back().button));
  // The box is at least as wide as its title, which the window manager would otherwise cut.
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
    QFont titleFont = box->font();
    titleFont.setBold(true);
    const int need = QFontMetrics(titleFont).horizontalAdvance(title) + kTitleBarButtons;
    // A spacer of zero height in a new row across all columns widens the layout without changing
    // its look.
    grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
  return box;
}

int Runtime::messageBox(Form::Impl* form, const std::string& text, int style) {
  const std::string shown(rtrim(text));
  // No scan snapshot nor reserved database may stay held while the box waits for the user.
  flushRecordFiles();
  // With a driver the answer comes from it and no window is created.
  if (m_driver) return m_driver->messageBox(shown, style);
  QWidget* parent = form ? form->root() : nullptr;
  QString title = parent ? parent->windowTitle().trimmed() : QString();
  if (title.isEmpty()) title = "Tarnel";
  auto made = makeMessageBox(parent, title, toQt(shown), style);
  QMessageBox& box = *made;
  // Built from the same style as the box, so each button can be traced back to its answer.
  const auto choices = buttonsOf(style);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (const auto& s : choices)
    if (box.button(s.button) == clicked) return s.answer;
  return choices.size() == 1 ? choices[0].answer : mb::kCancel;
}

// name is both the starting path and the result; without a driver it changes only when a file is
// accepted.
bool openFileDialog(Form::Impl* form, std::string& name, std::string_view title, std::string_view filter) {
  Runtime& rt = Runtime::get();
  flushRecordFiles();  // as before a message box
  if (Driver* d = rt.driver()) return d->openFileDialog(name, std::string(rtrim(title)), std::string(rtrim(filter)));
  QString start;
  if (!isBlank(name)) start = QString::fromStdString(localPath(rtrim(name)));
  QFileDialog dialog(form ? form->root() : nullptr, toQt(rtrim(title)), start, qtFilter(filter));
  // The tree views adjusted below exist only in Qt's own dialog; a native one would have none to
  // find.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setViewMode(QFileDialog::Detail);
  dialog.resize(820, 480);
  // The date and type columns show their whole texts.
  for (QTreeView* v : dialog.findChildren<QTreeView*>())
    v->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString chosen = dialog.selectedFiles().first();
  if (chosen.isEmpty()) return false;
  name = fromQt(QDir::toNativeSeparators(chosen));
  return true;
}

namespace {

// Letters, digits, dots and hyphens only, so a port, path, user name or space makes the text fail.
// 253 is the longest DNS name.
bool isHostName(const QString& h) {
  if (h.isEmpty() || h.size() > 253) return false;
  for (QChar c : h)
    if (!(c.isLetterOrNumber() || c == '.' || c == '-')) return false;
  return true;
}

}  // namespace

// Only classifies the line and starts nothing; runCommand acts on the plan.
CommandPlan planCommand(std::string_view commandLine) {
  const QString cmd = toQt(trim(commandLine));
  CommandPlan plan;
  // A web address anywhere in the line ("cmd /c start "..." "https://...") opens in the browser.
  for (const char* scheme : {"https://", "http://"}) {
    int at = int(cmd.indexOf(scheme, 0, Qt::CaseInsensitive));
    if (at < 0) continue;
    int end = at;
    while (end < cmd.size() && cmd[end] != '"' && !cmd[end].isSpace()) ++end;
    QUrl url(cmd.mid(at, end - at), QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == "http" || url.scheme() == "https") && !url.host().isEmpty()) {
      plan.kind = CommandPlan::OpenUrl;
      plan.target = url.toString().toStdString();
    }
    // Once a scheme is found the search ends, even if the address was rejected: the line is not
    // tried as a browser or support tool call.
    return plan;
  }
  // The browser started by its path with a host name.
  int ie = int(cmd.indexOf("IEXPLORE.EXE", 0, Qt::CaseInsensitive));
  if (ie >= 0) {
    // 12 is the length of "IEXPLORE.EXE"; what follows is the host, with or without quotes. The
    // size test keeps a lone quote from counting as a pair.
    QString host = cmd.mid(ie + 12).trimmed();
    if (host.startsWith('"') && host.endsWith('"') && host.size() >= 2) host = host.mid(1, host.size() - 2);
    if (isHostName(host)) {
      plan.kind = CommandPlan::OpenUrl;
      plan.target = "https://" + host.toStdString();
    }
    return plan;
  }
  if (cmd.contains("Remota.exe", Qt::CaseInsensitive)) plan.kind = CommandPlan::SupportTool;
  return plan;
}

// The command line itself is never executed: it only selects an address to open or the configured
// tool. windowMode matters only to the driver.
void runCommand(std::string_view commandLine, int windowMode) {
  Runtime& rt = Runtime::get();
  if (Driver* d = rt.driver()) {
    d->commandRun(std::string(rtrim(commandLine)), windowMode);
    return;
  }
  const CommandPlan plan = planCommand(commandLine);
  switch (plan.kind) {
    case CommandPlan::OpenUrl: QDesktopServices::openUrl(QUrl(QString::fromStdString(plan.target))); return;
    case CommandPlan::SupportTool: {
      const char* tool = std::getenv("VLM_SUPPORT_TOOL");
      // The tool's path comes from the environment and it gets no arguments, so nothing from the
      // command line reaches it. Started detached, it outlives this program.
      if (tool && *tool && QFileInfo(tool).isExecutable()) QProcess::startDetached(QString::fromLocal8Bit(tool), {});
      else std::fprintf(stderr, "RunCommand: support tool not configured (VLM_SUPPORT_TOOL)\n");
      return;
    }
    case CommandPlan::Refused:
      std::fprintf(stderr, "RunCommand: not run: %s\n", utf8(trim(commandLine)).c_str());
      return;
  }
}

}  // namespace vlm::forms
