// The template selection widgets: tri-state rules between select-all, module and test rows,
// what the selection gives, read-only lists, label clicks and the picture button.
#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QResource>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTranslator>
#include <QTreeView>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/KavriDpi.h"
#include "templates/CustomTemplateButton.h"
#include "templates/CustomTemplateCheckBox.h"
#include "templates/CustomTemplateSelectionWidget.h"
#include "templates/TemplateEntriesView.h"

namespace {

// States as digits: select-all, then per module its row and its tests ("1|20|0").
std::string States(const CustomTemplateSelectionWidget& widget) {
  std::string text = std::to_string(widget.select_all()->checkState());
  for (CustomTemplateCheckBox* module : widget.module_rows()) {
    text += "|" + std::to_string(module->checkState());
    for (CustomTemplateCheckBox* test : module->children()) {
      text += std::to_string(test->checkState());
    }
  }
  return text;
}

std::string Selected(const CustomTemplateSelectionWidget& widget) {
  std::string text;
  for (const TemplateEntry& entry : widget.SelectedEntries()) {
    text += (text.empty() ? "" : " ") + entry.name() + ":";
    for (const std::string& test : entry.tests()) text += test + ",";
  }
  return text;
}

void Click(CustomTemplateCheckBox* row) { row->form()->checkBox->click(); }

class SelectionWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    widget_.AddModule("A", {"a1", "a2"}, false);
    widget_.AddModule("B", {"b1"}, false);
    widget_.AddModule("C", {}, false);
    widget_.resize(300, 300);
    widget_.show();
  }
  CustomTemplateCheckBox* Module(int i) { return widget_.module_rows()[i]; }
  CustomTemplateCheckBox* Test(int module, int i) { return Module(module)->children()[i]; }

  CustomTemplateSelectionWidget widget_;
};

TEST_F(SelectionWidgetTest, ChildrenAndParentsFollowTheTriStateRules) {
  EXPECT_EQ(States(widget_), "0|000|00|0");
  EXPECT_FALSE(widget_.HasSelection());
  Click(Test(0, 0));
  EXPECT_EQ(States(widget_), "1|120|00|0");
  Click(Test(0, 1));
  EXPECT_EQ(States(widget_), "1|222|00|0");
  // A partly checked row is checked with everything below it.
  Click(Test(0, 1));
  EXPECT_EQ(States(widget_), "1|120|00|0");
  Click(Module(0));
  EXPECT_EQ(States(widget_), "1|222|00|0");
  // A checked row is unchecked with everything below it, and select-all follows.
  Click(Module(0));
  EXPECT_EQ(States(widget_), "0|000|00|0");
  EXPECT_FALSE(widget_.HasSelection());

  QSignalSpy toggled(&widget_, &CustomTemplateSelectionWidget::Toggled);
  Click(widget_.select_all());
  EXPECT_EQ(States(widget_), "2|222|22|2");
  EXPECT_GE(toggled.count(), 7);  // every row that changed
  EXPECT_EQ(Selected(widget_), "A:a1,a2, B:b1, C:");
}

TEST_F(SelectionWidgetTest, SelectionKeepsOrderAndLeavesOutUncheckedRows) {
  Click(Test(1, 0));
  Click(Test(0, 1));
  EXPECT_EQ(Selected(widget_), "A:a2, B:b1,");
  EXPECT_TRUE(widget_.HasSelection());
  // A module without tests is selected through its own box only.
  Click(Module(2));
  EXPECT_EQ(Selected(widget_), "A:a2, B:b1, C:");
  EXPECT_TRUE(widget_.HasModule("B"));
  EXPECT_FALSE(widget_.HasModule("b"));
  widget_.Clear();
  EXPECT_TRUE(widget_.module_rows().empty());
  EXPECT_EQ(widget_.select_all()->children().size(), 0);
  EXPECT_FALSE(widget_.HasSelection());
  EXPECT_TRUE(widget_.SelectedEntries().empty());
}

TEST_F(SelectionWidgetTest, LabelReleaseTogglesOnlyOnItsText) {
  QLabel* label = Test(0, 0)->form()->label;
  QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  EXPECT_EQ(Test(0, 0)->checkState(), Qt::Checked);
  const QPoint beyond(label->fontMetrics().horizontalAdvance(label->text()) + 60, 2);
  ASSERT_LT(beyond.x(), label->width());
  QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, beyond);
  EXPECT_EQ(Test(0, 0)->checkState(), Qt::Checked);
}

// The texts of the rows a read-only list shows, in order.
std::vector<std::string> Shown(const QAbstractItemView* view) {
  std::vector<std::string> rows;
  for (int i = 0; i < view->model()->rowCount(); ++i) {
    rows.push_back(view->model()->index(i, 0).data().toString().toStdString());
  }
  return rows;
}

// Where a module row's arrow lies, in the view's viewport.
QPoint Arrow(const QTreeView* view, int row) {
  const QRect cell = view->visualRect(view->model()->index(row, 0));
  return QPoint(cell.left() - view->indentation() / 2, cell.center().y());
}

TEST(SelectionWidget, ReadOnlyRowsShowNoBoxAndStaySilent) {
  CustomTemplateSelectionWidget widget;
  QSignalSpy toggled(&widget, &CustomTemplateSelectionWidget::Toggled);
  widget.AddModule("<b>M</b>", {"t", "u"}, true);
  widget.AddModule("N", {"v"}, true);
  widget.HideSelectAll();
  widget.show();
  EXPECT_FALSE(widget.select_all()->isVisible());
  // Rows the tree draws itself: no box, nothing to tick, names as plain text.
  EXPECT_TRUE(widget.module_rows().empty());
  EXPECT_EQ(widget.ReadOnlyRows(), (std::vector<std::string>{"<b>M</b>(t u)", "N(v)"}));
  EXPECT_TRUE(widget.HasModule("N"));
  TemplateEntriesView* tree = widget.form()->read_only_treeView;
  EXPECT_EQ(Shown(tree), (std::vector<std::string>{"<b>M</b>", "t", "u", "N", "v"}));
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                    tree->visualRect(tree->model()->index(1, 0)).center());
  EXPECT_EQ(toggled.count(), 0);
  EXPECT_EQ(widget.select_all()->checkState(), Qt::Unchecked);
  // A click on a module's arrow folds it and another unfolds it.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, Arrow(tree, 3));
  EXPECT_EQ(Shown(tree), (std::vector<std::string>{"<b>M</b>", "t", "u", "N"}));
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, Arrow(tree, 0));
  EXPECT_EQ(Shown(tree), (std::vector<std::string>{"<b>M</b>", "N"}));
  EXPECT_EQ(widget.ReadOnlyRows(), (std::vector<std::string>{"<b>M</b>(t u)", "N(v)"}));
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, Arrow(tree, 1));
  EXPECT_EQ(Shown(tree), (std::vector<std::string>{"<b>M</b>", "N", "v"}));
  // A module folded by the user is unfolded again with the next module added.
  widget.AddModule("O", {"w"}, true);
  EXPECT_EQ(Shown(tree), (std::vector<std::string>{"<b>M</b>", "t", "u", "N", "v", "O", "w"}));
  EXPECT_EQ(toggled.count(), 0);
  widget.Clear();
  EXPECT_TRUE(widget.ReadOnlyRows().empty());
  EXPECT_EQ(tree->model()->rowCount(), 0);
}

// The texts of the rows a tree shows, top to bottom, and which is current ("*").
std::string Visible(const QTreeView* view) {
  std::string text;
  for (QModelIndex row = view->model()->index(0, 0); row.isValid(); row = view->indexBelow(row)) {
    text += (row == view->currentIndex() ? "*" : "") + row.data().toString().toStdString() + " ";
  }
  return text;
}

// The keys that fold a tree's rows fold a read-only list's modules.
TEST(SelectionWidget, ReadOnlyModulesFoldWithTheKeysOfATree) {
  CustomTemplateSelectionWidget widget;
  widget.AddReadOnlyModules({TemplateEntry("M", {"t", "u"}), TemplateEntry("N", {"v"})});
  widget.show();
  TemplateEntriesView* view = widget.form()->read_only_treeView;
  view->setCurrentIndex(view->model()->index(2, 0));  // u
  ASSERT_EQ(Visible(view), "M t *u N v ");
  const bool arrows_move =
      view->style()->styleHint(QStyle::SH_ItemView_ArrowKeysNavigateIntoChildren, nullptr, view);
  // Left on a test goes to its module where the style has the arrows move into a tree.
  QTest::keyClick(view, Qt::Key_Left);
  ASSERT_EQ(Visible(view), arrows_move ? "*M t u N v " : "M t *u N v ");
  view->setCurrentIndex(view->model()->index(0, 0));
  const struct {
    Qt::Key key;
    const char* shown;
  } steps[] = {
      {Qt::Key_Left, "*M N v "},
      {Qt::Key_Down, "M *N v "},
      {Qt::Key_Up, "*M N v "},
      {Qt::Key_Right, "*M t u N v "},
      {Qt::Key_Minus, "*M N v "},
      {Qt::Key_Plus, "*M t u N v "},
      {Qt::Key_Left, "*M N v "},
      {Qt::Key_Asterisk, "*M t u N v "},
      {Qt::Key_Right, arrows_move ? "M *t u N v " : "*M t u N v "},
  };
  for (const auto& step : steps) {
    QTest::keyClick(view, step.key);
    ASSERT_EQ(Visible(view), step.shown) << QTest::toString(step.key);
  }
  // Folding the module of the current test row by its arrow makes the module's row current.
  view->setCurrentIndex(view->model()->index(4, 0));  // v
  ASSERT_EQ(Visible(view), "M t u N *v ");
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, Arrow(view, 3));
  EXPECT_EQ(Visible(view), "M t u *N ");
}

QImage Picture(QWidget* widget) {
  return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Read-only rows are one flat list drawn as a tree: they must look as the same entries in a
// tree of modules over tests, unfolded and with a module folded, with the style's arrows and
// with the program's.
TEST(SelectionWidget, ReadOnlyListLooksAsATreeOfTheSameEntries) {
  ASSERT_TRUE(QResource::registerResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc")));
  QWidget window;
  window.setStyleSheet(QStringLiteral(
      "QTreeView::branch{border-image: none; image: none;}"
      "QTreeView::branch:has-children:closed{image: url(:/kavri/Resources/Images/General/"
      "imgArrowRight.png);}"
      "QTreeView::branch:has-children:open{image: url(:/kavri/Resources/Images/General/"
      "imgArrowDown.png);}"));
  for (const char* sheet : {"", "window"}) {
    SCOPED_TRACE(sheet);
    CustomTemplateSelectionWidget widget(*sheet != 0 ? &window : nullptr);
    const std::vector<TemplateEntry> entries = {
        TemplateEntry("Module", {"first", "second"}), TemplateEntry("Other", {"third"}),
        TemplateEntry("Last", {"fourth", "fifth", "sixth"})};
    widget.AddReadOnlyModules(entries);
    widget.resize(300, 220);
    TemplateEntriesView* view = widget.form()->read_only_treeView;
    QStandardItemModel items;
    for (const TemplateEntry& entry : entries) {
      QStandardItem* module = new QStandardItem(QString::fromStdString(entry.name()));
      for (const std::string& test : entry.tests()) {
        module->appendRow(new QStandardItem(QString::fromStdString(test)));
      }
      items.appendRow(module);
    }
    QTreeView reference(*sheet != 0 ? &window : nullptr);
    reference.setModel(&items);
    for (QTreeView* tree : {static_cast<QTreeView*>(view), &reference}) {
      tree->setFrameShape(QFrame::NoFrame);
      tree->setHeaderHidden(true);
      tree->setSelectionMode(QAbstractItemView::NoSelection);
      tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      tree->setStyleSheet(QStringLiteral(".QTreeView {background-color: white;}"));
    }
    reference.expandAll();
    widget.show();
    reference.resize(view->size());
    reference.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(Picture(view), Picture(&reference));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, Arrow(view, 3));
    reference.collapse(items.index(1, 0));
    EXPECT_EQ(Picture(view), Picture(&reference));
  }
}

// Counts the texts asked for, and gives every module's "t0" a text of its own.
class CountingTranslator : public QTranslator {
 public:
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    ++asked;
    return QByteArray(context) == "M0" && QByteArray(source) == "t0" ? QStringLiteral("first")
                                                                     : QString();
  }
  mutable int asked = 0;
};

// Opening a large template once froze the window: every row of a read-only list was
// translated, and made an item, as it was added. Only the rows drawn are translated now.
TEST(SelectionWidget, ReadOnlyListTranslatesOnlyTheRowsItDraws) {
  CountingTranslator translator;
  QCoreApplication::installTranslator(&translator);
  CustomTemplateSelectionWidget widget;
  for (int i = 0; i < 2000; ++i)
    widget.AddModule("M" + std::to_string(i), {"t0", "t1", "t2"}, true);
  widget.resize(300, 200);
  widget.show();
  QCoreApplication::processEvents();
  widget.repaint();
  EXPECT_LT(translator.asked, 200);
  // The module's own context first, then the key as it stands.
  const std::vector<std::string> rows = widget.ReadOnlyRows();
  ASSERT_EQ(rows.size(), 2000u);
  EXPECT_EQ(rows.front(), "M0(first t1 t2)");
  EXPECT_EQ(rows.back(), "M1999(t0 t1 t2)");
  EXPECT_TRUE(widget.HasModule("M1999"));
  QCoreApplication::removeTranslator(&translator);
}

TEST(CustomTemplateButton, UpperCasesItsCaptionAndKeepsItsSize) {
  CustomTemplateButton button;
  button.SetTextAndImage(QStringLiteral("Create Template"), QStringLiteral(":/missing.png"));
  EXPECT_EQ(button.caption(), QStringLiteral("CREATE TEMPLATE"));
  EXPECT_TRUE(button.image().isNull());
  EXPECT_EQ(button.size(), QSize(240, 69));
  button.grab();  // paints without an image
}

// At every DPI bucket the caption, in the font the tile paints it with at that resolution,
// fits the room right of the picture.
TEST(CustomTemplateButton, CaptionFitsItsTileAtEveryBucket) {
  for (double dpi : {96.0, 120.0, 144.0, 192.0}) {
    SCOPED_TRACE(dpi);
    KavriDpi::SetPhysicalDpiForTesting(dpi);
    CustomTemplateButton button;
    button.setFont(QFont(QStringLiteral("Segoe UI"), 8));  // the program's font
    button.SetTextAndImage(QStringLiteral("Create Template"), QString());
    QFont font = button.font();
    font.setPixelSize(
        qRound(static_cast<int>(font.pointSizeF() * 1.2) * KavriDpi::Instance()->dpi() / 72.0));
    font.setWeight(87);
    const QFontMetrics metrics(font);
    EXPECT_LE(metrics.horizontalAdvance(button.caption()), button.width() - 62);
    EXPECT_LE(metrics.height(), button.height());
  }
  KavriDpi::SetPhysicalDpiForTesting(0);
}

}  // namespace
