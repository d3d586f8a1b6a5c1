// The choices of one ASCII export.
#include "app/points/AsciiOutSpec.h"

#include "app/points/AsciiOutFormat.h"
#include "app/points/ExchangeStrings.h"
#include "ui/CLoadStr.h"

using tinyxml2::XMLElement;

namespace {

constexpr const char* kSpecElement = "AsciiOutputSpec";

// Returns 0 in every case, so a check can report and refuse in one expression; with a null error
// the text is simply dropped.
int Fail(CString* error, UINT id)
{
    if (error)
        *error = CLoadStr(id);
    return 0;
}

void Clear(CString* error)
{
    if (error)
        error->Empty();
}

}  // namespace

// The default name comes from the string resources and is stored without a look-up; whether the
// collection knows it shows only in Validate.
CAsciiOutSpec::CAsciiOutSpec(CAsciiOutFormatCollection* formats)
    : m_outputFormat(CLoadStr(kStrDefaultOutputFormat)), m_formats(formats)
{
}

CAsciiOutSpec::CAsciiOutSpec(const CAsciiOutSpec& other) : CSettingsSection(other)
{
    *this = other;
    // operator= leaves the collection pointer alone, so a copy has to take it over here. Both
    // specs then refer to one collection, which neither of them deletes.
    m_formats = other.m_formats;
}

CAsciiOutSpec& CAsciiOutSpec::operator=(const CAsciiOutSpec& other)
{
    if (this == &other)
        return *this;
    m_pointRange = other.m_pointRange;
    m_precDef = other.m_precDef;
    m_delimType = other.m_delimType;
    m_angularFormat = other.m_angularFormat;
    m_includeHeader = other.m_includeHeader;
    m_outputFormat = other.m_outputFormat;
    return *this;
}

int CAsciiOutSpec::CheckPrecision(unsigned int index, CString* error)
{
    Clear(error);
    // The valid indexes are 0 to 7. A negative int cast to unsigned, as the dialog could pass,
    // becomes a huge number and fails here too.
    return index < 8 ? 1 : Fail(error, kStrBadPrecision);
}

int CAsciiOutSpec::CheckDelimType(int type, CString* error)
{
    Clear(error);
    return type == 0 || type == 1 ? 1 : Fail(error, kStrBadDelimiter);
}

int CAsciiOutSpec::CheckAngularFormat(int format, CString* error)
{
    Clear(error);
    return format == 0 || format == 1 ? 1 : Fail(error, kStrBadAngleFormat);
}

int CAsciiOutSpec::CheckOutputFormat(const CString& name, const CAsciiOutFormatCollection* formats, CString* error)
{
    Clear(error);
    if (name.IsEmpty())
        return Fail(error, kStrNoOutputFormat);
    // Without a collection there is nothing to search, so any name that is not empty passes.
    if (formats && !formats->FindByName(name))
        return Fail(error, kStrUnknownOutputFormat);
    return 1;
}

int CAsciiOutSpec::SetPrecision(unsigned int index, CString* error)
{
    if (!CheckPrecision(index, error))
        return 0;
    m_precDef = index;
    return 1;
}

int CAsciiOutSpec::SetDelimType(int type, CString* error)
{
    if (!CheckDelimType(type, error))
        return 0;
    m_delimType = type;
    return 1;
}

int CAsciiOutSpec::SetAngularFormat(int format, CString* error)
{
    if (!CheckAngularFormat(format, error))
        return 0;
    m_angularFormat = format;
    return 1;
}

int CAsciiOutSpec::SetOutputFormat(const CString& name, CString* error)
{
    // The name is looked up in the collection held at this moment, so a change of collection has
    // to come before the name.
    if (!CheckOutputFormat(name, m_formats, error))
        return 0;
    m_outputFormat = name;
    return 1;
}

int CAsciiOutSpec::GetDecimals() const
{
    if (m_precDef >= 1 && m_precDef <= 6)
        return static_cast<int>(m_precDef);
    // Set can leave an index above 7 in the object; it gives 0 decimals here.
    return m_precDef == 7 ? 12 : 0;
}

int CAsciiOutSpec::GetPrecisionText(unsigned int index, CString* text)
{
    if (!CheckPrecision(index, nullptr))
        return 0;
    // The same mapping as in GetDecimals, 7 to 12 and the rest unchanged. The two must stay in
    // step, or the list would show another number than the one used.
    if (text)
        text->Format(L"%d", index == 7 ? 12 : static_cast<int>(index));
    return 1;
}

// Either output may be null; the export dialog, for example, asks for the name alone.
int CAsciiOutSpec::GetDelimText(int type, CString* name, CString* delimiter)
{
    if (!CheckDelimType(type, nullptr))
        return 0;
    if (name)
        *name = CLoadStr(type == 0 ? kStrDelimComma : kStrDelimBlank);
    if (delimiter)
        *delimiter = type == 0 ? L"," : L" ";
    return 1;
}

int CAsciiOutSpec::GetAngularFormatText(int format, CString* name)
{
    if (!CheckAngularFormat(format, nullptr))
        return 0;
    if (name)
        *name = CLoadStr(format == 0 ? kStrAngleDecimal : kStrAngleDms);
    return 1;
}

int CAsciiOutSpec::Validate(CString* error) const
{
    // The chain stops at the first failure, which keeps that message in error: a further check
    // would begin by clearing it.
    return CheckPrecision(m_precDef, error) && CheckDelimType(m_delimType, error) &&
                   CheckAngularFormat(m_angularFormat, error) &&
                   CheckOutputFormat(m_outputFormat, m_formats, error)
               ? 1
               : 0;
}

int CAsciiOutSpec::Set(const CString& pointRange, unsigned int precDef, int delimType, int angularFormat,
                       int includeHeader, const CString& outputFormat, CAsciiOutFormatCollection* formats,
                       CString* error)
{
    // The values go in before the check, so after a return of 0 the object holds the refused ones,
    // unlike with the single setters. The collection must be in place as well, because Validate
    // looks the name up in it.
    m_pointRange = pointRange;
    m_precDef = precDef;
    m_delimType = delimType;
    m_angularFormat = angularFormat;
    m_includeHeader = includeHeader;
    m_outputFormat = outputFormat;
    m_formats = formats;
    return Validate(error);
}

int CAsciiOutSpec::SaveXml(XMLElement* root)
{
    if (!root)
        return 0;
    // tinyxml2 links only nodes of the same document, so the element is made by root's own
    // document, which also owns its memory.
    XMLElement* element = root->GetDocument()->NewElement(kSpecElement);
    root->InsertEndChild(element);
    element->SetAttribute("PrecDef", static_cast<int>(m_precDef));
    element->SetAttribute("DelimType", m_delimType);
    element->SetAttribute("AngularFormat", m_angularFormat);
    element->SetAttribute("IncludeHeader", m_includeHeader);
    element->SetAttribute("OutputFormat", m_outputFormat.ToUtf8().c_str());
    return 1;
}

int CAsciiOutSpec::LoadXml(XMLElement* element, double /*version*/)
{
    // A missing element is no failure: the values held stay and 1 is returned.
    if (!element)
        return 1;
    int value = 0;
    // A value its check refuses leaves the one held.
    if (element->QueryIntAttribute("PrecDef", &value) == tinyxml2::XML_SUCCESS && value >= 0)
        SetPrecision(static_cast<unsigned int>(value), nullptr);
    if (element->QueryIntAttribute("DelimType", &value) == tinyxml2::XML_SUCCESS)
        SetDelimType(value, nullptr);
    if (element->QueryIntAttribute("AngularFormat", &value) == tinyxml2::XML_SUCCESS)
        SetAngularFormat(value, nullptr);
    // This flag has no check, so any integer in the file is taken as it is.
    if (element->QueryIntAttribute("IncludeHeader", &value) == tinyxml2::XML_SUCCESS)
        m_includeHeader = value;
    if (const char* name = element->Attribute("OutputFormat"))
        SetOutputFormat(CString::FromUtf8(name), nullptr);
    return 1;
}
