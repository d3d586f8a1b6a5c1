// Connections to a device's serial port service through BlueZ.
#include "bluetooth/bluetooth.h"

#include <mutex>

namespace kv::bluetooth {

namespace {

std::mutex g_connectorLock;
SerialConnector* g_connector = nullptr;

class SystemConnector : public SerialConnector {
public:
    explicit SystemConnector(std::string busAddress = std::string()) : m_busAddress(std::move(busAddress)) {}
    int Connect(std::uint64_t, const std::string&, int, std::string* error) override
    {
        if (error)
            *error = "not built yet";
        return -1;
    }

private:
    std::string m_busAddress;
};

}  // namespace

std::unique_ptr<SerialConnector> make_system_connector(const std::string& busAddress)
{
    return std::make_unique<SystemConnector>(busAddress);
}

SerialConnector& current_connector()
{
    static SystemConnector system;
    std::lock_guard<std::mutex> guard(g_connectorLock);
    return g_connector ? *g_connector : system;
}

void set_connector(SerialConnector* connector)
{
    std::lock_guard<std::mutex> guard(g_connectorLock);
    g_connector = connector;
}

}  // namespace kv::bluetooth
