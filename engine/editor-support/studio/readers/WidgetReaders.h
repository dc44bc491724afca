#pragma once

// Registers the widget readers' names with the object factory again (a
// name keeps its first creator); the loaders call it when constructed.

namespace vevedstudio {

void registerWidgetReaders();

} // namespace vevedstudio
