// The job's automap list: one entry per line of the project's feature-code
// file, each keeping its line whole (32 comma-separated fields) so that the
// file is written back as it was read, with the attributes the surveyor
// changed.
#pragma once

#include <memory>
#include <vector>

#include "core/CString.h"

class AutomapCollectionKV;
class FeatureControl;

class AutomapObjectKV {
public:
    // Fields of a written line.
    static constexpr int kFieldCount = 32;
    enum Field : int {
        kCode = 0,
        kDescription = 1,
        kConnect = 11,
        kLineLayer = 12,
        kLineColour = 14,
        kLines = 16,
        kMarkerSymbol = 20,
        kMarkerSize = 21,
        kMarkerColour = 22,
        kExcludeSurface = 23,
        kZoneNumber = 31,
    };
    static constexpr int kSymbolCount = 27;
    static constexpr int kFallbackSymbol = 10;

    // feature: the code's table entry (not owned: the table keeps it while
    // this entry refers to it). line: the file line, without its line end.
    AutomapObjectKV(AutomapCollectionKV* owner, FeatureControl* feature, const CString& line);

    CString getName() const;
    FeatureControl* getFeature() const { return m_feature; }
    const CString& GetLine() const { return m_line; }
    const CString& GetRow() const { return m_line; }
    // Takes the text as the row: line ends at its end are dropped and empty
    // fields added until it has 32; a longer row keeps its fields.
    void SetRow(const CString& row);
    // Commas plus one.
    int CountFields() const;
    // Field k of the line as written (no trimming), empty when missing.
    CString GetField(int k) const;
    void SetField(int k, const CString& value);
    void SetFieldInt(int k, int value);
    // "%f".
    void SetFieldFloat(int k, double value);

    // The entry's attributes written into its line.
    void CopyFromFeatureCode();
    // Each setter changes the record and its line, rebuilds the style and
    // writes the list's file. The size is refused (false) outside (0, 9.99];
    // a colour outside 0..255 is refused; a symbol outside 0..26 is stored
    // as 10. A description or layer holding a comma or a double quote would
    // break the row and is refused.
    bool SetDescription(const CString& text);
    bool SetLayer(const CString& layer);
    bool SetMarkerSize(double size);
    // The code's line weight is the marker size of its record.
    bool SetLineWeight(double weight) { return SetMarkerSize(weight); }
    void SetMarkerSymbol(int symbol);
    bool SetMarkerColour(int colour);
    bool SetLineColour(int colour);
    void SetLinework(bool joined);
    void SetExcludeFromSurface(int exclude);

    // The changes of the automap attribute dialog: the setter, then the
    // row's field set from the value given (the symbol as given, also where
    // 10 is drawn) and the list written. false when the value was refused.
    bool ChangeLineWeight(double weight);
    bool ChangeMarkerSymbol(int symbol);
    bool ChangeMarkerColour(int colour);
    bool ChangeLineColour(int colour);
    bool ChangeDescription(const CString& text);
    bool ChangeLayer(const CString& layer);
    // The record's flag is set by the caller; the row follows.
    void ChangeLineFlag(bool joined);
    void ChangeSurfaceFlag(bool excluded);

    // The code's style segment under "?style library/featurecodes" with the
    // record's marker symbol, weight and colours; its key goes into the
    // record.
    void CreateStyle();
    // Deletes the style segment.
    void CacheUnload();
    // The segment name of a code. Characters a segment path cannot hold
    // (and '%') are written as "%XX", so no two codes share a name.
    static CString StyleName(const CString& code);
    // The graphics marker of a symbol index; index 10's outside 0..26.
    static const char* SymbolName(int symbol);
    // The list the entry belongs to; null for one of none.
    AutomapCollectionKV* GetOwner() const { return m_owner; }

private:
    void Changed();
    // Writes the owner's list: true when written (or there is no list).
    bool Written();

    AutomapCollectionKV* m_owner;
    FeatureControl* m_feature;
    CString m_line;
};

class AutomapCollectionKV {
public:
    AutomapCollectionKV();
    ~AutomapCollectionKV();
    AutomapCollectionKV(const AutomapCollectionKV&) = delete;
    AutomapCollectionKV& operator=(const AutomapCollectionKV&) = delete;

    // Forgets every entry, the header and the path.
    void Clear();
    void SetHeader(const CString& header) { m_header = header; }
    const CString& GetHeader() const { return m_header; }
    void SetFilePath(const CString& path) { m_path = path; }
    const CString& GetFilePath() const { return m_path; }

    // A new entry for a line read from the file, kept in file order (a code
    // standing on two lines keeps both).
    AutomapObjectKV* Add(FeatureControl* feature, const CString& line);
    int GetCount() const { return static_cast<int>(m_objects.size()); }
    AutomapObjectKV* GetAt(int index) const;
    // The first entry of the code (letter case ignored); null when none.
    AutomapObjectKV* Find(const CString& code) const;
    // Find, else a new entry (and feature-code record) for a code without
    // ',' or '"' (added set to 1 then); null for such a code or without a
    // feature-code table. The first topo bar hears of it.
    AutomapObjectKV* FindOrAdd(const CString& code, int* added = nullptr);
    // Deletes the entry.
    void Remove(AutomapObjectKV* object);
    // Deletes every entry that refers to one of the records (their table is
    // going away).
    void RemoveEntriesOf(const std::vector<FeatureControl*>& features);

    // Rewrites the file (the list's own without a path): the header as
    // read, then each line, in order, through a temporary file in the same
    // folder. 1 written (or, inside BeginChange/EndChange, waiting for
    // EndChange); 0 after a message.
    int WriteFile(const CString& path = CString());
    // Deletes every entry (header and path stay).
    void DeleteAll() { m_objects.clear(); }
    // Deletes every entry and its style segment.
    void CacheUnload();
    // Writes with every setter (off while a file is read).
    void SetAutoWrite(int on) { m_autoWrite = on; }
    int GetAutoWrite() const { return m_autoWrite; }
    // One change of the surveyor's made of several (a code added with its
    // attributes): between Begin and End every write of the list waits, and
    // End writes it once if one was asked for, so that a list that cannot
    // be saved is told once for the change. Nested pairs count as one.
    // End: 1, or WriteFile's 0.
    void BeginChange() { ++m_changeDepth; }
    int EndChange();

private:
    std::vector<std::unique_ptr<AutomapObjectKV>> m_objects;
    CString m_header;
    CString m_path;
    int m_autoWrite = 1;
    int m_changeDepth = 0;
    bool m_writeWanted = false;
};
