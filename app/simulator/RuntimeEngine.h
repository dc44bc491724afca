#pragma once

#include <string>

#include "app/ProjectSettings.h"

// The simulator's launcher: keeps its own copy of the project settings and
// turns the project directory into the file utilities' search paths.
class RuntimeEngine {
public:
    static RuntimeEngine* getInstance();

    ProjectSettings& getProjectConfig() { return _project; }
    // Copies the settings, then sets the search paths from them.
    void setProjectConfig(const ProjectSettings& project);
    // Search paths become: upload root, first search paths, the project
    // path (the executable's directory when empty), then the old ones.
    void setProjectPath(const std::string& path);

private:
    RuntimeEngine() = default;
    ProjectSettings _project;
};
