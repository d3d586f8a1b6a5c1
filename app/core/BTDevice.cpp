// Checking, storing and listing the remembered Bluetooth devices.
#include "app/core/BTDevice.h"

#include "ui/CLoadStr.h"

using tinyxml2::XMLElement;

namespace {

// Validates the texts of a remembered device, holds the devices in an owning list and moves that
// list to and from XML. Every check reports through the same small helpers, which fill an optional
// message and return the verdict. Set and Add both run these checks, so a text that breaks a
// length or character rule enters neither a device nor the list. Loading goes through the same two
// calls, which is how bad entries in a stored file are dropped one by one. Names are compared with
// other devices only when a caller passes the list.
constexpr const char* kSectionElement = "BTDevices";
constexpr const char* kDeviceElement = "BTDevice";
constexpr const char* kAttrUserName = "UserName";
constexpr const char* kAttrName = "Name";
constexpr const char* kAttrAddress = "Address";
constexpr const char* kAttrPIN = "PIN";
constexpr const char* kAttrParam = "Param";

// Messages of the checks.
constexpr UINT kMsgNameEmpty = 15895;
constexpr UINT kMsgNameLong = 15897;
constexpr UINT kMsgNameTaken = 15919;
constexpr UINT kMsgAddressEmpty = 15898;
constexpr UINT kMsgAddressForbidden = 15899;
constexpr UINT kMsgAddressLong = 15900;
constexpr UINT kMsgPINForbidden = 15901;
constexpr UINT kMsgPINLong = 15902;
constexpr UINT kMsgParamForbidden = 15903;
constexpr UINT kMsgParamLong = 15904;

// Returns false so that a check can set its message and leave in one statement. A null error means
// the caller wants only the verdict.
bool Fail(CString* error, UINT id)
{
    if (error)
        *error = CLoadStr(id);
    return false;
}

// The message names the forbidden characters as its one argument.
bool FailForbidden(CString* error, UINT id)
{
    if (error)
        error->Format(CLoadStr(id), CBTDevice::ForbiddenCharacters());
    return false;
}

// Empties the message on success, so a text left by an earlier failed check does not outlive a
// later passed one. A caller that wants to keep a message must not run another check with the same
// string.
bool Pass(CString* error)
{
    if (error)
        error->Empty();
    return true;
}

bool HasForbidden(const CString& text) { return text.FindOneOf(CBTDevice::ForbiddenCharacters()) >= 0; }

// A missing attribute reads as an empty text, which the PIN and parameter checks accept but the
// name and address checks refuse.
CString Attribute(const XMLElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? CString::FromUtf8(value) : CString();
}

}  // namespace

const wchar_t* CBTDevice::ForbiddenCharacters() { return L"~#%&*{}\\/:<>?|\""; }

// Exactly kMaxText characters still pass. Forbidden characters are not looked for in names, only
// in addresses, PINs and parameters.
bool CBTDevice::IsValidName(const CString& text, const CBTDeviceCollection* devices, CString* error)
{
    if (text.IsEmpty())
        return Fail(error, kMsgNameEmpty);
    if (text.GetLength() > kMaxText)
        return Fail(error, kMsgNameLong);
    if (devices) {
        for (int i = 0; i < devices->GetCount(); ++i) {
            const CBTDevice* other = devices->GetAt(i);
            // Every device in the list counts, including one being edited, which would clash with
            // its own name. A caller editing a device has to pass null and compare for itself.
            if (other && other->m_userName.CompareNoCase(text) == 0)
                return Fail(error, kMsgNameTaken);
        }
    }
    return Pass(error);
}

bool CBTDevice::IsValidAddress(const CString& text, CString* error)
{
    if (text.IsEmpty())
        return Fail(error, kMsgAddressEmpty);
    if (HasForbidden(text))
        return FailForbidden(error, kMsgAddressForbidden);
    if (text.GetLength() > kMaxText)
        return Fail(error, kMsgAddressLong);
    return Pass(error);
}

// An empty PIN is valid, unlike an empty address; the same holds for the parameter.
bool CBTDevice::IsValidPIN(const CString& text, CString* error)
{
    if (HasForbidden(text))
        return FailForbidden(error, kMsgPINForbidden);
    if (text.GetLength() > kMaxText)
        return Fail(error, kMsgPINLong);
    return Pass(error);
}

bool CBTDevice::IsValidParam(const CString& text, CString* error)
{
    if (HasForbidden(text))
        return FailForbidden(error, kMsgParamForbidden);
    if (text.GetLength() > kMaxParam)
        return Fail(error, kMsgParamLong);
    return Pass(error);
}

// The checks stop at the first failure, so error holds that one's message. A null device is
// refused with error left untouched.
bool CBTDevice::IsValid(const CBTDevice* device, CString* error)
{
    if (!device)
        return false;
    return IsValidName(device->m_userName, nullptr, error) && IsValidName(device->m_name, nullptr, error) &&
           IsValidAddress(device->m_address, error) && IsValidPIN(device->m_pin, error) &&
           IsValidParam(device->m_param, error);
}

// With an empty user name and the reported name "TS-1", the device is stored as "TS-1" under both
// names. The substitute goes into a local copy, and the members are written only after the last
// check, which keeps a failed call from leaving a half-changed device.
int CBTDevice::Set(const CString& userName, const CString& name, const CString& address, const CString& pin,
                   const CString& param, CString* error)
{
    CString user = userName;
    if (!IsValidName(user, nullptr, error)) {
        // A device nobody has named yet is known by what it reported.
        user = name;
        // When the reported name passes, this also clears the message the refused user name had
        // left in error.
        if (!IsValidName(user, nullptr, error))
            return 0;
    }
    if (!IsValidName(name, nullptr, error) || !IsValidAddress(address, error) || !IsValidPIN(pin, error) ||
        !IsValidParam(param, error))
        return 0;
    m_userName = user;
    m_name = name;
    m_address = address;
    m_pin = pin;
    m_param = param;
    return 1;
}

int CBTDevice::SaveXml(XMLElement* parent) const
{
    XMLElement* element = CSettingsXML::AddElement(parent, kDeviceElement);
    if (!element)
        return 0;
    element->SetAttribute(kAttrUserName, m_userName.ToUtf8().c_str());
    element->SetAttribute(kAttrName, m_name.ToUtf8().c_str());
    element->SetAttribute(kAttrAddress, m_address.ToUtf8().c_str());
    element->SetAttribute(kAttrPIN, m_pin.ToUtf8().c_str());
    element->SetAttribute(kAttrParam, m_param.ToUtf8().c_str());
    return 1;
}

// The range test lets callers pass a remembered index that may be stale or negative. The pointer
// stays the list's and is valid only until the device is removed or the list is loaded again.
CBTDevice* CBTDeviceCollection::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_devices[static_cast<size_t>(index)].get();
}

// On 1 the list will delete the device, so the caller must give up its own ownership. User names
// are not compared, so two devices may share one.
int CBTDeviceCollection::Add(CBTDevice* device)
{
    if (!CBTDevice::IsValid(device))
        return 0;
    // Two owners of one pointer would delete it twice.
    for (const auto& held : m_devices)
        if (held.get() == device)
            return 0;
    m_devices.emplace_back(device);
    return 1;
}

int CBTDeviceCollection::RemoveAt(int index)
{
    if (!GetAt(index))
        return 0;
    // Later devices move down by one, so indices held elsewhere past this one must be adjusted.
    m_devices.erase(m_devices.begin() + index);
    return 1;
}

// An exact pair ends the search at once, while a match on address alone is only remembered and
// overwritten by the next. With "Tom" and then "Ann" at one address, "tom" finds the first and
// "Bob" gets Ann's device.
CBTDevice* CBTDeviceCollection::Find(const CString& address, const CString& userName) const
{
    CBTDevice* sameAddress = nullptr;
    for (const auto& device : m_devices) {
        if (device->GetAddress().CompareNoCase(address) != 0)
            continue;
        if (device->GetUserName().CompareNoCase(userName) == 0)
            return device.get();
        sameAddress = device.get();
    }
    return sameAddress;
}

int CBTDeviceCollection::SaveXml(XMLElement* root)
{
    if (m_devices.empty())
        return 0;
    XMLElement* section = CSettingsXML::AddElement(root, kSectionElement);
    if (!section)
        return 0;
    for (const auto& device : m_devices)
        device->SaveXml(section);
    return 1;
}

int CBTDeviceCollection::LoadXml(XMLElement* section, double)
{
    if (!section)
        return 0;
    // Destroys the devices held so far, so pointers obtained from GetAt or Find before loading
    // must not be used afterwards.
    m_devices.clear();
    for (XMLElement* e = section->FirstChildElement(kDeviceElement); e; e = e->NextSiblingElement(kDeviceElement)) {
        auto device = std::make_unique<CBTDevice>();
        // Add runs only if Set succeeded, and release follows only if Add took the pointer. In the
        // other cases the unique_ptr still owns the device and deletes it at the end of the pass.
        if (device->Set(Attribute(e, kAttrUserName), Attribute(e, kAttrName), Attribute(e, kAttrAddress),
                        Attribute(e, kAttrPIN), Attribute(e, kAttrParam)) &&
            Add(device.get()))
            device.release();
    }
    return 1;
}
