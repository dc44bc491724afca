// The console's built-in commands.

#include "engine/base/console/Console.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/codecs/Base64.h"
#include "engine/base/settings/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Utils.h"
#include "engine/base/Version.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/view/GLView.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Scene.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

namespace veved2d {

namespace console_commands_detail {

// sendFormatted's limit on one formatted text.
constexpr size_t kReportLimit = 16385;
// This is an exclusive bound. The reader refuses a character once the name's length plus one would
// reach it, so a name of 510 characters is the longest that gets through.
constexpr size_t kMaxUploadName = 511;
// A client that sends nothing for this long ends its upload.
constexpr int kUploadIdleMs = 2000;
// The longest swipe, in steps of one point.
constexpr float kMaxSwipeSteps = 65536.0f;

const char* onOff(bool on)
{
    return on ? "on" : "off";
}

// Trims a long report to the limit and returns shorter text unchanged: 16385 bytes pass whole,
// while 16386 lose their last byte. The cut counts bytes, so it can fall in the middle of a line.
std::string cut(std::string text)
{
    if (text.size() > kReportLimit)
        text.resize(kReportLimit);
    return text;
}

Scheduler* mainScheduler()
{
    return Director::getInstance()->getScheduler();
}

// Command handlers run on the listener thread, while the scheduler runs the functions queued here
// later on its own thread. What is passed in must therefore own its data: a reference to a
// handler's local or to its argument text would dangle by then. The swipe command also relies on
// queued functions running in the order they were added.
void queueOnMain(std::function<void()> fn)
{
    mainScheduler()->performFunctionInVevedThread(std::move(fn));
}

// Walks the tree depth first, writing a parent before its children, with one dash per level and
// then a space. A root with one child that has one child of its own gives lines with zero, one and
// two dashes, and adds 3 to the count. The caller sets the count to its starting value and must
// pass a non-null node. The recursion goes as deep as the tree.
void walkNodes(const Node* node, int depth, std::string* out, int* count)
{
    ++*count;
    out->append(static_cast<size_t>(depth), '-');
    out->append(" ");
    out->append(node->getDescription());
    out->append("\n");
    for (const Node* child : node->getChildren())
        walkNodes(child, depth + 1, out, count);
}

// The thirteen characters a name may not hold, and NUL.
bool isForbiddenNameChar(char c)
{
    // strchr also matches the terminating NUL of its list, so the first test only makes that case
    // explicit. Because both slashes are in the list, a name cannot bring directories of its own,
    // and because the line breaks are, a line that ends before the name's closing space is
    // refused.
    return c == '\0' || std::strchr(":/\\?%*<>\"|\r\n\t", c) != nullptr;
}

// Read each time: the writable path may change meanwhile.
std::string uploadDirectory()
{
    return FileUtils::getInstance()->getWritablePath();
}

// Delivers one simulated touch to the view.
enum class TouchPhase { Began, Moved, Ended };

void deliverTouch(int touchId, TouchPhase phase, float x, float y)
{
    // The view is looked up when the touch is delivered, not when it is queued, since it may have
    // gone in between. Without a view the touch is dropped silently.
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view)
        return;
    // The view takes parallel arrays, one entry per touch, so a single touch is passed as three
    // arrays of length one. The id must be the same in every phase of one gesture, because it is
    // what ties a move or an end to its begin.
    intptr_t ids[1] = {touchId};
    float xs[1] = {x};
    float ys[1] = {y};
    switch (phase) {
    case TouchPhase::Began:
        view->handleTouchesBegin(1, ids, xs, ys);
        break;
    case TouchPhase::Moved:
        view->handleTouchesMove(1, ids, xs, ys);
        break;
    case TouchPhase::Ended:
        view->handleTouchesEnd(1, ids, xs, ys);
        break;
    }
}

} // namespace console_commands_detail

namespace ccd = console_commands_detail;

// Runs fn on the main thread and sends its result to the client, for commands that read engine
// state the listener thread should not touch. The handler returns before fn has run, so fn may
// capture only values or objects that outlive the call.
void Console::queueReport(int fd, std::function<std::string()> fn)
{
    // The serial is read now, while fd still belongs to the client that asked. The system can give
    // the same descriptor number to a later connection before the queued function runs, and the
    // number alone would not tell the two apart.
    const uint64_t serial = getClientSerial(fd);
    // The queued function holds its own reference to the shared state and does not capture the
    // console itself, so the state it sends through stays alive until it has run, even if the
    // console is destroyed first.
    std::shared_ptr<SharedState> shared = _shared;
    ccd::queueOnMain([shared, fd, serial, fn] { shared->sendReport(fd, serial, fn()); });
}

// Works like queueReport, with the same capture rules for fn, but an empty result sends nothing at
// all. An fn with nothing to say can therefore simply return an empty string.
void Console::queueReply(int fd, std::function<std::string()> fn)
{
    const uint64_t serial = getClientSerial(fd);
    std::shared_ptr<SharedState> shared = _shared;
    ccd::queueOnMain([shared, fd, serial, fn] {
        const std::string text = fn();
        if (!text.empty())
            shared->sendReport(fd, serial, text, false);
    });
}

void Console::createCommandAllocator()
{
    addCommand(Command("allocator", "Display allocator diagnostics for all allocators. Args: [-h | help | ]",
                       [](int fd, const std::string&) {
                           Utility::sendText(fd, std::string("allocator diagnostics not available. "
                                                             "CC_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 "
                                                             "in ccConfig.h\n"));
                       }));
}

void Console::createCommandConfig()
{
    addCommand(Command("config", "Print the Configuration object. Args: [-h | help | ]",
                       [this](int fd, const std::string&) {
                           queueReport(fd, [] { return ccd::cut(Configuration::getInstance()->getInfo()); });
                       }));
}

void Console::createCommandDebugMsg()
{
    Command cmd("debugmsg", "Whether or not to forward the debug messages on the console. "
                            "Args: [-h | help | on | off | ]",
                [this](int fd, const std::string&) {
                    Utility::sendFormatted(fd, "Debug message is: %s\n", ccd::onOff(_sendDebugStrings));
                });
    // The whole argument text decides, so "on now" switches forwarding off.
    const auto set = [this](int, const std::string& args) { _sendDebugStrings = args == "on"; };
    // Both subcommands share one function. It can tell them apart because the argument text it
    // receives still contains the subcommand's own word.
    cmd.addSubCommand(Command("on", "enable debug logging", set));
    cmd.addSubCommand(Command("off", "disable debug logging", set));
    addCommand(cmd);
}

void Console::createCommandDirector()
{
    Command cmd("director", "director commands, type -h or [director help] to list supported directives");
    cmd.addSubCommand(Command("pause", "pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU "
                                       "consumption",
                              [](int, const std::string&) {
                                  ccd::queueOnMain([] { Director::getInstance()->pause(); });
                              }));
    cmd.addSubCommand(Command("resume", "resume all scheduled timers",
                              [](int, const std::string&) { Director::getInstance()->resume(); }));
    cmd.addSubCommand(Command("stop", "Stops the animation. Nothing will be drawn.", [](int, const std::string&) {
        ccd::queueOnMain([] { Director::getInstance()->stopAnimation(); });
    }));
    cmd.addSubCommand(Command("start", "Restart the animation again, Call this function only if [director stop] "
                                       "was called earlier",
                              [](int, const std::string&) { Director::getInstance()->startAnimation(); }));
    cmd.addSubCommand(Command("end", "exit this app.",
                              [](int, const std::string&) { Director::getInstance()->end(); }));
    addCommand(cmd);
}

void Console::createCommandExit()
{
    addCommand(Command("exit", "Close connection to the console. Args: [-h | help | ]",
                       [this](int fd, const std::string&) { removeClient(fd); }));
}

void Console::createCommandFileUtils()
{
    Command cmd("fileutils", "Flush or print the FileUtils info. Args: [-h | help | flush | ]",
                [this](int fd, const std::string&) {
                    // The whole text is built in one queued function, so its four sections come
                    // from a single visit to the main thread. Unlike the config and texture
                    // reports, it is not passed through cut here.
                    queueReport(fd, [] {
                        FileUtils* fu = FileUtils::getInstance();
                        std::string out = "\nSearch Paths:\n";
                        for (const std::string& path : fu->getSearchPaths())
                            out += path + "\n";
                        out += "\nResolution Order:\n";
                        for (const std::string& order : fu->getSearchResolutionsOrder())
                            out += order + "\n";
                        out += "\nWritable Path:\n" + fu->getWritablePath() + "\n";
                        out += "\nFull Path Cache:\n";
                        for (const auto& entry : fu->getFullPathCache())
                            out += entry.first + " -> " + entry.second + "\n";
                        return out;
                    });
                });
    cmd.addSubCommand(Command("flush", "Purges the file searching cache.", [](int, const std::string&) {
        FileUtils::getInstance()->purgeCachedEntries();
    }));
    addCommand(cmd);
}

void Console::createCommandFps()
{
    Command cmd("fps", "Turn on / off the FPS. Args: [-h | help | on | off | ]", [](int fd, const std::string&) {
        Utility::sendFormatted(fd, "FPS is: %s\n", ccd::onOff(Director::getInstance()->isDisplayStats()));
    });
    const auto set = [](int, const std::string& args) {
        // The choice is reduced to a bool before queueing, because args is a reference to the
        // handler's text and may no longer exist when the queued function runs.
        const bool on = args == "on";
        ccd::queueOnMain([on] { Director::getInstance()->setDisplayStats(on); });
    };
    cmd.addSubCommand(Command("on", "Display the FPS on the bottom-left corner.", set));
    cmd.addSubCommand(Command("off", "Hide the FPS on the bottom-left corner.", set));
    addCommand(cmd);
}

void Console::createCommandHelp()
{
    addCommand(Command("help", "Print this message. Args: [ ]", [this](int fd, const std::string&) {
        // The lock is held until the list has been sent, so the commands cannot change under the
        // loop that prints them. The mutex is not recursive: neither the code that calls this
        // handler nor sendCommandList may hold or take it as well.
        std::lock_guard<std::mutex> lock(_commandsMutex);
        sendCommandList(fd, _commands, "\nAvailable commands:\n");
    }));
}

void Console::createCommandProjection()
{
    Command cmd("projection", "Change or print the current projection. Args: [-h | help | 2d | 3d | ]",
                [](int fd, const std::string&) {
                    // This text remains for a projection value outside the three cases below, so
                    // the format call always has a valid string.
                    const char* name = "unknown";
                    switch (Director::getInstance()->getProjection()) {
                    case Director::Projection::_2D:
                        name = "2d";
                        break;
                    case Director::Projection::_3D:
                        name = "3d";
                        break;
                    case Director::Projection::CUSTOM:
                        name = "custom";
                        break;
                    }
                    Utility::sendFormatted(fd, "Current projection: %s\n", name);
                });
    cmd.addSubCommand(Command("2d", "sets a 2D projection (orthogonal projection).", [](int, const std::string&) {
        ccd::queueOnMain([] { Director::getInstance()->setProjection(Director::Projection::_2D); });
    }));
    cmd.addSubCommand(Command("3d", "sets a 3D projection with a fovy=60, znear=0.5f and zfar=1500.",
                              [](int, const std::string&) {
                                  ccd::queueOnMain(
                                      [] { Director::getInstance()->setProjection(Director::Projection::_3D); });
                              }));
    addCommand(cmd);
}

void Console::createCommandResolution()
{
    Command cmd("resolution", "Change or print the window resolution. Args: [-h | help | width height "
                              "resolution_policy | ]",
                [](int, const std::string& args) {
                    // The three numbers are read in order, and reading stops at the first failure,
                    // leaving 0 in that place and the ones after it. For example, "960 640" gives
                    // policy 0, and "960 x 2" gives width 960 with height and policy both 0. The
                    // results are passed on without a range check here.
                    std::istringstream stream(args);
                    int width = 0;
                    int height = 0;
                    int policy = 0;
                    stream >> width >> height >> policy;
                    ccd::queueOnMain([width, height, policy] {
                        if (GLView* view = Director::getInstance()->getOpenGLView())
                            view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                                          static_cast<ResolutionPolicy>(policy));
                    });
                });
    // Without arguments: the report, from the listener thread.
    cmd.addSubCommand(Command("", "", [](int fd, const std::string&) {
        Director* director = Director::getInstance();
        const Size points = director->getWinSize();
        const Size pixels = director->getWinSizeInPixels();
        Size design;
        int policy = 0;
        Rect visible;
        // Without a view the design size, policy and visible rectangle keep their initial values,
        // and the report is still sent with the director's own sizes.
        if (GLView* view = director->getOpenGLView()) {
            design = view->getDesignResolutionSize();
            policy = static_cast<int>(view->getResolutionPolicy());
            visible = view->getVisibleRect();
        }
        // The view keeps its sizes within 65536 a side.
        Utility::sendFormatted(fd,
                               "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design "
                               "resolution)\nResolution Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: "
                               "%d x %d\n",
                               static_cast<int>(points.width), static_cast<int>(points.height),
                               static_cast<int>(pixels.width), static_cast<int>(pixels.height),
                               static_cast<int>(design.width), static_cast<int>(design.height), policy,
                               static_cast<int>(visible.origin.x), static_cast<int>(visible.origin.y),
                               static_cast<int>(visible.size.width), static_cast<int>(visible.size.height));
    }));
    addCommand(cmd);
}

void Console::createCommandSceneGraph()
{
    addCommand(Command("scenegraph", "Print the scene graph", [this](int fd, const std::string&) {
        // The tree is walked on the main thread, where the queued functions run, and the text is
        // complete before anything is sent. With no running scene the report is just the total, 0.
        queueReport(fd, [] {
            std::string out = "\n";
            int count = 0;
            if (const Scene* scene = Director::getInstance()->getRunningScene())
                ccd::walkNodes(scene, 0, &out, &count);
            // The longest text takes 26 bytes: 13 for the label, up to 11 for an int with its
            // sign, the newline and the terminating NUL. A longer label needs this size checked
            // again.
            char total[32];
            std::snprintf(total, sizeof(total), "Total Nodes: %d\n", count);
            return out + total;
        });
    }));
}

void Console::createCommandTexture()
{
    Command cmd("texture", "Flush or print the TextureCache info. Args: [-h | help | flush | ] ",
                [this](int fd, const std::string&) {
                    queueReport(fd, [] {
                        TextureCache* cache = Director::getInstance()->getTextureCache();
                        // The cache can be absent, in which case an empty text goes to
                        // queueReport, which has no special case for it as queueReply does.
                        return cache ? ccd::cut(cache->getCachedTextureInfo()) : std::string();
                    });
                });
    cmd.addSubCommand(Command("flush", "Purges the dictionary of loaded textures.", [](int, const std::string&) {
        ccd::queueOnMain([] {
            if (TextureCache* cache = Director::getInstance()->getTextureCache())
                cache->removeAllTextures();
        });
    }));
    addCommand(cmd);
}

void Console::createCommandTouch()
{
    Command cmd("touch", "simulate touch event via console, type -h or [touch help] to list supported directives");
    cmd.addSubCommand(Command("tap", "touch tap x y: simulate touch tap at (x,y).",
                              [this](int fd, const std::string& args) { commandTouchSubCommandTap(fd, args); }));
    cmd.addSubCommand(Command("swipe", "touch swipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).",
                              [this](int fd, const std::string& args) { commandTouchSubCommandSwipe(fd, args); }));
    addCommand(cmd);
}

void Console::commandTouchSubCommandTap(int fd, const std::string& args)
{
    // The text still starts with the subcommand's word, so a valid tap such as "tap 100 200"
    // splits into three pieces and the coordinates are pieces 1 and 2. Both are checked as numbers
    // before conversion, and a bad request is answered without queueing any touch.
    const std::vector<std::string> pieces = Utility::split(args, ' ');
    if (pieces.size() != 3 || !Utility::isFloat(pieces[1]) || !Utility::isFloat(pieces[2])) {
        Utility::sendText(fd, std::string("touch: invalid arguments.\n"));
        return;
    }
    const float x = checked::toFloat(utils::atof(pieces[1].c_str()));
    const float y = checked::toFloat(utils::atof(pieces[2].c_str()));

    std::srand(static_cast<unsigned>(std::time(nullptr)));
    const int id = std::rand();
    // Begin and end go into one queued function, so no other queued work can come between them and
    // the view gets the complete tap at once.
    ccd::queueOnMain([id, x, y] {
        ccd::deliverTouch(id, ccd::TouchPhase::Began, x, y);
        ccd::deliverTouch(id, ccd::TouchPhase::Ended, x, y);
    });
}

// Turns a swipe into one begin, a row of moves about one point apart along the longer axis, and
// one end, each queued separately. From (0,0) to (4,2) the moves go to (1,0.5), (2,1) and (3,1.5),
// and the end to (4,2). A swipe whose longer side is 1 or less has no moves. The length check
// comes before the first queued touch, so a refused swipe never leaves a touch begun without its
// end.
void Console::commandTouchSubCommandSwipe(int fd, const std::string& args)
{
    const std::vector<std::string> pieces = Utility::split(args, ' ');
    if (pieces.size() != 5 || !Utility::isFloat(pieces[1]) || !Utility::isFloat(pieces[2])
        || !Utility::isFloat(pieces[3]) || !Utility::isFloat(pieces[4])) {
        Utility::sendText(fd, std::string("touch: invalid arguments.\n"));
        return;
    }
    const float x1 = checked::toFloat(utils::atof(pieces[1].c_str()));
    const float y1 = checked::toFloat(utils::atof(pieces[2].c_str()));
    const float x2 = checked::toFloat(utils::atof(pieces[3].c_str()));
    const float y2 = checked::toFloat(utils::atof(pieces[4].c_str()));
    const float dx = static_cast<float>(std::fabs(static_cast<double>(x1) - x2));
    const float dy = static_cast<float>(std::fabs(static_cast<double>(y1) - y2));
    // One queued step per point: a count of 1 no longer changes a float
    // from 2^24 on, so far longer swipes are refused.
    if (!(std::max(dx, dy) <= ccd::kMaxSwipeSteps)) {
        Utility::sendText(fd, std::string("touch: invalid arguments.\n"));
        return;
    }

    std::srand(static_cast<unsigned>(std::time(nullptr)));
    const int id = std::rand();
    // Everything is captured by value because the phases run after this method has returned. The
    // shared id makes the view see them as one touch.
    const auto queue = [id](ccd::TouchPhase phase, float x, float y) {
        ccd::queueOnMain([id, phase, x, y] { ccd::deliverTouch(id, phase, x, y); });
    };
    queue(ccd::TouchPhase::Began, x1, y1);

    float x = x1;
    float y = y1;
    // The leading axis moves by 1 per step and the other by its share of
    // that step, so the points lie on the line to the end point.
    if (dx > dy) {
        // In this branch dx is greater than dy and so above zero, which makes the division valid
        // and keeps the share below 1.
        const float stepY = dy / dx;
        // The loop stops at 1, not 0, because the last point is left to the end phase. A dx of 4
        // gives moves for c at 4, 3 and 2.
        for (float c = dx; c > 1; c -= 1) {
            x += x1 < x2 ? 1.0f : -1.0f;
            if (y1 != y2)
                y += y1 < y2 ? stepY : -stepY;
            queue(ccd::TouchPhase::Moved, x, y);
        }
    } else {
        // Equal distances come here too, and a diagonal gets a share of 1. When start and end
        // coincide both distances are 0; the test avoids dividing 0 by 0, and the loop then does
        // not run.
        const float stepX = dy > 0 ? dx / dy : 0.0f;
        for (float c = dy; c > 1; c -= 1) {
            y += y1 < y2 ? 1.0f : -1.0f;
            if (x1 != x2)
                x += x1 < x2 ? stepX : -stepX;
            queue(ccd::TouchPhase::Moved, x, y);
        }
    }
    // The end uses the requested point and not the running x and y, so rounding gathered over many
    // fractional steps does not shift where the swipe finishes.
    queue(ccd::TouchPhase::Ended, x2, y2);
}

void Console::createCommandUpload()
{
    // The argument text is ignored: the receiver reads the name and the data from the connection
    // itself. That only works if the rest of the line is still unread when this handler is called.
    addCommand(Command("upload", "upload file. Args: [filename base64_encoded_data]",
                       [this](int fd, const std::string&) { commandUploadReceive(fd); }));
}

// Reads a file name and then base64 text straight from the client, and writes the decoded bytes to
// the writable directory. It blocks its thread while it reads, with each wait bounded by the idle
// limit. The target is opened only after the name has been accepted, so a refused name creates no
// file.
void Console::commandUploadReceive(int fd)
{
    // The name, up to a space; the rest of the line is base64 text.
    std::string name;
    for (;;) {
        char c = 0;
        const ssize_t rc = receiveByte(fd, &c, ccd::kUploadIdleMs);
        if (rc == 1) {
            if (c == ' ')
                break;
            // A name of the longest length or more is refused, not cut.
            if (ccd::isForbiddenNameChar(c) || name.size() + 1 >= ccd::kMaxUploadName) {
                Utility::sendText(fd, std::string("upload: invalid file name!\n"));
                return;
            }
            name += c;
            continue;
        }
        // An interrupted wait is not a failure, so the same byte is asked for again and the name
        // collected so far is kept.
        if (rc < 0 && errno == EINTR)
            continue;
        // The client left or stalled before the name was complete: nothing
        // is written.
        if (rc < 0 && errno == ETIMEDOUT)
            veved2d::log("Console: upload from client %d stalled, ended", fd);
        return;
    }
    // A space as the very first character leaves the name empty. The two dot names pass the
    // character test but stand for directories, so they need this check of their own.
    if (name.empty() || name == "." || name == "..") {
        Utility::sendText(fd, std::string("upload: invalid file name!\n"));
        return;
    }

    // The two parts are joined as they are, so the writable path has to end with a separator. An
    // existing file of the same name is emptied by the open.
    const std::string target = ccd::uploadDirectory() + name;
    FILE* file = std::fopen(FileUtils::getInstance()->getSuitableFOpen(target).c_str(), "wb");
    if (!file) {
        Utility::sendText(fd, std::string("can't create file!\n"));
        return;
    }
    for (;;) {
        char group[4];
        bool more = false;
        // Four base64 characters carry up to three bytes, so each full group can be decoded by
        // itself and no upload has to be held in memory as a whole. Data whose length is not a
        // multiple of four loses its last, incomplete group, so the sender must include the
        // padding.
        const ssize_t n = readBytes(fd, group, sizeof(group), &more, ccd::kUploadIdleMs);
        if (n < 0 && errno == ETIMEDOUT)
            veved2d::log("Console: upload from client %d stalled, ended", fd);
        // A group cut short by the line end, the stream end or an error
        // ends the upload.
        if (n != static_cast<ssize_t>(sizeof(group)) || !more)
            break;
        unsigned char* decoded = nullptr;
        const int length = base64DecodeAlloc(reinterpret_cast<const unsigned char*>(group), sizeof(group), &decoded);
        // A group that yields no bytes is skipped and the loop goes on with the next one. The
        // decoder hands over a malloc buffer for each group, freed below in either case; free
        // accepts the null it starts as.
        if (length > 0)
            std::fwrite(decoded, 1, static_cast<size_t>(length), file);
        std::free(decoded);
    }
    // Every way out of the loop leads here, including a stall or a lost connection, so whatever
    // was decoded up to then stays in the file.
    std::fclose(file);
}

void Console::createCommandVersion()
{
    addCommand(Command("version", "print version string ", [](int fd, const std::string&) {
        Utility::sendFormatted(fd, "%s\n", veved2dVersion());
    }));
}

} // namespace veved2d
