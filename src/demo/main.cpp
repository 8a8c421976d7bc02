// mapdemo: a program with one window that holds the map control. It quits
// cleanly on window close, SIGINT and SIGTERM: the control's shutdown runs, so
// the session log gets its footer and the objects of the map are saved.
#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "main_form.h"

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
  char c = 1;
  [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &c, 1);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName("mapdemo");

  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
      char c;
      [[maybe_unused]] ssize_t n = ::read(signalPipe[0], &c, 1);
      QApplication::quit();
    });
  }

  auto form = std::make_unique<orvanta::TForm1>();
  form->show();
  int rc = app.exec();
  form.reset();  // the control's shutdown runs here, inside the application
  return rc;
}
