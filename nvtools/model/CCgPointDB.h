// The point table of a project: an xBase table with one record per stored
// point and the unique index tag "NAME_TAG" on the right-aligned point name,
// with record navigation, search by name, changes, and the sorted relation
// view the point browser pages through.
//
// The program's point-table class derives from this one: it hands over the
// engine, rebuilds the index (DBReindex) and moves a point's attributes into
// the fields of the current record (RecAssign).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/CString.h"
#include "nvdatabase/nvdatabase.h"

class CgPoint;

class CCgPointDB {
public:
    // The table's fields, in the order they are bound.
    enum FieldId {
        fNAME,
        fDESC,
        fCODE,
        fSTATE,
        fPNTREF,
        fPNTGEO,
        fDTMATTRIB,
        fTIMESTAMP,
        fROLE,
        fID,
        fSURVORDER,
        fPNTSURV,
        fZONENUMBER,
        fSURVHORD,
        fSURVVORD,
        fNORTH,
        fEAST,
        fELEVATION,
        fLAT,
        fLON,
        fHGT,
        fLATSTDDEV,
        fLONSTDDEV,
        fHGTSTDDEV,
        fNOTE,
        kFieldCount
    };

    // Field layouts that DBAssign reports.
    enum Layout { kLayoutMissing = 0, kLayoutBase = 1, kLayoutGeodetic = 2 };

    // DBLastError when a point's stake order is wider than the table's
    // stake-order field (tables made before the field was widened hold
    // orders up to 99 only). Nothing was written.
    static constexpr int kErrStakeOrderTooWide = -2001;
    // DBLastError when a point's name is wider than the table's name field:
    // cut, it would be another name. Nothing was written.
    static constexpr int kErrNameTooWide = -2003;

    // Widths of the text fields of a new table (characters): what every
    // entry field, import and store of these texts is held to.
    static constexpr int kNameWidth = 32;
    static constexpr int kDescWidth = 32;
    static constexpr int kCodeWidth = 32;
    static constexpr int kNoteWidth = 32;
    // Width of the stake-order field of a new table (characters): orders up
    // to 9999.
    static constexpr int kStakeOrderWidth = 4;

    static constexpr const char* kTagName = "NAME_TAG";
    static constexpr const char* kAlias = "Alias";

    CCgPointDB();
    CCgPointDB(const CCgPointDB&) = default;
    CCgPointDB& operator=(const CCgPointDB&) = default;
    // Ends the bindings; the table stays open (the owner calls DBClose).
    virtual ~CCgPointDB();

    // The engine through which tables are opened; set before DBCreate or
    // DBOpen. Not owned.
    void SetCode(Code4* code) { m_code = code; }
    Code4* GetCode() const { return m_code; }

    // Creates a new table with the 19 point fields and the tag, binds it and
    // leaves it open with the tag selected. A file that already exists is
    // never replaced, whatever it holds: the result is 0 (DBLastError says
    // why).
    int DBCreate(const CString& path);
    // Opens an existing table under the alias "Alias" (closing the engine's
    // previous "Alias" table), opens or makes its index, binds it, reindexes
    // it and selects the tag. 0 on failure; after a failure past the open
    // the table stays open.
    int DBOpen(const CString& path);
    // Opens the production index, or creates it with "NAME_TAG" when it
    // cannot be opened or lacks the tag; 0 only when that fails. select 1:
    // then selects the tag.
    int DBIndexOpen(int select);
    void DBIndexClose();
    // Binds the fields and the tag; answers the field layout (Layout).
    virtual int DBAssign();
    // Writes what is pending and closes the table: 1, or 0 when a write
    // failed (DBLastError and DBSystemError say why; the table is closed
    // all the same, without what could not be written).
    int DBClose();
    // Writes pending changes: 1. When the engine refuses (a duplicate name),
    // the current record is read back from the file and its changes are
    // lost: 0.
    int DBFlush();
    // Rewrites the table without its deleted records, in one step that
    // leaves either the old file or the new one: 1, or 0 when it could not
    // be written (the table then as it was; DBLastError says why). A
    // relation view is made again: its rows name records by number.
    int DBPack();
    // Records of the file, the deleted ones too.
    long FileRecordCount();
    // Rebuilds the index of the open table: 1, or 0 on failure. This class
    // cannot and answers 0; the program's class supplies it.
    virtual int DBReindex();

    // Appends a record filled by RecAssign: 1 when it is stored; 0 when the
    // name is taken (DBLastError 20) or a value does not fit its field.
    virtual int RecAdd(CgPoint* point);
    // Writes the point's attributes into the current record; this class
    // writes nothing.
    virtual void RecAssign(CgPoint* point);
    // RecAssign on the current record, then DBFlush when flush is not 0 (its
    // result), else 1. 0 without writing when a value does not fit.
    int RecUpdate(CgPoint* point, int flush);
    // Marks the current record deleted: 1 when it then reads as deleted.
    int RecDel();
    // Records in the selected tag.
    long RecCount();
    // Goes to the record of that name: 1 when found.
    int RecFind(const CString& name);
    int RecFirst();
    int RecLast();
    int RecNext();
    int RecPrev();
    // 0 for record 0 (nothing moves); else 1 when the record exists.
    int RecGoto(long recNo);
    // The records RecFirst and RecNext visit, in that order (see
    // Data4::keyRecords): 1, or 0 when the table is not open or its current
    // record could not be written.
    int RecNumbers(std::vector<long>& records);

    // The relation view over the table: 1 when built (on its first row).
    int RelateCreate();
    // The view's first row: 1, or 0 when it has none.
    int RelateFirst();
    // Moves the view to that row (from 1): 1, or 0 (the row stays).
    int RelateGoto(long row);
    // Columns of the view (numbered from 1), 0 without a view.
    short RelateFieldCount();
    // The column's field name, and its table's alias when asked; empty for a
    // column outside the view.
    CString RelateFieldName(short column, CString* alias = nullptr);
    // The column's text in the current row, without leading or trailing
    // blanks.
    CString RelateFieldData(short column);
    // Sorts the view by a column: 1 restores the name order (letters, and
    // the numbers in names by value), another column sorts ascending, its
    // negative descending. Then goes to the first row:
    // 1, or 0 when the view has no row or the column is not in the view.
    int RelateSort(short column);
    // The view is built a slice at a time (the first when it is made or
    // sorted): one more slice, 1 while more remain, 0 once it is whole.
    int RelateStep();
    // Records the view reads in one slice: what a screen can take between
    // two looks at its input (a test makes it small).
    static long s_relateSlice;
    int RelateBuilding() const { return m_relate.building(); }
    // Rows of the view, brought up to date with the table's changes.
    long RelateRowCount();
    // The rows (from 1) of these records, in the order given; -1 for a
    // record the view does not show.
    std::vector<long> RelateRowsOf(const std::vector<long>& records);

    // The records whose names lie from low to high in the index's order
    // (names right-aligned, as the table keys them; either bound first),
    // each handed to visit in that order: the index's own walk, never the
    // table's. visit answers false to end the walk.
    void RecInNameRange(const CString& low, const CString& high, const std::function<bool(long)>& visit);

    // The name right-aligned to the width of the name field.
    virtual CString CreatePaddedName(const CString& name);
    // The index key of that name, as the name field stores it (8-bit,
    // right-aligned to the field's width): false when the name is wider than
    // the field and so cannot be in the table.
    bool PaddedKey(const CString& name, std::string& key);
    // Width of the name field (characters).
    int NameWidth() const;

    // The field layout found by the last DBAssign (Layout).
    int GetFieldLayout() const { return m_layout; }
    // The engine result (or kErr*) of the last failed operation; 0 after
    // none.
    int DBLastError() const { return m_lastError; }
    // The system's reason (errno) when the last engine failure was one of
    // the file itself, such as a full disk; else 0.
    int DBSystemError() const { return m_code ? m_code->systemError : 0; }
    // Row of the relation view last moved to; -1 once the table itself moved.
    long GetRelateRow() const { return m_relateRow; }

    Data4& GetData() { return m_data; }
    Field4& GetField(FieldId id) { return m_fields[id]; }

protected:
    // False (and DBLastError set) when the point carries a stake order wider
    // than the table's stake-order field.
    bool StakeOrderFits(const CgPoint* point);
    // False (and DBLastError set) when the point's name is wider than the
    // table's name field.
    bool NameFits(const CgPoint* point);
    // False (and DBLastError set) when a value of the point cannot be stored
    // as it stands; RecAdd and RecUpdate then write nothing. This class
    // checks the name and the stake order.
    virtual bool RecValuesFit(const CgPoint* point) { return NameFits(point) && StakeOrderFits(point); }

    Field4 m_fields[kFieldCount];
    Tag4 m_tag;
    Code4* m_code = nullptr;
    Data4 m_data;
    Index4 m_index;
    long m_relateRow = -1;
    Relate4set m_relate;
    int m_layout = kLayoutMissing;
    int m_lastError = 0;
    // The key of the last lookup, kept to spare an allocation per lookup.
    std::string m_key;
};
