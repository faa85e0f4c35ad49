#include "mychart.h"

#include "open_dialog.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDropEvent>
#include <QFile>
#include <QGraphicsLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QStyle>
#include <QUrl>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

const QColor plot_area_colour(255, 255, 128);  // 8454143: light yellow
constexpr int font_pixels = 11;

// 256 bars of 2 pixels each: a 1-pixel bar and a 1-pixel gap, so every bar
// is one sharp line rather than a smear of grey.
constexpr qreal plot_width = 512;
constexpr qreal bar_width = 0.5;
// Bar k spans [k - 0.25, k + 0.25]: the axis starts at the first bar's edge.
constexpr qreal first_byte_position = -bar_width / 2;

QFont chart_font() {
  QFont font("DejaVu Sans");
  font.setPixelSize(font_pixels);
  return font;
}

// A step of 1, 2 or 5 times a power of ten giving at most 8 steps up to
// `highest`; counts are whole, so never less than 1.
qreal count_step(std::uint64_t highest) {
  qreal step = 1;
  for (qreal power = 1;; power *= 10) {
    for (qreal factor : {1.0, 2.0, 5.0}) {
      step = factor * power;
      if (static_cast<qreal>(highest) <= 8 * step) return step;
    }
  }
}

// Disables Start and shows the wait cursor for the length of a run, and
// undoes both however the run ends.
class RunInProgress {
 public:
  explicit RunInProgress(QWidget* start) : start_(start) {
    start_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~RunInProgress() {
    QApplication::restoreOverrideCursor();
    start_->setEnabled(true);
  }
  RunInProgress(const RunInProgress&) = delete;
  RunInProgress& operator=(const RunInProgress&) = delete;

 private:
  QWidget* start_;
};

// The first local file of a drop; web addresses and the like are no files
// to count, and of several files the first is checked.
QString dropped_file(const QMimeData* data) {
  if (data != nullptr)
    for (const QUrl& url : data->urls())
      if (url.isLocalFile() && !url.toLocalFile().isEmpty()) return url.toLocalFile();
  return {};
}

// Entering the window and moving over it take the same drags: those
// carrying a file.
void accept_file_drag(QDragMoveEvent* event) {
  if (!dropped_file(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  move(240, 126);  // the layout gives the position of the frame
  CInBrowseBtn->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  for (QLabel* label : {Label2, Label3, Label5}) {
    label->ensurePolished();
    label->adjustSize();
  }

  // Data and series.
  bars_ = new QBarSet("Bar");
  bars_->setColor(Qt::black);
  bars_->setPen(Qt::NoPen);
  Series1 = new QBarSeries;
  Series1->setBarWidth(bar_width);
  Series1->setLabelsVisible(false);
  Series1->append(bars_);

  // Chart.
  auto* chart = new QChart;
  chart->addSeries(Series1);
  chart->legend()->hide();
  chart->setBackgroundBrush(Qt::white);
  chart->setBackgroundRoundness(0);
  chart->setDropShadowEnabled(false);
  chart->setPlotAreaBackgroundBrush(plot_area_colour);
  chart->setPlotAreaBackgroundVisible(true);

  // Axes: byte values along the bottom, counts up the left.
  byte_axis_ = new QValueAxis;
  byte_axis_->setRange(first_byte_position, first_byte_position + 256);
  byte_axis_->setTickType(QValueAxis::TicksDynamic);
  byte_axis_->setTickAnchor(0);
  byte_axis_->setTickInterval(32);
  byte_axis_->setLabelFormat("%.0f");
  count_axis_ = new QValueAxis;
  count_axis_->setLabelFormat("%.0f");
  for (QValueAxis* axis : {byte_axis_, count_axis_}) {
    axis->setLabelsFont(chart_font());
    axis->setGridLineVisible(false);
  }
  chart->addAxis(byte_axis_, Qt::AlignBottom);
  chart->addAxis(count_axis_, Qt::AlignLeft);
  Series1->attachAxis(byte_axis_);
  Series1->attachAxis(count_axis_);

  // View. It gives up the empty chart it was made with: delete that.
  std::unique_ptr<QChart> empty_chart(Chart1->chart());
  Chart1->setChart(chart);
  Chart1->setBackgroundBrush(Qt::white);
  chart->resize(Chart1->size());
  show_counts(uniscan::CounterTable{});

  OpenDlg = new OpenDialog(this);

  // The chart view would swallow a dropped file and the edit box would
  // take it as the text of its address: leave drops to the window, which
  // puts in the path.
  setAcceptDrops(true);
  for (QWidget* other :
       {static_cast<QWidget*>(Chart1), Chart1->viewport(), static_cast<QWidget*>(InFileName)})
    other->setAcceptDrops(false);
}

TForm1::~TForm1() = default;

void TForm1::Button1Click() {
  std::optional<QString> failure;
  {
    RunInProgress run(Button1);
    try {
      check_file();
    } catch (const std::exception& error) {
      failure = QString::fromLocal8Bit(uniscan::with_full_stop(error.what()));
    }
  }
  if (failure) report_error(*failure);
}

// Each step replaces what it shows only once it has succeeded: a file that
// cannot be read leaves chart and text alone, an empty one leaves the text.
void TForm1::check_file() {
  const uniscan::ByteHistogram histogram =
      uniscan::count_bytes(QFile::encodeName(InFileName->text()).toStdString());
  show_counts(histogram.byte_counts);
  show_statistic(QString::fromStdString(uniscan::statistic_text(histogram)));
}

void TForm1::show_counts(const uniscan::CounterTable& byte_counts) {
  QList<qreal> heights;
  heights.reserve(static_cast<qsizetype>(byte_counts.size()));
  for (std::uint64_t count : byte_counts) heights.append(static_cast<qreal>(count));
  bars_->remove(0, bars_->count());
  bars_->append(heights);

  const std::uint64_t highest =
      std::max<std::uint64_t>(1, *std::max_element(byte_counts.begin(), byte_counts.end()));
  const qreal step = count_step(highest);
  const qreal steps = std::ceil(static_cast<qreal>(highest) / step);
  count_axis_->setRange(0, steps * step);
  count_axis_->setTickCount(static_cast<int>(steps) + 1);
  fit_plot_area();
}

// The width the layout gives the plot depends on the widest count label;
// whatever it gives beyond plot_width goes to the margins, half each side.
void TForm1::fit_plot_area() {
  QChart* chart = Chart1->chart();
  chart->setContentsMargins(0, 0, 0, 0);
  chart->layout()->activate();
  const qreal half_surplus = std::max<qreal>(0, chart->plotArea().width() - plot_width) / 2;
  chart->setContentsMargins(half_surplus, 0, half_surplus, 0);
  chart->layout()->activate();
}

void TForm1::show_statistic(const QString& text) {
  Label2->setText(text);
  Label2->adjustSize();
}

void TForm1::CInBrowseBtnClick() {
  if (const QString chosen = OpenDlg->choose_file(); !chosen.isEmpty()) InFileName->setText(chosen);
}

void TForm1::Button2Click() { close(); }

void TForm1::dragEnterEvent(QDragEnterEvent* event) { accept_file_drag(event); }

void TForm1::dragMoveEvent(QDragMoveEvent* event) { accept_file_drag(event); }

void TForm1::dropEvent(QDropEvent* event) {
  const QString file = dropped_file(event->mimeData());
  if (file.isEmpty()) return;
  InFileName->setText(file);
  event->acceptProposedAction();
}

void TForm1::report_error(const QString& message) {
  QMessageBox::critical(this, "uniscan", message);
}
