// The project's feature-code table, read from its automap list (a
// comma-separated file): the codes a point description can start with and
// the drawing and linework attributes of each.
#pragma once

#include <memory>
#include <vector>

#include "core/CString.h"

class AutomapCollectionKV;
class FeatureControl;

class CEdFcfDoc {
public:
    // Characters of a line read at once; a longer line reads as several.
    static constexpr int kMaxLine = 499;
    static constexpr int kMaxCode = 50;

    CEdFcfDoc();
    CEdFcfDoc(const CEdFcfDoc&) = delete;
    CEdFcfDoc& operator=(const CEdFcfDoc&) = delete;
    virtual ~CEdFcfDoc();

    // 1 when read (every line also handed to the job's automap list); 0
    // when the path does not name a ".CSV" file (any case); -1 when it
    // cannot be opened (after a message). The table stays as it was unless 1.
    int Load(const CString& path);
    // The entry of the code (letter case ignored, the first of equal codes);
    // the no-code entry for an empty code; null when none.
    FeatureControl* FindCode(const CString& code) const;
    // FindCode, else the no-code entry; null only while the table is empty.
    FeatureControl* GetCodeOrDefault(const CString& code) const;
    // A run-time entry for a code the list lacks, styled as the no-code one.
    FeatureControl* AddCode(const CString& code);
    FeatureControl* GetNoCodeEntry() const { return m_noCode.get(); }
    void Clear();
    // Codes the surveyor chose not to add to the list when asked: not asked
    // about again until a list is loaded anew (the next project opened).
    // Letter case is ignored, as FindCode ignores it.
    void DeclineCode(const CString& code);
    int IsDeclined(const CString& code) const;

    // Entries in table order (entry 0 is the no-code entry once loaded).
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    FeatureControl* GetEntry(int index) const;
    // The file's header line as read.
    const CString& GetHeader() const { return m_header; }

    // Field k of a line, cut to width characters, spaces and enclosing
    // quotes removed; "(null)" reads as empty.
    static CString GetColumn(const CString& line, int k, int width);

private:
    void ReadEntries(FILE* file);
    static float DefaultMarkerSize();
    static void BuildNoCodeStyle(FeatureControl& none);

    std::unique_ptr<FeatureControl> m_noCode;
    std::vector<std::unique_ptr<FeatureControl>> m_owned;
    std::vector<FeatureControl*> m_entries;
    CString m_header;
    std::vector<CString> m_declined;
    AutomapCollectionKV* m_pAutomap = nullptr;
};
