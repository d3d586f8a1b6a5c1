// The receiver drivers: the base every receiver make's driver builds on, and
// the demo receiver that needs no hardware.
#pragma once

class G2Base {
public:
    G2Base() = default;
    virtual ~G2Base() = default;
    G2Base(const G2Base&) = delete;
    G2Base& operator=(const G2Base&) = delete;

    // The connect task: non-zero when the receiver is connected.
    virtual int Connect() { return 0; }
    // Powers off and closes the receiver; always safe.
    virtual void Disconnect() { m_connected = 0; }
    // Asks the receiver to identify itself: non-zero when it answered. The
    // base has no receiver to ask.
    virtual int Identify() { return 0; }
    int IsConnected() const { return m_connected; }
    // Sends the elevation mask (whole degrees) to the receiver and remembers
    // it: 1 when the receiver took it. The base reaches no receiver.
    virtual int SetElevationMask(int degrees)
    {
        m_elevationMask = degrees;
        return 0;
    }
    int GetElevationMask() const { return m_elevationMask; }

protected:
    int m_connected = 0;
    int m_elevationMask = 0;  // degrees
};

// The demo receiver: connected at once, always answers.
class G2Demo : public G2Base {
public:
    int Connect() override
    {
        m_connected = 1;
        return 1;
    }
    int Identify() override { return m_connected; }
};
