#include "windows/line_memo.h"

#include <QTimer>
#include <iterator>

namespace orvanta {

LineMemo::LineMemo(int maxLines, QWidget* parent)
    : QPlainTextEdit(parent), maxLines_(maxLines), flushTimer_(new QTimer(this)) {
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setMaximumBlockCount(maxLines);
  flushTimer_->setSingleShot(true);
  flushTimer_->setInterval(16);
  connect(flushTimer_, &QTimer::timeout, this, &LineMemo::Flush);
}

void LineMemo::AddLine(const QString& line) {
  pending_.push_back(line);
  if (pending_.size() > static_cast<size_t>(maxLines_)) pending_.pop_front();
  if (!flushTimer_->isActive()) flushTimer_->start();
}

void LineMemo::Flush() {
  if (pending_.empty()) return;
  QString text = pending_.front();
  for (auto line = std::next(pending_.begin()); line != pending_.end(); ++line) text += '\n' + *line;
  pending_.clear();
  appendPlainText(text);
}

QStringList LineMemo::Lines() {
  Flush();
  if (document()->isEmpty()) return {};
  return toPlainText().split('\n');
}

void LineMemo::Clear() {
  pending_.clear();
  clear();
}

}  // namespace orvanta
