// The window, built as a module that uniscan loads only when it shows the
// window, so that batch runs start without the windowing libraries.
#include "mychart.h"

#include <QApplication>

extern "C" __attribute__((visibility("default"))) int uniscan_window_main(int* argc, char* argv[]) {
  QApplication application(*argc, argv);
  TForm1 Form1;
  Form1.show();
  return application.exec();
}
