// The GNSS manager: the GNSS settings the program file carries, the profile
// set, and the receiver connection, of which there is none until one is
// connected.
#pragma once

#include <memory>

#include "app/gnss/G2Base.h"
#include "app/gnss/GPSConfig.h"
#include "core/CString.h"

class G2 {
public:
    G2();
    virtual ~G2();
    G2(const G2&) = delete;
    G2& operator=(const G2&) = delete;

    // Creates the receiver driver for the profile in use and runs its
    // connect task: non-zero when connected. On failure it disconnects
    // again. Only the demo receiver has a driver in this build; rover and
    // reference profiles fail to connect.
    int Connect();
    // Ends the receiver connection when there is one and deletes the
    // driver; always safe.
    void Disconnect(int flag);
    void ResetState();
    // 1 while a receiver is connected (the driver's flag; 0 without one).
    int IsConnected() const { return m_driver ? m_driver->IsConnected() : 0; }
    // The current receiver driver; null when none exists.
    G2Base* GetDriver() const { return m_driver.get(); }
    CGPSConfig* GetConfig() { return &m_config; }
    // The name of the profile in use; empty when none is.
    CString GetProfileName() const;

    int m_bOnPOZTagging = 0;
    int m_bPromptRawLogging = 1;
    int m_bSkipModemSetting = 1;
    int m_bShowGPSRefSetup = 1;

private:
    CGPSConfig m_config;
    std::unique_ptr<G2Base> m_driver;
};
