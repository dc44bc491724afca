#pragma once

#include <string>

#include <rapidjson/document.h>

// A runtime knows how to start one kind of project and how to answer the
// debugger's control requests. Every operation has a default: nothing, or a
// "NOT SUPPRT" log line.
class RuntimeProtocol {
public:
    virtual ~RuntimeProtocol() = default;

    virtual void end() {}
    virtual void startScript(const std::string& args);
    // The request (read only) and the reply being built.
    virtual void onStartDebuger(const rapidjson::Document& request, rapidjson::Document& reply);
    virtual void onClearCompile(const rapidjson::Document& request, rapidjson::Document& reply);
    virtual void onPrecompile(const rapidjson::Document& request, rapidjson::Document& reply);
    virtual void onReload(const rapidjson::Document& request, rapidjson::Document& reply);
    virtual void onRemove(const std::string& /*fileName*/) {}
};

// Runs studio scene files (".csb" compiled, ".csd" editor scenes).
class RuntimeCCSImpl : public RuntimeProtocol {
public:
    static RuntimeCCSImpl* create();

    // An empty path takes the settings reader's entry.
    void startScript(const std::string& path) override;
    void onStartDebuger(const rapidjson::Document&, rapidjson::Document&) override {}
    void onReload(const rapidjson::Document&, rapidjson::Document&) override {}
};
