/*
 * Lets an operator edit a table of TCP or UDP channels in a grid and writes it back to the file
 * chosen by Mode. Showing the dialog runs FormShow, which lays out the columns and has
 * cargaCanales fill them, so Mode must be set before that. The accept button sends the cells
 * through salvaCanales, whose result decides whether the dialog closes. Keys reach
 * StringGridCanalesKeyPress by two routes: the dialog's event filter while the grid has the focus,
 * and the delegate's while a cell editor is open.
 */
#include "windows/channel_dialog.h"

#include <cerrno>
#include <cstring>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>

#include "platform/message_box.h"
#include "platform/builtin_resources.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "platform/qt_text.h"
#include "tracking/channel_table.h"
#include "base/cp1252.h"

namespace orvanta {

namespace {

// Indexed by column in FormShow, so it needs an entry for each column of the widest layout; TCP
// uses the first two.
constexpr int kColumnWidths[] = {124, 85, 82};

// The character a key press types, as the grid's key filter sees it: Enter
// as CR, Backspace as BS; QChar(0) for keys that type nothing (cursor keys
// and shortcuts stay out of the filter's way).
QChar typedChar(const QKeyEvent& key) {
  if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) return QChar('\r');
  if (key.key() == Qt::Key_Backspace) return QChar('\b');
  // Tested after Enter and Backspace, so those two are still reported when Ctrl or Alt is held.
  if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return QChar(0);
  return key.text().isEmpty() ? QChar(0) : key.text().at(0);
}

}  // namespace

// Cell editors get the same key filter as the grid. The view installs the
// delegate as the editor's event filter, so the filter runs here, before the
// delegate's own handling of Enter.
class ChannelCellDelegate final : public QStyledItemDelegate {
 public:
  // The dialog is also the QObject parent: setItemDelegate takes no ownership, so this is what
  // gets the delegate deleted.
  explicit ChannelCellDelegate(TfrmTCPUDP* dialog) : QStyledItemDelegate(dialog), dialog_(dialog) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    editor_ = editor;
    return editor;
  }
  // The cell being edited, so a save takes what is typed but not yet entered.
  QWidget* openEditor() const { return editor_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const QChar typed = typedChar(*static_cast<QKeyEvent*>(event));
      if (!typed.isNull()) {
        // Commit comes before close because it reads the text from the editor. The key filter
        // below then moves the focus and clears the key, so the base class never sees this Enter.
        if (typed == QChar('\r')) {
          auto* editor = static_cast<QWidget*>(watched);
          emit commitData(editor);
          emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
        QChar key = typed;
        dialog_->StringGridCanalesKeyPress(key);
        if (key.isNull()) return true;
      }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
  }

 private:
  TfrmTCPUDP* dialog_;
  // Becomes null by itself when the view destroys the editor, so openEditor() gives no dangling
  // pointer. Mutable because createEditor is const.
  mutable QPointer<QWidget> editor_;
};

TfrmTCPUDP::TfrmTCPUDP(QWidget* owner, const FilePaths& paths) : QDialog(owner) {
  setObjectName("frmTCPUDP");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);  // no border icons
  setFixedSize(342, 346);
  TcpFile = paths.TcpChannelsFile;
  UdpFile = paths.UdpChannelsFile;

  lbltxt = new QLabel(this);
  lbltxt->setObjectName("lbltxt");
  lbltxt->setGeometry(8, 8, 326, 16);

  StringGridCanales = new QTableWidget(kChannelGridRows, 3, this);
  StringGridCanales->setObjectName("StringGridCanales");
  StringGridCanales->setGeometry(8, 30, 326, 250);
  StringGridCanales->verticalHeader()->hide();  // no fixed column
  StringGridCanales->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  StringGridCanales->verticalHeader()->setDefaultSectionSize(18);
  StringGridCanales->horizontalHeader()->setFixedHeight(18);
  StringGridCanales->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  StringGridCanales->setEditTriggers(QAbstractItemView::AllEditTriggers);
  StringGridCanales->setItemDelegate(new ChannelCellDelegate(this));
  // Catches keys pressed while no editor is open, so a refused key can't start an edit either.
  StringGridCanales->installEventFilter(this);

  Shape1 = new QFrame(this);
  Shape1->setObjectName("Shape1");
  Shape1->setFrameShape(QFrame::HLine);
  Shape1->setGeometry(0, 290, 342, 1);

  aceptarBtn = new QToolButton(this);
  aceptarBtn->setObjectName("aceptarBtn");
  aceptarBtn->setAutoRaise(true);
  aceptarBtn->setGeometry(290, 300, 43, 35);
  aceptarBtn->setIcon(TransparentPixmap(BuiltinBitmap("BTN_ACCEPT")));
  aceptarBtn->setIconSize(QSize(32, 32));
  aceptarBtn->setToolTip("Accept");
  connect(aceptarBtn, &QToolButton::clicked, this, &TfrmTCPUDP::aceptarBtnClick);
}

void TfrmTCPUDP::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for instance on restoring a minimised
  // window. Loading again then would throw away edits not yet saved.
  if (!event->spontaneous()) {
    // For an owner window at (100, 100) sized 1000 x 700 the centre is (599, 449); less this
    // dialog's own centre (170, 172), it moves to (429, 277).
    if (QWidget* owner = parentWidget()) move(owner->window()->geometry().center() - rect().center());
    FormShow();
  }
}

void TfrmTCPUDP::FormShow() {
  lbltxt->setText("Available communication channels: ");
  if (Mode == 2) {
    setWindowTitle("UDP Configuration");
    // Set before the labels, which go only to existing columns, and before cargaCanales, which
    // reads the count back.
    StringGridCanales->setColumnCount(3);
    StringGridCanales->setHorizontalHeaderLabels({"IP", "Local Port", "Remote Port"});
  } else {
    setWindowTitle("TCP Configuration");
    StringGridCanales->setColumnCount(2);
    StringGridCanales->setHorizontalHeaderLabels({"Host IP", "Remote Port"});
  }
  for (int c = 0; c < StringGridCanales->columnCount(); ++c) StringGridCanales->setColumnWidth(c, kColumnWidths[c]);
  cargaCanales();
}

void TfrmTCPUDP::cargaCanales() {
  const ChannelKind kind = Mode == 2 ? ChannelKind::Udp : ChannelKind::Tcp;
  StringGridCanales->clearContents();
  StringGridCanales->setRowCount(kChannelGridRows);
  std::vector<ChannelRow> rows;
  std::vector<std::string> lines;
  if (fileExists(file())) {
    if (readTextLines(file(), lines)) rows = ChannelRowsFrom(lines, kind);
  } else {
    // Only a missing file gets the placeholder row.
    rows.push_back(ChannelPlaceholderRow(kind));
  }
  const int columns = StringGridCanales->columnCount();
  // Fields beyond the visible columns are dropped, and cells without a field get no item at all.
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < columns && c < static_cast<int>(rows[r].size()); ++c)
      StringGridCanales->setItem(r, c, new QTableWidgetItem(toQString(rows[r][c])));
}

TfrmTCPUDP::SaveResult TfrmTCPUDP::salvaCanales() {
  auto* delegate = static_cast<ChannelCellDelegate*>(StringGridCanales->itemDelegate());
  // Clicking a QToolButton doesn't take the focus, so an editor may still be open here; its text
  // must be in the table before the cells are read.
  if (QWidget* editor = delegate->openEditor()) emit delegate->commitData(editor);

  const ChannelKind kind = Mode == 2 ? ChannelKind::Udp : ChannelKind::Tcp;
  const int columns = StringGridCanales->columnCount();
  std::vector<ChannelRow> rows(static_cast<std::size_t>(StringGridCanales->rowCount()));
  for (int r = 0; r < StringGridCanales->rowCount(); ++r) {
    for (int c = 0; c < columns; ++c) {
      const QTableWidgetItem* item = StringGridCanales->item(r, c);
      // A cell that was never filled has no item and counts as empty text. Blank rows are passed
      // on too, so row positions match the grid.
      rows[r].push_back(item ? fromQString(item->text()) : std::string());
    }
  }
  const ChannelSave save = ChannelLinesFromRows(rows, kind);
  // One reserved port refuses the whole table, before the file is touched.
  if (save.reservedPort) {
    ShowMessageBox(kReservedPortsMessage, mkInformation);
    return SaveResult::Refused;
  }
  // Replaced as a whole, never left half-written.
  if (writeTextLines(file(), save.lines)) return SaveResult::Saved;
  // Read before the calls below, which could change errno.
  const std::string reason = std::strerror(errno);
  ShowMessageBox("The channels can\xB4t be saved:\r" + cp1252::shownName(file()) + "\r" + reason, mkError);
  return SaveResult::WriteFailed;
}

void TfrmTCPUDP::aceptarBtnClick() {
  // A refused port closes all the same; rows that could not be written stay
  // on screen, so nothing the operator typed is lost.
  if (salvaCanales() == SaveResult::WriteFailed) return;
  accept();
}

void TfrmTCPUDP::StringGridCanalesKeyPress(QChar& key) {
  if (key == QChar('\r')) {
    focusNextPrevChild(true);
    key = QChar(0);
    return;
  }
  const bool digit = key >= QChar('0') && key <= QChar('9');
  // With no current cell currentColumn() is -1, so "." is refused then as well. Each key is judged
  // alone, not the text it would produce.
  const bool passes = key == QChar('\b') || digit || (StringGridCanales->currentColumn() == 0 && key == QChar('.'));
  if (!passes) key = QChar(0);
}

bool TfrmTCPUDP::eventFilter(QObject* watched, QEvent* event) {
  if (watched == StringGridCanales && event->type() == QEvent::KeyPress) {
    QChar key = typedChar(*static_cast<QKeyEvent*>(event));
    if (!key.isNull()) {
      StringGridCanalesKeyPress(key);
      // Returning true swallows the key; one that passes goes on to the grid, where it can open an
      // editor.
      if (key.isNull()) return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace orvanta
