#include "channels/record_thread.h"

#include <QMetaObject>

namespace orvanta {

RecordThread::RecordThread() : context_(new QObject) {
  thread_.setObjectName("records");
  context_->moveToThread(&thread_);
  QObject::connect(&thread_, &QThread::finished, context_, &QObject::deleteLater);
  thread_.start();
}

RecordThread::~RecordThread() {
  thread_.quit();
  thread_.wait();
}

void RecordThread::Post(std::function<void()> task) {
  QMetaObject::invokeMethod(context_, std::move(task), Qt::QueuedConnection);
}

void RecordThread::RunAndWait(const std::function<void()>& task) {
  QMetaObject::invokeMethod(context_, task, Qt::BlockingQueuedConnection);
}

}  // namespace orvanta
