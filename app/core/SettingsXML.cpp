// The settings store: building, writing and parsing "Settings.xml" and the
// child-element value operations its sections share.
#include "app/core/SettingsXML.h"

#include "app/core/BTDevice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/files.h"
#include "ui/CKVBaseApp.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

// CreateDocument writes this name, and Load and OpenDocument look for it. A file with a different
// root counts as having none and gets version 0.
constexpr const char* kRootName = "VSettings";
constexpr const char* kVersionAttr = "Version";
// Larger files are not settings files; they are refused rather than read whole.
constexpr std::streamoff kMaxFileBytes = 64 * 1024 * 1024;

// Load tells the failures apart: only Unreadable makes it copy the file aside. Missing also covers
// a file that exists but cannot be opened.
enum class ReadResult { Missing, Unreadable, Parsed };

// Reads and parses the file into doc (left empty unless Parsed). Files
// written before the store wrote UTF-8 hold Windows-1252 bytes whatever
// their declaration says; they are recoded before parsing.
ReadResult ReadDocument(const CString& path, XMLDocument& doc) {
    // Cleared before the first return, so on every failure the caller finds an empty document.
    // OpenDocument ignores the result and relies on this.
    doc.Clear();
    const std::string native = kv::resolve_path(path);
    if (native.empty())
        return ReadResult::Missing;
    std::ifstream in(native, std::ios::binary);
    if (!in)
        return ReadResult::Missing;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A failed tellg gives -1 and is caught here too, before the size is used to allocate the
    // buffer. A file of exactly 64 MiB is still accepted.
    if (size < 0 || size > kMaxFileBytes)
        return ReadResult::Unreadable;
    in.seekg(0, std::ios::beg);
    std::string bytes(static_cast<size_t>(size), '\0');
    // An empty file skips the read, but tinyxml2 then reports an empty document, so it ends up as
    // Unreadable and not as Missing.
    if (size > 0 && !in.read(bytes.data(), size))
        return ReadResult::Unreadable;
    // Plain ASCII is valid UTF-8 and stays as it is. An "é" stored as the single byte 0xE9 before
    // a letter is not valid UTF-8, so the whole text is recoded and the letter becomes 0xC3 0xA9.
    if (!kv::is_utf8(bytes))
        bytes = kv::wstring_to_utf8(kv::ansi_to_wstring(bytes));
    if (doc.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS) {
        doc.Clear();
        return ReadResult::Unreadable;
    }
    return ReadResult::Parsed;
}

// std::from_chars always expects a decimal point, whatever the locale, but accepts neither leading
// blanks nor a plus sign, so both are skipped first. Text after the number is ignored: " +12.5 m"
// gives 12.5. On failure out keeps its value.
bool ParseDouble(const char* text, double& out) {
    if (!text)
        return false;
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n')
        ++text;
    if (*text == '+')
        ++text;
    double value = 0.0;
    const char* end = text + std::strlen(text);
    auto [ptr, error] = std::from_chars(text, end, value);
    if (error != std::errc() || ptr == text)
        return false;
    out = value;
    return true;
}

// Reads the leading whole number only, so "12.7" gives 12. A number too large for long long is
// reported as an error and leaves out unchanged.
bool ParseLong(const char* text, long long& out) {
    if (!text)
        return false;
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n')
        ++text;
    if (*text == '+')
        ++text;
    long long value = 0;
    const char* end = text + std::strlen(text);
    auto [ptr, error] = std::from_chars(text, end, value);
    if (error != std::errc() || ptr == text)
        return false;
    out = value;
    return true;
}

bool AddText(XMLElement* parent, const char* name, const char* text) {
    XMLElement* element = CSettingsXML::AddElement(parent, name);
    if (!element)
        return false;
    // tinyxml2 copies the text, so the writers may pass local buffers and temporary strings.
    element->SetText(text);
    return true;
}

// The element's text; null when the element is missing. An element without
// text reads as the empty text.
const char* ElementText(XMLElement* parent, const char* name) {
    XMLElement* element = CSettingsXML::FindElement(parent, name);
    if (!element)
        return nullptr;
    const char* text = element->GetText();
    // Because of the empty text, ReadString succeeds on an empty element and clears its output,
    // while ReadInt and ReadDouble find no digits and return false.
    return text ? text : "";
}

}  // namespace

int CSettingsCollection::SaveFile(const CString& path) { return m_pOwner ? m_pOwner->SaveAs(path) : 0; }

const char* CSettingsXML::SectionName(Section section) {
    // The order must match the Section enum, which is used as the index. Load finds sections by
    // these names, so changing one hides that section in existing files.
    static const char* const kNames[kSectionCount] = {
        "TargetCollection", "BTDevices", "AsciiOutputFormats", "AsciiOutputSpec", "GNSS_Profiles",
        "GNSS_Correction_Servers",
    };
    return section >= 0 && section < kSectionCount ? kNames[section] : "";
}

CSettingsXML::CSettingsXML() = default;

CSettingsXML::~CSettingsXML() {
    for (Slot& slot : m_slots) {
        // Owners that were not handed over are left to whoever made them. The kept elements belong
        // to m_kept and go with it.
        if (slot.owned)
            delete slot.owner;
        slot.owner = nullptr;
    }
}

void CSettingsXML::SetSection(Section section, CSettingsSection* owner, bool owned) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    Slot& slot = m_slots[section];
    // Passing the current owner again does not delete it but only updates the owned flag. The
    // mutex is recursive because GetBTDevices calls this method while already holding it.
    if (slot.owned && slot.owner != owner)
        delete slot.owner;
    slot.owner = owner;
    slot.owned = owner && owned;
    // A collection that already has a store keeps it. The cast gives null for a null owner and for
    // sections that are not collections, and both are passed over.
    if (auto* collection = dynamic_cast<CSettingsCollection*>(owner); collection && !collection->GetOwner())
        collection->SetOwner(this);
}

CSettingsSection* CSettingsXML::GetSection(Section section) const { return m_slots[section].owner; }

CBTDeviceCollection* CSettingsXML::GetBTDevices() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    Slot& slot = m_slots[kBTDevices];
    if (slot.owner)
        return dynamic_cast<CBTDeviceCollection*>(slot.owner);
    auto* devices = new CBTDeviceCollection(this);
    // The file was read before anyone asked for the list: take its devices.
    if (slot.kept)
        devices->LoadXml(slot.kept, m_loadedVersion);
    SetSection(kBTDevices, devices, true);
    return devices;
}

// Replaces the stored copy of a section that has no owner; a null element just drops the old one.
// The copy is needed because the element belongs to the document inside Load, which is gone when
// Load returns.
void CSettingsXML::Keep(Section section, const XMLElement* element) {
    Slot& slot = m_slots[section];
    if (slot.kept) {
        m_kept.DeleteNode(slot.kept);
        slot.kept = nullptr;
    }
    if (element) {
        slot.kept = element->DeepClone(&m_kept)->ToElement();
        m_kept.InsertEndChild(slot.kept);
    }
}

int CSettingsXML::LoadSection(Section section, XMLElement* element, XMLElement* root, double version) {
    Slot& slot = m_slots[section];
    // These two owners are given the root and so are called even when their element is absent. The
    // others receive the element itself, or null.
    const bool givenRoot = section == kGnssProfiles || section == kGnssServers;
    if (slot.owner)
        return slot.owner->LoadXml(givenRoot ? root : element, version);
    Keep(section, element);
    return element ? 1 : 0;
}

void CSettingsXML::KeepAside(const CString& path) {
    // Never over an earlier copy: that may be the only trace of older lists.
    for (int n = 0; n < 100; ++n) {
        // For "Settings.xml" the names tried are "Settings.xml.bad", then ".bad1" up to ".bad99".
        // If all 100 exist, no copy is made.
        CString aside = path + L".bad";
        if (n > 0)
            aside.AppendFormat(L"%d", n);
        if (kv::path_exists(aside))
            continue;
        // TRUE makes CopyFile fail when the target exists, which covers a file created since the
        // test above. There is only one attempt, and if it fails m_keptAside stays empty.
        if (CopyFile(path, aside, TRUE))
            m_keptAside = aside;
        return;
    }
}

int CSettingsXML::Load(const CString& path) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_keptAside.Empty();
    XMLDocument doc;
    if (ReadDocument(path, doc) == ReadResult::Unreadable)
        KeepAside(path);

    XMLElement* root = doc.FirstChildElement(kRootName);
    double version = 0.0;
    if (root)
        version = root->DoubleAttribute(kVersionAttr, 0.0);
    m_loadedVersion = version;

    // Without the usual root the targets are looked for at the top level, so a file whose
    // outermost element is "TargetCollection" still loads them.
    XMLElement* targets = (root ? static_cast<tinyxml2::XMLNode*>(root) : &doc)
                              ->FirstChildElement(SectionName(kTargets));
    // Runs even when the element is missing: an owner is then given null, and without an owner the
    // kept copy is dropped.
    int result = LoadSection(kTargets, targets, root, version);
    if (root) {
        // Unlike the targets, these sections are left alone when the file lacks them. Each one
        // found overwrites result, so the return value comes from the last of them present, or
        // from the targets if there are none.
        for (Section section : {kBTDevices, kAsciiFormats, kAsciiSpec})
            if (XMLElement* element = root->FirstChildElement(SectionName(section)))
                result = LoadSection(section, element, root, version);
        for (Section section : {kGnssProfiles, kGnssServers}) {
            XMLElement* element = root->FirstChildElement(SectionName(section));
            // An owner is called even without its element, since it works from the root. With
            // neither owner nor element, the kept copy stays.
            if (m_slots[section].owner || element)
                LoadSection(section, element, root, version);
        }
    }
    // Without a root the GNSS owners, given none, change nothing.
    return result;
}

int CSettingsXML::SaveAs(const CString& path) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    std::unique_ptr<XMLDocument> doc;
    XMLElement* root = nullptr;
    CreateDocument(path, doc, root);
    // Each owner writes its current contents, and an unowned section is written from its kept
    // copy. That copy is cloned because a tinyxml2 node can only be inserted into its own
    // document. A section with neither is left out.
    for (int i = 0; i < kSectionCount; ++i) {
        Slot& slot = m_slots[i];
        if (slot.owner)
            slot.owner->SaveXml(root);
        else if (slot.kept)
            root->InsertEndChild(slot.kept->DeepClone(doc.get()));
    }
    return SaveDocument(path, *doc) ? 1 : 0;
}

CString CSettingsXML::DefaultPath() {
    // The application's program folder is where start-up read the file.
    CKVBaseApp* app = KVGetApp();
    CString folder = app ? app->GetProgramPath() : CString();
    if (folder.IsEmpty())
        folder = kv::program_folder();
    // Adds a separator only if the folder ends in neither kind of slash. If both folder sources
    // are empty, the result is the relative name "Settings.xml".
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != L'/' && folder[folder.GetLength() - 1] != L'\\')
        folder += L"/";
    return folder + L"Settings.xml";
}

int CSettingsXML::Save() { return SaveAs(DefaultPath()); }

bool CSettingsXML::OpenDocument(const CString& path, double& version, std::unique_ptr<XMLDocument>& doc,
                                XMLElement*& root) {
    // root points into this document and is valid only while the caller keeps doc.
    doc = std::make_unique<XMLDocument>();
    ReadDocument(path, *doc);
    root = doc->FirstChildElement(kRootName);
    version = root ? root->DoubleAttribute(kVersionAttr, 0.0) : 0.0;
    return root != nullptr;
}

int CSettingsXML::CreateDocument(const CString&, std::unique_ptr<XMLDocument>& doc, XMLElement*& root) {
    doc = std::make_unique<XMLDocument>();
    doc->InsertEndChild(doc->NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    root = doc->NewElement(kRootName);
    char version[32];
    // Formatted here so that the attribute reads "2.1", with one decimal.
    std::snprintf(version, sizeof version, "%.1f", kVersion);
    root->SetAttribute(kVersionAttr, version);
    doc->InsertEndChild(root);
    return 1;
}

bool CSettingsXML::FileExists(const CString& path) {
    const std::string native = kv::resolve_path(path);
    if (native.empty())
        return false;
    std::FILE* file = std::fopen(native.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

bool CSettingsXML::SaveDocument(const CString& path, const XMLDocument& doc) {
    const std::string native = kv::resolve_path(path);
    if (native.empty())
        return false;
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    const char* text = printer.CStr();
    // CStrSize counts the terminating zero, which must not go into the file.
    const size_t size = static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);

    // The temporary file is placed beside the target because rename cannot cross file systems.
    // mkstemp fills in the X characters, so temp holds the real name afterwards.
    std::string temp = native + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    struct stat old {};
    // mkstemp creates the file readable by its owner only. It takes over the permissions of the
    // file it replaces, or 0644 when there is none.
    fchmod(fd, stat(native.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    bool ok = true;
    for (size_t done = 0; ok && done < size;) {
        // write may take only part of the data, so the loop goes on from done. An interrupted call
        // is repeated, and any other result of 0 or less ends the save.
        const ssize_t n = write(fd, text + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    // The data is forced to disk before the rename, so that a crash does not leave the final name
    // on an incomplete file.
    ok = ok && fsync(fd) == 0;
    // close comes first in the expression so that the descriptor is released even after an earlier
    // failure.
    ok = (close(fd) == 0) && ok;
    ok = ok && std::rename(temp.c_str(), native.c_str()) == 0;
    if (!ok)
        unlink(temp.c_str());
    return ok;
}

XMLElement* CSettingsXML::AddElement(XMLElement* parent, const char* name) {
    if (!parent || !name)
        return nullptr;
    XMLElement* element = parent->GetDocument()->NewElement(name);
    if (!parent->InsertEndChild(element)) {
        parent->GetDocument()->DeleteNode(element);
        return nullptr;
    }
    return element;
}

XMLElement* CSettingsXML::FindElement(XMLElement* parent, const char* name) {
    return parent && name ? parent->FirstChildElement(name) : nullptr;
}

bool CSettingsXML::WriteString(XMLElement* parent, const char* name, const CString& value) {
    return AddText(parent, name, value.ToUtf8().c_str());
}

bool CSettingsXML::ReadString(XMLElement* parent, const char* name, CString& value) {
    const char* text = ElementText(parent, name);
    if (!text)
        return false;
    value = CString::FromUtf8(text);
    return true;
}

bool CSettingsXML::WriteChars(XMLElement* parent, const char* name, const char* value) {
    return AddText(parent, name, kv::wstring_to_utf8(kv::ansi_to_wstring(value ? value : "")).c_str());
}

bool CSettingsXML::ReadChars(XMLElement* parent, const char* name, char* buffer, int size) {
    const char* text = ElementText(parent, name);
    if (!text)
        return false;
    // The element was found, so the result is true although nothing can be copied.
    if (!buffer || size <= 0)
        return true;
    const std::string bytes = kv::wstring_to_ansi(kv::utf8_to_wstring(text));
    // One byte is reserved for the terminating zero: with size 4, "ABCDE" is stored as "ABC".
    const size_t count = std::min(bytes.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, bytes.data(), count);
    buffer[count] = 0;
    return true;
}

bool CSettingsXML::WriteDouble(XMLElement* parent, const char* name, double value) {
    // The largest double has 309 digits before the point; with sign, point, 12 decimals and the
    // zero it needs 324 bytes. Values below the twelfth decimal, such as 1e-13, are written as
    // zero.
    char text[512];
    std::snprintf(text, sizeof text, "%.12f", value);
    return AddText(parent, name, text);
}

bool CSettingsXML::ReadDouble(XMLElement* parent, const char* name, double& value) {
    const char* text = ElementText(parent, name);
    return text && ParseDouble(text, value);
}

bool CSettingsXML::WriteInt(XMLElement* parent, const char* name, int value) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    return AddText(parent, name, text);
}

bool CSettingsXML::ReadInt(XMLElement* parent, const char* name, int& value) {
    const char* text = ElementText(parent, name);
    long long number = 0;
    // The number is parsed in a wider type and then range-checked, so "3000000000" is refused
    // instead of wrapping to a negative value.
    if (!text || !ParseLong(text, number) || number < INT32_MIN || number > INT32_MAX)
        return false;
    value = static_cast<int>(number);
    return true;
}

bool CSettingsXML::ReadShort(XMLElement* parent, const char* name, short& value) {
    int number = 0;
    if (!ReadInt(parent, name, number))
        return false;
    value = static_cast<short>(number);
    return true;
}

bool CSettingsXML::WriteBool(XMLElement* parent, const char* name, int value) {
    return AddText(parent, name, value == 1 ? "TRUE" : "FALSE");
}

bool CSettingsXML::ReadBool(XMLElement* parent, const char* name, int& value) {
    const char* text = ElementText(parent, name);
    if (!text)
        return false;
    if (strcasecmp(text, "TRUE") == 0) {
        value = 1;
        return true;
    }
    if (std::strcmp(text, "FALSE") == 0) {
        value = 0;
        return true;
    }
    // Other text, such as "1" or "false", counts as unreadable and leaves value unchanged.
    return false;
}
