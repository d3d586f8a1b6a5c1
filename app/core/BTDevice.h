// The remembered Bluetooth devices (instruments the surveyor has paired
// with), each under a name of the surveyor's own, kept in the settings store
// as its "BTDevices" section.
#pragma once

#include <memory>
#include <vector>

#include "app/core/SettingsXML.h"
#include "core/CString.h"

class CBTDeviceCollection;

class CBTDevice {
public:
    // The longest user name, reported name, address and PIN (characters).
    static constexpr int kMaxText = 25;
    // The longest parameter text (characters).
    static constexpr int kMaxParam = 50;

    CBTDevice() = default;
    virtual ~CBTDevice() = default;

    CString GetUserName() const { return m_userName; }
    CString GetName() const { return m_name; }
    // "0x" and 12 upper-case hexadecimal digits of the 48-bit address.
    CString GetAddress() const { return m_address; }
    CString GetPIN() const { return m_pin; }
    CString GetParam() const { return m_param; }

    // Stores all five texts when every check passes (an empty or invalid user
    // name is replaced by the reported name); 1 when stored, else 0 with
    // nothing changed and the failed check's message in error.
    int Set(const CString& userName, const CString& name, const CString& address, const CString& pin,
            const CString& param, CString* error = nullptr);

    // The checks of Set on a device's texts, without the uniqueness check.
    static bool IsValid(const CBTDevice* device, CString* error = nullptr);
    // The user-name and reported-name check; with devices, a user name that
    // one of them already has (any letter case) is refused.
    static bool IsValidName(const CString& text, const CBTDeviceCollection* devices = nullptr,
                            CString* error = nullptr);
    static bool IsValidAddress(const CString& text, CString* error = nullptr);
    static bool IsValidPIN(const CString& text, CString* error = nullptr);
    static bool IsValidParam(const CString& text, CString* error = nullptr);

    // The characters an address, PIN or parameter may not hold, in the order
    // messages show them.
    static const wchar_t* ForbiddenCharacters();

    // Appends one "BTDevice" element with the five attributes; 1.
    int SaveXml(tinyxml2::XMLElement* parent) const;

private:
    CString m_userName;
    CString m_name;
    CString m_address;
    CString m_pin;
    CString m_param;
};

// The settings store's list of remembered devices; it owns its devices. An
// index into the list is a device's identity for the dialogs.
class CBTDeviceCollection : public CSettingsCollection {
public:
    explicit CBTDeviceCollection(CSettingsXML* owner = nullptr) : CSettingsCollection(owner) {}
    ~CBTDeviceCollection() override = default;
    CBTDeviceCollection(const CBTDeviceCollection&) = delete;
    CBTDeviceCollection& operator=(const CBTDeviceCollection&) = delete;

    int GetCount() const { return static_cast<int>(m_devices.size()); }
    // Null when the index is out of range.
    CBTDevice* GetAt(int index) const;
    // Appends the device and takes it over: 1. A device that fails
    // CBTDevice::IsValid is refused (0) and stays the caller's.
    int Add(CBTDevice* device);
    // Removes and deletes the device; 0 when the index holds none.
    int RemoveAt(int index);
    // The device with this address and user name (any letter case); else the
    // last one with this address; else null.
    CBTDevice* Find(const CString& address, const CString& userName) const;

    // Appends "BTDevices" with one element per device; an empty list writes
    // nothing and gives 0.
    int SaveXml(tinyxml2::XMLElement* root) override;
    // Replaces the list from the section; devices that fail a check are
    // skipped. A missing section changes nothing (0). version is not used.
    int LoadXml(tinyxml2::XMLElement* section, double version) override;

private:
    std::vector<std::unique_ptr<CBTDevice>> m_devices;
};
