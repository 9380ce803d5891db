// SPDX-License-Identifier: MIT
// The folder picker as the installer uses it: three texts, a proposed folder, a modal show
// and the folder (or the cancel) it gives back.
#pragma once

#include <string>

namespace chromaset {

class FolderPicker {
  public:
    virtual ~FolderPicker() = default;

    virtual void setPrompt(const std::string& prompt) = 0;
    virtual void setCancelCaption(const std::string& cancelCaption) = 0;
    virtual void setOkCaption(const std::string& okCaption) = 0;
    // Set: the folder proposed. Read after show: the folder chosen (the proposal when the
    // user took it unchanged or cancelled).
    virtual void setPath(const std::string& folder) = 0;
    virtual std::string path() const = 0;
    // True when the last show ended in a cancel.
    virtual bool cancelled() const = 0;
    // Returns when the user has chosen or cancelled.
    virtual void show() = 0;
    // The font of the picker's texts; true when the platform has the font.
    virtual bool setFont(const std::string& name, double pointSize) = 0;
};

// The picker of a run without windows: the first show takes the proposed folder as chosen;
// any later show, which follows only a folder refused as invalid, counts as a cancel, so an
// unattended run never asks for a folder no one can give.
class ProposalFolderPicker : public FolderPicker {
  public:
    void setPrompt(const std::string&) override {}
    void setCancelCaption(const std::string&) override {}
    void setOkCaption(const std::string&) override {}
    void setPath(const std::string& folder) override { path_ = folder; }
    std::string path() const override { return path_; }
    bool cancelled() const override { return cancelled_; }
    void show() override {
        cancelled_ = shown_;
        shown_ = true;
    }
    bool setFont(const std::string&, double) override { return true; }

  private:
    std::string path_;
    bool shown_ = false;
    bool cancelled_ = false;
};

}  // namespace chromaset
