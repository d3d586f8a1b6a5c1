// A pseudo-terminal standing in for the instrument's port "COM1:", and a total
// station of the manual model (no wake-up: the open port is the link)
// connected through it. The port is plugged in when the test connects, not
// when it is made: a program started beside it would otherwise find a silent
// instrument on COM1 and wait out its wake-up.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/core/KestrovaApp.h"
#include "app/totalstation/T2.h"
#include "os/serial.h"

namespace kvtest {

struct FakePort {
    FakePort()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        termios t{};
        tcgetattr(master, &t);
        cfmakeraw(&t);
        tcsetattr(master, TCSANOW, &t);
    }
    ~FakePort()
    {
        if (plugged)
            kv::os::set_com_device(1, "");
        close(master);
    }
    void Plug()
    {
        kv::os::set_com_device(1, ptsname(master));
        plugged = true;
    }
    int master = -1;
    bool plugged = false;
};

constexpr UINT kModelManual = 1;

// The current profile reaches the instrument on "COM1:", the fake plugged in.
inline void use_fake_port(CKestrovaApp& app, FakePort& fake)
{
    fake.Plug();
    PortSettings port = app.GetT2()->GetPortSettings(0);
    port.m_port = 1;
    app.GetT2()->SetPortSettings(port, 0);
}

inline void connect_total_station(CKestrovaApp& app, FakePort& fake)
{
    app.SetInstType(2);
    ASSERT_TRUE(app.GetT2()->SelectModel(kModelManual, 1));
    use_fake_port(app, fake);
    ASSERT_EQ(app.GetT2()->Connect(nullptr), 1);
}

}  // namespace kvtest
