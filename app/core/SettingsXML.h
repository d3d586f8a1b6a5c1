// The settings store: the program-wide lists kept in "Settings.xml" in the
// program folder (targets, Bluetooth devices, ASCII output formats and
// specification, GNSS profiles and correction servers), each section written
// and read by its owner.
#pragma once

#include <memory>
#include <mutex>

#include <tinyxml2.h>

#include "core/CString.h"

class CSettingsXML;
class CBTDeviceCollection;
class CAsciiOutFormatCollection;
class CAsciiOutSpec;
class CTargetCollection;

// A section owner: appends its element under the root and reads it back.
class CSettingsSection {
public:
    virtual ~CSettingsSection() = default;
    // Appends the section element under root; its result is not used.
    virtual int SaveXml(tinyxml2::XMLElement* root) = 0;
    // Replaces the contents from element (null when the file has none).
    // version: the file's Version (0 for a file without one).
    virtual int LoadXml(tinyxml2::XMLElement* element, double version) = 0;
};

// Base of the lists kept in the store (targets, Bluetooth devices, ASCII
// output formats).
class CSettingsCollection : public CSettingsSection {
public:
    explicit CSettingsCollection(CSettingsXML* owner = nullptr) : m_pOwner(owner) {}
    CSettingsXML* GetOwner() const { return m_pOwner; }
    void SetOwner(CSettingsXML* owner) { m_pOwner = owner; }
    // Saves the whole store to path: the owner's SaveAs, 0 without an owner.
    int SaveFile(const CString& path);

protected:
    CSettingsXML* m_pOwner;
};

class CSettingsXML {
public:
    // The sections, in the order they are written.
    enum Section {
        kTargets,         // "TargetCollection"
        kBTDevices,       // "BTDevices"
        kAsciiFormats,    // "AsciiOutputFormats"
        kAsciiSpec,       // "AsciiOutputSpec"
        kGnssProfiles,    // "GNSS_Profiles"; its owner is given the root
        kGnssServers,     // "GNSS_Correction_Servers"; its owner is given the root
        kSectionCount
    };
    static const char* SectionName(Section section);

    // The version written to the root.
    static constexpr double kVersion = 2.1;

    CSettingsXML();
    CSettingsXML(const CSettingsXML&) = delete;
    CSettingsXML& operator=(const CSettingsXML&) = delete;
    virtual ~CSettingsXML();

    // Makes owner the section's owner (null: none). With owned, the store
    // deletes it. A section without an owner keeps the element last read
    // from the file and writes it back unchanged.
    void SetSection(Section section, CSettingsSection* owner, bool owned);
    CSettingsSection* GetSection(Section section) const;

    // The remembered Bluetooth devices, created on the first call (from the
    // section last read from the file, if any). Null only when a caller has
    // made another kind of object the section's owner.
    CBTDeviceCollection* GetBTDevices();
    // The prism target library, made like the devices; a file without the
    // section gives the built-in targets alone.
    CTargetCollection* GetTargets();
    // The ASCII output formats and export specification, made on the first
    // call like the devices; the export settings always refer to the store's
    // own formats. SetAsciiOutputSpec copies the values of spec into it.
    CAsciiOutFormatCollection* GetAsciiOutputFormats();
    CAsciiOutSpec* GetAsciiOutputSpec();
    void SetAsciiOutputSpec(const CAsciiOutSpec& spec);

    // Reads every section from the file; the result of the last section load.
    // A file that exists but cannot be read as XML is first copied aside (see
    // KeptAsidePath) and loads nothing.
    int Load(const CString& path);
    // Writes every section; 1 when the file was written, else 0 (the old file
    // is then untouched).
    int SaveAs(const CString& path);
    // SaveAs of the program folder's "Settings.xml".
    int Save();
    static CString DefaultPath();
    // Where Load kept the last unreadable file; empty when it kept none.
    CString KeptAsidePath() const { return m_keptAside; }

    // Parses path; version is the root's Version (0 without). True when the
    // root was found. Old Windows-1252 files are read as well as UTF-8 ones.
    static bool OpenDocument(const CString& path, double& version, std::unique_ptr<tinyxml2::XMLDocument>& doc,
                             tinyxml2::XMLElement*& root);
    // A new document with its declaration and root, to replace path. 1.
    static int CreateDocument(const CString& path, std::unique_ptr<tinyxml2::XMLDocument>& doc,
                              tinyxml2::XMLElement*& root);
    static bool FileExists(const CString& path);
    // UTF-8, written to a temporary file in the same folder and renamed into
    // place.
    static bool SaveDocument(const CString& path, const tinyxml2::XMLDocument& doc);

    // Values held as child elements' text. Writers append a child named name
    // under parent; readers take the first child of that name and, when
    // there is none, return false leaving the output unchanged.
    static tinyxml2::XMLElement* AddElement(tinyxml2::XMLElement* parent, const char* name);
    static tinyxml2::XMLElement* FindElement(tinyxml2::XMLElement* parent, const char* name);
    static bool WriteString(tinyxml2::XMLElement* parent, const char* name, const CString& value);
    static bool ReadString(tinyxml2::XMLElement* parent, const char* name, CString& value);
    // value: Windows-1252 bytes, as the program's 8-bit texts are.
    static bool WriteChars(tinyxml2::XMLElement* parent, const char* name, const char* value);
    // Copies at most size - 1 bytes and a 0 into buffer (size in bytes).
    static bool ReadChars(tinyxml2::XMLElement* parent, const char* name, char* buffer, int size);
    static bool WriteDouble(tinyxml2::XMLElement* parent, const char* name, double value);
    static bool ReadDouble(tinyxml2::XMLElement* parent, const char* name, double& value);
    static bool WriteInt(tinyxml2::XMLElement* parent, const char* name, int value);
    static bool ReadInt(tinyxml2::XMLElement* parent, const char* name, int& value);
    static bool ReadShort(tinyxml2::XMLElement* parent, const char* name, short& value);
    // "TRUE" for 1, "FALSE" otherwise; reading takes "TRUE" in any case and
    // "FALSE" exactly.
    static bool WriteBool(tinyxml2::XMLElement* parent, const char* name, int value);
    static bool ReadBool(tinyxml2::XMLElement* parent, const char* name, int& value);

private:
    struct Slot {
        CSettingsSection* owner = nullptr;
        bool owned = false;
        // The file's element while no owner reads it.
        tinyxml2::XMLElement* kept = nullptr;
    };

    int LoadSection(Section section, tinyxml2::XMLElement* element, tinyxml2::XMLElement* root, double version);
    void Keep(Section section, const tinyxml2::XMLElement* element);
    void KeepAside(const CString& path);

    // Saves come from the user-interface thread and the GNSS task thread.
    std::recursive_mutex m_lock;
    Slot m_slots[kSectionCount];
    // The version of the file last loaded, handed to late-created owners.
    double m_loadedVersion = 0.0;
    tinyxml2::XMLDocument m_kept;
    CString m_keptAside;
};
