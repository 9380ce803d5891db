// SPDX-License-Identifier: MIT
// ModelTreeView with the largest tree: 32,767 sets under 1,024 expanded models, shown on the
// offscreen platform; then a root toggle as the view follows it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <string>

#include "core/tree/check_tree.h"
#include "ui/tree/tree_view.h"

namespace {

using namespace chromaset;

// Two benchmarks put a ModelTreeView over the tree from bigTree(): one times attaching and
// detaching it, the other a root toggle while it is shown. Events are processed inside the timed
// loops, so the view's deferred work is counted too. main() creates the QApplication before any
// benchmark runs, because widgets cannot exist without it.
constexpr int kSets = 32767;
constexpr int kSetsPerModel = 32;

std::unique_ptr<CheckTree> bigTree() {
    auto tree = std::make_unique<CheckTree>();
    const NodeId root = tree->addNode(kNoNode, "root", "Printers");
    tree->setExpanded(root, true);
    tree->setState(root, CheckState::None);
    NodeId model = kNoNode;
    for (int r = 0; r < kSets; ++r) {
        if (r % kSetsPerModel == 0) {
            // Key and text carry the number of the model's first set, so the models are "Printer
            // 0", "Printer 32", "Printer 64" and so on.
            model = tree->addNode(root, "M" + std::to_string(r), "Printer " + std::to_string(r));
            tree->setExpanded(model, true);
        }
        const NodeId set =
            tree->addNode(model, "S" + std::to_string(r), "Paper " + std::to_string(r));
        tree->setState(set, CheckState::None);
        // Comes after the set has its own state, from which the parent's is worked out.
        tree->updateParentCheckState(set);
    }
    return tree;
}

void reportPeakMemory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kB"] = static_cast<double>(usage.ru_maxrss);
}

void BM_ShowTree(benchmark::State& state) {
    const std::unique_ptr<CheckTree> tree = bigTree();
    ModelTreeView view;
    loadCheckStateImages(view.imageList());
    view.resize(450, 340);
    view.show();
    for (auto _ : state) {
        view.showTree(tree.get());
        QTest::qWait(0);
        // Detaching makes the next pass attach the tree from nothing; its cost is part of the
        // time.
        view.showTree(nullptr);
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_ShowTree)->Unit(benchmark::kMillisecond);

void BM_ToggleRootShown(benchmark::State& state) {
    const std::unique_ptr<CheckTree> tree = bigTree();
    ModelTreeView view;
    loadCheckStateImages(view.imageList());
    view.resize(450, 340);
    view.show();
    view.showTree(tree.get());
    // Lets the first layout and paint happen before the loop, so they are not charged to the first
    // toggle.
    QTest::qWait(0);
    const NodeId root = tree->nodeByKey("root");
    for (auto _ : state) {
        tree->toggleNodeCheck(root);
        QCoreApplication::processEvents();  // the repaint
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_ToggleRootShown)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform while the application object is constructed, so this must come first;
    // a value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
