// The choices of one ASCII export: point range, decimals, delimiter, angle
// format, header line and the chosen output format.
#pragma once

#include "app/core/SettingsXML.h"
#include "core/CString.h"

class CAsciiOutFormatCollection;

class CAsciiOutSpec : public CSettingsSection {
public:
    explicit CAsciiOutSpec(CAsciiOutFormatCollection* formats = nullptr);
    CAsciiOutSpec(const CAsciiOutSpec& other);
    // Copies the six values; the collection pointer stays.
    CAsciiOutSpec& operator=(const CAsciiOutSpec& other);
    ~CAsciiOutSpec() override = default;

    // Each check clears error first and fills it on failure; 1 passes.
    static int CheckPrecision(unsigned int index, CString* error);
    static int CheckDelimType(int type, CString* error);
    static int CheckAngularFormat(int format, CString* error);
    static int CheckOutputFormat(const CString& name, const CAsciiOutFormatCollection* formats, CString* error);

    // Check, then store; on failure the old value stays and 0 is returned.
    int SetPrecision(unsigned int index, CString* error);
    int SetDelimType(int type, CString* error);
    int SetAngularFormat(int format, CString* error);
    int SetOutputFormat(const CString& name, CString* error);

    // 0..6 for the indexes 0..6, 12 for 7.
    int GetDecimals() const;
    static int GetPrecisionText(unsigned int index, CString* text);
    static int GetDelimText(int type, CString* name, CString* delimiter);
    static int GetAngularFormatText(int format, CString* name);

    // Precision, delimiter, angle format and output format, in that order.
    int Validate(CString* error) const;
    // Stores all values unchecked, then Validate.
    int Set(const CString& pointRange, unsigned int precDef, int delimType, int angularFormat, int includeHeader,
            const CString& outputFormat, CAsciiOutFormatCollection* formats, CString* error);

    CString GetPointRange() const { return m_pointRange; }
    void SetPointRange(const CString& range) { m_pointRange = range; }
    unsigned int GetPrecDef() const { return m_precDef; }
    int GetDelimType() const { return m_delimType; }
    int GetAngularFormat() const { return m_angularFormat; }
    int GetIncludeHeader() const { return m_includeHeader; }
    void SetIncludeHeader(int include) { m_includeHeader = include; }
    CString GetOutputFormat() const { return m_outputFormat; }
    CAsciiOutFormatCollection* GetFormats() const { return m_formats; }
    void SetFormats(CAsciiOutFormatCollection* formats) { m_formats = formats; }

    // "AsciiOutputSpec" under root, every value but the point range.
    int SaveXml(tinyxml2::XMLElement* root) override;
    int LoadXml(tinyxml2::XMLElement* element, double version) override;

private:
    CString m_pointRange = L"All";
    unsigned int m_precDef = 3;
    int m_delimType = 0;
    int m_angularFormat = 1;
    int m_includeHeader = 1;
    CString m_outputFormat;
    CAsciiOutFormatCollection* m_formats = nullptr;
};
