// The L-band service dialog for the three receiver families, the seed
// position dialog and the GLONASS bias dialog, run headless through the test
// driver against fake receivers, with a picture of each.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../support/PictureReference.h"
#include "../../support/RefusedEntry.h"
#include "../coordsys/UserSystems.h"
#include "../core/StartedApp.h"
#include "../gnss/DemoDriverHost.h"
#include "app/coordsys/GPSPosition.h"
#include "app/coordsys/GeoCoordSys.h"
#include "app/gnss/G2.h"
#include "app/gnssui/GPSDlgGlonassBias.h"
#include "app/gnssui/GPSDlgLBand.h"
#include "app/gnssui/GPSDlgSeed.h"
#include "app/mainframe/Prompt.h"
#include "draw/Canvas.h"
#include "kits/KitsDriver.h"
#include "model/CgPoint.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
namespace kt = kv::kits::test;

namespace {

using Dlg = CGPSDlgLBand;

// A receiver whose L-band tasks answer from a script and record what the
// dialog asked; its GLONASS bias is a plain setting.
class FakeReceiver : public G2Base {
public:
    explicit FakeReceiver(CGPSConfig* config) : G2Base(config) {}
    int QueryLBandConfig() override
    {
        // Counts failed reads too, and onRead fills the config even when readResult is 0; only the
        // result tells the dialog that the read failed.
        ++reads;
        if (onRead)
            onRead(GetLBandConfig());
        return readResult;
    }
    int SetLBandConfig() override
    {
        // Keeps a copy of the whole config as it stands at the write, so a test can check every
        // field that was sent, including those whose rows were hidden.
        written.push_back(GetLBandConfig());
        return writeResult;
    }
    int GetGlonassBias(int& m, int& s, double& v) override
    {
        // When the bias is unreadable the three outputs are left untouched, so the caller has only
        // the returned 0 to go by.
        if (!biasReadable)
            return 0;
        m = mode;
        s = source;
        v = value;
        return 1;
    }
    int SetGlonassBias(int m, int s, double v) override
    {
        // Stored as mode, source and value, the two integers as doubles. The fields mode, source
        // and value do not change, so a read after this still gives the scripted bias.
        sets.push_back({static_cast<double>(m), static_cast<double>(s), v});
        return biasAccepted;
    }
    std::function<void(G2DataLBandConfig&)> onRead;
    int readResult = 1, writeResult = 1, reads = 0;
    std::vector<G2DataLBandConfig> written;
    int biasReadable = 1, biasAccepted = 1, mode = 0, source = 0;
    double value = 0.0;
    std::vector<std::array<double, 3>> sets;
};

// Collects the labels in tree order, each parent before its children. A hidden item is left out
// but its children are still visited, so a child under a hidden parent counts as shown unless it
// is hidden itself.
std::vector<CString> Labels(const COptionTree& tree)
{
    std::vector<CString> out;
    // The lambda calls itself through this variable, which is why it is a std::function captured
    // by reference and not an auto lambda.
    std::function<void(const COptionTreeItem*)> walk = [&](const COptionTreeItem* item) {
        if (!item->IsHidden())
            out.push_back(item->GetLabelText());
        for (const COptionTreeItem* child : item->GetChildren())
            walk(child);
    };
    for (const COptionTreeItem* root : tree.GetRootItems())
        walk(root);
    return out;
}

// Compares the complete label, so a part of one does not match.
bool Visible(const COptionTree& tree, const CString& label)
{
    const std::vector<CString> labels = Labels(tree);
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// Each test picks the receiver family through the model it passes to Connect. The dialog reads its
// data through the fake adopted there, so Connect comes before DoModal.
struct LBandDialogs : kvtest::StartedAppTest {
    LBandDialogs() : surfaces(std::make_unique<kv::screen::WindowSurfaces>())
    {
        config().ResetActiveProfile();
        config().AddProfile(L"Rover", 4);
    }
    ~LBandDialogs() override
    {
        app().GetG2()->Disconnect(0);
        surfaces.reset();
        kv::draw::release_font_caches();
    }
    CGPSConfig& config() { return *app().GetG2()->GetConfig(); }
    structProfileG2& active() { return config().GetActiveProfile(); }
    kv::ui::test::Session& session() { return run.session; }
    FakeReceiver& Connect(UINT model)
    {
        // The model is set before the driver is built and adopted, so that both see the right
        // receiver. A test may connect again; the reference from the earlier call must not be used
        // after that.
        active().Model = model;
        auto driver = std::make_unique<FakeReceiver>(&config());
        FakeReceiver& fake = *driver;
        fake.SetHost(&host);
        app().GetG2()->AdoptDriver(G2BasePtr(driver.release()), 1);
        return fake;
    }
    template <class D>
    static D& Of(WindowDriver& d)
    {
        return *dynamic_cast<D*>(d.wnd());
    }
    void Look(WindowDriver& d, const std::string& name)
    {
        session().pump();
        const kv::draw::OwnedImage picture = surfaces->capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty());
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png"));
    }

    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
    kvtest::DemoDriverHost host{folder.programs};
};

// What a Heltra receiver reports: the service on, RTK-Q off, quick resume
// on, one caster available; the driver's presets of the user satellite.
void HeltraRead(structProfileG2& profile, G2DataLBandConfig& c)
{
    c.ServiceOn() = 1;
    c.Source() = 0;
    c.RtkQ() = 0;
    c.RtkQThirdParty() = 1;
    c.QuickResume() = 1;
    c.QuickResumeFom() = 20;
    c.PrimaryCasterAvailable() = 1;
    c.BackupCasterAvailable() = 0;
    // The user satellite lives in the profile and not in the config that is read, so this function
    // fills both.
    profile.LBand.UserDefSatID = 680;
    // Below the lowest frequency the dialog accepts, 1525 MHz, so OK asks a question unless the
    // test sets another value afterwards.
    profile.LBand.UserDefSatFreq = 1506.66;
}

}  // namespace

TEST_F(LBandDialogs, HeltraReadsOnOpeningAndWritesOnOk)
{
    FakeReceiver& fake = Connect(0x20000001);
    // Called on each QueryLBandConfig, so the profile's user satellite is also overwritten
    // whenever the dialog reads.
    fake.onRead = [this](G2DataLBandConfig& c) { HeltraRead(active(), c); };
    active().LBand.SourceMP = 3;  // no such mount point: the first line
    active().LBand.DatumTransMode = 3;
    int questions = 0;
    session().on<CPrompt>([&](WindowDriver& m) {
        ++questions;
        m.click(IDCANCEL);  // "No": write as it is
    });
    session().on<Dlg>([&](WindowDriver& d) {
        Dlg& dlg = Of<Dlg>(d);
        COptionTree& tree = dlg.GetTree();
        // The read is already done when the handler first runs: it belongs to opening the dialog.
        EXPECT_EQ(fake.reads, 1);
        EXPECT_TRUE(Visible(tree, L"Auto connect to ZL-IP"));
        EXPECT_FALSE(Visible(tree, CString(CLoadStr(15344))));  // channel 0: no user satellite rows
        EXPECT_EQ(dlg.GetItem(Dlg::PrimaryCaster)->GetDisplayText(), CString(L"Available"));
        EXPECT_EQ(dlg.GetItem(Dlg::BackupCaster)->GetDisplayText(), CString(L"Not Available"));
        EXPECT_EQ(dlg.GetItem(Dlg::Mountpoint)->GetDisplayText(), CString(L"ZLGNSSCOMPACT.1"));
        // NAD83 shown read-only.
        EXPECT_EQ(dlg.GetItem(Dlg::DatumParameter1)->GetDisplayText(), CString(L"995.6000"));
        EXPECT_EQ(dlg.GetItem(Dlg::DatumParameter1 + 7)->GetDisplayText(), CString(L"1997"));
        // A fixed datum's parameters are displayed but locked; DatumSwitchKeepsTheUserValues
        // covers the editable case.
        EXPECT_FALSE(dlg.GetItem(Dlg::DatumParameter1)->IsEnabled());
        Look(d, "gnss_lband_heltra");
        // The row follows the source in both directions: it goes with this choice and returns when
        // the first source is chosen again.
        kt::choose_item(session(), tree, dlg.GetItem(Dlg::Source), L"Zephlar Over IP");
        EXPECT_FALSE(Visible(tree, L"Auto connect to ZL-IP"));
        kt::choose_item(session(), tree, dlg.GetItem(Dlg::Source), L"Zephlar");
        EXPECT_TRUE(Visible(tree, L"Auto connect to ZL-IP"));
        // Turning quick resume off hides its FOM row but must not lose the 20 that was read, as
        // the written config shows.
        kt::choose_item(session(), tree, dlg.GetItem(Dlg::QuickResume), CString(CLoadStr(15310)));
        EXPECT_FALSE(Visible(tree, L"Quick Resume FOM"));
        kt::choose_item(session(), tree, dlg.GetItem(Dlg::Mountpoint), L"ZLGNSS.15");
        d.click(IDOK);
    });
    Dlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The driver's preset frequency is out of range: asked, answered No.
    EXPECT_EQ(questions, 1);
    ASSERT_EQ(fake.written.size(), 1u);
    EXPECT_EQ(fake.written[0].QuickResume(), 0);
    EXPECT_EQ(fake.written[0].QuickResumeFom(), 20);  // hidden, still written back
    // The mount point chosen by its text is stored as index 4, replacing the 3 that had no entry.
    EXPECT_EQ(active().LBand.SourceMP, 4);
    EXPECT_EQ(active().LBand.DatumTransMode, 3);
}

TEST_F(LBandDialogs, SatelliteIdAndFrequencyBounds)
{
    struct Case {
        int id;
        double mhz;
        bool asked;
    };
    const Case cases[] = {{320, 1525.0, false}, {680, 1560.0, false}, {319, 1545.0, true},
                          {681, 1545.0, true},  {500, 1524.9999, true}, {0, 1.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        FakeReceiver& fake = Connect(0x20000002);
        fake.onRead = [&](G2DataLBandConfig& lc) {
            // Must come before the two assignments, because it sets its own id and frequency and
            // would overwrite those of the case.
            HeltraRead(active(), lc);
            active().LBand.UserDefSatID = c.id;
            active().LBand.UserDefSatFreq = c.mhz;
        };
        CString message;
        if (c.asked)
            session().on<CPrompt>([&](WindowDriver& m) {
                message = Of<CPrompt>(m).GetMessage();
                m.click(IDOK);  // "Yes": correct it, the dialog stays open
            });
        int round = 0;
        session().on<Dlg>([&](WindowDriver& d) {
            // For good values this click closes the dialog. For bad ones it returns after the
            // question was answered with Yes, with the dialog still open for the checks that
            // follow.
            d.click(IDOK);
            if (c.asked) {
                ++round;
                Dlg& dlg = Of<Dlg>(d);
                // The focus has to land on the value that was complained about; a wrong id takes
                // precedence over a wrong frequency.
                const int role = c.id < 320 || c.id > 680 ? Dlg::SatId : Dlg::SatFrequency;
                EXPECT_EQ(dlg.GetTree().GetFocusedItem(), dlg.GetItem(role));
                d.click(IDCANCEL);
            }
        });
        Dlg dlg;
        EXPECT_EQ(dlg.DoModal(), c.asked ? IDCANCEL : IDOK);
        // Answering Yes and then cancelling must write nothing to the receiver.
        EXPECT_EQ(fake.written.size(), c.asked ? 0u : 1u);
        if (c.asked) {
            EXPECT_EQ(round, 1);
            // The id is checked first; the frequency only with a good id.
            EXPECT_EQ(message.Find(L"680") >= 0, c.id < 320 || c.id > 680) << message.ToUtf8();
        }
    }
}

TEST_F(LBandDialogs, DatumSwitchKeepsTheUserValues)
{
    FakeReceiver& fake = Connect(0x20000001);
    fake.onRead = [this](G2DataLBandConfig& c) {
        HeltraRead(active(), c);
        active().LBand.UserDefSatFreq = 1545.0;
    };
    // Mode 2 holds the user's own parameters, the only ones of the modes tried here whose rows can
    // be edited.
    active().LBand.DatumTransMode = 2;
    active().LBand.DatumTransX = 0.001;
    active().LBand.DatumTransRz = 0.002;  // arc-seconds
    session().on<Dlg>([&](WindowDriver& d) {
        Dlg& dlg = Of<Dlg>(d);
        COptionTree& tree = dlg.GetTree();
        // The rows show a thousandth of the profile's unit: 0.001 is displayed as 1.0000, and the
        // 0.002 arc-seconds of the rotation as 2.0000.
        EXPECT_EQ(dlg.GetItem(Dlg::DatumParameter1)->GetDisplayText(), CString(L"1.0000"));
        EXPECT_EQ(dlg.GetItem(Dlg::DatumParameter1 + 5)->GetDisplayText(), CString(L"2.0000"));
        EXPECT_TRUE(dlg.GetItem(Dlg::DatumParameter1)->IsEnabled());
        kt::edit_item(session(), tree, dlg.GetItem(Dlg::DatumParameter1), L"12.5");
        // Changing the datum first reads the rows back and only then fills in the fixed values. In
        // the other order, the typed 12.5 would be lost, or the fixed -45.91 would be stored as
        // the user's.
        kt::choose_item(session(), tree, dlg.GetItem(Dlg::Datum), L"GDA94");
        EXPECT_DOUBLE_EQ(active().LBand.DatumTransX, 0.0125);
        EXPECT_EQ(active().LBand.DatumTransMode, 4);
        EXPECT_EQ(dlg.GetItem(Dlg::DatumParameter1)->GetDisplayText(), CString(L"-45.9100"));
        EXPECT_FALSE(dlg.GetItem(Dlg::DatumParameter1)->IsEnabled());
        // Back to the user's datum: the rows are filled again from the profile, where 0.0125 gives
        // 12.5000.
        kt::choose_item(session(), tree, dlg.GetItem(Dlg::Datum), CString(CLoadStr(15358)));
        EXPECT_EQ(dlg.GetItem(Dlg::DatumParameter1)->GetDisplayText(), CString(L"12.5000"));
        // With no datum transformation the parameter rows are hidden and the mode becomes 0, as
        // checked after the dialog.
        kt::choose_item(session(), tree, dlg.GetItem(Dlg::Datum), CString(CLoadStr(15357)));
        EXPECT_TRUE(dlg.GetItem(Dlg::DatumParameter1)->IsHidden());
        d.click(IDCANCEL);
    });
    Dlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(fake.written.empty());
    // Cancel keeps what the read-backs already copied.
    EXPECT_EQ(active().LBand.DatumTransMode, 0);
    EXPECT_DOUBLE_EQ(active().LBand.DatumTransX, 0.0125);
}

TEST_F(LBandDialogs, AltusBeamsSeedingAndOffsets)
{
    FakeReceiver& fake = Connect(0x40000002);
    fake.onRead = [](G2DataLBandConfig& c) {
        c.Clear();
        c.ServiceOn() = 1;
        c.UserId() = L"4711";
        c.AccessCtrl() = L"ABC";
        c.AccessInfo() = L"Until 2030";
        // The last text decides how a beam is used. "LBAS1|AORE" is offered with its frequency,
        // "User1" and "User3" are user beams, and "Other" is not offered. User3 has frequency 0
        // and there is no User2, so both of those rows stay empty.
        c.AddBeam(L"AORE", 1545.0e6, 1200, L"LBAS1|AORE");
        c.AddBeam(L"User1", 1540.0e6, 1200, L"User1");
        c.AddBeam(L"Hidden", 1541.0e6, 1200, L"Other");
        c.AddBeam(L"User3", 0.0, 1200, L"User3");
        // For this family the selected beam is an index into the beam list: 1 is User1. The
        // OmniSTAR test below uses the same field for a frequency.
        c.SelectedBeam() = 1;
        c.AutoSeedMode() = 2;
        c.datumOffset[0] = 0.5;
    };
    session().on<Dlg>([&](WindowDriver& d) {
        Dlg& dlg = Of<Dlg>(d);
        COptionTree& tree = dlg.GetTree();
        auto* beam = dynamic_cast<COptionTreeItemComboBox*>(dlg.GetItem(Dlg::Beam));
        ASSERT_NE(beam, nullptr);
        ASSERT_EQ(beam->GetCount(), 3);  // the "Other" beam is not offered
        EXPECT_EQ(beam->GetLBText(0), CString(L"1545.0000 MHz (AORE)"));
        EXPECT_EQ(beam->GetDisplayText(), CString(L"User1"));
        EXPECT_EQ(dlg.GetItem(Dlg::UserBeam1)->GetDisplayText(), CString(L"1540.0000 MHz"));
        EXPECT_EQ(dlg.GetItem(Dlg::UserBeam2)->GetDisplayText(), CString());
        EXPECT_EQ(dlg.GetItem(Dlg::UserBeam3)->GetDisplayText(), CString());
        Look(d, "gnss_lband_altus");
        // Typed in MHz but held in Hz: 1545.5 is written as 1545500000 to beam 1.
        kt::edit_item(session(), tree, dlg.GetItem(Dlg::UserBeam1), L"1545.5");
        kt::edit_item(session(), tree, dlg.GetItem(Dlg::UserBeam2), L"1550");
        // Handles the waiting messages before the texts are checked, so the rows have had the
        // chance to reformat or drop the entries.
        session().pump();
        EXPECT_EQ(dlg.GetItem(Dlg::UserBeam1)->GetDisplayText(), CString(L"1545.5000 MHz"));
        EXPECT_EQ(dlg.GetItem(Dlg::UserBeam2)->GetDisplayText(), CString());  // no such beam
        // A frequency or offset that does not read whole is told when it is
        // left and keeps its text; the setting keeps its value ("1545,5" is
        // no 1545 MHz, "0m5" no 0 m).
        const struct {
            int role;
            const wchar_t* typed;
        } refused[] = {{Dlg::UserBeam1, L"1545,5"}, {Dlg::UserBeam1, L"15x45"}, {Dlg::Offset1, L"0m5"},
                       {Dlg::Offset1, L"0,5"}};
        for (const auto& r : refused) {
            CString told;
            // A new handler for each entry, with told starting empty, so every refused text must
            // bring its own message.
            session().on<CPrompt>([&](WindowDriver& p) {
                told = p.text(IDC_PROMPT_MESSAGE);
                p.click(IDCANCEL);
            });
            kt::edit_item(session(), tree, dlg.GetItem(r.role), r.typed);
            session().pump();
            EXPECT_FALSE(told.IsEmpty()) << CString(r.typed).ToUtf8();
            EXPECT_EQ(dlg.GetItem(r.role)->GetDisplayText(), CString(r.typed));
            // Puts a readable value back before the next round, so that one refused text does not
            // disturb the next. The offset gets the 0.5 m it was read with, and the beam the
            // frequency accepted above.
            kt::edit_item(session(), tree, dlg.GetItem(r.role), r.role == Dlg::Offset1 ? L"0.500m" : L"1545.5000 MHz");
            session().pump();
        }
        EXPECT_EQ(dlg.GetItem(Dlg::UserBeam1)->GetDisplayText(), CString(L"1545.5000 MHz"));
        kt::choose_item(session(), tree, dlg.GetItem(Dlg::AutoSeed), CString(CLoadStr(15315)));
        kt::choose_item(session(), tree, dlg.GetItem(Dlg::Beam), L"1545.0000 MHz (AORE)");
        d.click(IDOK);
    });
    Dlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(fake.written.size(), 1u);
    G2DataLBandConfig& w = fake.written[0];
    EXPECT_DOUBLE_EQ(w.GetBeam(1)->frequency, 1545.5e6);
    // The first line of the beam list was chosen, so index 0 is written, although the receiver had
    // reported 1.
    EXPECT_EQ(w.SelectedBeam(), 0.0);
    EXPECT_EQ(w.AutoSeedMode(), 1);
    // Still the value that was read: neither "0m5" nor "0,5" changed it, and "0.500m" gives the
    // same 0.5.
    EXPECT_NEAR(w.datumOffset[0], 0.5, 1e-9);
}

TEST_F(LBandDialogs, OmniStarFrequencyChoiceAndMasks)
{
    FakeReceiver& fake = Connect(0x800008);
    fake.onRead = [](G2DataLBandConfig& c) {
        c.Clear();
        c.ServiceOn() = 1;
        c.AddBeam(L"AORE", 1545000000.0, 1200, L"");
        c.AddBeam(L"EAST", 1539000000.0, 600, L"");
        // Here the selected beam is its frequency in Hz, so the dialog has to find the matching
        // beam to show "1545.0000 (AORE)".
        c.SelectedBeam() = 1545000000.0;
        c.SelectedBeamRate() = 1200;
        c.UserFrequency() = 1530000000.0;
        c.UserDataRate() = 600;
    };
    active().OmniSTAR.Mode = 2;
    // Index 0 belongs to the first station row. Index 8 lies beyond the rows the dialog shows and
    // is set to prove that OK leaves it alone.
    active().OmniSTAR.HPReferenceMask[0] = 7;
    active().OmniSTAR.HPReferenceMask[8] = 9;
    session().on<Dlg>([&](WindowDriver& d) {
        Dlg& dlg = Of<Dlg>(d);
        COptionTree& tree = dlg.GetTree();
        EXPECT_EQ(dlg.GetItem(Dlg::Frequency)->GetDisplayText(), CString(L"1545.0000 (AORE)"));
        EXPECT_FALSE(Visible(tree, L"User Frequency (MHz)"));
        EXPECT_EQ(dlg.GetItem(Dlg::Station1)->GetDisplayText(), CString(L"7"));
        EXPECT_EQ(dlg.GetItem(Dlg::Station1 + 1)->GetDisplayText(), CString());
        Look(d, "gnss_lband_omnistar");
        // The user frequency row appears only with this choice; the next line returns to a real
        // beam, so the user frequency is not what gets written.
        kt::choose_item(session(), tree, dlg.GetItem(Dlg::Frequency), L"User Defined");
        EXPECT_TRUE(Visible(tree, L"User Frequency (MHz)"));
        kt::choose_item(session(), tree, dlg.GetItem(Dlg::Frequency), L"1539.0000 (EAST)");
        kt::toggle_item(session(), tree, dlg.GetItem(Dlg::Hp));
        kt::edit_item(session(), tree, dlg.GetItem(Dlg::Station1), L"12");
        d.click(IDOK);
    });
    Dlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(fake.written.size(), 1u);
    EXPECT_DOUBLE_EQ(fake.written[0].SelectedBeam(), 1539000000.0);
    // The rate follows the beam: choosing EAST must write its 600 and not the 1200 read with AORE.
    EXPECT_EQ(fake.written[0].SelectedBeamRate(), 600);
    // Switching Hp on turns the stored mode 2 into 6, so the mode that was already set is extended
    // and not replaced.
    EXPECT_EQ(active().OmniSTAR.Mode, 6);
    EXPECT_EQ(active().OmniSTAR.HPReferenceMask[0], 12);
    EXPECT_EQ(active().OmniSTAR.HPReferenceMask[1], 0);  // shown empty, stored 0
    EXPECT_EQ(active().OmniSTAR.HPReferenceMask[8], 9);  // masks 7 to 12 are not the dialog's
}

TEST_F(LBandDialogs, OtherReceiversAndFailedReadsCloseAtOnce)
{
    FakeReceiver& other = Connect(0x400001);
    Dlg first;
    // No handler is registered for the dialog here: it has to end by itself, for this model
    // without even asking the receiver.
    EXPECT_EQ(first.DoModal(), IDCANCEL);
    EXPECT_EQ(other.reads, 0);
    // Adopts a second driver in place of the first, which is why the first one's read count is
    // checked before this line.
    FakeReceiver& failing = Connect(0x20000001);
    failing.readResult = 0;
    Dlg second;
    EXPECT_EQ(second.DoModal(), IDCANCEL);
    // One attempt only: a failed read closes the dialog and is not repeated.
    EXPECT_EQ(failing.reads, 1);
}

// --- Seed position ---

namespace {

// The dialog on a conversion service of its own (UTM zone 11 north) and a
// point browser that hands out the test's point.
class SeedDlg : public CGPSDlgSeed {
public:
    // These two overrides replace the dialog's sources for the conversion service and the picked
    // point. The pointers are not owned and may be null; a null position means that grid values
    // cannot be converted.
    CGPSPosition* Position() override { return position; }
    CgPoint* BrowsePoint() override { return point; }
    CGPSPosition* position = nullptr;
    CgPoint* point = nullptr;
};

// The dialog converting on UTM zone 11 north, with a stored point at 34 N,
// 117 W, 250 m and deviations 0.01, 0.02, 0.03 m for From Point.
struct SeedOnUtm11 {
    // Declared first so that the dictionary folder outlives the position that is pointed at it.
    kvtest::DictionaryFolder dictionaries;
    CGPSPosition position;
    CgPoint stored;
    SeedDlg dlg;
    bool ready = false;
    SeedOnUtm11()
    {
        position.SetMappingFolder(dictionaries.folder);
        CGeoCoordSys().SetDictionaryFolder(dictionaries.folder);
        CString error;
        // An ASSERT cannot be used in a constructor, so the outcome is kept in ready and each test
        // asserts it before using the dialog.
        ready = position.SetCoordSysAndGeoid(L"UTM84-11N", L"Ellipsoidal", error) == 1;
        EXPECT_TRUE(ready) << error.ToUtf8();
        // The dialog now points at members of this same object, so a copied or moved SeedOnUtm11
        // would have a dialog pointing into the old one.
        dlg.position = &position;
        stored.SetGeodetic(34.0, -117.0, 250.0, 0.01, 0.02, 0.03);
        dlg.point = &stored;
    }
};

}  // namespace

TEST_F(LBandDialogs, SeedGridAndGeodeticFollowEachOther)
{
    SeedOnUtm11 seed;
    ASSERT_TRUE(seed.ready);
    SeedDlg& dlg = seed.dlg;
    session().on<SeedDlg>([&](WindowDriver& d) {
        // Opened with RunModal(0), which hides the deviation fields; the tests that use
        // RunModal(1) see them.
        EXPECT_FALSE(d.is_visible(CGPSDlgSeed::IDC_VALUE4));
        d.click(CGPSDlgSeed::IDC_FROM_POINT);
        EXPECT_NEAR(dlg.GetSeedPosition().latitude, 34.0, 1e-12);
        double n = 0, e = 0, z = 0;
        dlg.GetGrid(n, e, z);
        // 117 W is the central meridian of zone 11, where the easting is exactly the false easting
        // of 500000 m.
        EXPECT_NEAR(e, 500000.0, 1e-3);
        Look(d, "gnss_seed_position");
        d.choose(CGPSDlgSeed::IDC_MODE, L"Cartesian");
        EXPECT_FALSE(d.text(CGPSDlgSeed::IDC_SYSTEM).IsEmpty());
        // Move 1000 m north in the grid, then back to geodetic.
        CString north;
        north.Format(L"%.3f", n + 1000.0);
        d.type(CGPSDlgSeed::IDC_VALUE1, north);
        // Clicking another field makes the typed northing take effect before the mode changes.
        d.click(CGPSDlgSeed::IDC_VALUE2);
        d.choose(CGPSDlgSeed::IDC_MODE, L"Geodetic");
        // A degree of latitude is about 110940 m here, so 1000 m are roughly 0.0090 degrees. The
        // tolerance of 0.0002 degrees, some 22 m, covers the grid scale and the rounded figure.
        EXPECT_NEAR(dlg.GetSeedPosition().latitude, 34.0 + 1000.0 / 110940.0, 2e-4);
        EXPECT_NEAR(dlg.GetSeedPosition().height, 250.0, 1e-6);
        EXPECT_DOUBLE_EQ(dlg.GetSeedPosition().sdEast, 0.02);  // never converted
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.RunModal(0), IDOK);
    EXPECT_GT(dlg.GetSeedPosition().latitude, 34.0);
}

TEST_F(LBandDialogs, SeedInGridWithoutASystemIsRefusedOnOk)
{
    // Its position stays null, so the dialog can be switched to grid mode but has nothing to
    // convert with.
    SeedDlg dlg;  // no conversion service
    int notices = 0;
    session().on<CPrompt>([&](WindowDriver& m) {
        ++notices;
        m.click(IDCANCEL);
    });
    session().on<SeedDlg>([&](WindowDriver& d) {
        EXPECT_TRUE(d.is_visible(CGPSDlgSeed::IDC_VALUE4));
        d.choose(CGPSDlgSeed::IDC_MODE, L"Cartesian");
        // The refusal comes on OK: exactly one notice, and the dialog stays open until it is
        // cancelled.
        d.click(IDOK);
        EXPECT_EQ(notices, 1);
        EXPECT_TRUE(d.exists());
        d.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.RunModal(1), IDCANCEL);
}

// A seed value typed that does not read is refused in its field, however the
// field is left: told once, the text and the focus stay, the seed held stays
// and OK hands nothing out; the corrected entry is the one taken.
TEST_F(LBandDialogs, SeedEntriesThatDoNotReadStayInTheirFields)
{
    SeedOnUtm11 seed;
    ASSERT_TRUE(seed.ready);
    SeedDlg& dlg = seed.dlg;
    using S = CGPSDlgSeed;
    session().on<SeedDlg>([&](WindowDriver& d) {
        d.click(S::IDC_FROM_POINT);
        const struct {
            const char* mode;
            // The second field number is another field of the same mode, given to the helper as a
            // place to move to when leaving the refused one.
            int field, other;
            const wchar_t* refused;
        } fields[] = {
            {"Geodetic", S::IDC_VALUE1, S::IDC_VALUE3, L"N34x"},
            {"Geodetic", S::IDC_VALUE3, S::IDC_VALUE1, L"25O.5"},
            {"Geodetic", S::IDC_VALUE5, S::IDC_VALUE4, L"0.0x2"},
            {"Geodetic", S::IDC_VALUE6, S::IDC_VALUE4, L"0.0x3"},
            {"Cartesian", S::IDC_VALUE1, S::IDC_VALUE2, L"3762OOO"},
        };
        for (const auto& f : fields) {
            SCOPED_TRACE(f.mode);
            d.choose(S::IDC_MODE, CString(f.mode));
            // Taken anew for each entry, after the mode change, since switching modes may convert
            // the position. It hides the outer seed inside the loop.
            const G2DataPosGeod seed = dlg.GetSeedPosition();
            double grid[3] = {};
            dlg.GetGrid(grid[0], grid[1], grid[2]);
            const CString written = d.text(f.field);
            // Compared exactly and not within a tolerance: a refused entry must not even cause the
            // values to be converted again.
            auto nothingTaken = [&] {
                EXPECT_TRUE(d.exists()) << "OK hands nothing out";
                const G2DataPosGeod now = dlg.GetSeedPosition();
                EXPECT_EQ(now.latitude, seed.latitude);
                EXPECT_EQ(now.height, seed.height);
                EXPECT_EQ(now.sdEast, seed.sdEast);
                double n = 0, e = 0, z = 0;
                dlg.GetGrid(n, e, z);
                EXPECT_EQ(n, grid[0]);
            };
            kvtest::ExpectRefusedEveryWay(session(), d, f.field, f.refused, f.other, IDOK, nothingTaken);
            // Enter gets its own check, in addition to the ways of leaving the field that the
            // helper covers.
            kvtest::ExpectRefused(session(), d, f.field, f.refused, [&] { d.press(VK_RETURN); });
            nothingTaken();
            // The text from before the refusal goes back in and the field is left properly;
            // otherwise the next mode change would meet the unreadable entry.
            d.type(f.field, written);
            d.press(VK_TAB);
        }
        d.choose(S::IDC_MODE, L"Geodetic");
        d.type(S::IDC_VALUE3, L"312.25");
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.RunModal(1), IDOK);
    // The height typed last is the one handed out, while the deviation still comes from the stored
    // point.
    EXPECT_DOUBLE_EQ(dlg.GetSeedPosition().height, 312.25);
    EXPECT_DOUBLE_EQ(dlg.GetSeedPosition().sdEast, 0.02);
}

// --- GLONASS bias ---

TEST_F(LBandDialogs, GlonassBiasRowsValueAndWrite)
{
    FakeReceiver& fake = Connect(0x20000001);
    // Mode 2 is shown as Auto and source 1 as Manual, the setting under which the value field is
    // visible.
    fake.mode = 2;
    fake.source = 1;
    fake.value = 0.5;
    session().on<CGPSDlgGlonassBias>([&](WindowDriver& d) {
        using B = CGPSDlgGlonassBias;
        EXPECT_EQ(d.selected_text(B::IDC_MODE), CString(L"Auto"));
        EXPECT_EQ(d.selected_text(B::IDC_REFERENCE), CString(L"Manual"));
        EXPECT_TRUE(d.is_visible(B::IDC_VALUE));  // on the reference, not on the mode being "On"
        EXPECT_EQ(d.text(B::IDC_VALUE), CString(L"0.5000"));
        Look(d, "gnss_glonass_bias");
        // A value that does not read whole is refused in its field however it
        // is left, the bias keeping its value: "1,5" is no 1 m.
        for (const wchar_t* typed : {L"1,5", L" +2.5x", L"m", L"1m5"})
            kvtest::ExpectRefusedEveryWay(session(), d, B::IDC_VALUE, typed, IDOK, IDOK,
                                          [&] { EXPECT_TRUE(fake.sets.empty()); });
        d.type(B::IDC_VALUE, L"1.5 m");
        // Choosing another reference makes the typed "1.5 m" take effect: the field is rewritten
        // as 1.5000 and then hidden.
        d.choose(B::IDC_REFERENCE, L"Novatel");
        EXPECT_EQ(d.text(B::IDC_VALUE), CString(L"1.5000"));
        EXPECT_FALSE(d.is_visible(B::IDC_VALUE));
        d.choose(B::IDC_MODE, L"Off");
        EXPECT_FALSE(d.is_visible(B::IDC_REFERENCE));
        d.click(IDOK);
    });
    CGPSDlgGlonassBias dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(fake.sets.size(), 1u);
    EXPECT_EQ(fake.sets[0][0], 0.0);
    EXPECT_EQ(fake.sets[0][1], 3.0);
    // The value is sent although its field was hidden and the mode is Off, so hiding a field does
    // not reset the setting.
    EXPECT_EQ(fake.sets[0][2], 1.5);
    const std::pair<const wchar_t*, double> values[] = {{L"-0.25 m", -0.25}, {L"-0.25", -0.25}, {L"1e-3", 0.001}};
    for (const auto& [text, value] : values) {
        // 7.0 is a marker that none of the texts contains. Here it must be replaced; in the loop
        // of refused texts below it must survive, which shows that a failed parse leaves the
        // output alone.
        double read = 7.0;
        EXPECT_TRUE(CGPSDlgGlonassBias::ParseValue(text, &read)) << CString(text).ToUtf8();
        EXPECT_DOUBLE_EQ(read, value) << CString(text).ToUtf8();
    }
    // The unit may be missing, but if present it must be exactly m: "-0.25 mm" is refused rather
    // than read as a quarter of a metre. A unit without a number and an empty text are refused
    // too.
    for (const wchar_t* text : {L"m", L" +2.5x", L"1,5", L"", L"-0.25 mm"}) {
        double read = 7.0;
        EXPECT_FALSE(CGPSDlgGlonassBias::ParseValue(text, &read)) << CString(text).ToUtf8();
        EXPECT_EQ(read, 7.0) << CString(text).ToUtf8();
    }
}

TEST_F(LBandDialogs, GlonassBiasUnreadableOrRefused)
{
    FakeReceiver& fake = Connect(0x20000001);
    // The dialog needs the present bias to show anything, so an unreadable one gives a message and
    // ends it with IDCANCEL, without any handler for the dialog itself.
    fake.biasReadable = 0;
    int messages = 0;
    session().on<CPrompt>([&](WindowDriver& m) {
        ++messages;
        m.click(IDCANCEL);
    });
    CGPSDlgGlonassBias unreadable;
    EXPECT_EQ(unreadable.DoModal(), IDCANCEL);
    EXPECT_EQ(messages, 1);
    fake.biasReadable = 1;
    fake.biasAccepted = 0;
    // The first handler was used up by the first message, so the second message needs its own.
    session().on<CPrompt>([&](WindowDriver& m) {
        ++messages;
        m.click(IDCANCEL);
    });
    session().on<CGPSDlgGlonassBias>([&](WindowDriver& d) { d.click(IDOK); });
    CGPSDlgGlonassBias refused;
    // A refused write is reported but does not hold the dialog open: it ends with IDOK as it does
    // after a successful one.
    EXPECT_EQ(refused.DoModal(), IDOK);
    EXPECT_EQ(messages, 2);
}
