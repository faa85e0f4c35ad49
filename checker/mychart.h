// The checker's window: a bar chart of the 256 byte counts of a file and
// the chi-square statistic of the counts.
#pragma once

#include "chisquare.h"
#include "ui_mychart.h"

#include <QWidget>

class QBarSeries;
class QBarSet;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QValueAxis;
class OpenDialog;

// The components of the stored layout (Chart1, Button1, CInBrowseBtn,
// InFileName, Label2, Label3, Label5, Shape1, Shape2, Button2) are the
// fields of Ui::TForm1; the ones the layout cannot hold are added here.
class TForm1 : public QWidget, public Ui::TForm1 {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  QBarSeries* Series1;  // the 256 counts, bar k at X = k
  OpenDialog* OpenDlg;

 public slots:
  void Button1Click();  // Start: count, draw, show the statistic
  void CInBrowseBtnClick();
  void Button2Click();  // Close

 protected:
  // Every error of a run ends here, its text ending in a full stop.
  virtual void report_error(const QString& message);

  // A file dropped anywhere on the window becomes the file to check.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void check_file();
  void show_counts(const uniscan::CounterTable& byte_counts);
  void fit_plot_area();
  void show_statistic(const QString& text);

  QBarSet* bars_;
  QValueAxis* byte_axis_;
  QValueAxis* count_axis_;
};
