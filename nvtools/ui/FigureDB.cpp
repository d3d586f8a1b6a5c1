#include "ui/FigureDB.h"

#include "compute/FeatureControl.h"
#include "ui/CKVBaseApp.h"
#include "ui/DBUtils.h"

namespace {

const FIELD4INFO kFields[] = {
    {"FIG_NUM", 'N', 16, 0, 0},  {"NODE_NUM", 'N', 16, 0, 0}, {"NODE_TYPE", 'N', 2, 0, 0},
    {"NODE_ID", 'C', 32, 0, 0},  {"CODE", 'C', 32, 0, 0},     {"DESC", 'C', 32, 0, 0},
    {"GRP_NUM", 'N', 16, 0, 0},  {"FIG_TYPE", 'N', 2, 0, 0},  {"STATUS", 'N', 1, 0, 0},
    {nullptr, 0, 0, 0, 0},
};

// RAD_TAG's filter is bracketed: unbracketed, .AND. binds first and deleted
// type-1 nodes would stay in the tag.
const TAG4INFO kTags[] = {
    {"SEGMENT_TAG", "STR(FIG_NUM,16,0) + STR(NODE_NUM,16,0)", ".NOT. DELETED()", 0, 0},
    {"PNTID_TAG", "NODE_ID", ".NOT. DELETED()", 0, 0},
    {"RAD_TAG", "NODE_TYPE", "(NODE_TYPE=1 .OR. NODE_TYPE=2) .AND. .NOT. DELETED()", 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

// The engine handle is shared with the other tables: the options this table
// needs are set for its own call only.
class EngineOptions {
public:
    explicit EngineOptions(Code4& code)
        : m_code(code), m_autoOpen(code.autoOpen), m_safety(code.safety), m_readOnly(code.readOnly),
          m_accessMode(code.accessMode) {}
    ~EngineOptions() {
        m_code.autoOpen = m_autoOpen;
        m_code.safety = m_safety;
        m_code.readOnly = m_readOnly;
        m_code.accessMode = m_accessMode;
    }
    EngineOptions(const EngineOptions&) = delete;
    EngineOptions& operator=(const EngineOptions&) = delete;

private:
    Code4& m_code;
    int m_autoOpen, m_safety, m_readOnly, m_accessMode;
};

// The number as the first half of a SEGMENT_TAG key and as FIG_NUM and
// NODE_NUM hold it.
CString KeyText(int number) {
    CString text;
    text.Format(L"%16d", number);
    return text;
}

}  // namespace

FigInfo::FigInfo() { InitFigInfo(); }

void FigInfo::InitFigInfo() {
    next = nullptr;
    num = 0;
    grp = 0;
    type = 0;
    fc = nullptr;
    def1 = 0;
    def2 = 0;
    name.Empty();
    created = 0;
    status = 0;
    closed = 0;
    count = 0;
    first = nullptr;
}

FigureDB::FigureDB() : m_code(KVGetApp()->GetCodebase()) {}

int FigureDB::DBOpen(const CString* path) {
    if (m_code == nullptr || path == nullptr) {
        return 0;
    }
    Data4 previous = m_code->data(kAlias);
    if (previous.isValid()) {
        previous.close();
    }
    // Paths are the system's: UTF-8.
    const std::string file = path->ToUtf8();
    {
        EngineOptions keep(*m_code);
        m_code->autoOpen = 1;
        m_code->readOnly = 0;
        m_code->accessMode = OPEN4DENY_NONE;
        if (m_data.open(*m_code, file.c_str()) != 0) {
            m_data = Data4();
            return 0;
        }
    }
    // An index without all three tags is as good as none: it is made again.
    bool indexOk = m_index.open(m_data) == 0;
    if (indexOk) {
        for (const TAG4INFO* t = kTags; t->name != nullptr; ++t) {
            Tag4 tag;
            if (tag.init(m_data, t->name) != 0) {
                indexOk = false;
            }
        }
    }
    if (!indexOk && m_index.create(m_data, kTags) != 0) {
        m_data.close();
        m_data = Data4();
        return 0;
    }
    DBAssign();
    if (m_data.reindex() != 0) {
        return 0;
    }
    SelectBySegment();
    m_data.alias(kAlias);
    return 1;
}

int FigureDB::DBCreate(const CString* path) {
    if (m_code == nullptr || path == nullptr || m_data.isValid()) {
        return 0;
    }
    const std::string file = path->ToUtf8();
    {
        EngineOptions keep(*m_code);
        // Never replaces an existing table.
        m_code->safety = 1;
        m_code->readOnly = 0;
        if (m_data.create(*m_code, file.c_str(), kFields, kTags) != 0) {
            m_data = Data4();
            return 0;
        }
    }
    m_index.open(m_data);
    DBAssign();
    if (m_data.reindex() != 0) {
        return 0;
    }
    SelectBySegment();
    return 1;
}

void FigureDB::DBClose() {
    if (m_data.isValid()) {
        m_data.close();
    }
    m_data = Data4();
}

int FigureDB::DBFlush() {
    if (!m_data.isValid()) {
        return 0;
    }
    if (m_data.flush() == 0) {
        return 1;
    }
    m_data.refreshRecord();
    return 0;
}

void FigureDB::SelectBySegment() { m_data.select(m_tSegment); }

int FigureDB::DBAssign() {
    if (!m_data.isValid()) {
        return 0;
    }
    m_fFigNum.init(m_data, "FIG_NUM");
    m_fNodeNum.init(m_data, "NODE_NUM");
    m_fNodeType.init(m_data, "NODE_TYPE");
    m_fNodeId.init(m_data, "NODE_ID");
    m_fDesc.init(m_data, "DESC");
    m_fCode.init(m_data, "CODE");
    m_fGrpNum.init(m_data, "GRP_NUM");
    m_fFigType.init(m_data, "FIG_TYPE");
    m_fStatus.init(m_data, "STATUS");
    m_tSegment.init(m_data, "SEGMENT_TAG");
    m_tPntId.init(m_data, "PNTID_TAG");
    m_tRad.init(m_data, "RAD_TAG");
    return 1;
}

int FigureDB::UpdateSegment(const SegmentPnt* node) {
    if (node == nullptr || node->fig == nullptr || !m_data.isValid()) {
        return 0;
    }
    SelectBySegment();
    if (RecFind(node->fig->num, node->num)) {
        return RecUpdate(node);
    }
    // A node that could not be appended is lost: the caller must hear of it.
    return RecAdd(node);
}

int FigureDB::DeleteSegment(const SegmentPnt* node) {
    if (node == nullptr || node->fig == nullptr || !RecFind(node->fig->num, node->num)) {
        return 0;
    }
    m_data.lockFile();
    m_data.deleteRec();
    return 1;
}

int FigureDB::RecFind(int figNum, int nodeNum) {
    if (!m_data.isValid()) {
        return 0;
    }
    const std::string key = KeyText(figNum).ToAnsi();
    for (int rc = m_data.seek(key.c_str()); rc == 0; rc = m_data.seekNext(key.c_str())) {
        if (static_cast<long>(m_fNodeNum) == nodeNum) {
            return 1;
        }
    }
    return 0;
}

int FigureDB::RecAdd(const SegmentPnt* node) {
    if (node == nullptr || node->fig == nullptr || m_data.appendStart() != 0) {
        return 0;
    }
    RecAssign(node);
    return m_data.append() == 0 ? 1 : 0;
}

int FigureDB::RecUpdate(const SegmentPnt* node) {
    if (node == nullptr || node->fig == nullptr) {
        return 0;
    }
    RecAssign(node);
    return 1;
}

int FigureDB::RecDel() {
    m_data.deleteRec();
    return m_data.deleted() ? 1 : 0;
}

int FigureDB::RecFirst() { return m_data.isValid() && m_data.top() == 0 ? 1 : 0; }

int FigureDB::RecNext() { return m_data.isValid() && m_data.skip(1) == 0 ? 1 : 0; }

long FigureDB::RecCount() {
    long count = 0;
    for (int ok = RecFirst(); ok; ok = RecNext()) {
        ++count;
    }
    return count;
}

void FigureDB::RecGet(SegmentRec* rec) {
    if (rec == nullptr) {
        return;
    }
    CString id;
    DBUtils::ConvertString(m_fNodeId, &id);
    if (id.GetLength() < static_cast<int>(m_fNodeId.len())) {
        // Written left-aligned by an older program: stored again as it is
        // written now, so the point-name tag orders it like the rest.
        DBUtils::ConvertString(CreatePaddedName(id, kIdWidth), m_fNodeId);
        rec->id = id;
    } else {
        rec->id = id.TrimLeft();
    }
    DBUtils::ConvertString(m_fCode, &rec->code);
    DBUtils::ConvertString(m_fDesc, &rec->desc);
    rec->status = static_cast<std::int32_t>(static_cast<long>(m_fStatus));
    rec->grpNum = static_cast<std::int32_t>(static_cast<long>(m_fGrpNum));
    rec->figNum = static_cast<std::int32_t>(static_cast<long>(m_fFigNum));
    rec->figType = static_cast<std::int32_t>(static_cast<long>(m_fFigType));
    rec->nodeType = static_cast<std::int32_t>(static_cast<long>(m_fNodeType));
    rec->nodeNum = static_cast<std::int32_t>(static_cast<long>(m_fNodeNum));
}

CString FigureDB::CreatePaddedName(const CString& text, int width) {
    CString padded;
    padded.Format(L"%*s", width, text.GetString());
    return padded;
}

void FigureDB::RecAssign(const SegmentPnt* node) {
    const FigInfo* fig = node->fig;
    m_data.blank();
    DBUtils::ConvertString(KeyText(fig->num), m_fFigNum);
    m_fGrpNum.assignLong(fig->grp);
    m_fStatus.assignLong(fig->status);
    m_fFigType.assignLong(fig->type);
    DBUtils::ConvertString(KeyText(node->num), m_fNodeNum);
    m_fNodeType.assignLong(node->type);
    if (fig->fc != nullptr) {
        DBUtils::ConvertString(&fig->fc->code, m_fCode);
    }
    DBUtils::ConvertString(&fig->name, m_fDesc);
    DBUtils::ConvertString(CreatePaddedName(node->pnt.GetIdTxt(), kIdWidth), m_fNodeId);
}
