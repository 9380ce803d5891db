// SPDX-License-Identifier: MIT
// A folder picker for tests: every call goes into a log the test shares with the messages,
// and each show takes the next scripted answer (none left: a cancel).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/ui/folder_picker.h"

namespace chromaset::test {

class ScriptedPicker : public FolderPicker {
  public:
    struct Answer {
        std::string path;
        bool cancelled = false;
    };

    explicit ScriptedPicker(std::vector<std::string>& log) : log_(log) {}

    std::deque<Answer> answers;
    bool fontFound = true;

    void setPrompt(const std::string& text) override { log_.push_back("Text0=" + text); }
    void setCancelCaption(const std::string& text) override { log_.push_back("Text1=" + text); }
    void setOkCaption(const std::string& text) override { log_.push_back("Text2=" + text); }
    void setPath(const std::string& folder) override {
        log_.push_back("Path=" + folder);
        path_ = folder;
    }
    std::string path() const override { return path_; }
    bool cancelled() const override { return cancelled_; }
    void show() override {
        log_.push_back("Show");
        if (answers.empty()) {
            cancelled_ = true;
            return;
        }
        path_ = answers.front().path;
        cancelled_ = answers.front().cancelled;
        answers.pop_front();
    }
    bool setFont(const std::string& name, double size) override {
        log_.push_back("SetFont=" + name + " " + std::to_string(size));
        return fontFound;
    }

  private:
    std::vector<std::string>& log_;
    std::string path_;
    bool cancelled_ = false;
};

}  // namespace chromaset::test
