// mapdemo: a program with one window that holds the map control, made by its
// class identifier through the registry file and the control library. It
// quits cleanly on window close, SIGINT and SIGTERM: the control's shutdown
// runs, so the session log gets its footer and the objects of the map are
// saved. When the control cannot be made it says why and exits with 1.
//
//   mapdemo                the control on its start-up map
//   mapdemo --replay FILE  and the session log FILE played back, as if chosen
//                          with the play button (its confirmation shows)
#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "activex/container/com_runtime.h"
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
  const QStringList args = app.arguments();
  if (const qsizetype at = args.indexOf("--replay"); at >= 0) {
    if (at + 1 >= args.size()) {
      std::fprintf(stderr, "mapdemo: --replay needs a session log\n");
      return 2;
    }
    // The control reads it when it starts: the host has no other way in.
    qputenv("ORVANTA_REPLAY_FILE", args[at + 1].toLocal8Bit());
  }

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
      // exit, not quit: it also ends a message box shown before the main loop.
      QApplication::exit(0);
    });
  }

  auto form = std::make_unique<orvanta::TForm1>();
  const std::string failure = form->CreateActiveFormX();
  if (!failure.empty()) {
    std::fprintf(stderr, "mapdemo: %s\n", failure.c_str());
    QMessageBox::critical(nullptr, "Orvanta ActiveX demo", QString::fromStdString(failure));
    return 1;
  }
  form->show();
  int rc = app.exec();
  form.reset();  // the control's shutdown runs here, inside the application
  orvanta::com::CoFreeUnusedLibraries();
  return rc;
}
