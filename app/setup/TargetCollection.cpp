// The prism targets and the target library: built-in lists per make group,
// the current foresight and backsight choice and the "TargetCollection"
// section of "Settings.xml".
#include "app/setup/TargetCollection.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "app/setup/ProfileT2.h"
#include "app/totalstation/T2.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

using tinyxml2::XMLElement;

namespace {

// Messages of the name check.
constexpr UINT kMsgNameEmpty = 28865;
// SetName formats this message with the maximum length, so its text must take one integer.
constexpr UINT kMsgNameLong = 15870;
constexpr UINT kMsgNameForbidden = 28866;
// SetName formats this message with the refused name as a wide string, so its text must take one
// string.
constexpr UINT kMsgNameTaken = 28857;

constexpr const wchar_t* kForbidden = L",.*?\\/:\"'<>|";
// Bounds both the search in FindEdmMode and the mode index that KeepSurveyorValues accepts from a
// file.
constexpr int kMaxEdmModes = T2ModelRow::kEdmModes;

// One row of the built-in lists, with the fields in the order of the CTarget constructor's
// arguments. The "Foil" row of group 3, for instance, reads as type 2 (tape), prism kind 6
// ("Reflective Tape"), define 2, constant 34.4.
struct BuiltIn {
    const wchar_t* name;
    int type, kind, define;
    // GetPrismConstantOffset subtracts 34.4 from this, so a stored 0.0 means -34.4 absolute, 17.5
    // means -16.9 and 34.4 means 0.0.
    double constant;  // millimetres, stored convention
    int manufacturer;
};

// The two defaults, then the lists of make groups 1 to 4, in this order.
constexpr BuiltIn kBuiltIns[] = {
    {L"Default Prism", 0, 1, 9, 0.0, 0},
    {L"Default Reflectorless", 1, 2, 9, 0.0, 0},
    {L"Davro Round Prism", 0, 1, 0, 0.0, 1},
    {L"Davro 360 Prism", 0, 0, 3, 23.1, 1},
    {L"Davro Mini Zero", 0, 9, 8, 0.0, 1},
    {L"Davro Mini Prism", 0, 3, 1, 17.5, 1},
    {L"Davro Mini 360", 0, 5, 7, 30.0, 1},
    {L"TVK480", 0, 8, 12, 28.1, 1},
    {L"Davro QRX Target", 2, 7, 10, 34.4, 1},
    {L"Davro Reflective Tape", 2, 6, 2, 34.4, 1},
    {L"Reflectorless", 1, 2, 13, 34.4, 1},
    {L"Circular Prism", 0, 1, 0, 0.0, 2},
    {L"360 Prism", 0, 0, 3, 23.1, 2},
    {L"Mini Zero", 0, 9, 8, 0.0, 2},
    {L"Mini Prism", 0, 3, 1, 17.5, 2},
    {L"Mini 360", 0, 5, 7, 30.0, 2},
    {L"Reflective Tape", 2, 6, 2, 34.4, 2},
    {L"Reflectorless", 1, 2, 13, 34.4, 2},
    {L"Circular", 0, 1, 0, 0.0, 3},
    {L"Mini", 0, 3, 1, 17.5, 3},
    {L"360", 0, 0, 3, 23.1, 3},
    {L"360 Mini", 0, 5, 7, 30.0, 3},
    {L"Foil", 2, 6, 2, 34.4, 3},
    {L"Reflectorless", 1, 2, 13, 34.4, 3},
    {L"Circular Prism", 0, 1, 1, 0.0, 4},
    {L"360 Prism", 0, 0, 3, 23.1, 4},
    {L"Mini(JP)", 0, 3, 6, 34.4, 4},
    {L"Mini Prism", 0, 3, 2, 17.5, 4},
    {L"Mini 360", 0, 5, 7, 30.0, 4},
    {L"Foil", 2, 6, 0, 34.4, 4},
    {L"Reflectorless", 1, 2, 13, 34.4, 4},
};
// Stops the build when a row is added or removed without changing kBuiltInCount in the header.
static_assert(std::size(kBuiltIns) == CTargetCollection::kBuiltInCount);

struct PrismKind {
    const wchar_t* name;
    UINT icon, secondIcon;
};

// The row number is the prism kind, so rows must keep their order: stored kinds index this table,
// and row 4 has to stay equal to kKindUserDefined. A new row also needs the upper limit in
// SetPrismKind raised.
constexpr PrismKind kPrismKinds[] = {
    {L"360", 3342, 3358},           {L"Circular", 3346, 3362},    {L"Reflectorless", 3345, 3361},
    {L"Mini", 3344, 3360},          {L"User Defined", 3348, 3364}, {L"360 Mini", 3343, 3359},
    {L"Reflective Tape", 3347, 3363}, {L"QRX Tape", 3347, 3363},  {L"TVK480", 3342, 3358},
    {L"Mini Zero", 3344, 3360},
};
// Shown for a kind outside the table; it shares the icons of "Circular".
constexpr PrismKind kUndefinedKind = {L"Undefined", 3346, 3362};

// Accepts any number, so callers need no range check: 3 gives "Mini", while -1 and 10 both give
// "Undefined".
const PrismKind& KindOf(int kind)
{
    return kind >= 0 && kind < static_cast<int>(std::size(kPrismKinds)) ? kPrismKinds[kind] : kUndefinedKind;
}

// Lets a check store its reason and refuse in one statement; the false becomes 0 in SetName, which
// returns an int.
bool Fail(CString* error, const CString& text)
{
    if (error)
        *error = text;
    return false;
}

// The application's library: the one the driver reads its targets from.
CTargetCollection* ApplicationTargets()
{
    T2* driver = CTarget::GetDriver();
    return driver ? driver->GetTargets() : nullptr;
}

// Null means the element is absent, an empty string that it is there without text. ReadInt and
// ReadReal depend on the difference: an absent element leaves the caller's value alone, an empty
// one reads as 0. The text belongs to the XML document and must not outlive it.
const char* ElementText(XMLElement* parent, const char* name)
{
    XMLElement* element = parent->FirstChildElement(name);
    if (!element)
        return nullptr;
    const char* text = element->GetText();
    return text ? text : "";
}

bool ReadInt(XMLElement* parent, const char* name, int& out)
{
    const char* text = ElementText(parent, name);
    if (!text)
        return false;
    // Text that does not start with a number gives 0 and still counts as read, so the range checks
    // are left to the setters.
    out = std::atoi(text);
    return true;
}

bool ReadReal(XMLElement* parent, const char* name, double& out)
{
    const char* text = ElementText(parent, name);
    if (!text)
        return false;
    // Reads as far as the number goes, so trailing text is ignored; a value too large for a double
    // becomes infinite and ends up as 0.0 below.
    const double value = std::strtod(text, nullptr);
    // A hostile file's inf or nan would reach the distances.
    out = std::isfinite(value) ? value : 0.0;
    return true;
}

void WriteText(XMLElement* parent, const char* name, const char* text)
{
    // NewElement only creates the node in its document. InsertEndChild puts it in place, last
    // under the parent, so the file's order is the order of the Write calls.
    XMLElement* child = parent->GetDocument()->NewElement(name);
    child->SetText(text);
    parent->InsertEndChild(child);
}

void WriteInt(XMLElement* parent, const char* name, int value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    WriteText(parent, name, text);
}

void WriteReal(XMLElement* parent, const char* name, double value)
{
    char text[64];
    // Six decimals are written, so 23.1 is stored as 23.100000.
    std::snprintf(text, sizeof text, "%f", value);
    WriteText(parent, name, text);
}

}  // namespace

// --- CTarget ---

CTarget::CTarget(const CString& name, int type, int kind, int define, double prismConstant, int manufacturer)
    : m_name(name), m_manufacturer(manufacturer), m_type(type), m_icon(kind), m_define(define),
      m_prismConstant(prismConstant)
{
}

int CTarget::SetType(int type)
{
    if (type < 0 || type > kTape)
        return 0;
    m_type = type;
    return 1;
}

int CTarget::SetPrismKind(int kind)
{
    // The limit is the last row of kPrismKinds. A refused kind leaves the old one in place, which
    // Load relies on for values out of range.
    if (kind < 0 || kind > 9)
        return 0;
    m_icon = kind;
    return 1;
}

int CTarget::SetManufacturer(int group)
{
    if (group < 0 || group > 4)
        return 0;
    m_manufacturer = group;
    return 1;
}

// The checks work on the trimmed copy and the name is stored only after the last one, so a refused
// name leaves the target as it was. Load passes flags 0 and 1 and length 0, which skips the length
// check and the search for a name already taken.
int CTarget::SetName(const CString& name, CString* errorOut, int flagA, int flagB, int maxLength)
{
    CString trimmed = name;
    trimmed.Trim();
    if (trimmed.IsEmpty())
        return Fail(errorOut, CString(CLoadStr(kMsgNameEmpty)));
    if (maxLength != 0 && trimmed.GetLength() > maxLength) {
        CString text;
        text.Format(CLoadStr(kMsgNameLong), maxLength);
        return Fail(errorOut, text);
    }
    if (trimmed.FindOneOf(kForbidden) >= 0)
        return Fail(errorOut, CString(CLoadStr(kMsgNameForbidden)));
    if (flagA == 1 && flagB == 1) {
        if (const CTargetCollection* library = ApplicationTargets()) {
            for (int i = 0; i < library->GetCount(); ++i) {
                // The make group plays no part here, unlike in Add: a name listed under any group
                // counts as taken.
                if (library->GetAt(i)->m_name.Compare(trimmed) == 0) {
                    CString text;
                    text.Format(CLoadStr(kMsgNameTaken), static_cast<const wchar_t*>(trimmed));
                    return Fail(errorOut, text);
                }
            }
        }
    }
    m_name = trimmed;
    return 1;
}

T2* CTarget::GetDriver()
{
    CKVBaseApp* app = KVGetApp();
    return app ? app->GetT2() : nullptr;
}

namespace {

// Records index as the driver's current EDM mode without sending anything;
// an index outside the mode table never reaches the driver, where later
// reads would run past the table.
void RecordEdmMode(T2& driver, int index)
{
    if (T2::IsValidEdmModeIndex(index))
        driver.SetEdmMode(index, 0, nullptr);
}

}  // namespace

int CTarget::SetEdmMode(int index)
{
    // The target keeps whatever index it is given, -1 included; RecordEdmMode decides whether the
    // driver gets it too.
    m_edmMode = index;
    if (T2* driver = GetDriver())
        RecordEdmMode(*driver, index);
    return 1;
}

// The answer comes from the driver's own mode table, so the same index may suit a target on one
// instrument and not on another.
bool CTarget::EdmModeSuitsType(const T2& driver, int index, int type)
{
    const bool reflectorless = driver.IsReflectorlessMode(index) != 0;
    const bool tape = driver.IsTapeEdmMode(index) != 0;
    switch (type) {
    case kReflectorless:
        return reflectorless;
    case kTape:
        return tape;
    default:
        return !reflectorless && !tape;
    }
}

// The first unnamed mode ends the table. With six named modes and none suitable the result is 6,
// so a caller cannot take the result as proof of a match. Without a driver it is 0.
int CTarget::FindEdmMode() const
{
    const T2* driver = GetDriver();
    if (!driver)
        return 0;
    int i = 0;
    for (; i < kMaxEdmModes && !driver->GetEdmModeName(i).IsEmpty(); ++i)
        if (EdmModeSuitsType(*driver, i, m_type))
            return i;
    return i;
}

int CTarget::ValidateEdmMode()
{
    const T2* driver = GetDriver();
    if (m_edmMode >= 0 && m_edmMode <= 14) {
        // Without a driver this is false, so a prism target keeps a mode in range, while the other
        // types go on to FindEdmMode and get 0.
        const bool reflectorless = driver && driver->IsReflectorlessMode(m_edmMode);
        if ((m_type == kPrism) == !reflectorless)
            return 1;
    }
    // Reached for -1 and other indexes out of range as well as for a mode of the wrong sort.
    // SetEdmMode also changes the driver's current mode, so a check can have an effect beyond this
    // target.
    SetEdmMode(FindEdmMode());
    return 1;
}

int CTarget::IsBuiltIn() const
{
    if (m_manufacturer >= 1 && m_manufacturer <= 3)
        return 1;
    // The two defaults are in make group 0 together with the user's own targets, so only the name
    // tells them apart.
    return m_name == L"Default Prism" || m_name == L"Default Reflectorless" ? 1 : 0;
}

int CTarget::GetReflectorType() const
{
    // The codes are not the type numbers: prism is type 0 but code 1, reflectorless is type 1 but
    // code 0.
    switch (m_type) {
    case kTape:
        return 2;
    case kReflectorless:
        return 0;
    default:
        return 1;
    }
}

// A target of the user-defined kind is offered under each make group above 0, whatever its own
// group. Group 0 goes strictly by the stored group.
bool CTarget::BelongsToMake(int group) const
{
    if (group <= 0)
        return m_manufacturer == 0;
    return m_manufacturer == group || m_icon == kKindUserDefined;
}

CString CTarget::GetTypeName(int type)
{
    switch (type) {
    case kReflectorless:
        return L"RL";
    case kTape:
        return L"Tape";
    default:
        return L"Prism";
    }
}

CString CTarget::GetPrismKindName(int kind) { return KindOf(kind).name; }

// --- CTargetCollection ---

UINT CTargetCollection::GetPrismKindIcon(int kind, int secondSet)
{
    const PrismKind& k = KindOf(kind);
    return secondSet ? k.secondIcon : k.icon;
}

CTarget* CTargetCollection::GetAt(int index)
{
    if (m_targets.empty())
        return nullptr;
    // The cast turns a negative index into a very large one, so a single comparison catches both
    // ends: with 31 targets, -1 and 31 both give target 0. Stale current indexes therefore still
    // lead to a target. The pointer is into the vector and holds only until targets are added or
    // removed.
    const size_t i = static_cast<size_t>(static_cast<unsigned>(index));
    return &m_targets[i < m_targets.size() ? i : 0];
}

const CTarget* CTargetCollection::GetAt(int index) const { return const_cast<CTargetCollection*>(this)->GetAt(index); }

// Names repeat across make groups and the first match wins: among the built-in targets
// "Reflectorless" gives the one of group 1.
CTarget* CTargetCollection::FindByName(const CString& name)
{
    for (CTarget& t : m_targets)
        if (t.m_name.CompareNoCase(name) == 0)
            return &t;
    return nullptr;
}

int CTargetCollection::Add(const CTarget* target)
{
    if (!target)
        return 0;
    // Names may repeat across make groups, and in another letter case.
    for (const CTarget& t : m_targets)
        if (t.m_name.Compare(target->m_name) == 0 && t.m_manufacturer == target->m_manufacturer)
            return 0;
    // The vector may move its contents here, which invalidates pointers obtained earlier from
    // GetAt or FindByName.
    m_targets.push_back(*target);
    return 1;
}

int CTargetCollection::SetAt(int index, const CTarget& target)
{
    if (index < 0 || index >= GetCount())
        return 0;
    // Replaces the whole target without the duplicate test of Add, so the caller has to check the
    // name first.
    m_targets[static_cast<size_t>(index)] = target;
    return 1;
}

int CTargetCollection::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return 0;
    // Targets behind the removed one move down by one. The current foresight and backsight indexes
    // are not adjusted, so the caller sets them again where needed.
    m_targets.erase(m_targets.begin() + index);
    return 1;
}

void CTargetCollection::Assign(const CTargetCollection& other)
{
    if (&other == this)
        return;
    // Only the targets and the two indexes are copied; the owner given to the base class at
    // construction stays.
    m_targets = other.m_targets;
    m_foresight = other.m_foresight;
    m_backsight = other.m_backsight;
}

// Any side other than kForesight counts as the backsight. With validate 1 the call may store a new
// EDM mode in the target and in the driver.
CTarget* CTargetCollection::GetCurrentTarget(int side, int validate)
{
    CTarget* target = GetAt(side == kForesight ? m_foresight : m_backsight);
    if (target && validate == 1)
        target->ValidateEdmMode();
    return target;
}

const CTarget* CTargetCollection::GetCurrentTarget(int side) const
{
    return GetAt(side == kForesight ? m_foresight : m_backsight);
}

int CTargetCollection::GetCurrentPrismKind(int side) const
{
    const CTarget* target = GetCurrentTarget(side);
    return target ? target->m_icon : 1;
}

void CTargetCollection::LoadCurrentIndexes(const CProfileT2& profile, int fromDriver)
{
    // When the driver is asked for but there is none, the profile is used instead;
    // SaveCurrentIndexes follows the same rule, so both sides agree on the place.
    const T2* driver = fromDriver == 1 ? CTarget::GetDriver() : nullptr;
    if (driver) {
        m_foresight = driver->GetForesightTargetIndex();
        m_backsight = driver->GetBacksightTargetIndex();
        return;
    }
    m_foresight = profile.GetForesightIndex();
    m_backsight = profile.GetBacksightIndex();
}

void CTargetCollection::SaveCurrentIndexes(CProfileT2& profile, int toDriver) const
{
    if (T2* driver = toDriver == 1 ? CTarget::GetDriver() : nullptr) {
        driver->SetForesightTargetIndex(m_foresight);
        driver->SetBacksightTargetIndex(m_backsight);
        return;
    }
    profile.SetForesightIndex(m_foresight);
    profile.SetBacksightIndex(m_backsight);
}

int CTargetCollection::FindNthTargetOfMake(int n, int group) const
{
    int seen = 0;
    for (int i = 0; i < GetCount(); ++i)
        if (m_targets[static_cast<size_t>(i)].BelongsToMake(group) && seen++ == n)
            return i;
    return -1;
}

int CTargetCollection::FirstTargetOfMake(int group) const
{
    const int index = FindNthTargetOfMake(0, group);
    // Turns "none" into index 0, the first target of the library, so the result can be stored as a
    // current index directly.
    return index < 0 ? 0 : index;
}

// Both indexes are settled before either EDM mode is checked. Nothing is added or removed in
// between, so the two pointers stay valid; they may point to the same target.
int CTargetCollection::MatchCurrentTargetsToMake(int group)
{
    CTarget* foresight = GetAt(m_foresight);
    if (!foresight)
        return 0;
    if (!foresight->BelongsToMake(group)) {
        m_foresight = FirstTargetOfMake(group);
        foresight = GetAt(m_foresight);
    }
    CTarget* backsight = GetAt(m_backsight);
    if (!backsight)
        return 0;
    if (!backsight->BelongsToMake(group)) {
        m_backsight = FirstTargetOfMake(group);
        backsight = GetAt(m_backsight);
    }
    foresight->ValidateEdmMode();
    backsight->ValidateEdmMode();
    return 1;
}

int CTargetCollection::SelectTargetByTypeAndMake(int side, int type, int manufacturer, double height)
{
    for (int i = 0; i < GetCount(); ++i) {
        CTarget& t = m_targets[static_cast<size_t>(i)];
        // Compares the stored make group itself, not BelongsToMake, so a user-defined target of
        // another group is not picked.
        if (t.m_type != type || t.m_manufacturer != manufacturer)
            continue;
        if (side == kForesight)
            m_foresight = i;
        else
            m_backsight = i;
        // The height goes into the library's own target, so it also applies wherever else that
        // target is used.
        t.m_height = height;
        t.SetEdmMode(t.FindEdmMode());
        return 1;
    }
    return 0;
}

// Can be run on a filled library, since Add refuses rows that are already listed.
void CTargetCollection::AddBuiltInTargets()
{
    for (const BuiltIn& b : kBuiltIns) {
        const CTarget target(b.name, b.type, b.kind, b.define, b.constant, b.manufacturer);
        Add(&target);
    }
}

int CTargetCollection::Save(XMLElement* parent)
{
    if (m_targets.empty() || !parent)
        return 0;
    XMLElement* section = parent->GetDocument()->NewElement("TargetCollection");
    parent->InsertEndChild(section);
    // Built-in targets are written as well, because Load takes the height and EDM mode of a
    // default target from its element.
    for (const CTarget& t : m_targets) {
        XMLElement* element = parent->GetDocument()->NewElement("Target");
        section->InsertEndChild(element);
        element->SetAttribute("Name", t.m_name.ToUtf8().c_str());
        element->SetAttribute("Manufacturer", t.m_manufacturer);
        WriteInt(element, "Type", t.m_type);
        WriteReal(element, "Height", t.m_height);
        WriteReal(element, "PrismConstant", t.m_prismConstant);
        WriteInt(element, "Icon", t.m_icon);
        WriteInt(element, "Define", t.m_define);
        WriteInt(element, "EdmMode", t.m_edmMode);
    }
    return 1;
}

int CTargetCollection::Load(XMLElement* element, double version)
{
    m_targets.clear();
    // The lists go in first, so built-in targets hold indexes 0 to 30 and those from the file
    // follow. The current indexes are not part of this section and stay untouched.
    AddBuiltInTargets();
    if (!element)
        return 1;

    // One working target for the whole section: what an element leaves out
    // keeps the value of the element before it, as files have always read.
    CTarget working;
    for (XMLElement* e = element->FirstChildElement("Target"); e; e = e->NextSiblingElement("Target")) {
        const char* name = e->Attribute("Name");
        if (!working.SetName(CString::FromUtf8(name ? name : ""), nullptr, 0, 1, 0)) {
            Add(&working);
            continue;
        }
        if (version > 0.0) {
            if (const int group = e->IntAttribute("Manufacturer", 0); group > 0) {
                // A built-in target is defined by the lists; the rod height
                // and the EDM mode the surveyor gave it are settings.
                KeepSurveyorValues(e, working.m_name, group);
                continue;
            }
            working.m_manufacturer = 0;
            int i = 0;
            double d = 0.0;
            if (ReadInt(e, "Type", i))
                working.SetType(i);
            if (ReadReal(e, "Height", d))
                working.m_height = d;
            if (ReadReal(e, "PrismConstant", d))
                working.m_prismConstant = d;
            if (ReadInt(e, "Icon", i))
                working.SetPrismKind(i);
            // Read after "Icon" and into the same field, so it wins when an element has both.
            if (ReadInt(e, "PrismDefine", i))
                working.SetPrismKind(i);
            if (ReadInt(e, "Define", i))
                working.m_define = i;
            // The range is tested before the cast because converting a double that does not fit an
            // int is undefined. A stored 5.000000 gives 5.
            if (ReadReal(e, "EdmMode", d))
                working.SetEdmMode(d > -1e9 && d < 1e9 ? static_cast<int>(d) : -1);
            if (working.IsBuiltIn()) {
                // The two default targets are in the list already.
                KeepSurveyorValues(e, working.m_name, 0);
                continue;
            }
        } else {
            // In files of version 0 the type is a word instead of a number, and elements marked as
            // built-in are skipped whole, as the lists already supply them.
            if (e->IntAttribute("IsDavro", 0) > 0)
                continue;
            working.m_manufacturer = 0;
            CString type = CString::FromUtf8(ElementText(e, "Type") ? ElementText(e, "Type") : "");
            working.m_type = type.CompareNoCase(L"RL") == 0 ? CTarget::kReflectorless
                             : type.CompareNoCase(L"Tape") == 0 ? CTarget::kTape
                                                                : CTarget::kPrism;
            double d = 0.0;
            if (ReadReal(e, "PrismConstant", d))
                working.m_prismConstant = d;
            // A value out of range becomes -1, which SetPrismKind refuses, so the kind read before
            // stays.
            if (ReadReal(e, "PrismDefine", d))
                working.SetPrismKind(d >= 0.0 && d < 1e9 ? static_cast<int>(static_cast<unsigned>(d)) : -1);
        }
        Add(&working);
    }
    return 1;
}

void CTargetCollection::KeepSurveyorValues(XMLElement* element, const CString& name, int group)
{
    for (CTarget& t : m_targets) {
        if (t.m_manufacturer != group || t.m_name.Compare(name) != 0 || !t.IsBuiltIn())
            continue;
        double d = 0.0;
        if (ReadReal(element, "Height", d))
            t.m_height = d;
        // Written straight to the field, not through SetEdmMode, so loading these values does not
        // change the driver's current mode. The fraction is dropped, and anything below -1 or from
        // kMaxEdmModes up is stored as -1, no mode.
        if (ReadReal(element, "EdmMode", d))
            t.m_edmMode = d >= -1.0 && d < kMaxEdmModes ? static_cast<int>(d) : -1;
        return;
    }
}

// --- The store's section ---

CTargetCollection* CSettingsXML::GetTargets()
{
    // Held from the test of the slot until the section is set, so two threads cannot each build a
    // collection.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    Slot& slot = m_slots[kTargets];
    if (slot.owner)
        return dynamic_cast<CTargetCollection*>(slot.owner);
    auto* targets = new CTargetCollection(this);
    // The section is read on first use. The loaded version decides which element layout Load
    // expects, and without a kept element the collection holds just the built-in targets.
    targets->Load(slot.kept, m_loadedVersion);
    SetSection(kTargets, targets, true);
    return targets;
}
