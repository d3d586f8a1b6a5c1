/*
 * Tests Bluetooth device records from their field checks, through the collection that holds them,
 * to the settings file and the port settings that register devices. A record is filled by one Set
 * call that either takes all its texts or changes nothing. The collection finds records by address
 * and user name, and it is written and read as a section of the settings store. The store tests
 * work in a temporary folder of their own; the others need no file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/core/BTDevice.h"
#include "app/totalstation/T2.h"
#include "ui/CLoadStr.h"

namespace fs = std::filesystem;
using tinyxml2::XMLElement;

namespace {

// Builds the expected message by putting the list of forbidden characters into the resource text,
// so the test follows a change to either.
CString Forbidden(UINT id)
{
    CString text;
    text.Format(CLoadStr(id), CBTDevice::ForbiddenCharacters());
    return text;
}

// Returns a new device that belongs to the caller until a list's Add accepts it. The check is an
// EXPECT because the ASSERT macros cannot be used in a function that returns a value.
CBTDevice* Device(const wchar_t* user, const wchar_t* name, const wchar_t* address, const wchar_t* pin = L"",
                  const wchar_t* param = L"")
{
    auto* d = new CBTDevice;
    EXPECT_EQ(d->Set(user, name, address, pin, param), 1);
    return d;
}

std::string ReadAll(const fs::path& path)
{
    // Binary mode keeps the bytes as they are, which the comparisons of UTF-8 text and of two
    // saved files rely on.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(BTDevice, ChecksRefuseWithTheirMessage)
{
    // The lengths sit on both sides of the limits: 25 is accepted for a user name and 50 for a
    // parameter, while 26 is refused for name, PIN and address, and 51 for a parameter.
    const CString n25(L'N', 25), n26(L'N', 26), p50(L'p', 50), p51(L'p', 51);
    struct Case {
        const wchar_t* what;
        CString user, name, address, pin, param;
        int stored;
        CString message;
    };
    const Case cases[] = {
        {L"plain", L"Rover", L"GQ-5", L"0x00A0F1234567", L"1234", L"", 1, L""},
        {L"user name of 25", n25, L"GQ-5", L"0x00A0F1234567", L"", L"", 1, L""},
        {L"name of 26", L"Rover", n26, L"0x00A0F1234567", L"", L"", 0, CLoadStr(15897)},
        {L"empty name", L"Rover", L"", L"0x00A0F1234567", L"", L"", 0, CLoadStr(15895)},
        {L"parameter of 50", L"Rover", L"GQ-5", L"0x00A0F1234567", L"", p50, 1, L""},
        {L"parameter of 51", L"Rover", L"GQ-5", L"0x00A0F1234567", L"", p51, 0, CLoadStr(15904)},
        {L"PIN with colon", L"Rover", L"GQ-5", L"0x00A0F1234567", L"12:34", L"", 0, Forbidden(15901)},
        {L"PIN of 26", L"Rover", L"GQ-5", L"0x00A0F1234567", n26, L"", 0, CLoadStr(15902)},
        {L"empty address", L"Rover", L"GQ-5", L"", L"", L"", 0, CLoadStr(15898)},
        {L"address with slash", L"Rover", L"GQ-5", L"0x00/1", L"", L"", 0, Forbidden(15899)},
        {L"address of 26", L"Rover", L"GQ-5", n26, L"", L"", 0, CLoadStr(15900)},
        {L"parameter with quote", L"Rover", L"GQ-5", L"0x1", L"", L"a\"b", 0, Forbidden(15903)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.what).ToUtf8());
        CBTDevice d;
        // The device starts with valid texts, so a refused Set can be seen to leave the old ones
        // in place.
        ASSERT_EQ(d.Set(L"Old", L"Old", L"0x1", L"", L""), 1);
        // The old text must be replaced in every case: by the message on refusal, and by an empty
        // text on success.
        CString error = L"stale";
        EXPECT_EQ(d.Set(c.user, c.name, c.address, c.pin, c.param, &error), c.stored);
        EXPECT_EQ(error, c.message);
        // A refused set changes nothing.
        EXPECT_EQ(d.GetUserName(), c.stored ? c.user : CString(L"Old"));
        EXPECT_EQ(d.GetAddress(), c.stored ? c.address : CString(L"0x1"));
    }
    EXPECT_EQ(CString(CBTDevice::ForbiddenCharacters()), CString(L"~#%&*{}\\/:<>?|\""));
}

TEST(BTDevice, UnnamedDeviceTakesItsReportedName)
{
    CBTDevice d;
    EXPECT_EQ(d.Set(L"", L"GQ-5 1234", L"0x00A0F1234567", L"", L""), 1);
    EXPECT_EQ(d.GetUserName(), CString(L"GQ-5 1234"));
    // A user name of 26 characters is one too long, yet the device is not refused: its own name is
    // used instead, just as for an empty user name.
    EXPECT_EQ(d.Set(CString(L'x', 26), L"Other", L"0x00A0F1234567", L"", L""), 1);
    EXPECT_EQ(d.GetUserName(), CString(L"Other"));
    // Neither usable: nothing stored.
    EXPECT_EQ(d.Set(L"", L"", L"0x00A0F1234567", L"", L""), 0);
    EXPECT_EQ(d.GetName(), CString(L"Other"));
}

TEST(BTDeviceCollection, AddFindRemoveAndUniqueNames)
{
    CBTDeviceCollection list;
    CBTDevice* first = Device(L"ROVER", L"GQ-5", L"0x00A0F1234567");
    ASSERT_EQ(list.Add(first), 1);
    ASSERT_EQ(list.Add(Device(L"Base", L"GQ-5", L"0x00A0F1234567")), 1);
    ASSERT_EQ(list.Add(Device(L"Robot", L"ZPS", L"0x001122334455")), 1);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Add(first), 0) << "a device is held once";

    // A device that fails its checks stays the caller's.
    CBTDevice invalid;
    // This device has no texts and is a local object, so the list must refuse it and keep no
    // pointer to it.
    EXPECT_EQ(list.Add(&invalid), 0);
    EXPECT_EQ(list.Add(nullptr), 0);
    EXPECT_EQ(list.GetCount(), 3);

    // New names are unique regardless of case; an edited device keeps its own.
    CString error;
    // "Rover" clashes with the stored "ROVER". Without a list there is nothing to clash with, and
    // the same name passes with the error text emptied.
    EXPECT_FALSE(CBTDevice::IsValidName(L"Rover", &list, &error));
    EXPECT_EQ(error, CString(CLoadStr(15919)));
    EXPECT_TRUE(CBTDevice::IsValidName(L"Rover", nullptr, &error));
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_TRUE(CBTDevice::IsValidName(L"Rover 2", &list));

    // Address and user name are both compared without regard to case. If only the address fits,
    // the last entry with it is returned: entries 0 and 1 share one, so an unknown user gets entry
    // 1. A known user name with an unknown address finds nothing.
    EXPECT_EQ(list.Find(L"0x00a0f1234567", L"base"), list.GetAt(1));
    EXPECT_EQ(list.Find(L"0x00A0F1234567", L"Someone else"), list.GetAt(1)) << "the last with that address";
    EXPECT_EQ(list.Find(L"0x00A0F1234567", L"rover"), first);
    EXPECT_EQ(list.Find(L"0x999999999999", L"ROVER"), nullptr);

    EXPECT_EQ(list.GetAt(3), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.RemoveAt(3), 0);
    EXPECT_EQ(list.RemoveAt(-1), 0);
    // Removing an entry moves the later ones down, so "Base" goes from index 1 to 0. The pointer
    // to the first device is not used after this.
    EXPECT_EQ(list.RemoveAt(0), 1);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(0)->GetUserName(), CString(L"Base"));
}

class BTDeviceStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/kv_btdev_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        file = folder / "Settings.xml";
        path = CString::FromUtf8(file.string());
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder, file;
    CString path;
};

TEST_F(BTDeviceStore, RoundTripThroughTheSettingsFile)
{
    {
        CSettingsXML store;
        CBTDeviceCollection* list = store.GetBTDevices();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(store.GetBTDevices(), list) << "created once";
        EXPECT_EQ(list->GetOwner(), &store);
        // The user name tests two encodings at once: the o with two dots becomes the UTF-8 bytes
        // C3 B6, and the angle brackets become XML entities.
        list->Add(Device(L"R\u00f6ver <1>", L"GQ-5", L"0x00A0F1234567", L"0000", L"channel=1"));
        list->Add(Device(L"Robot", L"ZPS", L"0x001122334455"));
        ASSERT_EQ(list->SaveFile(path), 1);
    }
    const std::string bytes = ReadAll(file);
    EXPECT_NE(bytes.find("<BTDevice UserName=\"R\xC3\xB6ver &lt;1&gt;\" Name=\"GQ-5\" Address=\"0x00A0F1234567\" "
                         "PIN=\"0000\" Param=\"channel=1\"/>"),
              std::string::npos)
        << bytes;

    // A fresh store has nothing in memory, so whatever the list holds after loading came from the
    // file.
    CSettingsXML store;
    ASSERT_EQ(store.Load(path), 1);
    CBTDeviceCollection* list = store.GetBTDevices();
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetAt(0)->GetUserName(), CString(L"R\u00f6ver <1>"));
    EXPECT_EQ(list->GetAt(0)->GetPIN(), CString(L"0000"));
    EXPECT_EQ(list->GetAt(0)->GetParam(), CString(L"channel=1"));
    EXPECT_EQ(list->GetAt(1)->GetAddress(), CString(L"0x001122334455"));
    ASSERT_EQ(store.SaveAs(path), 1);
    EXPECT_EQ(ReadAll(file), bytes) << "saving again writes the same file";
}

TEST_F(BTDeviceStore, BadDevicesAreSkippedAndAnEmptyListIsLeftOut)
{
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before it is loaded. B has no address, C has a forbidden character in its PIN and Other is
    // not a device element. That leaves A and the device without a user name, which takes its
    // Name.
    std::ofstream(file) << "<?xml version=\"1.0\"?><VSettings Version=\"2.1\"><BTDevices>"
                           "<BTDevice UserName=\"A\" Name=\"N\" Address=\"0x1\"/>"
                           "<BTDevice UserName=\"B\" Name=\"N\" Address=\"\"/>"
                           "<BTDevice UserName=\"C\" Name=\"N\" Address=\"0x2\" PIN=\"1|2\"/>"
                           "<BTDevice Name=\"Unnamed\" Address=\"0x3\"/>"
                           "<Other UserName=\"D\" Name=\"N\" Address=\"0x4\"/>"
                           "</BTDevices></VSettings>";
    CSettingsXML store;
    CBTDeviceCollection* list = store.GetBTDevices();
    // Loading a file that has a device section replaces the list, so this entry must be gone
    // afterwards.
    list->Add(Device(L"Before", L"N", L"0x9"));
    store.Load(path);
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetAt(0)->GetUserName(), CString(L"A"));
    EXPECT_EQ(list->GetAt(1)->GetUserName(), CString(L"Unnamed"));

    // Emptied and saved: no section, and loading that keeps what memory holds.
    list->RemoveAt(0);
    // The second device has moved to index 0, so the same index is removed again.
    list->RemoveAt(0);
    ASSERT_EQ(store.SaveAs(path), 1);
    EXPECT_EQ(ReadAll(file).find("BTDevices"), std::string::npos);
    list->Add(Device(L"Registered", L"N", L"0x5"));
    store.Load(path);
    EXPECT_EQ(list->GetCount(), 1);
}

TEST(BTDeviceCollection, DeviceLinkRegistersItsDevice)
{
    // A list without a store: saving it writes nowhere.
    CBTDeviceCollection devices;
    CBTDeviceCollection* list = &devices;
    PortSettings port;
    // Nothing to register without an address.
    port.SetBluetooth(L"Rover", L"GQ-5", L"", L"", L"", list);
    EXPECT_EQ(list->GetCount(), 0);

    port.SetBluetooth(L"Rover", L"GQ-5", L"0x00A0F1234567", L"1234", L"", list);
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetAt(0)->GetPIN(), CString(L"1234"));

    // The remembered device's PIN wins over the one given.
    port.SetBluetooth(L"Rover", L"GQ-5", L"0x00A0F1234567", L"9999", L"", list);
    EXPECT_EQ(list->GetCount(), 1);
    // Address and user name both match the entry, so no second one is added, and the port takes
    // the stored PIN 1234 in place of 9999.
    EXPECT_EQ(port.m_btPin, CString(L"1234"));

    // The same address under another user name is a second entry.
    port.SetBluetooth(L"Base", L"GQ-5", L"0x00A0F1234567", L"", L"", list);
    // Find would answer the Rover entry for this address, so an address match alone must not count
    // as already registered.
    EXPECT_EQ(list->GetCount(), 2);
    // Texts a device cannot hold register nothing but are still taken.
    port.SetBluetooth(L"Bad", L"GQ-5", L"0x1", L"a|b", L"", list);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(port.m_btPin, CString(L"a|b"));
}
