#pragma once

// The studio's reader records: the node readers the scene loader registers
// and the widget readers the GUI reader and the converter register, each
// name with its creator. The scene verifier's tables cover every name here.

#include "engine/base/ObjectFactory.h"

#include <vector>

namespace vevedstudio {

struct ReaderRecord {
    const char* name;
    veved2d::ObjectFactory::Instance create;
};

const std::vector<ReaderRecord>& nodeReaderRecords();
const std::vector<ReaderRecord>& widgetReaderRecords();

// Register the records with the object factory (a name keeps its first
// creator); the loaders call them when constructed.
void registerNodeReaders();
void registerWidgetReaders();

} // namespace vevedstudio
