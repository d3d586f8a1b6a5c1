// The user's ASCII output formats: a named, ordered list of catalogue field
// types per format, the two built-in formats first, kept in "Settings.xml".
#pragma once

#include <vector>

#include "app/core/SettingsXML.h"
#include "core/CString.h"

class CAsciiOutFormatCollection;

class CAsciiOutFormat {
public:
    // Longest format name (characters).
    static constexpr int kMaxNameLength = 25;

    CAsciiOutFormat() = default;
    CAsciiOutFormat(const CAsciiOutFormat& other) = default;
    CAsciiOutFormat& operator=(const CAsciiOutFormat& other) = default;
    virtual ~CAsciiOutFormat() = default;

    // Replaces name, fields and the built-in flag without checking them; 0
    // only when no list is given.
    int Set(const CString& name, const std::vector<int>* fields, int builtIn);
    CString GetName() const { return m_name; }
    const std::vector<int>& GetFields() const { return m_fields; }
    int GetFieldCount() const { return static_cast<int>(m_fields.size()); }
    // The field type at index, -1 past the end.
    int GetField(int index) const;
    int IsBuiltIn() const { return m_builtIn; }

    // Appends one "AsciiOutputFormat" element under parent; nothing for a
    // built-in format.
    void SaveXml(tinyxml2::XMLElement* parent) const;
    // Built-in formats only: columns 2 and 3 become northing, easting for
    // order 1 and easting, northing otherwise. 1.
    int ApplyCoordinateOrder(int order);

    // The name rules: not empty, at most 25 characters, only blanks, letters
    // and digits, and (with a collection) no other format of that name in
    // any letter case. error receives the failed rule's message. 1 valid.
    static int CheckName(const CString& name, const CAsciiOutFormatCollection* collection, CString* error);
    static int IsNameValid(const CAsciiOutFormat& format, CString* error);

private:
    CString m_name;
    std::vector<int> m_fields;
    int m_builtIn = 0;
};

class CAsciiOutFormatCollection : public CSettingsCollection {
public:
    explicit CAsciiOutFormatCollection(CSettingsXML* owner = nullptr);
    CAsciiOutFormatCollection(const CAsciiOutFormatCollection&) = delete;
    // Deep copy of the other's formats; the owner stays.
    CAsciiOutFormatCollection& operator=(const CAsciiOutFormatCollection& other);
    ~CAsciiOutFormatCollection() override;

    int GetCount() const { return static_cast<int>(m_items.size()); }
    CAsciiOutFormat* GetAt(int index) const;
    // The first format of that name in any letter case; index gets its
    // position or -1.
    CAsciiOutFormat* FindByName(const CString& name, int* index = nullptr) const;
    // Takes the format when its name is valid (1); else 0 and the caller
    // keeps it. Uniqueness is the caller's concern.
    int Add(CAsciiOutFormat* format);
    int RemoveAt(int index);
    void RemoveAll();
    int CountUserFormats() const;
    void AddBuiltInFormats();

    // Nothing is written while there is no user format.
    int SaveXml(tinyxml2::XMLElement* root) override;
    int LoadXml(tinyxml2::XMLElement* element, double version) override;

    // Field lists of the built-in formats.
    static const std::vector<int>& BuiltInFields(int which);

private:
    std::vector<CAsciiOutFormat*> m_items;
};
