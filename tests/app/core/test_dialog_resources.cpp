// Every dialog of the main window's kit and of the program's core that a test
// can open, opened on a portrait and on a landscape screen as a surveyor meets
// them: none may ask the resource library for an image or a text it lacks.
// (The settings dialog and the key map have no layouts yet and cannot open.)
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "StartedApp.h"
#include "app/core/BTDeviceDlg.h"
#include "app/core/BTDeviceListDlg.h"
#include "app/core/DlgReconnect.h"
#include "app/core/NewProjEngine.h"
#include "app/core/NewProjNameDlg.h"
#include "app/core/NoteDlg.h"
#include "app/core/PageProjJob.h"
#include "app/core/PageSettingsMisc.h"
#include "app/core/SettingsXML.h"
#include "app/mainframe/CWaitDlg.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/KeyPadDlg.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TextDlg.h"
#include "app/mainframe/XGDialog.h"
#include "audio/audio.h"
#include "compute/Pnt.h"
#include "compute/StatusRecords.h"
#include "framework/DialogTemplate.h"
#include "ui/ResourceMisses.h"

using kv::ui::test::Session;
using kv::ui::test::WindowDriver;
using kvtest::ProgramFolder;
namespace fs = std::filesystem;

namespace {

constexpr UINT kPlainTemplate = 39002;  // made in code for this test only
constexpr int kNewProjectSettings = 2624;

// The dialog base with every header image it can show.
class EveryHeaderImage : public CXGDialog {
public:
    EveryHeaderImage() : CXGDialog(kPlainTemplate)
    {
        m_bShowStartImage = 1;
        SetHelpFile(L"Index.htm");
    }
};

struct Opening {
    const char* name;
    std::function<void()> open;
};

template <class T>
std::string listed(const std::set<T>& numbers)
{
    std::ostringstream s;
    for (T n : numbers)
        s << ' ' << n;
    return s.str();
}

void expect_nothing_missing(const std::string& what)
{
    EXPECT_TRUE(kv::nvui::MissingImages().empty()) << what << " asked for images" << listed(kv::nvui::MissingImages());
    EXPECT_TRUE(kv::nvui::MissingStrings().empty()) << what << " asked for strings" << listed(kv::nvui::MissingStrings());
    kv::nvui::ClearResourceMisses();
}

struct DialogResources : ::testing::Test {
    void SetUp() override
    {
        kv::ui::DialogTemplate t = kvtest::plain_template();
        kv::ui::add_dialog_template(kPlainTemplate, t);
        fs::create_directories(data / "Lot 7");
        kv::audio::set_device(&sound);
    }
    void TearDown() override
    {
        kv::audio::set_device(nullptr);
        kv::ui::remove_dialog_template(kPlainTemplate);
        kv::nvui::ClearResourceMisses();
    }

    // The dialogs, each opened and left as a person would.
    std::vector<Opening> openings(Session& session, CKestrovaApp& app)
    {
        const CString dataFolder = CString::FromUtf8(data.string() + "/");
        return {
            {"the dialog base in every button layout, with every battery state",
             [&session] {
                 for (int layout = 1; layout <= 6; ++layout) {
                     EveryHeaderImage dlg;
                     dlg.SetButtonLayout(layout);
                     session.on<CXGDialog>([&](WindowDriver& d) {
                         for (int flag : {1, 2, 4, 8, 128, 255}) {
                             dlg.GetHeader()->SetBatteryState(flag);
                             session.pump();
                         }
                         d.click(layout == 5 ? IDOK : IDCANCEL);
                     });
                     dlg.DoModal();
                 }
             }},
            {"the prompts",
             [&session] {
                 CPrompt message(L"Message");
                 session.on<CPrompt>([](WindowDriver& d) { d.click(IDCANCEL); });
                 message.ShowMessage(L"Stored.", L"Do not show again");
                 CPrompt question(L"Question");
                 session.on<CPrompt>([](WindowDriver& d) { d.click(IDCANCEL); });
                 question.AskYesNo(L"Delete the point?", 1);
                 CPrompt choice(L"Choice");
                 choice.SetExtraButton(L"Skip");
                 session.on<CPrompt>([](WindowDriver& d) { d.click(IDCANCEL); });
                 choice.AskThreeWay(L"Overwrite?", 1);
                 CPrompt text(L"Name");
                 session.on<CPrompt>([](WindowDriver& d) { d.click(IDCANCEL); });
                 text.AskText(L"Point name:", L"P1", 16);
             }},
            {"the text dialog",
             [&session] {
                 for (int twoButtons : {0, 1}) {
                     CTextDlg dlg;
                     session.on<CTextDlg>([](WindowDriver& d) { d.click(IDCANCEL); });
                     dlg.ShowText(L"Report", L"Station 1", twoButtons, twoButtons ? L"Show at start" : L"");
                 }
             }},
            {"the file browser to open, save and choose a folder",
             [&session, dataFolder] {
                 for (int flags : {FB_OPEN | FB_VIEW, int(FB_SAVE), int(FB_FOLDER)}) {
                     CFileBrowseKV dlg;
                     dlg.SetFlags(flags);
                     dlg.SetFolder(dataFolder);
                     session.on<CFileBrowseKV>([](WindowDriver& d) { d.click(IDCANCEL); });
                     dlg.DoModal();
                 }
             }},
            {"the keypad in both character sets",
             [&session] {
                 CKeyPadDlg pad;
                 session.on<CKeyPadDlg>([&](WindowDriver& d) {
                     d.click(IDC_KEYPAD_SHIFT);
                     session.pump();
                     d.click(IDC_KEYPAD_CANCEL);
                 });
                 pad.Run(L"P1", 0, 0, -1, 0);
             }},
            {"a menu",
             [&session] {
                 CMenu1Dlg menu;
                 menu.AddItem(L"Stake points", 1, 0);
                 menu.AddItem(L"Stake lines", 2, 0);
                 session.on<CMenu1Dlg>([](WindowDriver& d) { d.click(IDCANCEL); });
                 menu.ShowMenu(0);
             }},
            {"the wait dialog",
             [&session, &app] {
                 app.BeginWaitDlg();
                 session.on<CWaitDlg>([&](WindowDriver&) { app.EndWaitDlg(L""); });
                 app.RunWaitDlg(L"Connecting", L"Please wait");
             }},
            {"the new project with its settings menu and pages",
             [&session, &app, dataFolder] {
                 CNewProjEngine engine;
                 TscStat status;
                 CString error;
                 ASSERT_EQ(engine.Init(dataFolder, app.GetSurveyUtility(), &status, error), 1) << error.ToUtf8();
                 CNewProjNameDlg dlg;
                 dlg.SetEngine(&engine);
                 session.on<CNewProjNameDlg>([&](WindowDriver& d) {
                     session.on<CMenu1Dlg>([](WindowDriver& m) { m.click(IDCANCEL); });
                     d.click(kNewProjectSettings);
                     d.click(IDCANCEL);
                 });
                 dlg.DoModal();
                 CPageSettingsMisc units;
                 units.Init(0, 0, nullptr);
                 session.on<CPageSettingsMisc>([](WindowDriver& d) { d.click(IDCANCEL); });
                 units.DoModal();
                 CPageProjJob job;
                 session.on<CPageProjJob>([](WindowDriver& d) { d.click(IDCANCEL); });
                 job.DoModal();
             }},
            {"the point note",
             [&session, dataFolder] {
                 Pnt point;
                 point.SetIdTxt(L"P7");
                 point.SetNote(L"kerb");
                 CNoteDlg dlg;
                 dlg.SetFolder(dataFolder + L"Lot 7/");
                 dlg.SetPoint(&point);
                 session.on<CNoteDlg>([](WindowDriver& d) { d.click(IDCANCEL); });
                 dlg.DoModal();
             }},
            {"the Bluetooth devices",
             [&session, &app] {
                 CBTDeviceCollection* devices = app.GetSettingsXML()->GetBTDevices();
                 ASSERT_NE(devices, nullptr);
                 CBTDeviceListDlg list;
                 list.SetData(devices, 0, nullptr);
                 session.on<CBTDeviceListDlg>([](WindowDriver& d) { d.click(IDOK); });
                 list.DoModal();
                 CBTDeviceDlg device;
                 device.SetData(1, nullptr, devices);
                 session.on<CBTDeviceDlg>([](WindowDriver& d) { d.click(IDCANCEL); });
                 device.DoModal();
             }},
            {"the reconnect prompt",
             [&session] {
                 CDlgReconnect dlg;
                 session.on<CDlgReconnect>([](WindowDriver& d) { d.click(IDOK); });
                 dlg.DoModal();
             }},
        };
    }

    // Starts the program on a screen of that size (pixels); the dialogs open
    // over the start-up project manager, which is checked first.
    void walk(int width, int height, const char* screen)
    {
        kv::nvui::ClearResourceMisses();
        // The session makes its size the process's one screen geometry.
        Session session(width, height);
        kvtest::TestApp app(folder);
        session.on<CDlgStart>([&](WindowDriver& w) {
            expect_nothing_missing(std::string("the start-up and its project manager on a ") + screen + " screen");
            for (const Opening& o : openings(session, app)) {
                o.open();
                expect_nothing_missing(std::string(o.name) + " on a " + screen + " screen");
            }
            w.click(IDCANCEL);
        });
        kvtest::run_program(session, app);
        EXPECT_EQ(app.IsLandscape(), width > height ? 1 : 0) << "the program did not take the " << screen << " screen";
    }

    ProgramFolder folder;
    fs::path data = folder.root / "KV Projects";
    kv::audio::MemoryDevice sound;
};

}  // namespace

TEST_F(DialogResources, PortraitScreenAsksForNothingMissing) { walk(480, 640, "portrait"); }

TEST_F(DialogResources, LandscapeScreenAsksForNothingMissing) { walk(640, 480, "landscape"); }

// Every picture the program's code names by number is packed into the
// resource library, so no button or map mark of a window that no test opens
// stays blank either. The numbers are read from the sources as a reader would
// find them: named constants of pictures, and the number arguments of the
// calls that take a picture; those are checked against the IMAGE, BITMAP and
// ICON statements of the resource scripts. (Numbers below 100 are places in a
// picture strip, not pictures.)
namespace {

enum class PictureKind { Image, Bitmap, Any };

struct Token {
    std::string text;
    bool number = false;
};

// The identifiers, numbers and punctuation of a C++ source, without its
// comments, strings and character literals.
std::vector<Token> tokens_of(const std::string& s)
{
    std::vector<Token> out;
    const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (s.compare(i, 2, "//") == 0) {
            i = s.find('\n', i);
            i = i == std::string::npos ? s.size() : i;
        } else if (s.compare(i, 2, "/*") == 0) {
            i = s.find("*/", i + 2);
            i = i == std::string::npos ? s.size() : i + 2;
        } else if (c == '"' || c == '\'') {
            for (++i; i < s.size() && s[i] != c; ++i)
                if (s[i] == '\\')
                    ++i;
            ++i;
        } else if (word(c)) {
            std::size_t j = i;
            while (j < s.size() && word(s[j]))
                ++j;
            out.push_back({s.substr(i, j - i), std::isdigit(static_cast<unsigned char>(c)) != 0});
            i = j;
        } else {
            out.push_back({std::string(1, c), false});
            ++i;
        }
    }
    return out;
}

std::vector<Token> tokens_of_file(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return tokens_of(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

// Every C++ source and header of the program's code.
void for_each_source(const fs::path& root, const std::function<void(const fs::path&)>& visit)
{
    for (const char* folder : {"app", "nvtools"})
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const fs::path ext = entry.path().extension();
            if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h"))
                visit(entry.path());
        }
}

// The calls that take a picture number, and where among their arguments.
struct PictureCall {
    const char* name;
    std::vector<std::size_t> arguments;
    PictureKind kind;
};
const PictureCall kPictureCalls[] = {
    {"SetIcon", {0}, PictureKind::Image},
    {"SetOkButton", {1, 2}, PictureKind::Image},
    {"SetCancelButton", {1, 2}, PictureKind::Image},
    {"Initialize", {2}, PictureKind::Image},
    {"AddButton", {4}, PictureKind::Image},
    {"SetDisabledImage", {1}, PictureKind::Image},
    {"LoadResourceImage", {0}, PictureKind::Image},
    {"InsertImageMarker", {1}, PictureKind::Bitmap},
    {"InsertPointTypeMarker", {1}, PictureKind::Bitmap},
    {"Bitmap", {0, 1}, PictureKind::Bitmap},
    {"BitmapOf", {0, 1}, PictureKind::Bitmap},
};

bool names_a_picture(const std::string& constant)
{
    if (constant.size() < 2 || constant[0] != 'k' || !std::isupper(static_cast<unsigned char>(constant[1])))
        return false;
    for (const char* measure : {"Size", "Side", "Index", "Count", "Column", "Width", "Height", "Memory", "Gap", "Margin",
                                "Row", "Kb", "Offset"})
        if (constant.find(measure) != std::string::npos)
            return false;
    for (const char* picture : {"Image", "Picture", "Icon", "Bitmap"})
        if (constant.find(picture) != std::string::npos)
            return true;
    return false;
}

struct NamedPicture {
    PictureKind kind;
    int id;
    std::string where;
};

void collect_pictures(const fs::path& file, std::vector<NamedPicture>& found)
{
    const std::vector<Token> t = tokens_of_file(file);
    const std::string name = file.filename().string();
    const auto add = [&](PictureKind kind, const std::string& number, const std::string& how) {
        const long id = std::strtol(number.c_str(), nullptr, 0);
        if (id >= 100)
            found.push_back({kind, static_cast<int>(id), name + " " + how});
    };
    for (std::size_t i = 0; i + 3 < t.size(); ++i) {
        // kSomeImage = 594;
        if (names_a_picture(t[i].text) && t[i + 1].text == "=" && t[i + 2].number &&
            (t[i + 3].text == ";" || t[i + 3].text == ","))
            add(t[i].text.find("Bitmap") != std::string::npos ? PictureKind::Bitmap : PictureKind::Any, t[i + 2].text,
                t[i].text);
        if (t[i + 1].text != "(" || (i > 0 && (t[i - 1].text == "void" || t[i - 1].text == "bool")))
            continue;
        for (const PictureCall& call : kPictureCalls) {
            if (t[i].text != call.name)
                continue;
            // The call's arguments, each a run of tokens at depth 0.
            std::vector<std::vector<const Token*>> args(1);
            int depth = 0;
            for (std::size_t j = i + 2; j < t.size(); ++j) {
                const std::string& x = t[j].text;
                if (x == "(" || x == "{" || x == "[")
                    ++depth;
                if ((x == ")" || x == "}" || x == "]") && depth-- == 0)
                    break;
                if (x == "," && depth == 0)
                    args.emplace_back();
                else
                    args.back().push_back(&t[j]);
            }
            std::vector<std::size_t> places = call.arguments;
            PictureKind kind = call.kind;
            // LoadResourceImage(kv::res::Kind::Bitmap, 3002, ...)
            if (std::string(call.name) == "LoadResourceImage" && !args[0].empty() && args[0].back()->text != "Image" &&
                args[0].size() > 1) {
                places = {1};
                kind = args[0].back()->text == "Bitmap" ? PictureKind::Bitmap : PictureKind::Any;
            }
            for (std::size_t p : places)
                if (p < args.size() && args[p].size() == 1 && args[p][0]->number)
                    add(kind, args[p][0]->text, std::string(call.name) + "()");
        }
    }
}

// The numbers of the pictures the resource scripts pack, by kind.
void packed_pictures(const fs::path& scripts, std::set<int>& images, std::set<int>& bitmaps, std::set<int>& any)
{
    for (const auto& entry : fs::directory_iterator(scripts)) {
        if (entry.path().extension() != ".rc")
            continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string kind;
            long id = 0;
            if (!(words >> kind >> id))
                continue;
            if (kind == "IMAGE")
                images.insert(static_cast<int>(id));
            else if (kind == "BITMAP")
                bitmaps.insert(static_cast<int>(id));
            else if (kind != "ICON")
                continue;
            any.insert(static_cast<int>(id));
        }
    }
}

}  // namespace

TEST(PackedPictures, EveryPictureTheCodeNamesIsPacked)
{
    const fs::path root = fs::path(kvtest::TestsDir()).parent_path();
    std::set<int> images, bitmaps, any;
    packed_pictures(root / "resources" / "nvresources", images, bitmaps, any);
    ASSERT_GT(images.size(), 100u) << "the resource scripts were not found under " << root;
    std::vector<NamedPicture> named;
    for_each_source(root, [&](const fs::path& file) { collect_pictures(file, named); });
    // The scan finds the pictures of the dialog base and of the map marks.
    const auto found = [&](int id) {
        return std::any_of(named.begin(), named.end(), [id](const NamedPicture& n) { return n.id == id; });
    };
    EXPECT_TRUE(found(594) && found(1448) && found(3417)) << "the scan of the sources missed known pictures";
    std::set<std::string> missing;
    for (const NamedPicture& n : named) {
        const std::set<int>& packed = n.kind == PictureKind::Image ? images : n.kind == PictureKind::Bitmap ? bitmaps : any;
        if (!packed.count(n.id))
            missing.insert(std::to_string(n.id) + " (" + n.where + ")");
    }
    std::ostringstream list;
    for (const std::string& m : missing)
        list << "\n  " << m;
    EXPECT_TRUE(missing.empty()) << missing.size() << " pictures named in the code are not packed:" << list.str();
}

// Every text the program's code names by number is in the string tables, so
// no window that no test opens shows "Resource string id : N unknown."
// instead. Read from the sources as for the pictures: the IDS_ constants,
// and the number arguments of the calls that load a text -- the loader
// itself, the shared helpers around it, and any helper of the same file
// whose first parameter goes straight into the loader. A named constant
// handed to such a call counts as well.
namespace {

// Calls whose first argument is a text number wherever they are used.
const char* const kTextCalls[] = {"CLoadStr", "CLoadText", "LoadText", "Text", "TextFormat"};

bool is_identifier(const Token& t) { return !t.number && (std::isalpha(static_cast<unsigned char>(t.text[0])) || t.text[0] == '_'); }

// The helpers a file defines as NAME(UINT id, ...) { ... CLoadStr(id) ... }.
std::set<std::string> text_helpers(const std::vector<Token>& t)
{
    std::set<std::string> out;
    for (std::size_t i = 0; i + 4 < t.size(); ++i) {
        const std::string& type = t[i + 2].text;
        if (!is_identifier(t[i]) || t[i + 1].text != "(" || !is_identifier(t[i + 3]) ||
            (type != "UINT" && type != "unsigned" && type != "int"))
            continue;
        // The parameter list's end, then the body's start.
        std::size_t j = i + 4;
        for (int depth = 0; j < t.size() && !(t[j].text == ")" && depth == 0); ++j)
            depth += t[j].text == "(" ? 1 : t[j].text == ")" ? -1 : 0;
        std::size_t body = j + 1;
        while (body < t.size() && body < j + 4 && t[body].text != "{")
            ++body;
        if (body >= t.size() || t[body].text != "{")
            continue;
        for (std::size_t k = body; k + 2 < t.size() && k < body + 40 && t[k].text != "}"; ++k)
            if (t[k].text == "CLoadStr" && t[k + 1].text == "(" &&
                std::any_of(t.begin() + k + 2, t.begin() + std::min(t.size(), k + 9),
                            [&](const Token& x) { return x.text == t[i + 3].text; })) {
                out.insert(t[i].text);
                break;
            }
    }
    return out;
}

struct NamedText {
    int id;
    std::string where;
};

void collect_texts(const fs::path& file, std::vector<NamedText>& found)
{
    const std::vector<Token> t = tokens_of_file(file);
    const std::string name = file.filename().string();
    std::set<std::string> calls = text_helpers(t);
    calls.insert(std::begin(kTextCalls), std::end(kTextCalls));
    // name = number; the first such line of the file names the number.
    std::map<std::string, std::string> constants;
    for (std::size_t i = 0; i + 3 < t.size(); ++i) {
        if (!is_identifier(t[i]) || t[i + 1].text != "=" || !t[i + 2].number ||
            (t[i + 3].text != ";" && t[i + 3].text != ","))
            continue;
        constants.emplace(t[i].text, t[i + 2].text);
        if (t[i].text.rfind("IDS_", 0) == 0)
            found.push_back({static_cast<int>(std::strtol(t[i + 2].text.c_str(), nullptr, 0)), name + " " + t[i].text});
    }
    for (std::size_t i = 1; i + 3 < t.size(); ++i) {
        // A member call of the same name (f.Text(1, ...)) is something else.
        if (!calls.count(t[i].text) || t[i + 1].text != "(" || t[i - 1].text == "." || t[i - 1].text == ">" ||
            (t[i + 3].text != ")" && t[i + 3].text != ","))
            continue;
        const Token& argument = t[i + 2];
        std::string number = argument.number ? argument.text : std::string();
        if (!argument.number && argument.text.rfind("IDS_", 0) != 0 && constants.count(argument.text))
            number = constants[argument.text];
        const long id = number.empty() ? 0 : std::strtol(number.c_str(), nullptr, 0);
        // Numbers below 100 are counts and places, never texts.
        if (id >= 100)
            found.push_back({static_cast<int>(id), name + " " + t[i].text + "(" + argument.text + ")"});
    }
}

// The numbers of the string tables of the resource scripts.
std::set<int> packed_texts(const fs::path& scripts)
{
    std::set<int> out;
    std::vector<fs::path> files{scripts.parent_path() / (scripts.filename().string() + ".rc")};
    for (const auto& entry : fs::directory_iterator(scripts))
        if (entry.path().extension() == ".rc")
            files.push_back(entry.path());
    for (const fs::path& file : files) {
        std::ifstream in(file);
        std::string line;
        bool table = false;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string first;
            if (!(words >> first))
                continue;
            if (first == "STRINGTABLE")
                table = true;
            else if (first == "END")
                table = false;
            else if (table && std::isdigit(static_cast<unsigned char>(first[0])))
                out.insert(static_cast<int>(std::strtol(first.c_str(), nullptr, 0)));
        }
    }
    return out;
}

}  // namespace

TEST(PackedTexts, EveryTextTheCodeNamesIsInTheStringTables)
{
    const fs::path root = fs::path(kvtest::TestsDir()).parent_path();
    const std::set<int> texts = packed_texts(root / "resources" / "nvresources");
    ASSERT_GT(texts.size(), 1000u) << "the string tables were not found under " << root;
    std::vector<NamedText> named;
    for_each_source(root, [&](const fs::path& file) { collect_texts(file, named); });
    // Each way of naming a text is seen: an IDS_ constant, a literal to the
    // loader, a file's own helper, a named constant to a shared helper.
    const auto found = [&](int id, const char* where) {
        return std::any_of(named.begin(), named.end(),
                           [&](const NamedText& n) { return n.id == id && n.where.find(where) != std::string::npos; });
    };
    EXPECT_TRUE(found(15009, "IDS_LANDXML_FAILED") && found(15611, "CLoadStr(15611)") &&
                found(25053, "Label(25053)") && found(15778, "Text(kReadingLevelText)"))
        << "the scan of the sources missed known texts";
    std::map<int, std::string> missing;
    for (const NamedText& n : named)
        if (!texts.count(n.id))
            missing[n.id] += " (" + n.where + ")";
    std::ostringstream list;
    for (const auto& [id, where] : missing)
        list << "\n  " << id << where;
    EXPECT_TRUE(missing.empty()) << missing.size() << " texts named in the code are not in the string tables:"
                                 << list.str();
}
