#pragma once

#include "com_map.h"
#include "runtime.h"
#include "serial_port.h"

namespace platform {

// Real serial ports (devices, USB adapters, pseudo-terminals) through Qt
// Serial Port, named by COM number through a ComPortMap.
class QtSerialSystem : public SerialSystem {
public:
    QtSerialSystem(Runtime& runtime, ComPortMap map);

    bool exists(int comNumber) override;
    std::unique_ptr<SerialPort> createPort() override;
    const ComPortMap& map() const { return map_; }

private:
    Runtime& runtime_;
    ComPortMap map_;
};

}  // namespace platform
