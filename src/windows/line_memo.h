// A read-only memo of lines that keeps only the newest ones. Lines wait and
// reach the widget once per frame, so a burst costs one append, not one
// per line.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <deque>

class QTimer;

namespace orvanta {

class LineMemo : public QPlainTextEdit {
  Q_OBJECT
 public:
  LineMemo(int maxLines, QWidget* parent);

  void AddLine(const QString& line);
  // Every line kept, the waiting ones included.
  QStringList Lines();
  void Clear();
  int MaxLines() const { return maxLines_; }

 private:
  void Flush();

  int maxLines_;
  std::deque<QString> pending_;
  QTimer* flushTimer_;
};

}  // namespace orvanta
