// SPDX-License-Identifier: MIT
// A tree-mode run in the real windows: an installation source with three sets of two models,
// the target's model file, real hives, and the start-up sequence run to the point where the
// main window waits for the user. A test's script runs each time the core lets pending events
// be handled during the copy, as a person's clicks between two files would.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QTest>
#include <QTimer>
#include <functional>

#include "core/installer.h"
#include "core/startup/program_end.h"
#include "core/startup/registry_layout.h"
#include "core/util/registry/registry_util.h"
#include "platform/components/dl_component_loader.h"
#include "support/core_fixture.h"
#include "support/installer_parts.h"
#include "ui/qt_front_end.h"

namespace chromaset::test {

class ScriptedQtFrontEnd : public QtFrontEnd {
  public:
    std::function<void(int)> script;  // called with 1 after the first file, and so on
    int calls = 0;
    StepEnd processPendingEvents() override {
        ++calls;
        if (script) script(calls);
        return QtFrontEnd::processPendingEvents();
    }
};

class TreeWindowFixture : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        setenv("CHROMASET_MODEL_LIBRARY", QELINFO_LIBRARY, 1);
        front = std::make_unique<ScriptedQtFrontEnd>();
        GivenValues given;
        given.currentFolder = root;
        given.commandLineText = path("target");
        installer =
            std::make_unique<Installer>(Services{Registry{*currentUser, *localMachine}, *front,
                                                 fileSystem, textDecoder, loader, machine},
                                        given);
        front->setEvents(installer.get());
        makeSource("src");
        // Model P: sets Gloss (ICC P-Gloss: 3 files, density D-Gloss: 1) and Matte (P-Matte:
        // 2 files); model Q: set Satin (Q-Satin: 2 files, PPD q.ppd).
        for (const char* file : {"P-Gloss/1.icc", "P-Gloss/2.icc", "P-Gloss/3.icc", "P-Matte/1.icc",
                                 "P-Matte/2.icc", "Q-Satin/1.icc", "Q-Satin/2.icc"}) {
            writeFile(std::string("src/ICCProfile/") + file, std::string(3000, 'i'));
        }
        writeFile("src/density/D-Gloss/k.trc", "trc");
        writeFile("src/install/PPDFolder/English/Studio/q.ppd", "ppd");
        writeFile("src/Install/ICC/ICCData/iccsize.txt",
                  "P-Gloss=9000\r\nP-Matte=6000\r\nQ-Satin=6000\r\n");
        writeFile("target/OutputDrivers/p.qel",
                  "model\tP\nset\tGloss\tP-Gloss\tD-Gloss\t\t\nset\tMatte\tP-Matte\t\t\t\n");
        writeFile("target/OutputDrivers/q.qel", "model\tQ\nset\tSatin\tQ-Satin\t\t\tq.ppd\n");
        writeFile("target/Program/Pigmenta.dll", "");
        setInstallValue("isInstLaunchICC", "2");
        setInstallValue("iccinstallerPath", path("src"));
        setInstallValue("PackageID", "PKG");
        setInstallValue("SelectedLanguage", "English");
        writeRegValue(layout::packageInstallKey("PKG"), *currentUser, "INSTALL_PPD_FOLDER",
                      "Studio");
        runState->package.id = "PKG";  // the package whose lists setList writes
        setList("INSTALL_ICC_FOLDERNAME", {"ALL"});
        setList("INSTALL_TRC_FOLDERNAME", {"ALL"});
    }
    void TearDown() override {
        installer.reset();
        front.reset();
        unsetenv("CHROMASET_MODEL_LIBRARY");
        CoreFixture::TearDown();
    }

    // Runs the start-up; `whileWaiting` runs once the main window waits for the user. True
    // when the run ended (it always should).
    bool run(const std::function<void()>& whileWaiting) {
        QTimer::singleShot(0, front.get(), whileWaiting);
        return installer->load() == StepEnd::RunEnded;
    }

    ModelTreeView* tree() const { return front->mainWindow()->tree(); }
    NodeId node(const std::string& key) const {
        return installer->modelTree()->tree.nodeByKey(key);
    }
    CheckState state(const std::string& key) const {
        return installer->modelTree()->tree.state(node(key));
    }
    // A click on a node's check picture.
    void clickPicture(const std::string& key) {
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree()->pictureRectOf(node(key)).center());
    }
    void clickNext() { QTest::mouseClick(front->mainWindow()->nextButton(), Qt::LeftButton); }

    DlComponentLoader loader;
    std::unique_ptr<ScriptedQtFrontEnd> front;
    std::unique_ptr<Installer> installer;
};

}  // namespace chromaset::test
