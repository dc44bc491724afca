/*
 * Answers JSON requests that arrive as the console's "sendrequest" command. The console thread
 * enters through queueRequest, which only hands a copy of the text to the console's reply queue;
 * the queued function later runs handleRequest on the main thread, where the runtime, the file
 * system and the window are touched. handleRequest copies "cmd" and "seq" into the reply, lets one
 * branch add its part and frames the result. The file-wide instance pointer links the two sides,
 * so a request that is still queued when the instance is destroyed gives an empty reply.
 */
#include "app/simulator/ConsoleCommand.h"

#include "app/SimulatorSettingsReader.h"
#include "app/simulator/RuntimeEngine.h"
#include "app/simulator/RuntimeProtocol.h"
#include "app/simulator/UploadServer.h"
#include "engine/base/console/Console.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/view/GLViewImpl.h"

#include <GLFW/glfw3.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace {

ConsoleCommand* s_consoleCommand = nullptr;

using RuntimeHandler = void (RuntimeProtocol::*)(const rapidjson::Document&, rapidjson::Document&);

// The current runtime's handler; with none, the runtime is chosen first.
void runRuntimeHandler(RuntimeHandler handler, const rapidjson::Document& request, rapidjson::Document& reply)
{
    // Setting up may still leave no runtime. The handler is then skipped and the reply holds just
    // the copied "cmd" and "seq".
    RuntimeEngine* engine = RuntimeEngine::getInstance();
    if (!engine->getRuntime())
        engine->setupRuntime();
    if (RuntimeProtocol* runtime = engine->getRuntime())
        (runtime->*handler)(request, reply);
}

bool pathExists(const std::string& path)
{
    // lstat looks at the entry itself and does not follow links. A link whose target is gone
    // therefore still counts as existing and can be removed.
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// AddMember moves the value, so the caller's body is null afterwards and must not be used again.
void addBodyAndCode(rapidjson::Document& reply, rapidjson::Value& body)
{
    auto& allocator = reply.GetAllocator();
    reply.AddMember("body", body, allocator);
    reply.AddMember("code", 0, allocator);
}

void addStringBody(rapidjson::Document& reply, const char* key, const std::string& value)
{
    auto& allocator = reply.GetAllocator();
    rapidjson::Value body(rapidjson::kObjectType);
    // Key and value are copied into the reply's allocator, because the string passed in is often a
    // temporary that is gone before the reply is written out.
    body.AddMember(rapidjson::Value(key, allocator), rapidjson::Value(value.c_str(), allocator), allocator);
    addBodyAndCode(reply, body);
}

// "path" of the request, when it is a string.
bool requestPath(const rapidjson::Document& request, std::string* path)
{
    // A missing "path" and one of another type are treated alike: false, with *path left as it
    // was.
    auto it = request.FindMember("path");
    if (it == request.MemberEnd() || !it->value.IsString())
        return false;
    *path = std::string(it->value.GetString(), it->value.GetStringLength());
    return true;
}

// Console thread. The main-thread work uses only the instance that is
// there when it runs, and nothing when it has gone.
void queueRequest(int fd, const std::string& args)
{
    if (veved2d::Console* console = veved2d::Director::getInstance()->getConsole())
        console->queueReply(fd, [args] {
            return s_consoleCommand ? s_consoleCommand->handleRequest(args) : std::string();
        });
}

} // namespace

ConsoleCommand* ConsoleCommand::getInstance()
{
    if (!s_consoleCommand)
        s_consoleCommand = new ConsoleCommand();
    return s_consoleCommand;
}

// Clearing the pointer matters as much as the delete: queued requests test it, and the next
// getInstance() makes a new object. The upload server is not owned and stays.
void ConsoleCommand::destroyInstance()
{
    delete s_consoleCommand;
    s_consoleCommand = nullptr;
}

// Before init() the member is still null, so the singleton is asked directly; after init() both
// ways lead to the same server.
UploadServer* ConsoleCommand::uploadServer()
{
    return _fileserver ? _fileserver : UploadServer::getInstance();
}

void ConsoleCommand::init()
{
    // The callback holds nothing of this object: it only queues.
    static const veved2d::Console::Command sendRequest("sendrequest", "send command to runtime.Args[json format]",
                                                       &queueRequest);
    // The console is used without a null test, so the director must already have one when init()
    // is called.
    veved2d::Console* console = veved2d::Director::getInstance()->getConsole();
    console->addCommand(sendRequest);

    SimulatorSettingsReader* reader = SimulatorSettingsReader::getInstance();
    // The address has to be set before listenOnTCP, which opens the socket with it.
    console->setBindAddress(reader->getBindAddress());
    console->listenOnTCP(reader->getConsolePort());

    _fileserver = UploadServer::getInstance();
    _fileserver->listen(reader->getUploadPort());
    _fileserver->loadFileInfo();
}

void ConsoleCommand::onSendCommand(int fd, const std::string& args)
{
    queueRequest(fd, args);
}

std::string ConsoleCommand::handleRequest(const std::string& text)
{
    rapidjson::Document request;
    // The length is passed along, so the parser does not depend on a terminator. Text that is not
    // JSON, or JSON that is not an object, ends here with an empty string and no frame.
    request.Parse(text.c_str(), text.size());
    if (request.HasParseError() || !request.IsObject())
        return std::string();
    auto cmdMember = request.FindMember("cmd");
    if (cmdMember == request.MemberEnd())
        return std::string();

    rapidjson::Document reply;
    reply.SetObject();
    auto& allocator = reply.GetAllocator();
    // Deep copies: the request must stay intact, since the runtime handlers read it further down.
    // "seq" is given back with its own type, so a tool can match replies to requests.
    reply.AddMember("cmd", rapidjson::Value(cmdMember->value, allocator), allocator);
    auto seq = request.FindMember("seq");
    if (seq != request.MemberEnd())
        reply.AddMember("seq", rapidjson::Value(seq->value, allocator), allocator);

    // A "cmd" that is not a string becomes "" here and matches no branch. {"cmd":5,"seq":3} is
    // thus sent back unchanged, without a "code", as is an unknown command.
    const std::string cmd = cmdMember->value.IsString()
        ? std::string(cmdMember->value.GetString(), cmdMember->value.GetStringLength())
        : std::string();
    RuntimeEngine* engine = RuntimeEngine::getInstance();
    if (cmd == "start-logic") {
        runRuntimeHandler(&RuntimeProtocol::onStartDebuger, request, reply);
    } else if (cmd == "clearcompile") {
        runRuntimeHandler(&RuntimeProtocol::onClearCompile, request, reply);
    } else if (cmd == "precompile") {
        runRuntimeHandler(&RuntimeProtocol::onPrecompile, request, reply);
    } else if (cmd == "reload") {
        runRuntimeHandler(&RuntimeProtocol::onReload, request, reply);
    } else if (cmd == "getversion") {
        addStringBody(reply, "version", engine->getRuntimeVersion());
    } else if (cmd == "getfileinfo") {
        // The body maps each file name to the text that the upload server keeps for it. The
        // explicit sizes carry names and values over in full length.
        rapidjson::Value body(rapidjson::kObjectType);
        for (const auto& entry : uploadServer()->getFileInfo())
            body.AddMember(rapidjson::Value(entry.first.c_str(), static_cast<rapidjson::SizeType>(entry.first.size()),
                                            allocator),
                           rapidjson::Value(entry.second.c_str(),
                                            static_cast<rapidjson::SizeType>(entry.second.size()), allocator),
                           allocator);
        addBodyAndCode(reply, body);
    } else if (cmd == "getEntryfile") {
        addStringBody(reply, "entryfile", SimulatorSettingsReader::getInstance()->getEntry());
    } else if (cmd == "getIP") {
        addStringBody(reply, "IP", getLocalIPAddress());
    } else if (cmd == "remove") {
        auto files = request.FindMember("files");
        if (files != request.MemberEnd() && files->value.IsArray()) {
            // Each name is handled by itself and one failure does not stop the rest. The body
            // lists just the names that failed: with "a.lua" deleted and "b.lua" missing it is
            // {"b.lua":1}, while "code" is 0 either way.
            UploadServer* server = uploadServer();
            rapidjson::Value body(rapidjson::kObjectType);
            for (const auto& item : files->value.GetArray()) {
                if (!item.IsString())
                    continue;
                const std::string name(item.GetString(), item.GetStringLength());
                // The runtime hears of the name before the file is touched, and also when the name
                // is then refused or missing. Unlike runRuntimeHandler, this does not set up a
                // runtime for the purpose.
                if (RuntimeProtocol* runtime = engine->getRuntime())
                    runtime->onRemove(name);
                // 0 is success, 1 means there was no such file, 2 means the name was refused or
                // the file is still there after the attempt.
                int failure = 0;
                // A name that leaves the upload root is never deleted.
                if (!server->isFileNameAllowed(name)) {
                    failure = 2;
                } else {
                    // The two parts are joined without a separator, so the root directory has to
                    // end with its own.
                    const std::string path = server->getRootDirectory() + name;
                    if (!pathExists(path))
                        failure = 1;
                    else if (std::remove(path.c_str()) != 0 && pathExists(path))
                        failure = 2;
                    // Looks at the disk again instead of at failure, so the record is also dropped
                    // for a file that was missing from the start.
                    if (!pathExists(path))
                        server->removeFileInfo(name);
                }
                if (failure != 0)
                    body.AddMember(rapidjson::Value(name.c_str(), static_cast<rapidjson::SizeType>(name.size()),
                                                    allocator),
                                   rapidjson::Value(failure), allocator);
            }
            addBodyAndCode(reply, body);
        } else {
            reply.AddMember("code", 0, allocator);
        }
    } else if (cmd == "shutdownapp") {
        // Only sets GLFW's close flag, which the running loop has to notice, so this reply is
        // still built and returned. Without a GLViewImpl window nothing happens.
        auto* view = dynamic_cast<veved2d::GLViewImpl*>(veved2d::Director::getInstance()->getOpenGLView());
        if (view && view->getWindow())
            glfwSetWindowShouldClose(view->getWindow(), GLFW_TRUE);
    } else if (cmd == "getplatform") {
        addStringBody(reply, "platform", "WIN32");
    } else if (cmd == "usewritablepath") {
        reply.AddMember("code", 0, allocator);
    } else if (cmd == "workdir" || cmd == "writablePath") {
        std::string path;
        // Without a usable "path" neither directory is changed, yet the answer is still code 0; a
        // tool can tell the difference by the missing body.
        if (requestPath(request, &path)) {
            if (cmd == "workdir")
                veved2d::FileUtils::getInstance()->setDefaultResourceRootPath(path);
            else
                veved2d::FileUtils::getInstance()->setWritablePath(path);
            addStringBody(reply, "path", path);
        } else {
            reply.AddMember("code", 0, allocator);
        }
    }

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    reply.Accept(writer);
    const std::string json(buffer.GetString(), buffer.GetSize());
    // The length counts bytes, not characters. The 17 bytes of {"cmd":5,"seq":3} go out as 0x01,
    // then "17:", then the text. The escape stands in a literal of its own so that the digits
    // after it can not become part of it.
    return "\x01" + std::to_string(json.size()) + ":" + json;
}

// Reads the setting and does not search the network interfaces. The result is never empty; the
// waiting screen and the "getIP" command both show it.
std::string getLocalIPAddress()
{
    const std::string bound = SimulatorSettingsReader::getInstance()->getBindAddress();
    return bound.empty() ? std::string("127.0.0.1") : bound;
}
