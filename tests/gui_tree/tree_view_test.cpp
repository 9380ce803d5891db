// SPDX-License-Identifier: MIT
// ModelTreeView with real clicks and keys: the picture toggles, the label selects, the expander
// and empty space change no state, the space bar toggles the selected node, typed
// characters are swallowed; and screenshots of the tree in its three states.
#include "ui/tree/tree_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <vector>

#include "sample_tree.h"

namespace chromaset {
namespace {

// Drives a shown tree view with synthetic mouse and key events and checks what it asks for, what
// it selects and what becomes of the check states. A toggle reaches the tree through the handler
// connected in SetUp, which logs the node and then calls toggleNodeCheck. So requested tells which
// toggles were asked for, while states() tells their effect on parents and children. Each test
// starts with no node checked, but within a test the toggles add up.
class TreeViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::buildSampleTree(tree);
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on to aim at
        // pictures that were not loaded.
        ASSERT_TRUE(loadCheckStateImages(view.imageList()));
        view.showTree(&tree);
        QObject::connect(&view, &ModelTreeView::toggleRequested, [this](NodeId node) {
            requested.push_back(node);
            tree.toggleNodeCheck(node);
        });
        // The tests aim at rectangles measured from the view, so it needs its size and an exposed
        // window before the first click.
        view.resize(320, 260);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setFocus();
    }
    NodeId node(const char* key) const { return tree.nodeByKey(key); }
    void click(const QPoint& point) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, point);
    }
    std::string states() const { return test::sampleStates(tree); }

    // Declared before the view, so that it is destroyed after it: the view holds a pointer to this
    // tree.
    CheckTree tree;
    ModelTreeView view;
    std::vector<NodeId> requested;
};

TEST_F(TreeViewTest, ShowsTheTreeExpandedAsBuilt) {
    const CheckTreeModel* model = view.checkModel();
    EXPECT_TRUE(view.isExpanded(model->indexOf(node("root"))));
    EXPECT_TRUE(view.isExpanded(model->indexOf(node("A"))));
    EXPECT_TRUE(view.isExpanded(model->indexOf(node("B"))));
    // Bz is in the last row, so its picture is found only with root and B expanded.
    EXPECT_EQ(view.nodeAt(view.pictureRectOf(node("Bz")).center()), node("Bz"));
}

TEST_F(TreeViewTest, AClickOnThePictureTogglesTheNode) {
    const struct {
        const char* key;
        const char* expected;  // root A Ax Ay B Bz
    } clicks[] = {
        {"Ay", "SSNANN"}, {"Ax", "SAAANN"}, {"Bz", "AAAAAA"}, {"root", "NNNNNN"}, {"A", "SAAANN"},
    };
    // The rows build on each other: Ay alone gives "SSNANN", Ax then completes A for "SAAANN", and
    // Bz completes B and the root. Each clicked node is N or A when its turn comes, not S, which
    // is why a pair of clicks restores it.
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.key);
        const QRect picture = view.pictureRectOf(node(c.key));
        const size_t before = requested.size();
        // QRect's bottomRight() is still the last pixel inside, so both corners must count as the
        // picture.
        for (const QPoint& point : {picture.topLeft(), picture.center(), picture.bottomRight()}) {
            click(point);
            click(point);  // a second click toggles back
            EXPECT_EQ((requested.size() - before) % 2, 0u);
        }
        // Three points with two clicks each make six; the parity check above would also pass if no
        // click had arrived.
        EXPECT_EQ(requested.size() - before, 6u);
        click(picture.center());
        EXPECT_EQ(requested.back(), node(c.key));
        EXPECT_EQ(states(), c.expected);
    }
}

TEST_F(TreeViewTest, AClickOnTheLabelOnlySelects) {
    const QRect label = view.labelRectOf(node("Ay"));
    for (const QPoint& point : {label.center(), label.topLeft() + QPoint(1, 0),
                                QPoint(label.right() - 1, label.center().y())}) {
        click(point);
        EXPECT_EQ(view.selectedNode(), node("Ay"));
    }
    EXPECT_TRUE(requested.empty());
    EXPECT_EQ(states(), "NNNNNN");
}

TEST_F(TreeViewTest, AClickOnTheExpanderOrOnEmptySpaceChangesNoState) {
    const QModelIndex a = view.checkModel()->indexOf(node("A"));
    const QRect aPicture = view.pictureRectOf(node("A"));
    // The expander is drawn in the indentation left of the item, so half an indentation back from
    // the item's edge lands on it.
    const QPoint expander(view.visualRect(a).left() - view.indentation() / 2,
                          aPicture.center().y());
    click(expander);
    EXPECT_FALSE(view.isExpanded(a));
    click(expander);
    EXPECT_TRUE(view.isExpanded(a));
    const QRect label = view.labelRectOf(node("Bz"));
    click(QPoint(label.right() + 30, label.center().y()));      // right of a label
    click(QPoint(10, view.viewport()->height() - 3));           // below the last node
    click(QPoint(aPicture.left() - 3, aPicture.center().y()));  // just left of a picture
    EXPECT_TRUE(requested.empty());
    EXPECT_EQ(states(), "NNNNNN");
}

TEST_F(TreeViewTest, TheSpaceBarTogglesTheSelectedNodeOnly) {
    // The root is current and selected from the start: Space toggles it before any arrow.
    EXPECT_EQ(view.selectedNode(), node("root"));
    EXPECT_EQ(CheckTreeModel::nodeOf(view.currentIndex()), node("root"));
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(states(), "AAAAAA");
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(states(), "NNNNNN");
    // Dropping the root's two toggles lets the final count cover only the presses from here on.
    requested.clear();
    click(view.labelRectOf(node("Ax")).center());
    QTest::mouseMove(view.viewport(), QPoint(5, view.viewport()->height() - 3));
    QTest::keyClick(&view, Qt::Key_Space);  // the pointer is elsewhere
    EXPECT_EQ(states(), "SSANNN");
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(states(), "NNNNNN");
    // Qt keeps the current index when the selection is cleared, so this press shows that Space
    // follows the selection: the count stays at Ax's two.
    view.clearSelection();
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(requested.size(), 2u);
}

TEST_F(TreeViewTest, EscapeIsLeftToTheWindowAndTypedLettersStaySwallowed) {
    // Sent by hand rather than with QTest::keyClick, because the accepted flag has to be read from
    // the event afterwards.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    QApplication::sendEvent(&view, &escape);
    EXPECT_FALSE(escape.isAccepted());
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, QStringLiteral("s"));
    QApplication::sendEvent(&view, &letter);
    EXPECT_TRUE(letter.isAccepted());
    EXPECT_EQ(view.selectedNode(), node("root"));
    EXPECT_TRUE(requested.empty());
}

TEST_F(TreeViewTest, TypedCharactersAreSwallowedAndArrowsStillMove) {
    click(view.labelRectOf(node("A")).center());
    ASSERT_EQ(view.selectedNode(), node("A"));
    // In a plain QTreeView the letters would search for a label and move the selection, and the
    // minus would collapse A.
    QTest::keyClicks(&view, "Set zSMB+-*");
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(view.selectedNode(), node("A"));
    EXPECT_TRUE(view.isExpanded(view.checkModel()->indexOf(node("A"))));
    EXPECT_EQ(requested.size(), 1u);  // the blank in "Set z" is a space
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.selectedNode(), node("Ax"));
}

TEST_F(TreeViewTest, Screenshots) {
    const struct {
        const char* file;
        std::vector<const char*> toggles;
    } shots[] = {
        {"tree-none.png", {}},
        {"tree-some.png", {"Ax"}},
        {"tree-all.png", {"root"}},
    };
    for (const auto& shot : shots) {
        // Toggles carry over from shot to shot: Ax leaves the root at S, and the click on the root
        // then turns S into A for the whole tree.
        for (const char* key : shot.toggles) click(view.pictureRectOf(node(key)).center());
        // Lets the event loop handle pending updates before the view is grabbed.
        QTest::qWait(20);
        const QString path = QString(CHROMASET_GUI_ARTIFACT_DIR) + "/" + shot.file;
        EXPECT_TRUE(view.grab().save(path)) << path.toStdString();
    }
    EXPECT_EQ(states(), "AAAAAA");
}

}  // namespace
}  // namespace chromaset
