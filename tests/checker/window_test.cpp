// The window: Start, browse, Close and the error reports, on small files.

#include "byte_counts.h"
#include "mychart.h"
#include "open_dialog.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <clocale>
#include <functional>

namespace {

using uniscan::CounterTable;
using uniscan::test::counts_of;
using uniscan::test::each_value;
using uniscan::test::TempFolder;

// The window with its error box replaced by a list of what it would say.
class ObservedForm : public TForm1 {
 public:
  // Each message the window would have shown in its error box, in the order given. Tests compare
  // the whole list, so an extra or a missing report fails them.
  QStringList reports;

 protected:
  // Overrides the window's reporting so the tests read the messages from this list instead of a
  // box.
  void report_error(const QString& message) override { reports.append(message); }
};

// Returns the chart's bar heights in order. It leaves the vector empty unless the series holds
// exactly one bar set, so a chart with no set or several sets fails any comparison with a
// non-empty table.
std::vector<qreal> shown_bars(const TForm1& form) {
  std::vector<qreal> heights;
  const QList<QBarSet*> sets = form.Series1->barSets();
  if (sets.size() == 1)
    for (int k = 0; k < sets[0]->count(); ++k) heights.push_back(sets[0]->at(k));
  return heights;
}

// Copies the counts into qreal, so they compare element by element with shown_bars.
std::vector<qreal> as_bars(const CounterTable& counts) { return {counts.begin(), counts.end()}; }

// Drags `urls` to `at` in the window and drops them there, routed as Qt
// routes a real drag: to the innermost widget under the point that accepts
// drops. Tells whether the drop was taken.
bool drop_at(TForm1& form, QPoint at, const QList<QUrl>& urls) {
  // childAt gives the innermost visible child under the point, which is given in the form's
  // coordinates.
  QWidget* target = form.childAt(at);
  // Climbs to the nearest ancestor that accepts drops, and stops at the form itself.
  while (target != nullptr && target != &form && !target->acceptDrops())
    target = target->parentWidget();
  // If nothing on the way up takes drops, not even the form, the drop is refused, as a real drag
  // would be.
  if (target == nullptr || !target->acceptDrops()) return false;
  // Events carry positions in the target's own coordinates.
  const QPointF there = target->mapFrom(&form, at);
  QMimeData data;
  data.setUrls(urls);
  // File managers add the addresses as plain text too.
  QStringList addresses;
  for (const QUrl& url : urls) addresses.append(url.toString());
  data.setText(addresses.join('\n'));
  // The drop follows only an accepted enter event, which is the order Qt keeps for a real drag.
  QDragEnterEvent enter(there.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(there, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  // An accepted drop means the target took the data.
  return drop.isAccepted();
}

class CheckerWindow : public ::testing::Test {
 protected:
  // Writes the content under the name in the temporary folder, puts its full path in the name box
  // and presses Start.
  void start_on(const std::string& name, std::string_view content) {
    form.InFileName->setText(QString::fromStdString(folder.write(name, content).string()));
    form.Button1->click();
  }

  // Declared before form, so the folder is made before the window and removed after it.
  TempFolder folder;
  ObservedForm form;
};

TEST_F(CheckerWindow, StartShowsCountsAndStatistic) {
  // The expected texts fit the sum over all 256 byte values of (count − n/256)² ÷ (n/256), where n
  // is the file's length. One byte gives (255/256)²·256 + 255·(1/256) = 254 + 1 = 255, and 100
  // equal bytes give 25600 − 200 + 100 = 25500. Each value once gives 0. Values 0 to 127 give
  // 128·0.5 + 128·0.5 = 128.
  const struct {
    const char* name;
    std::string content;
    const char* text;
  } cases[] = {
      {"one byte", "a", "255"},
      {"100 equal bytes", std::string(100, 'a'), "2.55E4"},
      {"each value once", each_value(0, 255), "0"},
      {"values 0 to 127 once", each_value(0, 127), "128"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case reuses one file name, so each run overwrites the previous file and counts only
    // its own content.
    start_on("input.bin", c.content);
    EXPECT_EQ(shown_bars(form), as_bars(counts_of(c.content)));
    EXPECT_EQ(form.Label2->text(), c.text);
    // After each run, Start is enabled again and no wait cursor is left behind.
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  // None of the runs may report; on failure the collected messages are printed.
  EXPECT_TRUE(form.reports.isEmpty()) << form.reports.join('\n').toStdString();
}

TEST_F(CheckerWindow, EmptyFileShowsZeroBarsAndKeepsTheText) {
  // A first run leaves "255" shown, so the checks below can tell a kept text from a cleared one.
  start_on("one.bin", "a");
  start_on("empty.bin", "");
  // The bars fall to zero while the statistic text keeps the earlier run's value.
  EXPECT_EQ(shown_bars(form), as_bars(CounterTable{}));
  EXPECT_EQ(form.Label2->text(), "255");
  // Zero bytes give exactly one report and no new text.
  EXPECT_EQ(form.reports, QStringList{"Invalid floating point operation."});
  EXPECT_TRUE(form.Button1->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CheckerWindow, FileThatCannotBeOpenedChangesNothing) {
  // A successful run first, whose bars and text must survive every failed open below.
  start_on("one.bin", "a");
  const struct {
    QString name;
    const char* report;
  } cases[] = {
      {QString::fromStdString((folder / "missing.bin").string()), "File not found."},
      {QString::fromStdString((folder / "no-folder" / "x.bin").string()), "Invalid filename."},
      {QString::fromStdString(folder.path().string()), "I/O error 21."},
  };
  for (const auto& c : cases) {
    // Cleared per case, so the list holds only that case's report.
    form.reports.clear();
    form.InFileName->setText(c.name);
    form.Button1->click();
    EXPECT_EQ(form.reports, QStringList{c.report});
    // The bars are still those of the one-byte run.
    EXPECT_EQ(shown_bars(form), as_bars(counts_of("a")));
    EXPECT_EQ(form.Label2->text(), "255");
    EXPECT_TRUE(form.Button1->isEnabled());
  }
}

TEST_F(CheckerWindow, NameIsTakenAsTypedAgainstTheCurrentFolder) {
  // Three equal bytes give 255·3 = 765 by the sum in the first test.
  folder.write("test2.txt", std::string(3, 'z'));
  const QString before = QDir::currentPath();
  // Relative names resolve against the process's current folder, here the temporary one.
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.path().string())));
  // Pressed without typing, Start reads the name box's initial text.
  form.Button1->click();  // the stored name, "test2.txt"
  // A leading space is not trimmed, so this name is not found.
  form.InFileName->setText(" test2.txt");
  form.Button1->click();
  // Restored before the checks, so later tests start in the folder they expect.
  QDir::setCurrent(before);
  EXPECT_EQ(form.Label2->text(), "765");
  // Only the second run reports, and the first run's text stays.
  EXPECT_EQ(form.reports, QStringList{"File not found."});
}

TEST_F(CheckerWindow, StartTwiceGivesTheSameResult) {
  // 10001 squares modulo 251 spread the values unevenly, so the statistic is not zero.
  const std::string content = uniscan::test::squares_mod_251(10001);
  start_on("input.bin", content);
  const auto first_bars = shown_bars(form);
  const QString first_text = form.Label2->text();
  // A second press on the same name must not add to the counts of the first.
  form.Button1->click();
  EXPECT_EQ(shown_bars(form), first_bars);
  EXPECT_EQ(shown_bars(form), as_bars(counts_of(content)));
  EXPECT_EQ(form.Label2->text(), first_text);
  EXPECT_EQ(first_text, "1.036E4");
}

TEST_F(CheckerWindow, DecimalSeparatorOfTheUsersLocale) {
  // Copied, because the string that setlocale returns may be overwritten by the next call.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
      << "de_DE.UTF-8 is not installed (scripts/bootstrap generates it)";
  start_on("input.bin", std::string(100, 'a'));
  // Restored before the check, so a failure cannot leave the German numeric locale in place for
  // later tests.
  std::setlocale(LC_NUMERIC, before.c_str());
  // With a comma as the separator, the same 25500 as in the first test reads 2,55E4.
  EXPECT_EQ(form.Label2->text(), "2,55E4");
}

TEST_F(CheckerWindow, BrowseConfirmSetsTheFullPathCancelKeepsTheText) {
  const QString chosen = QString::fromStdString(folder.write("chosen.bin", "x").string());
  // The single shot fires inside the dialog's modal loop. The click below enters that loop and
  // returns only when the dialog closes.
  QTimer::singleShot(0, form.OpenDlg, [&] {
    form.OpenDlg->selectFile(chosen);
    static_cast<QDialog*>(form.OpenDlg)->accept();  // public there
  });
  form.CInBrowseBtn->click();
  EXPECT_EQ(form.InFileName->text(), chosen);

  form.InFileName->setText("typed.txt");
  // Rejecting the dialog leaves the typed name as it was.
  QTimer::singleShot(0, form.OpenDlg, [&] { form.OpenDlg->reject(); });
  form.CInBrowseBtn->click();
  EXPECT_EQ(form.InFileName->text(), "typed.txt");
}

// Runs `while_open` once the browse dialog is up, then closes it with
// `closing` unless that is empty; gives InFileName's text afterwards.
QString browse(TForm1& form, const std::function<void()>& while_open,
               const std::function<void()>& closing = {}) {
  // The lambda captures both functions by reference. They stay alive because the click below
  // returns only after the dialog is closed.
  QTimer::singleShot(0, form.OpenDlg, [&] {
    while_open();
    if (closing) closing();
  });
  // Never hang: a dialog or message box still open after a while fails
  // the test and is closed.
  QTimer watchdog;
  // The timer repeats every 10 s, so a second modal window left open is closed as well.
  watchdog.setInterval(10000);
  QObject::connect(&watchdog, &QTimer::timeout, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      ADD_FAILURE() << "still open: " << modal->metaObject()->className();
      modal->close();
    }
  });
  watchdog.start();
  // Blocks until the dialog closes.
  form.CInBrowseBtn->click();
  return form.InFileName->text();
}

// Finds the dialog's name field by the object name Qt's own file dialog gives it. The result is
// null if there is no such child.
QLineEdit* name_box_of(TForm1& form) { return form.OpenDlg->findChild<QLineEdit*>("fileNameEdit"); }

// Types the full path of `file` into the open dialog's name box. (Qt's
// selectFile leaves alone a name box that has the focus.)
void type_file(TForm1& form, const QString& file) {
  QLineEdit* name_box = name_box_of(form);
  ASSERT_NE(name_box, nullptr);
  name_box->setText(file);
  // Confirms the dialog took the typed path as its selection before it is accepted.
  EXPECT_EQ(form.OpenDlg->selectedFiles(), QStringList{file});
}

void accept_dialog(TForm1& form) {
  static_cast<QDialog*>(form.OpenDlg)->accept();  // public there
}

QString in_folder(const std::filesystem::path& folder) {
  return QString::fromStdString(folder.string());
}

TEST_F(CheckerWindow, BrowseOpensInTheFolderOfTheLastChosenFile) {
  std::filesystem::create_directory(folder / "a");
  std::filesystem::create_directory(folder / "b");
  const QString in_a = QString::fromStdString(folder.write("a/in-a.bin", "x").string());
  const QString in_b = QString::fromStdString(folder.write("b/in-b.bin", "y").string());
  const QString folder_a = in_folder(folder / "a");
  const QString folder_b = in_folder(folder / "b");
  const struct {
    const char* name;
    QString opens_in;
    QString wander_to;  // the folder the user goes to before closing
    QString choose;     // empty: cancel
  } steps[] = {
      {"first browse: the current folder", QDir::currentPath(), folder_b, in_a},
      {"after a choice: its folder", folder_a, folder_b, ""},
      {"after a cancel: still the chosen file's folder", folder_a, folder_a, in_b},
      {"after another choice: its folder", folder_b, folder_a, ""},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    QString opened_in;
    // Records where the dialog opened, then moves to another folder before closing. The next
    // step's check then shows that only a chosen file's folder is remembered, not the last folder
    // visited.
    browse(form, [&] {
      opened_in = form.OpenDlg->directory().absolutePath();
      form.OpenDlg->setDirectory(step.wander_to);
      if (step.choose.isEmpty()) {
        form.OpenDlg->reject();
      } else {
        type_file(form, step.choose);
        accept_dialog(form);
      }
    });
    EXPECT_EQ(opened_in.toStdString(), QDir(step.opens_in).absolutePath().toStdString());
  }
  // The last choice, the file in b, is what the name box keeps.
  EXPECT_EQ(form.InFileName->text(), in_b);
}

// Every column of the detailed list shows its texts whole, side by side,
// in a dialog about 800 by 500.
TEST_F(CheckerWindow, BrowseShowsNamesSizesAndDatesInFull) {
  // A long name and a large size test that the name and size columns widen to fit.
  folder.write("a-ciphertext-with-a-long-descriptive-name.blk", std::string(123456, 'x'));
  folder.write("b.txt", "y");
  QSize size;
  QTreeView* details = nullptr;
  bool columns_fit = false;
  std::string widths;
  browse(
      form,
      [&] {
        size = form.OpenDlg->size();
        form.OpenDlg->setDirectory(in_folder(folder.path()));
        details = form.OpenDlg->findChild<QTreeView*>();
        if (details == nullptr) return;
        // qWaitFor retries this until it returns true, because the file list and the column widths
        // settle some time after setDirectory.
        const auto fit = [&] {
          int total = 0;
          widths.clear();
          for (int column = 0; column < details->header()->count(); ++column) {
            const int width = details->columnWidth(column);
            const int needed = static_cast<QAbstractItemView*>(details)->sizeHintForColumn(column);
            widths += std::to_string(width) + "/" + std::to_string(needed) + " ";
            // Stops at the first column narrower than its content, so widths lists the columns up
            // to that one.
            if (width < needed) return false;
            total += width;
          }
          // Both files must be listed and all columns together must fit the visible width, so no
          // horizontal scrolling hides any of them.
          return details->model()->rowCount(details->rootIndex()) == 2 &&
                 total <= details->viewport()->width();
        };
        columns_fit = QTest::qWaitFor(fit, 5000);
      },
      [&] { form.OpenDlg->reject(); });
  EXPECT_GE(size.width(), 800);
  EXPECT_GE(size.height(), 500);
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->header()->count(), 4);  // name, size, type, date
  EXPECT_TRUE(columns_fit) << "width/needed: " << widths;
}

// However the dialog is closed, the completer's list of names that typing
// a name opened goes with it and covers nothing of the window.
TEST_F(CheckerWindow, BrowseLeavesNoListOfNamesOverTheWindow) {
  const QString chosen = QString::fromStdString(folder.write("choice.bin", "x").string());
  folder.write("chosen.bin", "y");
  // Shown so that the completer's popup can become visible.
  form.show();
  // Finds the button with the given role in the dialog's button box, or null if there is none.
  const auto dialog_button = [&](QDialogButtonBox::ButtonRole role) {
    for (QAbstractButton* button : form.OpenDlg->findChild<QDialogButtonBox*>()->buttons())
      if (form.OpenDlg->findChild<QDialogButtonBox*>()->buttonRole(button) == role) return button;
    return static_cast<QAbstractButton*>(nullptr);
  };
  // Each closes the dialog while the list for "cho" is open.
  const struct {
    const char* name;
    std::function<void(QWidget* list)> close;
    QString text;  // of InFileName afterwards
  } cases[] = {
      {"Enter in the list",
       [](QWidget* list) {
         // Down moves to the first name in the list, expected to be choice.bin, and Return takes
         // it.
         QTest::keyClick(list, Qt::Key_Down);
         QTest::keyClick(list, Qt::Key_Return);
       },
       chosen},
      {"OK",
       [&](QWidget*) {
         name_box_of(form)->setText(chosen);
         dialog_button(QDialogButtonBox::AcceptRole)->click();
       },
       chosen},
      {"Cancel", [&](QWidget*) { dialog_button(QDialogButtonBox::RejectRole)->click(); },
       "typed.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form.InFileName->setText("typed.txt");
    QWidget* list = nullptr;
    const QString text = browse(form, [&] {
      form.OpenDlg->setDirectory(in_folder(folder.path()));
      QLineEdit* name_box = name_box_of(form);
      ASSERT_NE(name_box, nullptr);
      ASSERT_NE(name_box->completer(), nullptr);
      // Kept outside the lambda so its visibility can be checked after the dialog has gone.
      list = name_box->completer()->popup();
      // The folder's names arrive a little after the dialog opens.
      // Typing over the whole text, as a user does: an empty name
      // box would select the folder itself.
      ASSERT_TRUE(QTest::qWaitFor(
          [&] {
            // Selecting all and then typing replaces the whole text. A retry therefore types "cho"
            // again instead of appending to it.
            name_box->selectAll();
            QTest::keyClicks(name_box, "cho");
            return list->isVisible();
          },
          5000));
      c.close(list);
      if (form.OpenDlg->isVisible()) form.OpenDlg->reject();  // never hang on a failed close
    });
    EXPECT_EQ(text, c.text);
    ASSERT_NE(list, nullptr);
    QTest::qWait(50);  // anything Qt would still show, it shows now
    EXPECT_FALSE(list->isVisible());
    // No popup of any kind may stay active.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  }
}

TEST_F(CheckerWindow, DroppedFileBecomesTheFileToCheck) {
  const QString first = QString::fromStdString(folder.write("first.bin", "a").string());
  const QString second = QString::fromStdString(folder.write("second.bin", "b").string());
  // A non-local address, which must be skipped when a file follows it and refused when it stands
  // alone.
  const QUrl web("https://example.org/data.bin");
  form.show();  // lays out the chart's inner widgets
  // Points at the middle of each widget's rectangle.
  const QPoint on_chart = form.Chart1->geometry().center();
  const QPoint on_name = form.InFileName->geometry().center();
  const QPoint on_panel = form.Shape2->geometry().center();
  const struct {
    const char* name;
    QPoint at;
    QList<QUrl> urls;
    bool taken;
    QString text;  // of InFileName afterwards
  } cases[] = {
      {"file on the chart", on_chart, {QUrl::fromLocalFile(first)}, true, first},
      {"file on the name box: its path, not its address",
       on_name,
       {QUrl::fromLocalFile(first)},
       true,
       first},
      {"file on the result panel", on_panel, {QUrl::fromLocalFile(first)}, true, first},
      {"several files: the first",
       on_chart,
       {QUrl::fromLocalFile(second), QUrl::fromLocalFile(first)},
       true,
       second},
      {"web address before a file", on_chart, {web, QUrl::fromLocalFile(first)}, true, first},
      {"web address only", on_chart, {web}, false, "typed.txt"},
      {"web address on the name box", on_name, {web}, false, "typed.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset per case, so a refused drop shows up as the kept text.
    form.InFileName->setText("typed.txt");
    EXPECT_EQ(drop_at(form, c.at, c.urls), c.taken);
    EXPECT_EQ(form.InFileName->text().toStdString(), c.text.toStdString());
  }
  EXPECT_EQ(form.Label2->text(), "");  // a drop only names the file
}

TEST_F(CheckerWindow, EnterInTheNameBoxStartsARun) {
  // Return and the keypad's Enter must both start a run.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Enter");
    // Cleared so a text left from the previous round cannot pass the check.
    form.Label2->clear();
    form.InFileName->setText(
        QString::fromStdString(folder.write("input.bin", std::string(100, 'a')).string()));
    QTest::keyClick(form.InFileName, key);
    EXPECT_EQ(form.Label2->text(), "2.55E4");
    EXPECT_EQ(shown_bars(form), as_bars(counts_of(std::string(100, 'a'))));
    EXPECT_TRUE(form.Button1->isEnabled());
  }
  form.InFileName->setText(QString::fromStdString((folder / "missing.bin").string()));
  // A missing file entered by key reports the same message as through Start.
  QTest::keyClick(form.InFileName, Qt::Key_Return);
  EXPECT_EQ(form.reports, QStringList{"File not found."});
}

TEST_F(CheckerWindow, BrowseShowsEveryFile) {
  // One filter that matches every name.
  EXPECT_EQ(form.OpenDlg->nameFilters(), QStringList{"All Files (*)"});
}

TEST_F(CheckerWindow, CloseEndsTheMessageLoop) {
  form.show();
  // Queued, so Close acts inside the running loop that exec starts below.
  QTimer::singleShot(0, &form, [&] { form.Button2->click(); });
  // If Close does not end the loop, exec returns 99 after 10 s and the test fails instead of
  // hanging.
  QTimer::singleShot(10000, qApp, [] { QApplication::exit(99); });  // never hang
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(CheckerWindow, CaptionsFitTheirTextInACyrillicFont) {
  form.show();
  // A run fills Label2 with a real text, so its width is checked against actual content.
  start_on("input.bin", "a");
  for (QLabel* label : {form.Label2, form.Label3, form.Label5}) {
    SCOPED_TRACE(label->objectName().toStdString());
    EXPECT_EQ(QFontInfo(label->font()).family(), "DejaVu Sans");
    EXPECT_TRUE(label->font().bold());
    // Each label is at least as wide as its text in its own font, so none is clipped.
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
  }
  EXPECT_EQ(form.Label5->font().pixelSize(), 16);
  EXPECT_EQ(form.Label2->font().pixelSize(), 13);
  EXPECT_EQ(form.Button1->font().pixelSize(), 16);
  EXPECT_TRUE(QFontMetrics(form.Label5->font()).inFont(QChar(0x0417)));  // З
}

TEST_F(CheckerWindow, TabOrderIsChartStartNameClose) {
  // The list ends with Chart1 again, so the chain must close into a loop after the other three.
  const QWidget* expected[] = {form.Chart1, form.Button1, form.InFileName, form.Button2,
                               form.Chart1};
  QWidget* at = form.Chart1;
  for (std::size_t i = 1; i < std::size(expected); ++i) {
    at = at->nextInFocusChain();
    // Skips widgets that take no focus, hidden ones and any not placed directly on the form, such
    // as the chart's inner parts.
    while (at->focusPolicy() == Qt::NoFocus || !at->isVisibleTo(&form) ||
           at->parentWidget() != &form)
      at = at->nextInFocusChain();
    EXPECT_EQ(at, expected[i]) << at->objectName().toStdString();
  }
}

// The picture after a run, for a person to look at, and its bars checked
// to be sharp: each one pixel wide, pure black, one pixel apart.
TEST_F(CheckerWindow, ScreenshotShowsSharpBars) {
  form.show();
  // Counts of 8 for values 0 to 127 and 4 for values 128 to 255, so every bar reaches above height
  // 1.
  start_on("input.bin", each_value(0, 255, 4) + each_value(0, 127, 4));
  const QImage picture = form.grab().toImage();
  // Saved in the current folder for a person to look at.
  ASSERT_TRUE(picture.save(QDir::current().filePath("uniscan-window.png")));

  // A row low in the plot, where every bar stands: from the first bar on,
  // 256 pairs of one black and one light yellow column.
  const QPointF low = form.Chart1->chart()->mapToPosition(QPointF(0, 1), form.Series1);
  // mapToPosition gives the y of height 1 inside the chart view; adding the view's top turns it
  // into a row of the form's picture.
  const int row = form.Chart1->y() + static_cast<int>(low.y());
  int x = 0;
  while (x < picture.width() && picture.pixelColor(x, row) != Qt::black) ++x;
  // There must be room for 256 bars and their gaps, two columns each.
  ASSERT_LE(x + 512, picture.width());
  for (int bar = 0; bar < 256; ++bar, x += 2) {
    ASSERT_EQ(picture.pixelColor(x, row), QColor(Qt::black)) << "bar " << bar << " at x " << x;
    ASSERT_EQ(picture.pixelColor(x + 1, row), QColor(255, 255, 128)) << "gap after bar " << bar;
  }
}

}  // namespace
