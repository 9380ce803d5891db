// The folder picker as the installer uses it: three texts, a proposed folder, a modal show
// and the folder (or the cancel) it gives back.
#pragma once

#include <string>

namespace chromaset {

class FolderPicker {
  public:
    virtual ~FolderPicker() = default;

    virtual void setText0(const std::string& prompt) = 0;
    virtual void setText1(const std::string& cancelCaption) = 0;
    virtual void setText2(const std::string& okCaption) = 0;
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

}  // namespace chromaset
