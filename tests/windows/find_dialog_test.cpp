/*
 * Drives the find dialog with real mouse clicks and keys over small made-up sets of objects, and
 * checks which object name it hands back. run() builds the dialog for the map city.dxf, lets the
 * test's function act as the operator, and returns FoundName once the dialog has closed. During
 * the run the tests read the rows from the model and the highlight from the view. The highlighted
 * row and the chosen object are separate things, and many of the checks are about keeping them
 * apart.
 */
#include "windows/find_dialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "windows/find_objects_model.h"
#include "support/listed_objects.h"
#include "support/qt_test_support.h"

using namespace orvanta;

namespace {

using Objects = test::ListedObjects;

// Rows are counted as the dialog shows them at that moment, after filtering and sorting.
QString cell(const TfrmdialogFind& d, int row, int column) {
  return d.model()->index(row, column).data().toString();
}

// The rectangle is in the coordinates of the viewport, so the click goes there and not to the
// table itself. The row must be scrolled into view.
void clickRow(TfrmdialogFind& d, int row, bool twice = false) {
  const QRect at = d.gridObjetos->visualRect(d.model()->index(row, 0));
  if (twice)
    QTest::mouseDClick(d.gridObjetos->viewport(), Qt::LeftButton, {}, at.center());
  else
    QTest::mouseClick(d.gridObjetos->viewport(), Qt::LeftButton, {}, at.center());
}

// Shows the dialog through the modal seam; `operate` plays the operator.
std::string run(const Objects& objects, const std::function<int(TfrmdialogFind&)>& operate) {
  TfrmdialogFind dialog(nullptr, FindList(objects.registry, "/data/city.dxf"));
  test::ScriptedDialogs script([&](QDialog& d) { return operate(static_cast<TfrmdialogFind&>(d)); });
  modal::exec(dialog);
  // Read after the dialog has closed, so it also shows whether cancelling cleared the choice.
  return dialog.FoundName;
}

}  // namespace

TEST(FindDialog, TheGridAndNothingChosenUntilTheOperatorPicks) {
  Objects o;
  // The bus is tied to no map and the depot to the map the list is made for, so both are listed.
  // The third belongs to another map and is left out, hence two rows.
  o.add(101, 7, "bus seven");
  o.add(100, 1001, "depot", "/data/city.dxf");
  o.add(102, 3, "elsewhere", "/data/port.dxf");
  const std::string found = run(o, [](TfrmdialogFind& d) {
    EXPECT_EQ(d.size(), QSize(362, 302));
    EXPECT_EQ(d.lbltitle->text(), "Find object ");
    QHeaderView* headings = d.gridObjetos->horizontalHeader();
    EXPECT_EQ(d.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Description");
    EXPECT_EQ(d.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "TYPE ");
    EXPECT_EQ(d.model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "ID ");
    EXPECT_EQ(headings->sectionSize(0), 206);
    EXPECT_EQ(headings->sectionSize(1), 64);
    EXPECT_EQ(headings->sectionSize(2), 64);
    EXPECT_EQ(d.gridObjetos->rowHeight(0), 16);
    EXPECT_EQ(d.gridObjetos->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(d.model()->rowCount(), 2);
    EXPECT_EQ(cell(d, 0, 0), "bus seven");
    EXPECT_EQ(cell(d, 1, 1), "100");
    EXPECT_EQ(cell(d, 1, 2), "1001");
    // The first row is highlighted, but nothing is chosen yet.
    EXPECT_TRUE(d.gridObjetos->selectionModel()->isRowSelected(0, {}));
    EXPECT_FALSE(d.aceptarBtn->isEnabled());
    EXPECT_EQ(d.Label4->text(), "Selected object: ");
    EXPECT_TRUE(d.FoundName.empty());
    EXPECT_EQ(d.focusWidget(), d.edfilter);

    clickRow(d, 1);
    EXPECT_EQ(d.Label4->text(), "Selected object: TYPE 100  ID 1001");
    EXPECT_TRUE(d.aceptarBtn->isEnabled());
    // The name is made of the type and the identifier: 100 and 1001 give OBJZEL_100_e1001.
    EXPECT_EQ(d.FoundName, "OBJZEL_100_e1001");
    // Choosing the highlighted first row works too.
    clickRow(d, 0);
    EXPECT_EQ(d.FoundName, "OBJZEL_101_e7");
    return test::pressButton(d, "aceptarBtn");
  });
  EXPECT_EQ(found, "OBJZEL_101_e7");
}

TEST(FindDialog, WithNoObjectsOneEmptyRowThatCannotBeChosen) {
  Objects none;
  const std::string found = run(none, [](TfrmdialogFind& d) {
    EXPECT_EQ(d.model()->rowCount(), 1);
    EXPECT_EQ(cell(d, 0, 1), "");
    clickRow(d, 0);
    EXPECT_FALSE(d.aceptarBtn->isEnabled());
    QTest::keyClick(d.edfilter, Qt::Key_Return);  // Enter on the empty row accepts nothing
    // The result is still 0 because the dialog has not been accepted.
    EXPECT_EQ(d.result(), 0);
    return test::pressButton(d, "cancelBtn");
  });
  EXPECT_EQ(found, "");

  Objects one;
  one.add(101, 7, "bus");
  EXPECT_EQ(run(one,
                [](TfrmdialogFind& d) {
                  clickRow(d, 0);
                  return test::pressButton(d, "cancelBtn");  // cancel forgets the choice
                }),
            "");
  EXPECT_EQ(run(one,
                [](TfrmdialogFind& d) {
                  clickRow(d, 0);
                  QTest::keyClick(&d, Qt::Key_Escape);
                  return d.result();
                }),
            "");
}

TEST(FindDialog, TheFilterNarrowsTenThousandRowsAndKeepsTheChoice) {
  Objects o;
  // The types run from 101 to 112 in turn, and the number in the description is also the
  // identifier.
  for (int i = 0; i < 10000; ++i) o.add(101 + i % 12, i, "Vehicle " + std::to_string(i));
  const std::string found = run(o, [](TfrmdialogFind& d) {
    EXPECT_EQ(d.model()->rowCount(), 10000);
    QTest::keyClicks(d.edfilter, "VEHICLE 99");
    // Case does not matter. The matches are 99, 990 to 999 and 9900 to 9999: 1 + 10 + 100 = 111.
    EXPECT_EQ(d.model()->rowCount(), 111);
    EXPECT_EQ(cell(d, 0, 0), "Vehicle 99");
    // The rows keep their order, 99, 990, 991, so row 2 is 991. Its type is 101 + 991 % 12 = 108.
    clickRow(d, 2);
    EXPECT_EQ(d.FoundName, TObjetoEscena::ObjectName(101 + 991 % 12, 991));
    // Typing on keeps the chosen object while it is listed...
    QTest::keyClicks(d.edfilter, "1");
    EXPECT_EQ(d.model()->rowCount(), 11);  // 991 and 9910 to 9919
    EXPECT_EQ(d.FoundName, TObjetoEscena::ObjectName(101 + 991 % 12, 991));
    // The chosen object has moved from row 2 to row 0, and the highlight has moved with it.
    EXPECT_TRUE(d.gridObjetos->selectionModel()->isRowSelected(0, {}));
    // ...and forgets it once it is not.
    QTest::keyClick(d.edfilter, Qt::Key_Backspace);
    QTest::keyClicks(d.edfilter, "x");
    EXPECT_EQ(d.model()->rowCount(), 1);
    EXPECT_EQ(cell(d, 0, 0), "");
    EXPECT_FALSE(d.aceptarBtn->isEnabled());
    EXPECT_EQ(d.Label4->text(), "Selected object: ");
    // The type and the identifier are matched too; Enter takes the
    // highlighted row.
    d.edfilter->setText("9999");
    EXPECT_EQ(d.model()->rowCount(), 1);
    QTest::keyClick(d.edfilter, Qt::Key_Return);
    return d.result();
  });
  // Nothing was clicked: Enter alone chose 9999, whose type is 101 + 3 = 104.
  EXPECT_EQ(found, TObjetoEscena::ObjectName(101 + 9999 % 12, 9999));
}

TEST(FindDialog, AHeadingSortsAndADoubleClickOrEnterAccepts) {
  Objects o;
  // Added in an order that is sorted by none of the columns tested, so each heading click has a
  // visible effect.
  o.add(102, 30, "charlie");
  o.add(101, 20, "Alpha");
  o.add(103, 10, "bravo");
  const std::string found = run(o, [](TfrmdialogFind& d) {
    QHeaderView* headings = d.gridObjetos->horizontalHeader();
    auto clickHeading = [&](int section) {
      QTest::mouseClick(headings->viewport(), Qt::LeftButton, {},
                        QPoint(headings->sectionViewportPosition(section) + 5, headings->height() / 2));
    };
    // By identifier the rows are 10, 20, 30, which puts bravo first. A second click on the same
    // heading reverses them.
    clickHeading(2);
    EXPECT_EQ(cell(d, 0, 0), "bravo");
    EXPECT_EQ(cell(d, 2, 0), "charlie");
    clickHeading(2);
    EXPECT_EQ(cell(d, 0, 0), "charlie");
    clickHeading(0);
    EXPECT_EQ(cell(d, 0, 0), "Alpha");
    // Sorted by description the rows are Alpha, bravo, charlie, so row 1 is bravo, with type 103
    // and identifier 10.
    clickRow(d, 1, true);
    return d.result();
  });
  EXPECT_EQ(found, "OBJZEL_103_e10");

  // A new dialog starts unsorted, with charlie highlighted in the first row. One step down reaches
  // Alpha, the second object added.
  EXPECT_EQ(run(o,
                [](TfrmdialogFind& d) {
                  d.gridObjetos->setFocus();
                  QTest::keyClick(d.gridObjetos, Qt::Key_Down);
                  EXPECT_EQ(d.FoundName, "OBJZEL_101_e20");  // the arrow keys choose
                  QTest::keyClick(d.gridObjetos, Qt::Key_Return);
                  return d.result();
                }),
            "OBJZEL_101_e20");
}
