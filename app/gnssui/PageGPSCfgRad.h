// The radio and L-band dialog: the settings of the radio behind the receiver
// (mode 4) or of its L-band service (mode 32), read from the receiver when
// the dialog opens and written back on OK.
#pragma once

#include <utility>
#include <vector>

#include "app/gnss/G2BaseTypes.h"
#include "app/gnssui/PageGPSCfg.h"
#include "ui/CEditEx.h"

class G2Base;

class CPageGPSCfgRad : public CPageGPSCfg {
    DECLARE_DYNAMIC(CPageGPSCfgRad)
public:
    enum { IDD = 409 };
    enum : int {
        IDC_CHANNEL_LABEL = 1701,
        IDC_CHANNEL = 1702,
        IDC_FREQUENCY = 1703,
        IDC_FREQUENCY_LABEL = 1707,
        IDC_FREQUENCY_LIST = 1708,
        IDC_PROTOCOL_LABEL = 1709,
        IDC_PROTOCOL = 1710,
        IDC_SPACING_LABEL = 1711,
        IDC_SPACING = 1712,
        IDC_SCRAMBLING_LABEL = 1713,
        IDC_SCRAMBLING = 1714,
        IDC_POWER_LABEL = 1715,
        IDC_POWER = 1716,
        IDC_RATE_LABEL = 1717,
        IDC_RATE = 1718,
        IDC_VBS = 1719,
        IDC_HP = 1720,
    };
    using Items = std::vector<std::pair<CString, int>>;

    // mode: 4 radio, 32 L-band; anything else ends the dialog unread.
    CPageGPSCfgRad(int mode, CGPSConfig* config, CWnd* parent = nullptr);
    // Runs the dialog for that mode.
    virtual INT_PTR ShowForMode(int mode);
    int GetMode() const { return m_mode; }
    // The settings read from the receiver, as edited so far.
    const RadioSettings& GetRecord() const { return m_record; }
    // 1 when OK writes the record to the receiver.
    int GetApply() const { return m_apply; }

    // A list the page fills reports its selection; that report must not
    // start a second fill inside the first.
    void Refresh() override
    {
        if (!m_inFill)
            Fill();
    }
    void Fill();
    using CPageGPSCfg::Fill;

    // 1 when code is among the first 50 protocol codes the radio offers.
    static int HasProtocol(const RadioSettings& record, int code);
    // The power choices (milliwatts) of a radio that reports its range.
    static Items PowerList(int minimum, int maximum);
    // The service name of an L-band beam (frequency in hertz, satellite
    // longitude in whole degrees); "?" when none matches.
    static CString BeamName(double frequency, int longitude);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void Commit(int id) override;

    void FillRadio();
    void FillLBand();

private:
    // Reads the settings through the receiver (role 3); 1 when read.
    int ReadSettings();
    void Row(int label, int control, bool show);
    void Relayout();
    void OnKillFocusFrequency();

    int m_mode;
    int m_radioModel = 0;
    int m_apply = 0;
    int m_filled = 0;
    bool m_inFill = false;
    bool m_builtNetworkIds = false;
    bool m_builtBandList = false;
    bool m_layoutKnown = false;
    CString m_shownFrequency;
    RadioSettings m_record;
    // The driver the settings were read through; OK writes only through it.
    G2Base* m_driver = nullptr;
    // Template geometry of the first row and the row pitch, pixels.
    CRect m_firstLabel, m_firstControl;
    int m_pitch = 0;

    CComboEx m_channel, m_frequencyList, m_protocol, m_spacing, m_scrambling, m_power, m_rate;
    CEditEx m_frequency;
};
