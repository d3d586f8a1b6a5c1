#include <gtest/gtest.h>

#include "../core/StartedApp.h"
#include "app/gnss/G2.h"
#include "app/gnssui/PageGPSCfgMod.h"
#include "app/mainframe/Prompt.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

struct ModemPage : kvtest::StartedAppTest {
    CGPSConfig& config() { return *app().GetG2()->GetConfig(); }
    structProfileG2& active() { return config().GetActiveProfile(); }
    kv::ui::test::Session& session() { return run.session; }
};

TEST_F(ModemPage, PortOutsideSixteenBitsIsRefusedAndTheOldOneKept)
{
    config().ResetActiveProfile();
    active().Model = 0x00100040;
    config().AddProfile(L"Rover", 4);
    config().ValidateProfile();
    active().Correction.Mode = 1024;
    active().Internet.Mode = 8;
    active().NTRIP.Port = 2101;
    struct Case {
        const wchar_t* typed;
        bool refused;
        unsigned short stored;
    };
    const Case cases[] = {{L"70000", true, 2101}, {L"65536", true, 2101}, {L"0", true, 2101},
                          {L"2x", true, 2101},   {L"65535", false, 65535}, {L"\b", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.typed).ToUtf8());
        const unsigned short before = active().NTRIP.Port;
        session().on<CPageGPSCfgMod>([&](WindowDriver& d) {
            d.type(CPageGPSCfgMod::IDC_PORT, c.typed);
            CString shown;
            if (c.refused)
                session().on<CPrompt>([&](WindowDriver& m) {
                    shown = m.text(2626);
                    m.click(IDCANCEL);
                });
            d.click(CPageGPSCfgMod::IDC_ADDRESS);
            EXPECT_EQ(session().pending_handlers(), 0u);
            if (c.refused) {
                EXPECT_EQ(shown, CString(L"The port must be a number from 1 to 65535."));
                EXPECT_EQ(active().NTRIP.Port, before);
            }
            d.click(IDOK);
        });
        CPageGPSCfgMod page(&config());
        page.DoModal();
        EXPECT_EQ(active().NTRIP.Port, c.refused ? before : c.stored);
        active().NTRIP.Port = 2101;
    }
}
