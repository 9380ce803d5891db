// SPDX-License-Identifier: MIT
// The item model over the core tree, checked by Qt's own model tester while the tree is
// built and toggled; one dataChanged per run of siblings; the state as Qt's check state for
// assistive technology.
#include "ui/tree/check_tree_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "sample_tree.h"
#include "ui/tree/tree_view.h"

namespace chromaset {
namespace {

// Drives a CheckTree and watches what CheckTreeModel reports to Qt. The tree owns nodes and
// states, the model translates its changes into rows, signals and roles, and ModelTreeView puts a
// model in front of the user and of assistive technology. Here the model tester is attached while
// the tree is still empty, so it sees each insertion as well as the toggles, and its fatal mode
// aborts on the first broken rule. The tests below look at signals, roles, the tree's lifetime and
// accessibility.
TEST(CheckTreeModel, PassesQtsModelTesterWhileBuiltAndToggled) {
    CheckTree tree;
    CheckTreeModel model(tree);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    test::buildSampleTree(tree);
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex root = model.index(0, 0);
    EXPECT_EQ(root.data().toString(), "Printers");
    EXPECT_EQ(model.rowCount(root), 2);
    const QModelIndex a = model.index(0, 0, root);
    EXPECT_EQ(model.index(1, 0, a).data().toString(), "Set y");
    EXPECT_EQ(model.parent(model.index(1, 0, a)), a);
    tree.toggleNodeCheck(tree.nodeByKey("Ay"));
    tree.toggleNodeCheck(tree.nodeByKey("root"));
    EXPECT_EQ(test::sampleStates(tree), "AAAAAA");
}

TEST(CheckTreeModel, TellsOfEachOperationOncePerRunOfSiblings) {
    CheckTree tree;
    test::buildSampleTree(tree);
    CheckTreeModel model(tree);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    tree.toggleNodeCheck(tree.nodeByKey("root"));
    // The root; A and B; x and y; z.
    ASSERT_EQ(changed.count(), 4);
    const QModelIndex a = model.indexOf(tree.nodeByKey("A"));
    bool sawSets = false;
    for (const QList<QVariant>& signal : changed) {
        // The arguments are the first index, the last index and the changed roles. A range must
        // stay under one parent, because Qt defines dataChanged only for siblings.
        const QModelIndex first = signal[0].toModelIndex();
        const QModelIndex last = signal[1].toModelIndex();
        EXPECT_EQ(first.parent(), last.parent());
        EXPECT_TRUE(signal[2].value<QList<int>>().contains(Qt::CheckStateRole));
        if (first.parent() == a) {
            sawSets = true;
            EXPECT_EQ(first.row(), 0);
            EXPECT_EQ(last.row(), 1);
        }
    }
    EXPECT_TRUE(sawSets);
    changed.clear();
    tree.updateParentCheckState(tree.nodeByKey("Bz"));  // nothing changes
    EXPECT_EQ(changed.count(), 0);
}

TEST(CheckTreeModel, GivesTheStateAsQtsCheckStateAndThePictureKey) {
    CheckTree tree;
    test::buildSampleTree(tree, CheckState::All);
    // A node added without a state. It must give an invalid check value, an empty picture key and
    // no checkable flag, so that views draw no box for it.
    const NodeId loose = tree.addNode(tree.nodeByKey("root"), "loose", "No state");
    CheckTreeModel model(tree);
    const struct {
        const char* key;
        QVariant check;
        const char* picture;
    } cases[] = {
        {"Ax", Qt::Checked, "All"},          {"Ay", Qt::Unchecked, "None"},
        {"A", Qt::PartiallyChecked, "Some"}, {"root", Qt::PartiallyChecked, "Some"},
        {"loose", QVariant(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const QModelIndex index = model.indexOf(tree.nodeByKey(c.key));
        EXPECT_EQ(index.data(Qt::CheckStateRole), c.check);
        EXPECT_EQ(index.data(CheckTreeModel::PictureKeyRole).toString(), c.picture);
        EXPECT_EQ(model.flags(index).testFlag(Qt::ItemIsUserCheckable), c.check.isValid());
    }
    // The flag tells a view that it need not ask this childless node for rows.
    EXPECT_TRUE(model.flags(model.indexOf(loose)).testFlag(Qt::ItemNeverHasChildren));
}

// The tree is held by pointer so that it can be destroyed while the view and its model live on.
// The spy is set up after the second showTree, because that call brings a new model and a spy on
// the earlier one would hear nothing.
TEST(CheckTreeModel, ATreeThatGoesLeavesAnEmptyModel) {
    auto tree = std::make_unique<CheckTree>();
    test::buildSampleTree(*tree);
    ModelTreeView view;
    ASSERT_TRUE(loadCheckStateImages(view.imageList()));
    view.showTree(tree.get());
    view.showTree(tree.get());  // shown again: the new model follows the tree
    QSignalSpy changed(view.checkModel(), &QAbstractItemModel::dataChanged);
    tree->toggleNodeCheck(tree->nodeByKey("Ax"));
    EXPECT_GT(changed.count(), 0);
    QAbstractItemModelTester tester(view.checkModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The tester is still attached, so the model has to empty itself with proper signals. Showing
    // the view afterwards makes it lay out and paint with no tree behind it.
    tree.reset();
    EXPECT_EQ(view.checkModel()->rowCount(), 0);
    view.resize(200, 200);
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
}

// Children may be null and are skipped. The first match wins, so the name looked for should be
// unique in the tree.
QAccessibleInterface* cellNamed(QAccessibleInterface* tree, const QString& name) {
    for (int i = 0; i < tree->childCount(); ++i) {
        QAccessibleInterface* cell = tree->child(i);
        if (cell && cell->text(QAccessible::Name) == name) return cell;
    }
    return nullptr;
}

TEST(CheckTreeModel, AssistiveTechnologyHearsCheckedPartlyCheckedAndUnchecked) {
    CheckTree tree;
    test::buildSampleTree(tree, CheckState::All);
    ModelTreeView view;
    ASSERT_TRUE(loadCheckStateImages(view.imageList()));
    view.showTree(&tree);
    view.resize(300, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(access, nullptr);
    // The checked flag is false for both "Set y" and "Model A", so only the description tells a
    // partly checked node from an unchecked one.
    const struct {
        const char* name;
        bool checked;
        const char* description;
    } cases[] = {{"Set x", true, "checked"},
                 {"Set y", false, "not checked"},
                 {"Model A", false, "partly checked"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* cell = cellNamed(access, c.name);
        ASSERT_NE(cell, nullptr);
        const QAccessible::State state = cell->state();
        EXPECT_TRUE(state.checkable);
        EXPECT_EQ(bool(state.checked), c.checked);
        EXPECT_EQ(cell->text(QAccessible::Description), c.description);
    }
}

}  // namespace
}  // namespace chromaset
