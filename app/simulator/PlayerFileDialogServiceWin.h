/*
 * Declares the file dialog interface and an implementation that leaves the answer to a replaceable
 * callback. The four dialog methods each fill a Request, and the private run() hands it to the
 * callback installed through setChooser(). Callers see only paths, with an empty result standing
 * for a cancelled dialog.
 */
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/simulator/PlayerProtocol.h"

namespace player {

class PlayerFileDialogServiceProtocol : public PlayerServiceProtocol {
public:
    virtual std::string openFile(const std::string& title, const std::string& directory,
                                 const std::string& filter) = 0;
    virtual std::vector<std::string> openMultiple(const std::string& title, const std::string& directory,
                                                  const std::string& filter) = 0;
    virtual std::string saveFile(const std::string& title, const std::string& path) = 0;
    virtual std::string openDirectory(const std::string& title, const std::string& directory) = 0;
};

// No native dialogs here: every dialog is logged and cancelled (empty
// result), unless a chooser is installed that answers for the user.
class PlayerFileDialogServiceWin : public PlayerFileDialogServiceProtocol {
public:
    // Tells the chooser which dialog is asked for; only for OpenMultiple does more than the first
    // returned path reach the caller.
    enum class Kind { OpenFile, OpenMultiple, SaveFile, OpenDirectory };
    struct Request {
        Kind kind;
        std::string title;
        std::string directory;  // initial directory, or the pre-filled path of a save dialog
        // Empty for OpenDirectory; SaveFile always gets the single "All Files (*.*)" pair.
        std::vector<std::pair<std::string, std::string>> filters;  // description, patterns
    };
    using Chooser = std::function<std::vector<std::string>(const Request&)>;

    explicit PlayerFileDialogServiceWin(WindowHandle hwnd) : _hwnd(hwnd) {}

    std::string openFile(const std::string& title, const std::string& directory, const std::string& filter) override;
    std::vector<std::string> openMultiple(const std::string& title, const std::string& directory,
                                          const std::string& filter) override;
    std::string saveFile(const std::string& title, const std::string& path) override;
    std::string openDirectory(const std::string& title, const std::string& directory) override;

    // "Images|*.png,*.jpg;Scripts|*.lua" → ("Images (*.png;*.jpg)", "*.png;*.jpg"), ...
    static std::vector<std::pair<std::string, std::string>> buildFilters(const std::string& filter);
    // Static, so it applies to all instances at once and replaces the previous chooser; passing an
    // empty function brings back the cancelled results.
    static void setChooser(Chooser chooser);

private:
    // Logs the request even when no chooser is there to answer it.
    std::vector<std::string> run(Request request);

    [[maybe_unused]] WindowHandle _hwnd;
};

} // namespace player
