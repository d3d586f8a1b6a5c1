// The figure table of a project: one record per node of its linework figures,
// ordered by figure and node number, with the figure header and node records
// that travel with it.
#pragma once

#include <cstdint>

#include "core/CString.h"
#include "nvdatabase/nvdatabase.h"
#include "ui/SegmentPnt.h"

class FeatureControl;

// The figure manager's header of one figure, kept in its singly linked list.
class FigInfo {
public:
    FigInfo();
    FigInfo(const FigInfo&) = default;
    FigInfo& operator=(const FigInfo&) = default;
    ~FigInfo() = default;

    // Every link none, every number 0, the name empty.
    void InitFigInfo();

    FigInfo* next = nullptr;
    // Figure number (FIG_NUM), 1 to 32766.
    std::int16_t num = 0;
    // Sequence number among the figures of the same feature code (GRP_NUM).
    std::int16_t grp = 0;
    // Figure type (FIG_TYPE); 0 for a figure built from points.
    std::int16_t type = 0;
    // The figure's feature-code entry (not owned); none without a code.
    FeatureControl* fc = nullptr;
    // Handed on with the figure's definition; only cleared and copied here.
    std::uint32_t def1 = 0;
    std::uint32_t def2 = 0;
    // The figure's name (DESC).
    CString name;
    std::int32_t created = 0;
    std::int32_t status = 0;
    // 1 when the last node is the same point as the first.
    std::int32_t closed = 0;
    std::int32_t count = 0;
    SegmentPnt* first = nullptr;
};

// One record of the table as read.
struct SegmentRec {
    std::int32_t figNum = 0;
    std::int32_t nodeNum = 0;
    std::int32_t nodeType = 0;
    CString id;
    CString desc;
    CString code;
    std::int32_t grpNum = 0;
    std::int32_t figType = 0;
    std::int32_t status = 0;
};

class FigureDB {
public:
    // Binds to the program's engine (CKVBaseApp::GetCodebase); nothing opens
    // without one.
    FigureDB();
    // Copies address the same open table.
    FigureDB(const FigureDB&) = default;
    FigureDB& operator=(const FigureDB&) = default;
    // Leaves the table open: the owner closes it.
    ~FigureDB() = default;

    // Opens the table at path and its index (recreated when missing or
    // unreadable), rebuilds the tags and selects SEGMENT_TAG: 1, or 0.
    int DBOpen(const CString* path);
    // Creates the table at path with its index: 1, or 0 (also when this
    // object already has a table open, or a file of that name exists).
    int DBCreate(const CString* path);
    void DBClose();
    // errno of the system call that failed the last create or open, 0 when
    // the system gave none.
    int DBSystemError() const { return m_code ? m_code->systemError : 0; }
    // Writes buffered changes: 1, or 0 after re-reading the current record.
    int DBFlush();
    void SelectBySegment();

    // Stores the node's record, overwriting the record of its figure and node
    // number or appending one: 1, or 0 when it could not be stored.
    int UpdateSegment(const SegmentPnt* node);
    // Marks the node's record deleted: 1, or 0 when it has none.
    int DeleteSegment(const SegmentPnt* node);

    // Positions on the record of that figure and node number: 1, or 0.
    int RecFind(int figNum, int nodeNum);
    int RecAdd(const SegmentPnt* node);
    int RecUpdate(const SegmentPnt* node);
    int RecDel();
    // 1 while positioned on a record of the selected order, 0 at the end.
    int RecFirst();
    int RecNext();
    // Reads the current record; an identifier stored left-aligned is
    // rewritten right-aligned.
    void RecGet(SegmentRec* rec);
    // Walks the records: leaves the table past the end.
    long RecCount();

    // text right-aligned in width characters; a longer text is kept whole.
    static CString CreatePaddedName(const CString& text, int width);

    static constexpr const char* kAlias = "_FigureTable_";
    static constexpr int kIdWidth = 32;

protected:
    // 1, or 0 when no table is open.
    int DBAssign();
    void RecAssign(const SegmentPnt* node);

private:
    Index4 m_index;
    Data4 m_data;
    Field4 m_fFigNum;
    Field4 m_fNodeNum;
    Field4 m_fNodeType;
    Field4 m_fNodeId;
    Field4 m_fDesc;
    Field4 m_fCode;
    Field4 m_fGrpNum;
    Field4 m_fFigType;
    Field4 m_fStatus;
    Tag4 m_tSegment;
    Tag4 m_tPntId;
    Tag4 m_tRad;
    Code4* m_code = nullptr;
};
