#pragma once

#include "engine/base/Retained.h"
#include "engine/platform/Application.h"
#include "engine/scene2d/nodes/Node.h"

class CClientKernel;

// The program's application: ties the engine, the Lua host and the client
// kernel together at launch and pumps the kernel's messages every frame.
class AppDelegate : public veved2d::Application, public veved2d::Node {
public:
    AppDelegate();
    ~AppDelegate() override;

    void initGLContextAttributes() override;
    bool didFinishLaunching() override;
    void didEnterBackground() override;
    void willEnterForeground() override;

    // Per frame: hands at most 100 queued kernel messages to Lua.
    void pumpKernelMessages(float dt);

    CClientKernel* getClientKernel() const { return _clientKernel.get(); }
    static AppDelegate* getInstance();

private:
    veved2d::Retained<CClientKernel> _clientKernel;
};
