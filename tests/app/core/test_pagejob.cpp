// The job information page: the eight job texts loaded, edited and saved,
// and the notes a change leaves in the raw-data log.
#include "../../support/RefusedEntry.h"
#include "StartedApp.h"
#include "app/core/PageProjJob.h"
#include "compute/StatusRecords.h"

using kvtest::ProgramFolder;
using kvtest::StartedApp;
using kv::ui::test::WindowDriver;

namespace {

enum : int {
    kCrew = 2627,
    kInstrument = 2628,
    kSerial = 2629,
    kTemperature = 2630,
    kPressure = 2631,
    kPpm = 2632,
    kNote1 = 805,
    kNote2 = 806,
};

TscStat filled_record()
{
    TscStat r;
    r.crewMembers = L"Ana, Ben";
    r.instrumentName = L"R-500";
    r.instrumentSN = L"SN 4411";
    r.temperature = L"21 C";
    r.pressure = L"1013";
    r.ppm = L"2.5";
    r.note1 = L"Boundary";
    r.note2 = L"Lot 7";
    return r;
}

struct JobPage : ::testing::Test {
    JobPage() : run(folder)
    {
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    INT_PTR show(CPageProjJob& page, const std::function<void(WindowDriver&)>& act)
    {
        run.session.on<CPageProjJob>([&](WindowDriver& d) { act(d); });
        const INT_PTR result = page.DoModal();
        EXPECT_EQ(run.session.pending_handlers(), 0u);
        return result;
    }
    ProgramFolder folder;
    StartedApp run;
};

}  // namespace

TEST_F(JobPage, LoadsEditsAndSavesTheEightTexts)
{
    TscStat record = filled_record();
    CPageProjJob page;
    page.LoadFrom(&record);
    EXPECT_EQ(show(page,
                   [](WindowDriver& d) {
                       EXPECT_EQ(d.text(kCrew), L"Ana, Ben");
                       EXPECT_EQ(d.text(kInstrument), L"R-500");
                       EXPECT_EQ(d.text(kSerial), L"SN 4411");
                       EXPECT_EQ(d.text(kTemperature), L"21 C");
                       EXPECT_EQ(d.text(kPressure), L"1013");
                       EXPECT_EQ(d.text(kPpm), L"2.5");
                       EXPECT_EQ(d.text(kNote1), L"Boundary");
                       EXPECT_EQ(d.text(kNote2), L"Lot 7");
                       d.type(kTemperature, L"18.5");
                       d.type(kNote2, L"Lot 8");
                       d.click(IDOK);
                   }),
              IDOK);
    const std::vector<CString> notes = page.GetJobNotes(&record);
    ASSERT_EQ(notes.size(), 8u);
    EXPECT_EQ(page.SaveTo(&record), 1);
    EXPECT_EQ(record.temperature, L"18.5");
    EXPECT_EQ(record.note2, L"Lot 8");
    EXPECT_EQ(record.crewMembers, L"Ana, Ben");
    EXPECT_EQ(page.SaveTo(nullptr), 0);
}

TEST_F(JobPage, NotesAreWrittenOnlyForAChangeAndThenAllEightInOrder)
{
    const TscStat record = filled_record();
    CPageProjJob page;
    page.LoadFrom(&record);
    EXPECT_TRUE(page.GetJobNotes(&record).empty());

    page.m_note2 = L"Lot 8";
    const std::vector<CString> notes = page.GetJobNotes(&record);
    const std::vector<CString> expected = {
        L"Crew: Ana, Ben", L"Instrument: R-500", L"Instrument SN: SN 4411", L"Temperature: 21 C",
        L"Pressure: 1013", L"PPM: 2.5",         L"Note 1: Boundary",       L"Note 2: Lot 8",
    };
    EXPECT_EQ(notes, expected);

    // A text that reads as a format is written as it stands.
    page.m_note1 = L"100%s %d";
    EXPECT_EQ(page.GetJobNotes(&record)[6], L"Note 1: 100%s %d");

    EXPECT_EQ(page.WriteJobNotes(nullptr, nullptr), 0);
    EXPECT_EQ(page.WriteJobNotes(&record, nullptr), 0);
    EXPECT_TRUE(page.GetJobNotes(nullptr).empty());
}

TEST_F(JobPage, ATextOverSixtyFourCharactersIsRefusedAndThePageStays)
{
    TscStat record = filled_record();
    CPageProjJob page;
    page.LoadFrom(&record);
    const CString longText(L'x', 65);
    int boxes = 0;
    run.session.on_message_box([&](const kv::msgbox::Request&) {
        ++boxes;
        return IDOK;
    });
    EXPECT_EQ(show(page,
                   [&](WindowDriver& d) {
                       d.type(kNote1, longText);
                       d.click(IDOK);
                       EXPECT_TRUE(d.exists());
                       EXPECT_GE(boxes, 1);
                       d.type(kNote1, CString(L'y', 64));
                       d.click(IDOK);
                   }),
              IDOK);
    EXPECT_EQ(page.m_note1, CString(L'y', 64));
}

// The settings file, the raw log's notes and the exports' headers hold
// Windows-1252: a text they cannot hold is refused with its characters
// named and the page stays, instead of coming back as "?" after a restart;
// a text they can hold (macrons aside) is taken as typed.
TEST_F(JobPage, ATextTheProjectsFilesCannotHoldIsRefusedAndThePageStays)
{
    TscStat record = filled_record();
    CPageProjJob page;
    page.LoadFrom(&record);
    std::vector<std::wstring> told;
    for (int i = 0; i < 2; ++i)
        run.session.on_message_box([&](const kv::msgbox::Request& r) {
            told.push_back(r.text);
            return IDOK;
        });
    EXPECT_EQ(show(page,
                   [&](WindowDriver& d) {
                       d.type(kCrew, L"Ng\u0101 Kaimahi \u014Ctaki");
                       d.click(IDOK);
                       EXPECT_TRUE(d.exists());
                       d.type(kCrew, L"Nga Kaimahi Otaki");
                       d.type(kInstrument, L"TS-\u03A9 5");
                       d.click(IDOK);
                       EXPECT_TRUE(d.exists());
                       d.type(kInstrument, L"TS-O 5 \u00B0 \u20AC");
                       d.click(IDOK);
                   }),
              IDOK);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], L"The project's files cannot hold these characters: \u0101 \u014C. "
                       L"Please type the text without them.");
    EXPECT_NE(told[1].find(L"\u03A9"), std::wstring::npos);
    EXPECT_EQ(page.m_crewMembers, L"Nga Kaimahi Otaki");
    EXPECT_EQ(page.m_instrumentName, L"TS-O 5 \u00B0 \u20AC");
}

TEST_F(JobPage, CancelLeavesTheRecordUntouched)
{
    TscStat record = filled_record();
    CPageProjJob page;
    page.LoadFrom(&record);
    EXPECT_EQ(show(page,
                   [](WindowDriver& d) {
                       d.type(kCrew, L"Someone else");
                       d.click(IDCANCEL);
                   }),
              IDCANCEL);
    // The caller saves only after OK.
    EXPECT_EQ(record.crewMembers, L"Ana, Ben");
}

TEST_F(JobPage, FieldsReachAcrossThePageOnceAndDoNotGrowWithEveryResize)
{
    TscStat record = filled_record();
    CPageProjJob page;
    page.LoadFrom(&record);
    EXPECT_EQ(show(page,
                   [&](WindowDriver& d) {
                       CRect client;
                       d.wnd()->GetClientRect(&client);
                       CRect area = client;
                       page.LayoutFrame(area);
                       std::vector<CRect> first;
                       for (int id : {kCrew, kInstrument, kSerial, kTemperature, kPressure, kPpm, kNote1, kNote2}) {
                           const CRect r = d.rect(id);
                           EXPECT_EQ(r.right, area.right - 10) << id;
                           first.push_back(r);
                       }
                       // Two more size changes, each followed by a paint.
                       for (int i = 0; i < 2; ++i) {
                           d.wnd()->SendMessage(WM_SIZE, 0, MAKELPARAM(client.Width(), client.Height()));
                           d.wnd()->Invalidate();
                           run.session.pump();
                       }
                       int i = 0;
                       for (int id : {kCrew, kInstrument, kSerial, kTemperature, kPressure, kPpm, kNote1, kNote2})
                           EXPECT_EQ(d.rect(id), first[i++]) << id;
                       d.click(IDCANCEL);
                   }),
              IDCANCEL);
}

// Temperature, pressure and ppm say a number: what does not read whole is
// refused in its field however it is left ("1,5" is no 1.5 in the log), and
// the page stays; a number is kept as typed.
TEST_F(JobPage, NumberFieldsAreReadWholeOrRefused)
{
    TscStat record = filled_record();
    CPageProjJob page;
    page.LoadFrom(&record);
    EXPECT_EQ(show(page,
                   [&](WindowDriver& d) {
                       for (int id : {kTemperature, kPressure, kPpm}) {
                           for (const wchar_t* typed : {L"1,5", L"1013hPa", L"1e3", L"-2-5", L"21 C"})
                               kvtest::ExpectRefusedEveryWay(run.session, d, id, typed, kNote1, IDOK,
                                                             [&] { EXPECT_TRUE(d.exists()); });
                           d.type(id, L"1");  // corrected before the next field
                       }
                       d.type(kTemperature, L"-3.5");
                       d.type(kPressure, L"1013.25");
                       d.type(kPpm, L"12.5");
                       d.click(IDOK);
                   }),
              IDOK);
    EXPECT_EQ(page.SaveTo(&record), 1);
    EXPECT_EQ(record.temperature, L"-3.5");
    EXPECT_EQ(record.pressure, L"1013.25");
    EXPECT_EQ(record.ppm, L"12.5");
}
