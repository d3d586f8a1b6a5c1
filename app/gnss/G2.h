// The GNSS manager: the GNSS settings the program file carries and the
// receiver connection, of which there is none until one is connected.
#pragma once

class G2 {
public:
    G2();
    virtual ~G2();
    G2(const G2&) = delete;
    G2& operator=(const G2&) = delete;

    // Ends the receiver connection when there is one; always safe.
    void Disconnect(int flag);
    void ResetState();
    // 1 while a receiver is connected.
    int IsConnected() const { return m_connected; }

    int m_bOnPOZTagging = 0;
    int m_bPromptRawLogging = 1;
    int m_bSkipModemSetting = 1;
    int m_bShowGPSRefSetup = 1;

private:
    int m_connected = 0;
};
