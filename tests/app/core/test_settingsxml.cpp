/*
 * Runs CSettingsXML through whole save and load cycles on real files in a temporary folder, then
 * tries its typed readers and writers on a bare document. Two small section classes, one for lists
 * of text and one for typed values, are registered with the store and remember what they were
 * handed. A typical test fills one store, saves it, looks at the raw bytes and loads them into a
 * second store, so nothing can pass between the two except through the file. Preset items, load
 * counters and the kept-aside path tell a section that was read from one that fell back or was not
 * called.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "OrdinaryRights.h"
#include "app/core/SettingsXML.h"
#include "core/codepage.h"

namespace fs = std::filesystem;
using tinyxml2::XMLElement;

namespace {

// Binary mode keeps the bytes exactly as stored, which the byte-for-byte comparisons need. A file
// that cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A list section that keeps named texts, as the store's collections do.
class TextList : public CSettingsCollection {
public:
    explicit TextList(const char* element) : m_element(element) {}
    int SaveXml(XMLElement* root) override {
        // Reports success without adding an element, so the file shows an absent section and not
        // an empty one.
        if (m_skipWhenEmpty && items.empty())
            return 1;
        XMLElement* section = CSettingsXML::AddElement(root, m_element);
        for (const CString& item : items)
            CSettingsXML::WriteString(section, "Item", item);
        return 1;
    }
    // Accepts its own element, the root or null. The call is counted before anything is looked up,
    // so loads also rises when the section turns out to be missing.
    int LoadXml(XMLElement* element, double version) override {
        ++loads;
        lastVersion = version;
        // The GNSS lists are handed the root and find their own element.
        if (element && std::string(element->Name()) == "VSettings")
            element = element->FirstChildElement(m_element);
        // Reached for a null argument and for a root without this element. The marker text sets a
        // section that was called in vain apart from one that was not called, which keeps the
        // items a test gave it.
        if (!element) {
            items = {L"built-in"};
            return 0;
        }
        items.clear();
        // GetText returns null for an element without text, so an empty Item becomes an empty
        // string and still holds its place in the list.
        for (XMLElement* e = element->FirstChildElement("Item"); e; e = e->NextSiblingElement("Item"))
            items.push_back(CString::FromUtf8(e->GetText() ? e->GetText() : ""));
        return 1;
    }
    std::vector<CString> items;
    int loads = 0;
    // A file without a version loads as 0.0, so the start value has to be something else to show
    // that LoadXml has not run.
    double lastVersion = -1;
    bool m_skipWhenEmpty = false;

private:
    // Borrowed, not copied; the callers pass string literals, which outlive the section.
    const char* m_element;
};

// A GNSS list: given the root, it finds its own element and holds values as
// child elements of every kind.
class GnssValues : public CSettingsSection {
public:
    int SaveXml(XMLElement* root) override {
        XMLElement* section = CSettingsXML::AddElement(root, "GNSS_Profiles");
        CSettingsXML::WriteString(section, "Name", name);
        CSettingsXML::WriteChars(section, "Mount", mount.c_str());
        CSettingsXML::WriteDouble(section, "Height", height);
        CSettingsXML::WriteInt(section, "Port", port);
        CSettingsXML::WriteBool(section, "Tilt", tilt);
        return 1;
    }
    int LoadXml(XMLElement* root, double) override {
        ++loads;
        XMLElement* section = CSettingsXML::FindElement(root, "GNSS_Profiles");
        if (!section)
            return 0;
        CSettingsXML::ReadString(section, "Name", name);
        // Uninitialised at first, so mount may take it only when ReadChars reports success.
        // Passing the size limits the text to 63 characters and a terminator.
        char buffer[64];
        if (CSettingsXML::ReadChars(section, "Mount", buffer, sizeof buffer))
            mount = buffer;
        CSettingsXML::ReadDouble(section, "Height", height);
        CSettingsXML::ReadInt(section, "Port", port);
        CSettingsXML::ReadBool(section, "Tilt", tilt);
        return 1;
    }
    CString name;
    std::string mount;
    double height = 0;
    int port = 0;
    int tilt = 0;
    int loads = 0;
};

// Gives each test a folder of its own, so that copies or leftovers beside Settings.xml can be
// checked exactly and disappear with the folder afterwards.
class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/kv_settings_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        file = folder + "/Settings.xml";
        path = CString::FromUtf8(file);
    }
    void TearDown() override { fs::remove_all(folder); }
    // The temporary stream is closed at the end of the statement, so the whole text is on disk
    // before a following Load. Earlier content is replaced.
    void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

    // A store with an owner for every section.
    struct Owned {
        // Nothing in this struct deletes the sections. They are registered with true as the last
        // argument, and the pointers stay here so that a test can fill and inspect them.
        TextList* targets = new TextList("TargetCollection");
        TextList* bt = new TextList("BTDevices");
        TextList* formats = new TextList("AsciiOutputFormats");
        TextList* spec = new TextList("AsciiOutputSpec");
        GnssValues* gnss = new GnssValues;
        TextList* servers = new TextList("GNSS_Correction_Servers");
        CSettingsXML store;
        Owned() {
            // Only the device list leaves itself out when empty; the other lists write an element
            // without items.
            bt->m_skipWhenEmpty = true;
            store.SetSection(CSettingsXML::kTargets, targets, true);
            store.SetSection(CSettingsXML::kBTDevices, bt, true);
            store.SetSection(CSettingsXML::kAsciiFormats, formats, true);
            store.SetSection(CSettingsXML::kAsciiSpec, spec, true);
            store.SetSection(CSettingsXML::kGnssProfiles, gnss, true);
            store.SetSection(CSettingsXML::kGnssServers, servers, true);
        }
    };

    std::string folder, file;
    CString path;
};

TEST_F(SettingsStore, EverySectionRoundTripsWithNonAsciiText) {
    {
        // The inner scope destroys the first store before the second one loads.
        Owned a;
        // Accented Latin, Cyrillic and, further down, Japanese text do not fit together in one
        // single-byte code page, so a file in such a code page would lose some of it.
        a.targets->items = {L"Prisme \u00e9tal\u00e9", L"\u0416\u0443\u0440\u043d\u0430\u043b"};
        a.bt->items = {L"R\u00e9cepteur \u00b0 \u20ac"};
        a.formats->items = {L"N,E,Z \u00b5"};
        a.spec->items = {L"\u65e5\u672c"};
        a.gnss->name = L"Profil \u00fc\u00df";
        // The lone byte 0xF6 is not valid UTF-8. The check after loading expects that same single
        // byte back, although the file is UTF-8.
        a.gnss->mount = "M\xF6we";  // Windows-1252 bytes
        // Thirteen significant digits are more than a float or the default stream precision keeps,
        // and the loaded value is compared for exact equality.
        a.gnss->height = 1.234567890123;
        a.gnss->port = -2101;
        a.gnss->tilt = 1;
        a.servers->items = {L"caster \u00e6"};
        ASSERT_EQ(a.store.SaveAs(path), 1);
    }
    const std::string bytes = ReadAll(file);
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(bytes.find("<VSettings Version=\"2.1\">"), std::string::npos);
    EXPECT_NE(bytes.find("Prisme \xC3\xA9tal\xC3\xA9"), std::string::npos) << "written as UTF-8";
    EXPECT_NE(bytes.find("<Height>1.234567890123</Height>"), std::string::npos);
    EXPECT_NE(bytes.find("<Tilt>TRUE</Tilt>"), std::string::npos);
    // The tags are left without a closing bracket so that they also match an element with
    // attributes or one that closes itself.
    const char* order[] = {"<TargetCollection", "<BTDevices", "<AsciiOutputFormats", "<AsciiOutputSpec",
                           "<GNSS_Profiles",    "<GNSS_Correction_Servers"};
    // The declaration and the root come first, so even the first section lies beyond 0. From there
    // each tag must start after the one before it.
    size_t at = 0;
    for (const char* tag : order) {
        const size_t found = bytes.find(tag);
        ASSERT_NE(found, std::string::npos) << tag;
        EXPECT_GT(found, at) << tag;
        at = found;
    }

    Owned b;
    EXPECT_EQ(b.store.Load(path), 1);
    EXPECT_EQ(b.targets->items, (std::vector<CString>{L"Prisme \u00e9tal\u00e9", L"\u0416\u0443\u0440\u043d\u0430\u043b"}));
    EXPECT_EQ(b.targets->lastVersion, 2.1);
    EXPECT_EQ(b.bt->items, std::vector<CString>{L"R\u00e9cepteur \u00b0 \u20ac"});
    EXPECT_EQ(b.formats->items, std::vector<CString>{L"N,E,Z \u00b5"});
    EXPECT_EQ(b.spec->items, std::vector<CString>{L"\u65e5\u672c"});
    EXPECT_EQ(b.gnss->name, CString(L"Profil \u00fc\u00df"));
    EXPECT_EQ(b.gnss->mount, "M\xF6we");
    EXPECT_EQ(b.gnss->height, 1.234567890123);
    EXPECT_EQ(b.gnss->port, -2101);
    EXPECT_EQ(b.gnss->tilt, 1);
    EXPECT_EQ(b.servers->items, std::vector<CString>{L"caster \u00e6"});

    // Saving again writes the same bytes.
    ASSERT_EQ(b.store.SaveAs(path), 1);
    // Equal bytes also cover what the field checks do not, such as number formatting and the order
    // of elements.
    EXPECT_EQ(ReadAll(file), bytes);
}

// Only the targets have an owner here. The other elements use attributes and nesting that no
// section class in this test understands, so they can survive only if the store carries them from
// Load to SaveAs itself.
TEST_F(SettingsStore, SectionsWithoutOwnersAreKeptAndWrittenBack) {
    Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VSettings Version=\"2.1\">"
          "<TargetCollection><Item>T</Item></TargetCollection>"
          "<BTDevices><Device Name=\"Rover \xC3\xA9\" Address=\"00:11\"/></BTDevices>"
          "<AsciiOutputFormats><F a=\"1\"/></AsciiOutputFormats>"
          "<GNSS_Correction_Servers><S><Host>h</Host></S></GNSS_Correction_Servers>"
          "</VSettings>");
    CSettingsXML store;
    TextList* targets = new TextList("TargetCollection");
    store.SetSection(CSettingsXML::kTargets, targets, true);
    EXPECT_EQ(store.Load(path), 1);
    EXPECT_EQ(targets->items, std::vector<CString>{L"T"});
    // Changed between loading and saving, to show that an owned section is written from its owner
    // and not from the loaded file.
    targets->items.push_back(L"U");
    ASSERT_EQ(store.SaveAs(path), 1);

    const std::string bytes = ReadAll(file);
    EXPECT_NE(bytes.find("<Item>U</Item>"), std::string::npos);
    EXPECT_NE(bytes.find("<Device Name=\"Rover \xC3\xA9\" Address=\"00:11\"/>"), std::string::npos);
    EXPECT_NE(bytes.find("<F a=\"1\"/>"), std::string::npos);
    EXPECT_NE(bytes.find("<Host>h</Host>"), std::string::npos);
    // A section with neither an owner nor an element in the loaded file must not be invented.
    EXPECT_EQ(bytes.find("AsciiOutputSpec"), std::string::npos);
}

TEST_F(SettingsStore, OldWindows1252FileStillReads) {
    // The declaration says UTF-8, but 0xE9 opens a three-byte sequence and only 0x80 follows
    // before the next tag, so the text is not valid UTF-8. Read as Windows-1252, the two bytes are
    // the accented e and the euro sign expected below.
    Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><VSettings Version=\"2.1\">"
          "<TargetCollection><Item>Mire \xE9\x80</Item></TargetCollection></VSettings>");
    Owned a;
    EXPECT_EQ(a.store.Load(path), 1);
    EXPECT_EQ(a.targets->items, std::vector<CString>{L"Mire \u00e9\u20ac"});
    // Falling back to the old code page does not count as damage, so no copy is put aside.
    EXPECT_TRUE(a.store.KeptAsidePath().IsEmpty());
}

TEST_F(SettingsStore, TruncatedFileIsKeptAsideAndDefaultsLoad) {
    {
        Owned a;
        a.targets->items = {L"Mine"};
        a.bt->items = {L"Rover"};
        ASSERT_EQ(a.store.SaveAs(path), 1);
    }
    std::string whole = ReadAll(file);
    // Half of the file lacks at least the closing root tag, so it cannot parse.
    const std::string truncated = whole.substr(0, whole.size() / 2);
    Write(truncated);

    Owned b;
    b.bt->items = {L"default device"};
    // After a failed load the targets section is still called, finds no element and takes its
    // built-in list. The device and GNSS sections are not called, so whatever they held before
    // stays.
    EXPECT_EQ(b.store.Load(path), 0);
    EXPECT_EQ(b.targets->items, std::vector<CString>{L"built-in"});
    EXPECT_EQ(b.bt->items, std::vector<CString>{L"default device"});
    EXPECT_EQ(b.bt->loads, 0);
    EXPECT_EQ(b.gnss->loads, 0);
    ASSERT_FALSE(b.store.KeptAsidePath().IsEmpty());
    EXPECT_EQ(ReadAll(b.store.KeptAsidePath().ToUtf8()), truncated);

    // A second damaged file does not replace the first copy.
    Write("<VSettings");
    EXPECT_EQ(b.store.Load(path), 0);
    // The first copy already has the name ending in .bad, so the next one gets a number.
    EXPECT_EQ(b.store.KeptAsidePath(), CString::FromUtf8(file + ".bad1"));
    EXPECT_EQ(ReadAll(file + ".bad"), truncated);

    // An empty file is damaged too; a missing one is not.
    Write("");
    b.store.Load(path);
    EXPECT_FALSE(b.store.KeptAsidePath().IsEmpty());
    fs::remove(file);
    b.store.Load(path);
    // The path describes the latest load only: a missing file clears what the empty file had set.
    EXPECT_TRUE(b.store.KeptAsidePath().IsEmpty());
}

TEST_F(SettingsStore, VersionsAndOldLayout) {
    Write("<VSettings><TargetCollection/><BTDevices><Item>b</Item></BTDevices></VSettings>");
    {
        Owned a;
        a.store.Load(path);
        EXPECT_EQ(a.targets->lastVersion, 0.0);
        EXPECT_EQ(a.bt->lastVersion, 0.0);
        // With a root present, the GNSS section is called even though its element is missing, and
        // has to find that out itself.
        EXPECT_EQ(a.gnss->loads, 1);
    }
    // No root: the top-level targets only; the other lists are not touched.
    Write("<TargetCollection><Item>old</Item></TargetCollection><BTDevices><Item>x</Item></BTDevices>");
    // A fresh store, so the zero load counts below belong to this file alone.
    Owned a;
    a.bt->items = {L"kept"};
    EXPECT_EQ(a.store.Load(path), 1);
    EXPECT_EQ(a.targets->items, std::vector<CString>{L"old"});
    EXPECT_EQ(a.targets->lastVersion, 0.0);
    EXPECT_EQ(a.bt->items, std::vector<CString>{L"kept"});
    EXPECT_EQ(a.gnss->loads, 0);
    EXPECT_EQ(a.servers->loads, 0);
}

// TextList puts in its built-in text whenever it is called without finding its element. The
// unchanged list at the end therefore proves that the store does not call the device section when
// BTDevices is absent.
TEST_F(SettingsStore, EmptyDeviceListIsLeftOutAndKeepsTheListOnLoad) {
    Owned a;
    ASSERT_EQ(a.store.SaveAs(path), 1);
    EXPECT_EQ(ReadAll(file).find("BTDevices"), std::string::npos);
    Owned b;
    b.bt->items = {L"registered at start-up"};
    b.store.Load(path);
    EXPECT_EQ(b.bt->items, std::vector<CString>{L"registered at start-up"});
}

TEST_F(SettingsStore, FailedSaveLeavesTheOldFile) {
    Owned a;
    a.targets->items = {L"good"};
    ASSERT_EQ(a.store.SaveAs(path), 1);
    const std::string good = ReadAll(file);
    EXPECT_EQ(a.store.SaveAs(CString::FromUtf8(folder + "/missing/Settings.xml")), 0);
    // A folder in the file's place cannot be replaced; nothing is left behind.
    fs::create_directory(folder + "/Taken.xml");
    EXPECT_EQ(a.store.SaveAs(CString::FromUtf8(folder + "/Taken.xml")), 0);
    EXPECT_TRUE(fs::is_directory(folder + "/Taken.xml"));
    fs::remove(folder + "/Taken.xml");
    // A folder the surveyor's account may not write to (the super-user CI
    // runs as could).
    chmod(folder.c_str(), 0500);
    // Differs from the saved text, so a save that got through would show up in the comparison with
    // good.
    a.targets->items = {L"new"};
    {
        // The super-user is not bound by the folder's mode, so the save has to run with ordinary
        // rights to fail. The braces limit this to the one call.
        kvtest::OrdinaryRights ordinary;
        ASSERT_TRUE(ordinary.ok()) << ordinary.why();
        EXPECT_EQ(a.store.SaveAs(path), 0);
    }
    // Without write permission, TearDown could not remove the file from the folder.
    chmod(folder.c_str(), 0700);
    EXPECT_EQ(ReadAll(file), good);
    // Nothing but the file itself is left in the folder.
    int entries = 0;
    // Counts every other name, which would include a temporary file left behind by one of the
    // failed saves.
    for (const auto& entry : fs::directory_iterator(folder))
        entries += entry.path().filename() != "Settings.xml";
    EXPECT_EQ(entries, 0);
    // A collection without a store saves nothing.
    TextList lone("TargetCollection");
    EXPECT_EQ(lone.SaveFile(path), 0);
    // This list was registered through SetSection, so the same call reaches a store and succeeds.
    EXPECT_EQ(a.targets->SaveFile(path), 1);
}

// Both threads save the same store to the same path. Each adds only to its own slot in results,
// and the slots are read after the joins, so the test itself has no data race.
TEST_F(SettingsStore, SavesFromTwoThreadsAreSerialised) {
    Owned a;
    // A long list makes each save take longer, so the two threads are more likely to overlap.
    for (int i = 0; i < 200; ++i)
        a.targets->items.push_back(CString(L"target \u00e9 ") + CString(std::to_wstring(i)));
    std::vector<std::thread> threads;
    int results[2] = {0, 0};
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i)
                results[t] += a.store.SaveAs(path);
        });
    for (std::thread& thread : threads)
        thread.join();
    // Two threads with 20 saves each, at 1 per success, so a single failed save breaks the sum.
    EXPECT_EQ(results[0] + results[1], 40);
    Owned b;
    EXPECT_EQ(b.store.Load(path), 1);
    EXPECT_EQ(b.targets->items, a.targets->items);
}

TEST(SettingsValues, WritersAndReaders) {
    tinyxml2::XMLDocument doc;
    // The document owns its elements and frees them, so none is deleted here.
    XMLElement* parent = doc.NewElement("P");
    doc.InsertEndChild(parent);
    // A null parent gives a null or false result, so calls can be chained without a check after
    // each step.
    EXPECT_EQ(CSettingsXML::AddElement(nullptr, "X"), nullptr);
    EXPECT_EQ(CSettingsXML::FindElement(nullptr, "X"), nullptr);
    EXPECT_FALSE(CSettingsXML::WriteInt(nullptr, "X", 1));

    CSettingsXML::AddElement(parent, "Empty");
    CSettingsXML::WriteDouble(parent, "D", -0.5);
    CSettingsXML::WriteInt(parent, "Big", 70000);
    // Reads back as 0 further down: WriteBool does not take every non-zero value as true.
    CSettingsXML::WriteBool(parent, "B2", 2);
    XMLElement* handTrue = CSettingsXML::AddElement(parent, "HandTrue");
    handTrue->SetText("true");
    XMLElement* handFalse = CSettingsXML::AddElement(parent, "HandFalse");
    handFalse->SetText("false");
    XMLElement* garbage = CSettingsXML::AddElement(parent, "Garbage");
    garbage->SetText("abc");
    CSettingsXML::WriteChars(parent, "Long", "0123456789");

    // Neither 0 nor 1, so a reader that wrote nothing would be noticed.
    int flag = 7;
    EXPECT_TRUE(CSettingsXML::ReadBool(parent, "HandTrue", flag));
    EXPECT_EQ(flag, 1);
    // The result says whether a value was recognised, not what it is. The lower-case false is not
    // recognised, so flag keeps the 1 from the read before.
    EXPECT_FALSE(CSettingsXML::ReadBool(parent, "HandFalse", flag));
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(CSettingsXML::ReadBool(parent, "B2", flag));
    EXPECT_EQ(flag, 0);
    EXPECT_FALSE(CSettingsXML::ReadBool(parent, "Missing", flag));

    double d = 9;
    EXPECT_TRUE(CSettingsXML::ReadDouble(parent, "D", d));
    EXPECT_EQ(d, -0.5);
    d = 9;
    // For numbers, an empty element and unreadable text both count as failure and leave the
    // variable alone.
    EXPECT_FALSE(CSettingsXML::ReadDouble(parent, "Empty", d));
    EXPECT_FALSE(CSettingsXML::ReadDouble(parent, "Garbage", d));
    EXPECT_EQ(d, 9);

    short s = 0;
    EXPECT_TRUE(CSettingsXML::ReadShort(parent, "Big", s));
    // Too large for a short, the value wraps instead of being refused: 70000 - 65536 = 4464.
    EXPECT_EQ(s, static_cast<short>(70000));
    int i = 3;
    EXPECT_FALSE(CSettingsXML::ReadInt(parent, "Empty", i));
    EXPECT_EQ(i, 3);

    CString text = L"unchanged";
    // For text, unlike numbers, an empty element is a valid value and clears the old content.
    EXPECT_TRUE(CSettingsXML::ReadString(parent, "Empty", text));
    EXPECT_TRUE(text.IsEmpty());
    char small[5] = "zzzz";
    // Five bytes hold four characters and the terminator, so the ten digits are cut to 0123 and
    // the read still succeeds.
    EXPECT_TRUE(CSettingsXML::ReadChars(parent, "Long", small, sizeof small));
    EXPECT_STREQ(small, "0123");
    EXPECT_TRUE(CSettingsXML::ReadChars(parent, "Empty", small, sizeof small));
    EXPECT_STREQ(small, "");
}

}  // namespace
