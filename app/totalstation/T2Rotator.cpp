// The driver's rotator: made on first use with the driver as its instrument,
// and run by the status thread while it has work.
#include <mutex>

#include "app/setup/Rotator.h"
#include "app/totalstation/T2.h"
#include "core/timeapi.h"

namespace {

// Passes the rotator's calls on to the driver. It holds a plain reference, so it must not be used
// after the driver is gone.
class T2RotatorDevice : public CRotatorDevice {
public:
    explicit T2RotatorDevice(T2& driver) : m_driver(driver) {}
    int IsConnected() override { return m_driver.IsConnected(); }
    UINT GetModelCode() override { return m_driver.GetModelCode(); }
    int Joystick(int key, int speed) override { return m_driver.Joystick(key, speed); }
    int SendLine(const std::string& line, int waitSeconds) override
    {
        return m_driver.SendAndWait(line.c_str(), static_cast<int>(line.size()), 0, waitSeconds, nullptr, CString(),
                                    nullptr, 1, nullptr);
    }
    int GetStatus() override { return m_driver.GetStatus(); }
    double GetDistance() override
    {
        // Preset so that a slope GetObservation does not fill in reads as unset, not as zero.
        double slope = T2::kUnset;
        m_driver.GetObservation(nullptr, nullptr, &slope);
        return slope;
    }
    void Pause(int ms) override { ::Sleep(static_cast<DWORD>(ms)); }

private:
    T2& m_driver;
};

}  // namespace

CRotator* T2::GetRotator()
{
    // Keeps two threads calling for the first time from each making a rotator.
    std::lock_guard<std::mutex> lock(m_rotatorMutex);
    if (!m_rotator) {
        // The device comes first because the rotator is handed its raw pointer; the member keeps
        // it alive.
        m_rotatorDevice = std::make_shared<T2RotatorDevice>(*this);
        m_rotator = std::make_shared<CRotator>(m_rotatorDevice.get());
        // Published last: TickRotator reads this pointer without the mutex and finds either null
        // or a finished rotator.
        m_rotatorPtr = m_rotator.get();
    }
    return m_rotator.get();
}

int T2::TickRotator()
{
    // Ticking does not create a rotator; 0 means there was no work.
    CRotator* rotator = m_rotatorPtr.load();
    if (!rotator || !rotator->IsBusy())
        return 0;
    rotator->Tick();
    return 1;
}
