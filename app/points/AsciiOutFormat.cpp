// The user's ASCII output formats.
#include "app/points/AsciiOutFormat.h"

#include <cstdlib>
#include <string>

#include "app/points/ExchangeStrings.h"
#include "ui/CLoadStr.h"

using tinyxml2::XMLElement;

namespace {

constexpr const char* kFormatsElement = "AsciiOutputFormats";
constexpr const char* kFormatElement = "AsciiOutputFormat";

// A null element and an absent attribute both read as an empty string, so in LoadXml a format
// without a name reaches Add like any other and is turned down there.
CString Attribute(const XMLElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? CString::FromUtf8(value) : CString();
}

// "1,,2" gives 1, 2; "1,x,2" gives 1, 0, 2: a piece reads its leading digits.
std::vector<int> ParseFieldList(const CString& text)
{
    std::vector<int> fields;
    const std::string bytes = text.ToUtf8();
    size_t start = 0;
    // The test lets start equal the size: after "1," one more empty piece is looked at and
    // skipped, and an empty text yields an empty list. After the last piece start is size + 1,
    // which ends the loop.
    while (start <= bytes.size()) {
        size_t comma = bytes.find(',', start);
        if (comma == std::string::npos)
            comma = bytes.size();
        if (comma > start) {
            const std::string piece = bytes.substr(start, comma - start);
            fields.push_back(static_cast<int>(std::strtol(piece.c_str(), nullptr, 10)));
        }
        start = comma + 1;
    }
    return fields;
}

}  // namespace

int CAsciiOutFormat::Set(const CString& name, const std::vector<int>* fields, int builtIn)
{
    // A null list leaves name, fields and flag as they were.
    if (!fields)
        return 0;
    m_name = name;
    m_fields = *fields;
    m_builtIn = builtIn;
    return 1;
}

int CAsciiOutFormat::GetField(int index) const
{
    // -1 can't be mistaken for 0, which a list may really hold, for instance from a piece without
    // digits in the settings.
    if (index < 0 || index >= GetFieldCount())
        return -1;
    return m_fields[static_cast<size_t>(index)];
}

void CAsciiOutFormat::SaveXml(XMLElement* parent) const
{
    if (m_builtIn || !parent)
        return;
    // tinyxml2 lets the document own its nodes, so the element is made by the document that holds
    // parent and is not deleted here.
    XMLElement* element = parent->GetDocument()->NewElement(kFormatElement);
    parent->InsertEndChild(element);
    element->SetAttribute("FormatName", m_name.ToUtf8().c_str());
    std::string list;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        // The comma goes before every number but the first, so {1, 3, 2} becomes "1,3,2", the form
        // ParseFieldList reads back.
        if (i)
            list += ',';
        list += std::to_string(m_fields[i]);
    }
    element->SetAttribute("FieldDefines", list.c_str());
}

int CAsciiOutFormat::ApplyCoordinateOrder(int order)
{
    if (!m_builtIn)
        return 1;
    // Positions 1 and 2 are written below, so a shorter list is first filled up with zeros.
    if (m_fields.size() < 3)
        m_fields.resize(3, 0);
    // The two types are set outright, not swapped, so a repeated call with the same order changes
    // nothing: order 1 gives 1,2,3,4,5 and any other value 1,3,2,4,5 for the short format.
    m_fields[1] = order == 1 ? 2 : 3;
    m_fields[2] = order == 1 ? 3 : 2;
    return 1;
}

int CAsciiOutFormat::CheckName(const CString& name, const CAsciiOutFormatCollection* collection, CString* error)
{
    if (error)
        error->Empty();
    auto fail = [error](UINT id) {
        if (error)
            *error = CLoadStr(id);
        return 0;
    };
    if (name.IsEmpty())
        return fail(kStrFormatNameMissing);
    if (name.GetLength() > kMaxNameLength)
        return fail(kStrFormatNameLong);
    // Only this copy is lowered for the comparison; the name keeps the case the user typed.
    CString lower = name;
    lower.MakeLower();
    // The list is spelled out, so an accented letter, a tab or an underscore is refused.
    static const CString kAllowed = L" abcdefghijklmnopqrstuvwxyz0123456789";
    for (int i = 0; i < lower.GetLength(); ++i)
        if (kAllowed.Find(lower[i]) < 0)
            return fail(kStrFormatNameChars);
    // The search covers the built-in formats too, so a user format can't take one of their names.
    // Without a collection this rule is skipped.
    if (collection && collection->FindByName(name))
        return fail(kStrFormatNameUsed);
    return 1;
}

int CAsciiOutFormat::IsNameValid(const CAsciiOutFormat& format, CString* error)
{
    return CheckName(format.GetName(), nullptr, error);
}

// ---------------------------------------------------------------- collection

CAsciiOutFormatCollection::CAsciiOutFormatCollection(CSettingsXML* owner) : CSettingsCollection(owner)
{
    AddBuiltInFormats();
}

CAsciiOutFormatCollection::~CAsciiOutFormatCollection() { RemoveAll(); }

CAsciiOutFormatCollection& CAsciiOutFormatCollection::operator=(const CAsciiOutFormatCollection& other)
{
    // RemoveAll would otherwise delete the very formats that are about to be copied.
    if (this == &other)
        return *this;
    // This also drops the built-in formats made by the constructor; the other collection's own
    // come over with the copy, so they don't appear twice.
    RemoveAll();
    for (const CAsciiOutFormat* item : other.m_items)
        if (item)
            m_items.push_back(new CAsciiOutFormat(*item));
    return *this;
}

CAsciiOutFormat* CAsciiOutFormatCollection::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_items[static_cast<size_t>(index)];
}

CAsciiOutFormat* CAsciiOutFormatCollection::FindByName(const CString& name, int* index) const
{
    for (int i = 0; i < GetCount(); ++i) {
        CAsciiOutFormat* item = m_items[static_cast<size_t>(i)];
        if (item && item->GetName().CompareNoCase(name) == 0) {
            if (index)
                *index = i;
            return item;
        }
    }
    if (index)
        *index = -1;
    return nullptr;
}

int CAsciiOutFormatCollection::Add(CAsciiOutFormat* format)
{
    // No collection is passed to the check, so a second format of the same name is accepted;
    // FindByName then returns the earlier one.
    if (!format || !CAsciiOutFormat::IsNameValid(*format, nullptr))
        return 0;
    m_items.push_back(format);
    return 1;
}

int CAsciiOutFormatCollection::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount() || !m_items[static_cast<size_t>(index)])
        return 0;
    // The collection owns its formats, so a pointer got from GetAt or FindByName is dead after
    // this, and later formats move down one index.
    delete m_items[static_cast<size_t>(index)];
    m_items.erase(m_items.begin() + index);
    return 1;
}

void CAsciiOutFormatCollection::RemoveAll()
{
    for (CAsciiOutFormat* item : m_items)
        delete item;
    m_items.clear();
}

int CAsciiOutFormatCollection::CountUserFormats() const
{
    int count = 0;
    for (const CAsciiOutFormat* item : m_items)
        if (item && !item->IsBuiltIn())
            ++count;
    return count;
}

const std::vector<int>& CAsciiOutFormatCollection::BuiltInFields(int which)
{
    // These lists are shared and handed out by reference; Set copies them, so ApplyCoordinateOrder
    // changes one format and leaves the lists as they are.
    static const std::vector<int> kShort = {1, 2, 3, 4, 5};
    static const std::vector<int> kLong = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    return which == 0 ? kShort : kLong;
}

void CAsciiOutFormatCollection::AddBuiltInFormats()
{
    const UINT names[] = {kStrBuiltInFormatShort, kStrBuiltInFormatLong};
    for (int i = 0; i < 2; ++i) {
        auto* format = new CAsciiOutFormat;
        // The flag 1 makes SaveXml pass over the format and lets ApplyCoordinateOrder act on it.
        format->Set(CString(CLoadStr(names[i])), &BuiltInFields(i), 1);
        // A translated name that breaks the name rules leaves that format out.
        if (!Add(format))
            delete format;
    }
}

int CAsciiOutFormatCollection::SaveXml(XMLElement* root)
{
    // The count comes before the element is made, so settings without user formats get no empty
    // element.
    if (!root || CountUserFormats() == 0)
        return 0;
    XMLElement* element = root->GetDocument()->NewElement(kFormatsElement);
    root->InsertEndChild(element);
    for (const CAsciiOutFormat* item : m_items)
        if (item)
            item->SaveXml(element);
    return 1;
}

int CAsciiOutFormatCollection::LoadXml(XMLElement* element, double /*version*/)
{
    // Loading replaces what was there: the built-in formats are made anew in front, and with a
    // null element they are all that remains.
    RemoveAll();
    AddBuiltInFormats();
    if (!element)
        return 1;
    for (XMLElement* child = element->FirstChildElement(kFormatElement); child;
         child = child->NextSiblingElement(kFormatElement)) {
        const std::vector<int> fields = ParseFieldList(Attribute(child, "FieldDefines"));
        auto* format = new CAsciiOutFormat;
        format->Set(Attribute(child, "FormatName"), &fields, 0);
        // A format with an invalid name is dropped alone, and the loop goes on with the next one.
        if (!Add(format))
            delete format;
    }
    return 1;
}
