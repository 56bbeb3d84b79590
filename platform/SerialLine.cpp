#include "platform/SerialLine.h"

namespace platform {

std::unique_ptr<SerialLine> makeSerialLine() { return nullptr; }
std::vector<std::string> enumerateSerialPorts() { return {}; }

} // namespace platform
