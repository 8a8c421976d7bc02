/*
 * Lets the operator filter, sort and pick from a list of objects, and leaves the pick in
 * FoundName, empty for none. Clicks, row changes and Enter go through gridObjetosSelectCell, which
 * sets the name, the label and the accept button together. The filter and the headings change the
 * model and then call KeepChoice, which looks the chosen object up by type and ID, since its row
 * number may have changed. choosing_ mutes the row signal while KeepChoice moves the current cell.
 */
#include "windows/find_dialog.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include "windows/find_objects_model.h"
#include "platform/qt_text.h"

namespace orvanta {

namespace {
constexpr int kRowHeight = 16;
// Together 334 of the grid's 350 pixels, leaving 16 beside the columns for the vertical scroll
// bar, which is always shown.
constexpr int kColumnWidths[] = {206, 64, 64};
constexpr const char* kSelectedText = "Selected object: ";
}  // namespace

TfrmdialogFind::TfrmdialogFind(QWidget* owner, FindList objects)
    : SmallDialog(owner, 362, 302, "frmdialogFind") {
  lbltitle = addTitleStrip("lbltitle");

  edfilter = new QLineEdit(this);
  edfilter->setObjectName("edfilter");
  edfilter->setGeometry(6, 40, 350, 20);
  edfilter->setPlaceholderText("Filter by description, type or ID");
  edfilter->setClearButtonEnabled(true);

  model_ = new FindObjectsModel(std::move(objects), this);
  gridObjetos = new QTableView(this);
  gridObjetos->setObjectName("gridObjetos");
  gridObjetos->setGeometry(6, 64, 350, 192);
  gridObjetos->setModel(model_);
  gridObjetos->setFrameShape(QFrame::NoFrame);
  gridObjetos->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridObjetos->setSelectionMode(QAbstractItemView::SingleSelection);
  gridObjetos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gridObjetos->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  gridObjetos->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  gridObjetos->setWordWrap(false);
  QHeaderView* rows = gridObjetos->verticalHeader();
  rows->hide();
  rows->setMinimumSectionSize(kRowHeight);
  rows->setDefaultSectionSize(kRowHeight);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  // The headings: the grid's own, so that a click sorts. Until the first
  // click the rows keep the control's order.
  QHeaderView* headings = gridObjetos->horizontalHeader();
  headings->setSectionResizeMode(QHeaderView::Fixed);
  for (int c = 0; c < 3; ++c) headings->resizeSection(c, kColumnWidths[c]);
  headings->setHighlightSections(false);
  headings->setSectionsClickable(true);
  // Section -1 means no column is sorted. It is set before the signal is connected, so it does not
  // start a sort.
  headings->setSortIndicator(-1, Qt::AscendingOrder);
  headings->setSortIndicatorShown(true);
  connect(headings, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
    model_->sort(column, order);
    KeepChoice();
  });

  Label4 = new QLabel(this);
  Label4->setObjectName("Label4");
  Label4->setGeometry(8, 270, 248, 20);
  aceptarBtn = addGlyphButton("aceptarBtn", "BTN_ACCEPT", QRect(262, 262, 43, 35));
  cancelBtn = addGlyphButton("cancelBtn", "BTN_CANCEL", QRect(310, 262, 43, 35));
  connect(aceptarBtn, &QToolButton::clicked, this, &TfrmdialogFind::aceptarBtnClick);
  connect(cancelBtn, &QToolButton::clicked, this, &TfrmdialogFind::cancelBtnClick);

  // The selection model comes with setModel, so this has to follow it; setting another model later
  // would leave this connection behind.
  connect(gridObjetos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (!choosing_) gridObjetosSelectCell(current.row());
          });
  // A press on the row that is already current brings no row change. The first row starts out
  // current but not chosen, so this is what lets a click choose it.
  connect(gridObjetos, &QTableView::pressed, this, [this](const QModelIndex& at) { gridObjetosSelectCell(at.row()); });
  connect(gridObjetos, &QTableView::doubleClicked, this, [this](const QModelIndex& at) { AcceptRow(at.row()); });
  gridObjetos->installEventFilter(this);
  connect(edfilter, &QLineEdit::textChanged, this, &TfrmdialogFind::FilterChanged);
  // KeepChoice leaves the first row current when nothing is chosen, so typing a filter and
  // pressing Enter takes the top match.
  connect(edfilter, &QLineEdit::returnPressed, this, [this] { AcceptRow(gridObjetos->currentIndex().row()); });
  setTabOrder(edfilter, gridObjetos);

  FoundName.clear();
  aceptarBtn->setEnabled(false);
  // Puts the current cell on the first row without choosing it; the accept button stays off.
  KeepChoice();
}

void TfrmdialogFind::showEvent(QShowEvent* event) {
  SmallDialog::showEvent(event);
  lbltitle->setText("Find object ");
  lbltitle->adjustSize();
  // A choice kept from before leaves its label as it is.
  if (FoundName.empty()) Label4->setText(kSelectedText);
  edfilter->setFocus();
}

void TfrmdialogFind::gridObjetosSelectCell(int row) {
  const FindRow* r = model_->RowAt(row);
  // No row, or a row without a type text, clears the choice, so the accept button is on only while
  // FoundName was set from a row.
  if (r && !r->typeText.empty()) {
    Label4->setText(toQString(kSelectedText + std::string("TYPE ") + r->typeText + "  ID " + r->idText));
    aceptarBtn->setEnabled(true);
    FoundName = FindList::ObjectNameOf(*r);
    chosenType_ = r->type;
    chosenId_ = r->id;
  } else {
    Label4->setText(kSelectedText);
    aceptarBtn->setEnabled(false);
    FoundName.clear();
  }
}

void TfrmdialogFind::FilterChanged(const QString& text) {
  model_->SetFilter(text);
  KeepChoice();
}

// If the chosen object moved from row 5 to row 2, the current cell follows it to 2 and the choice
// stays. If the filter removed it, the choice is cleared and the first row becomes current but not
// chosen.
void TfrmdialogFind::KeepChoice() {
  const int row = FoundName.empty() ? -1 : model_->RowOf(chosenType_, chosenId_);
  if (!FoundName.empty() && row < 0) gridObjetosSelectCell(-1);
  // setCurrentIndex emits currentRowChanged before it returns; without the flag that would choose
  // the first row by itself.
  choosing_ = true;
  gridObjetos->setCurrentIndex(model_->index(row >= 0 ? row : 0, 0));
  choosing_ = false;
}

void TfrmdialogFind::AcceptRow(int row) {
  // Chooses first, because the row may be current without being chosen. If that gives no name, as
  // in an empty list, the dialog stays open.
  gridObjetosSelectCell(row);
  if (!FoundName.empty()) aceptarBtnClick();
}

bool TfrmdialogFind::eventFilter(QObject* watched, QEvent* event) {
  if (watched == gridObjetos && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      AcceptRow(gridObjetos->currentIndex().row());
      // The key ends here, so the grid and the dialog's own Enter handling don't act on it as
      // well.
      return true;
    }
  }
  return SmallDialog::eventFilter(watched, event);
}

void TfrmdialogFind::aceptarBtnClick() { accept(); }

void TfrmdialogFind::cancelBtnClick() { reject(); }

// Clearing the name before closing keeps a cancelled choice from reaching the caller as a found
// object.
void TfrmdialogFind::reject() {
  FoundName.clear();
  SmallDialog::reject();
}

}  // namespace orvanta
