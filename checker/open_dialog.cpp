#include "open_dialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>

#include <algorithm>

namespace {

// Room for a long name beside its size, type and date.
constexpr int dialog_width = 800;
constexpr int dialog_height = 500;

}  // namespace

OpenDialog::OpenDialog(QWidget* parent) : QFileDialog(parent) {
  // "*" is every file here; "*.*" would hide names without a dot.
  setNameFilter("All Files (*)");
  setFileMode(QFileDialog::ExistingFile);
  resize(dialog_width, dialog_height);
}

QString OpenDialog::choose_file() {
  // Not the folder that Qt remembers from an earlier run: each run starts
  // where the user started it.
  setDirectory(last_folder_.isEmpty() ? QDir::currentPath() : last_folder_);
  if (exec() != QDialog::Accepted || selectedFiles().isEmpty()) return {};
  const QString chosen = selectedFiles().constFirst();
  last_folder_ = QFileInfo(chosen).absolutePath();
  return chosen;
}

// The dialog's own widgets exist only when it is shown as itself rather
// than as the desktop's native dialog, so they are looked after from here.
void OpenDialog::showEvent(QShowEvent* event) {
  QFileDialog::showEvent(event);
  auto* details = findChild<QTreeView*>();
  if (details != nullptr && !columns_follow_folders_) {
    // Entries arrive after the folder is shown; fit them once they are in.
    if (auto* files = qobject_cast<QFileSystemModel*>(details->model()))
      connect(files, &QFileSystemModel::directoryLoaded, this, &OpenDialog::fit_columns);
    columns_follow_folders_ = true;
  }
  fit_columns();
}

// Sizes, types and dates get the width their texts need, names the rest
// of the view, or more where a name is longer.
void OpenDialog::fit_columns() {
  auto* details = findChild<QTreeView*>();
  if (details == nullptr || details->header()->count() == 0) return;
  int others = 0;
  for (int column = 1; column < details->header()->count(); ++column) {
    if (details->isColumnHidden(column)) continue;
    details->resizeColumnToContents(column);
    others += details->columnWidth(column);
  }
  const int needed = static_cast<QAbstractItemView*>(details)->sizeHintForColumn(0);
  details->setColumnWidth(0, std::max(needed, details->viewport()->width() - others));
}

// Enter in the completer's list of names accepts the dialog, but Qt leaves
// the list open over the window; it closes with the dialog.
void OpenDialog::hideEvent(QHideEvent* event) {
  QFileDialog::hideEvent(event);
  close_completer_lists();
}

void OpenDialog::close_completer_lists() {
  for (QLineEdit* edit : findChildren<QLineEdit*>())
    if (QCompleter* completer = edit->completer();
        completer != nullptr && completer->popup() != nullptr)
      completer->popup()->hide();
}
