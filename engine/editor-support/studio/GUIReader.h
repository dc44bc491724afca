#pragma once

// The reader of the older interface files. The widget readers prefix the
// relative resource names of those files with its file path.

#include "engine/base/Ref.h"

#include <string>

namespace vevedstudio {

class GUIReader : public veved2d::Ref {
public:
    static GUIReader* getInstance();
    static void destroyInstance();

    // The folder of the file being read, ending in "/" (or "").
    const std::string& getFilePath() const { return _filePath; }
    void setFilePath(const std::string& path) { _filePath = path; }

private:
    GUIReader();
    ~GUIReader() override = default;

    std::string _filePath;
};

} // namespace vevedstudio
