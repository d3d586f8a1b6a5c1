/*
 * Owns a list of coordinate systems and moves the user-defined ones between the CS-MAP
 * dictionaries and a binary file. A name enters through Add, which keeps a system only when it can
 * be set up and holds a name once, whatever its letter case. Removing a system can leave its name
 * on a second list for later deletion from the dictionaries, and adding the name again takes it
 * off. Reading a file stores an accepted definition in the dictionaries first and then adds it by
 * name, so Add depends on that order.
 */
#include "app/coordsys/GeocsCollection.h"

#include <cstdio>

#include "app/coordsys/GeoCoordSys.h"
#include "app/mainframe/Prompt.h"
#include "core/codepage.h"
#include "nvmap/nvmap.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_CSMAP_IMPORT_TITLE = 15453;
constexpr UINT IDS_CSMAP_EXISTS = 15454;
constexpr UINT IDS_CSMAP_DONT_ASK = 15455;
constexpr int kVersionWord = 1;
// Written as the fifth header byte. When reading, any other value there means the old layout.
constexpr unsigned char kCurrentLayout = 0xFF;
constexpr const char* kUserGroup = "UDS";

}  // namespace

CGeocsCollection::CGeocsCollection() = default;

CGeocsCollection::~CGeocsCollection() { DeleteAll(); }

CGeoCoordSys* CGeocsCollection::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_systems[static_cast<size_t>(index)];
}

int CGeocsCollection::Find(const CString& name) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_systems[static_cast<size_t>(i)]->GetName().CompareNoCase(name) == 0)
            return i;
    return -1;
}

bool CGeocsCollection::Add(const CString& name)
{
    // The name is wanted again: it is no longer to be deleted.
    for (auto it = m_removedNames.begin(); it != m_removedNames.end(); ++it)
        if (it->CompareNoCase(name) == 0) {
            m_removedNames.erase(it);
            break;
        }
    // A name already held counts as success and its object stays, so a pointer got from GetAt
    // remains good.
    if (Find(name) >= 0)
        return true;
    auto* system = new CGeoCoordSys();
    system->SetDictionaryFolder(m_dictionaryFolder);
    system->SetName(name);
    if (!system->IsValid()) {
        delete system;
        return false;
    }
    m_systems.push_back(system);
    return true;
}

int CGeocsCollection::AddNames(const std::vector<CString>& names, std::vector<CString>* failures)
{
    // A failure does not end the loop: of three names whose second fails, the first and third are
    // added and the result is 0.
    int all = 1;
    for (const CString& name : names) {
        if (Add(name))
            continue;
        all = 0;
        if (failures)
            failures->push_back(name);
    }
    return all;
}

int CGeocsCollection::ReplaceAt(int index, CGeoCoordSys* system)
{
    if (!GetAt(index))
        return 0;
    // Pointers to the old system are dead from here on. The new system must not be the one already
    // at index, since that one is deleted first.
    delete m_systems[static_cast<size_t>(index)];
    m_systems[static_cast<size_t>(index)] = system;
    return 1;
}

bool CGeocsCollection::RemoveAt(int index, int deleteRequest)
{
    CGeoCoordSys* system = GetAt(index);
    if (!system)
        return false;
    if (deleteRequest == 1 && system->IsValid()) {
        // The name is copied while the system still exists; the object is deleted below.
        const CString name = system->GetName();
        bool known = false;
        for (const CString& n : m_removedNames)
            known = known || n.CompareNoCase(name) == 0;
        if (!known)
            m_removedNames.push_back(name);
    }
    delete system;
    // Later systems move down by one, so a loop that removes while counting up must not advance
    // after a removal.
    m_systems.erase(m_systems.begin() + index);
    return true;
}

int CGeocsCollection::GetRemovedNames(std::vector<CString>& names) const
{
    for (const CString& removed : m_removedNames) {
        bool there = false;
        for (const CString& n : names)
            there = there || n.CompareNoCase(removed) == 0;
        if (!there)
            names.push_back(removed);
    }
    return 1;
}

void CGeocsCollection::DeleteAll()
{
    // Only the systems go; the removed and refused names stay as they are.
    for (CGeoCoordSys* system : m_systems)
        delete system;
    m_systems.clear();
}

int CGeocsCollection::ListUserSystems(std::vector<CString>& names)
{
    names.clear();
    CGeoCoordSys check;
    check.SetDictionaryFolder(CString());
    // The listing ends at the first index for which the call does not return 1, and the names
    // found so far are kept.
    cs_Csgrplst_ entry{};
    // Bounded: the dictionaries cannot hold more systems than this.
    for (int index = 0; index < 100000 && CS_csEnumByGroup(index, kUserGroup, &entry) == 1; ++index) {
        check.SetName(CString(kv::ansi_to_wstring(entry.key_nm)));
        if (check.IsValid())
            names.push_back(check.GetName());
    }
    return names.empty() ? 0 : 1;
}

int CGeocsCollection::WriteUserFile(const CString& path)
{
    const std::string utf8 = path.ToUtf8();
    // Written beside the target and moved into place: a failed write never
    // replaces a good file.
    const std::string temp = utf8 + ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file)
        return -1;
    // The bytes are 01 00 00 00 FF: the version word, low byte first, then the layout marker.
    const unsigned char header[5] = {kVersionWord & 0xFF, 0, 0, 0, kCurrentLayout};
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    int count = 0;
    for (CGeoCoordSys* system : m_systems) {
        if (!ok)
            break;
        if (!system->IsUserDefined())
            continue;
        // The position tells a system that wrote nothing, which is just left out, from one that
        // failed part way, which spoils the file.
        const long before = std::ftell(file);
        if (system->WriteDefinition(file) == 1) {
            ++count;
        } else if (std::ftell(file) != before) {
            ok = false;  // a record half written: the file is of no use
        }
    }
    // The close comes first in the expression so that it happens even after a failed write.
    // Buffered data may only fail to reach the disk at this point, so its result counts too.
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), utf8.c_str()) != 0) {
        std::remove(temp.c_str());
        return -1;
    }
    return count;
}

int CGeocsCollection::AskReplace(const CString& key, int& doNotAsk)
{
    CPrompt prompt(CLoadStr(IDS_CSMAP_IMPORT_TITLE), 4);
    // The box starts in the caller's state and is read back after the answer, which is how
    // ReadUserFile learns to stop asking.
    prompt.SetCheck(doNotAsk);
    const int answer = prompt.AskYesNo(key + CString(CLoadStr(IDS_CSMAP_EXISTS)), 1, CLoadStr(IDS_CSMAP_DONT_ASK));
    doNotAsk = prompt.GetCheck();
    return answer == 1 ? 1 : 0;
}

int CGeocsCollection::ReadUserFile(const CString& path, int doNotAsk)
{
    std::FILE* file = std::fopen(path.ToUtf8().c_str(), "rb");
    if (!file)
        return -1;
    unsigned char version[4] = {};
    if (std::fread(version, 1, sizeof version, file) == 0) {
        std::fclose(file);
        return -1;
    }
    // The version word is not checked; a marker byte after it tells the
    // current layout from the old one, whose first record starts there.
    int oldLayout = 0;
    const int marker = std::fgetc(file);
    if (marker != kCurrentLayout) {
        oldLayout = 1;
        // In the old layout this byte already belongs to the first record, so it is put back. At
        // the end of the file there is nothing to put back.
        if (marker != EOF)
            std::fseek(file, -1, SEEK_CUR);
    }
    // Once doNotAsk is set this answer stands for the rest: ticking the box with No skips the
    // later systems that exist, ticking it with Yes replaces them. Starting at 1 makes a call with
    // doNotAsk 1 replace without a question.
    int lastAnswer = 1;
    int count = 0;
    m_refused.clear();
    for (;;) {
        CGeoCoordSys system;
        system.SetDictionaryFolder(m_dictionaryFolder);
        // Ends at the first record that does not read, be it the end of the file or a damaged one.
        // Systems stored before it stay stored and counted.
        if (!system.ReadDefinition(file, oldLayout))
            break;
        CGeoCoordSys existing;
        existing.SetDictionaryFolder(m_dictionaryFolder);
        existing.SetName(system.GetName());
        if (existing.IsValid()) {
            if (!doNotAsk)
                lastAnswer = AskReplace(system.GetName(), doNotAsk);
            // A system the user chose to keep is neither counted nor listed as refused.
            if (lastAnswer != 1)
                continue;
        }
        // A definition the dictionaries would take but the library cannot
        // use is refused here, by key, rather than stored.
        std::vector<int> ids;
        std::vector<CString> messages;
        if (system.CheckDefinition(ids, messages) != 1) {
            m_refused.push_back(system.GetName());
            continue;
        }
        if (system.SaveToDictionaries(nullptr) == 1 && Add(system.GetName()))
            ++count;
        else
            m_refused.push_back(system.GetName());
    }
    std::fclose(file);
    return count;
}
