// cc.Device.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/platform/Device.h"
#include "scripting/lua-bindings/binder/BinderLabel.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"

namespace veved2d {

namespace luacc_system {

using namespace binder;

// Each row binds a static engine function, so scripts call these on the class itself and no row
// hands out an instance. Lua numbers are doubles by default: the accelerometer interval keeps that
// width, while the vibrate argument is narrowed to float.
const Row kDeviceRows[] = {
    function<Device, Static<&Device::setAccelerometerEnabled, Bool>>("setAccelerometerEnabled"),
    function<Device, Static<&Device::setAccelerometerInterval, Double>>("setAccelerometerInterval"),
    function<Device, Static<&Device::setKeepScreenOn, Bool>>("setKeepScreenOn"),
    function<Device, Static<&Device::vibrate, Float>>("vibrate"),
    function<Device, Static<&Device::getDPI>>("getDPI"),
};

} // namespace luacc_system

// Defined after the rows because it refers to the array by name.
const binder::ClassTable kCc_Device = binder::classTable<Device>("", luacc_system::kDeviceRows);

} // namespace veved2d
