/*
 * Describes each of the four dialogs as a Request and passes it to run(), which logs it and asks
 * one chooser callback shared by the whole process. A multiple open returns the chooser's list
 * whole; the other dialogs take its first entry, or an empty string when the list is empty.
 * Without a chooser the list is empty, so the dialog ends as if cancelled.
 */
#include "app/simulator/PlayerFileDialogServiceWin.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "engine/base/Log.h"

namespace player {

namespace {

PlayerFileDialogServiceWin::Chooser& dialogChooser()
{
    // Built on first use and empty until setChooser() fills it.
    static PlayerFileDialogServiceWin::Chooser chooser;
    return chooser;
}

std::string initialDirectory(const std::string& directory)
{
    if (!directory.empty())
        return directory;
    char cwd[PATH_MAX];
    // If getcwd fails, for instance because the path does not fit the buffer, the request carries
    // an empty directory.
    return getcwd(cwd, sizeof(cwd)) ? std::string(cwd) : std::string();
}

const char* kindName(PlayerFileDialogServiceWin::Kind kind)
{
    switch (kind) {
    case PlayerFileDialogServiceWin::Kind::OpenFile: return "openFile";
    case PlayerFileDialogServiceWin::Kind::OpenMultiple: return "openMultiple";
    case PlayerFileDialogServiceWin::Kind::SaveFile: return "saveFile";
    // Covers OpenDirectory; a kind added without its own case would be logged under this name too.
    default: return "openDirectory";
    }
}

} // namespace

std::vector<std::pair<std::string, std::string>> PlayerFileDialogServiceWin::buildFilters(const std::string& filter)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    if (filter.empty()) {
        pairs.emplace_back("All Files (*.*)", "*.*");
        return pairs;
    }
    size_t start = 0;
    // For "*.txt" end becomes 5 and start 6, which ends the loop. With no bar the group serves as
    // both parts, giving "*.txt (*.txt)" and "*.txt". Empty groups are skipped, so ";" yields no
    // pairs at all.
    while (start <= filter.size()) {
        size_t end = filter.find(';', start);
        if (end == std::string::npos)
            end = filter.size();
        std::string group = filter.substr(start, end - start);
        if (!group.empty()) {
            size_t bar = group.find('|');
            std::string description = bar == std::string::npos ? group : group.substr(0, bar);
            std::string patterns = bar == std::string::npos ? group : group.substr(bar + 1);
            // Must follow the split: in the input ';' already separates groups.
            std::replace(patterns.begin(), patterns.end(), ',', ';');
            pairs.emplace_back(description + " (" + patterns + ")", patterns);
        }
        start = end + 1;
    }
    return pairs;
}

void PlayerFileDialogServiceWin::setChooser(Chooser chooser)
{
    dialogChooser() = std::move(chooser);
}

std::vector<std::string> PlayerFileDialogServiceWin::run(Request request)
{
    veved2d::log("PlayerFileDialogServiceWin::%s() - title (%s)", kindName(request.kind), request.title.c_str());
    // Calling an empty std::function would throw.
    if (!dialogChooser())
        return {};
    return dialogChooser()(request);
}

std::string PlayerFileDialogServiceWin::openFile(const std::string& title, const std::string& directory,
                                                 const std::string& filter)
{
    auto chosen = run({Kind::OpenFile, title, initialDirectory(directory), buildFilters(filter)});
    return chosen.empty() ? std::string() : chosen.front();
}

std::vector<std::string> PlayerFileDialogServiceWin::openMultiple(const std::string& title,
                                                                  const std::string& directory,
                                                                  const std::string& filter)
{
    return run({Kind::OpenMultiple, title, initialDirectory(directory), buildFilters(filter)});
}

std::string PlayerFileDialogServiceWin::saveFile(const std::string& title, const std::string& path)
{
    // The path goes in unchanged: an empty one is not replaced by the working directory.
    auto chosen = run({Kind::SaveFile, title, path, buildFilters(std::string())});
    return chosen.empty() ? std::string() : chosen.front();
}

std::string PlayerFileDialogServiceWin::openDirectory(const std::string& title, const std::string& directory)
{
    auto chosen = run({Kind::OpenDirectory, title, initialDirectory(directory), {}});
    return chosen.empty() ? std::string() : chosen.front();
}

} // namespace player
