/*
 * Keeps a mutex-guarded list of named endings and drains it from the back when the process is to
 * end. An ending is taken out of the list before it is called, and called without the lock, so it
 * runs at most once and may itself call add or remove. What the drain returns decides whether exit
 * leaves normally or skips the static destructors.
 */
#include "engine/base/process/ProcessEnd.h"

#include "engine/base/Log.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace veved2d {

namespace {

struct EndingEntry {
    int id = 0;
    std::string name;
    ProcessEnd::Ending ending;
};

struct EndingList {
    std::mutex mutex;
    std::vector<EndingEntry> entries;
    int lastId = 0;
};

// Never destroyed: a part may remove its ending from a static destructor.
EndingList& endings()
{
    static EndingList* list = new EndingList();
    return *list;
}

std::atomic<bool> g_endBegun{false};
// Plain, since only run touches it, on the main thread. It is not reset: one failed ending makes
// every later run return false.
bool g_threadLeft = false;

} // namespace

int ProcessEnd::add(const std::string& name, Ending ending)
{
    EndingList& list = endings();
    std::lock_guard<std::mutex> lock(list.mutex);
    list.entries.push_back({++list.lastId, name, std::move(ending)});
    return list.lastId;
}

void ProcessEnd::remove(int id)
{
    if (id == 0)
        return;
    EndingList& list = endings();
    std::lock_guard<std::mutex> lock(list.mutex);
    for (auto it = list.entries.begin(); it != list.entries.end(); ++it) {
        if (it->id == id) {
            list.entries.erase(it);
            return;
        }
    }
}

bool ProcessEnd::hasBegun()
{
    return g_endBegun.load();
}

bool ProcessEnd::run()
{
    g_endBegun = true;
    EndingList& list = endings();
    for (;;) {
        EndingEntry entry;
        {
            std::lock_guard<std::mutex> lock(list.mutex);
            if (list.entries.empty())
                break;
            // With A, B and C added in that order, C runs first; an ending that C adds comes next,
            // ahead of B.
            entry = std::move(list.entries.back());
            list.entries.pop_back();
        }
        // An ending may remove others (a part that ends with another).
        if (!entry.ending()) {
            log("ProcessEnd: %s left a thread running; the process ends without its cleanup", entry.name.c_str());
            g_threadLeft = true;
        }
    }
    return !g_threadLeft;
}

void ProcessEnd::exit(int status)
{
    const bool joined = run();
    // Needed for the _exit path, which does not flush stdio buffers.
    std::fflush(nullptr);
    if (!joined)
        ::_exit(status);
    std::exit(status);
}

} // namespace veved2d
