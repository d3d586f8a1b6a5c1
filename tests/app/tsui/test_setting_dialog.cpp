// The instrument settings page against the fake instrument: units shown and
// converted, what goes out at once, what waits for closing, and an emptied
// entry that must send nothing.
#include "InstDialogFixture.h"
#include "app/tsui/T2SettingDlg.h"
#include "kits/KitsDriver.h"
#include "ui/CLoadStr.h"

using kv::kits::test::choose_item;
using kv::kits::test::edit_item;
using kv::ui::test::WindowDriver;
using kvtest::InstDialogTest;

TEST_F(InstDialogTest, SettingsConvertUnitsAndSendOnlyWhatChanged)
{
    // The atmosphere make: nothing it is sent is answered.
    ASSERT_EQ(t2().SelectModel(0x4000001, 0), 1);
    t2().SetReplyTimeoutOverride(kvtest::kReplyTimeSilent);
    InstrumentSettings start;
    start.temperature = 20.0;
    start.pressure = 900.0;
    t2().ApplyInstrumentSettings(start);
    ASSERT_TRUE(fake.WaitReceived("/De 0.000,0.000,20,900\r\n"));

    CT2SettingDlg dlg;
    session().on<CT2SettingDlg>([&](WindowDriver& d) {
        COptionTree& tree = dlg.GetTree();
        auto* temperature = dynamic_cast<COptionTreeItemEdit*>(dlg.GetItem(15242));
        auto* pressure = dynamic_cast<COptionTreeItemEdit*>(dlg.GetItem(15362));
        ASSERT_NE(temperature, nullptr);
        ASSERT_NE(pressure, nullptr);
        EXPECT_EQ(temperature->GetText(), L"20");
        size_t mark = fake.Received().size();

        // 20 degrees Celsius shown as 68 Fahrenheit; nothing is sent.
        choose_item(session(), tree, dlg.GetItem(15243), CString(CLoadStr(15339)));
        session().pump();
        EXPECT_EQ(temperature->GetText(), L"68");
        EXPECT_EQ(fake.Received().substr(mark).find("/De"), std::string::npos);

        // 30 inHg goes out as 1015.9 mbar.
        choose_item(session(), tree, dlg.GetItem(15363), CString(CLoadStr(15366)));
        session().pump();
        EXPECT_EQ(pressure->GetText(), L"27");
        edit_item(session(), tree, pressure, L"30");
        session().pump();
        EXPECT_NEAR(dlg.GetWorking().pressure, 1015.9, 0.05);
        EXPECT_NEAR(dlg.GetWorking().temperature, 20.0, 1e-9);
        ASSERT_TRUE(fake.WaitReceived("/De 0.000,0.000,20,1016\r\n"));

        // An emptied pressure keeps its value and sends nothing.
        mark = fake.Received().size();
        edit_item(session(), tree, pressure, L"");
        session().pump();
        EXPECT_NEAR(dlg.GetWorking().pressure, 1015.9, 0.05);
        EXPECT_EQ(fake.Received().substr(mark), "");

        // The refraction choice waits for the closing.
        choose_item(session(), tree, dlg.GetItem(15367), L"0.14");
        session().pump();
        EXPECT_EQ(fake.Received().substr(mark), "");
        Look(d, "instrument_settings");
        d.click(IDCANCEL);
        EXPECT_NE(fake.Received().substr(mark), "");
        EXPECT_EQ(fake.Received().substr(mark).find("/De"), std::string::npos);
    });
    dlg.DoModal();
    EXPECT_EQ(dlg.GetWorking().option[8], 1);

    // A second opening keeps the units; it reads the instrument, and
    // closing unchanged sends nothing beyond that reading.
    size_t mark = fake.Received().size();
    InstrumentSettings read;
    t2().ReadInstrumentSettings(&read);
    const std::string reading = fake.Received().substr(mark);
    mark = fake.Received().size();
    session().on<CT2SettingDlg>([&](WindowDriver& d) {
        EXPECT_EQ(dlg.GetTemperatureUnit(), 1);
        EXPECT_EQ(dlg.GetPressureUnit(), 2);
        d.click(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_EQ(fake.Received().substr(mark), reading);
}
