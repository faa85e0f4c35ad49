// The browse dialog of the window: picks one existing file of any name.
#pragma once

#include <QFileDialog>
#include <QString>

class QHideEvent;
class QShowEvent;

class OpenDialog : public QFileDialog {
  Q_OBJECT

 public:
  explicit OpenDialog(QWidget* parent);

  // Shows the dialog in the folder of the file chosen last in this run
  // (at first, the current folder) and gives the chosen file's full path,
  // or an empty text when the user cancels.
  QString choose_file();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void fit_columns();
  void close_completer_lists();

  QString last_folder_;
  bool columns_follow_folders_ = false;
};
