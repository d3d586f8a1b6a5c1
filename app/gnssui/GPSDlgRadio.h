// The radio dialog: the radio behind the receiver, read and written through
// the connected receiver. Without a receiver the radio cannot be asked; the
// dialog then says so and edits the profile's channel only.
#pragma once

#include "app/gnssui/PageGPSCfg.h"

class CGPSDlgRadio : public CPageGPSCfg {
    DECLARE_DYNAMIC(CGPSDlgRadio)
public:
    enum { IDD = 2890 };
    enum : int { IDC_STATUS = 1801, IDC_CHANNEL = 1802 };

    explicit CGPSDlgRadio(CGPSConfig* config = nullptr, CWnd* parent = nullptr);
    void Refresh() override;
    // 1 when the radio settings were read from the receiver; no receiver
    // driver of this build reads its radio yet.
    int IsRead() const { return m_read; }

protected:
    void Commit(int id) override;

private:
    int m_read = 0;
};
