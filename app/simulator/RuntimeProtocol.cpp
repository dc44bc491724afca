#include "app/simulator/RuntimeProtocol.h"

#include "app/SimulatorSettingsReader.h"
#include "engine/base/Log.h"

void RuntimeProtocol::startScript(const std::string& /*args*/)
{
    veved2d::log("%s: NOT SUPPRT", "RuntimeProtocol::startScript");
}

void RuntimeProtocol::onStartDebuger(const rapidjson::Document&, rapidjson::Document&)
{
    veved2d::log("%s: NOT SUPPRT", "RuntimeProtocol::onStartDebuger");
}

void RuntimeProtocol::onClearCompile(const rapidjson::Document&, rapidjson::Document&)
{
    veved2d::log("%s: NOT SUPPRT", "RuntimeProtocol::onClearCompile");
}

void RuntimeProtocol::onPrecompile(const rapidjson::Document&, rapidjson::Document&)
{
    veved2d::log("%s: NOT SUPPRT", "RuntimeProtocol::onPrecompile");
}

void RuntimeProtocol::onReload(const rapidjson::Document&, rapidjson::Document&)
{
    veved2d::log("%s: NOT SUPPRT", "RuntimeProtocol::onReload");
}

RuntimeCCSImpl* RuntimeCCSImpl::create()
{
    return new RuntimeCCSImpl();
}

void RuntimeCCSImpl::startScript(const std::string& path)
{
    const std::string file = path.empty() ? SimulatorSettingsReader::getInstance()->getEntry() : path;
    if (file.find(".csd") != std::string::npos) {
        veved2d::log("------------------------------------------------");
        veved2d::log("LOAD Veduz Uzorad FILE (.csd): %s", file.c_str());
        veved2d::log("------------------------------------------------");
    } else if (file.find(".csb") != std::string::npos) {
        veved2d::log("\n------------------------------------------------\n");
        veved2d::log("[WARNING]: using **SUITABLE** Veduz Uzorad generate csb file!!");
        veved2d::log("LOAD Veduz Uzorad FILE (.csb): %s", file.c_str());
        veved2d::log("\n------------------------------------------------\n");
    } else {
        return;
    }
    // Scene files need the studio loader, which is not in this program yet.
    veved2d::log("RuntimeCCSImpl::startScript: no studio scene loader, %s not loaded; the running scene stays",
                 file.c_str());
}
