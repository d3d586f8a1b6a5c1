// The point table: format of a new table, points written and read back by
// padded name, duplicate names, sorted views, deletion and reindexing, tables
// that exist but cannot be opened, and stake orders that do not fit.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XmlCapture.h"
#include "model/CCgPointDB.h"
#include "model/CgPoint.h"
#include "ui/DBUtils.h"

namespace {

// The program's side: reindexing and moving a point into the fields.
class PointTable : public CCgPointDB {
public:
    int reindexCalls = 0;

    int DBReindex() override {
        ++reindexCalls;
        return m_data.reindex() == 0 ? 1 : 0;
    }
    void RecAssign(CgPoint* p) override {
        if (p->hasValue_Name()) text(fNAME, CreatePaddedName(p->getName()));
        if (p->hasValue_Desc()) text(fDESC, p->getDesc());
        if (p->hasValue_Code()) text(fCODE, p->getCode());
        if (p->hasValue_Role()) m_fields[fROLE].assignLong(p->getRole());
        if (p->hasValue_SurveyVerticalOrder()) text(fSURVVORD, p->getSurveyVerticalOrder());
        if (p->hasValue_Northing()) m_fields[fNORTH].assignDouble(p->getNorthing());
        if (p->hasValue_Easting()) m_fields[fEAST].assignDouble(p->getEasting());
        if (p->hasValue_Elevation()) m_fields[fELEVATION].assignDouble(p->getElevation());
    }

    // The current record's field as text, trailing blanks removed.
    CString get(FieldId id) {
        CString t;
        DBUtils::ConvertString(m_fields[id], &t);
        return t;
    }
    std::string raw(FieldId id) { return std::string(m_fields[id].ptr(), m_fields[id].len()); }
    // Names from the top of the tag.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int ok = RecFirst(); ok; ok = RecNext()) out.push_back(get(fNAME).Trim().ToUtf8());
        return out;
    }

private:
    void text(FieldId id, const CString& value) {
        std::vector<char> buffer(static_cast<size_t>(value.GetLength()) + 1);
        DBUtils::ConvertString(&value, buffer.data());
        m_fields[id].assign(buffer.data());
    }
};

CgPoint Point(const wchar_t* name, double north = 1000.0, double east = 2000.0) {
    CgPoint p;
    p.setName(name);
    p.setNorthing(north);
    p.setEasting(east);
    return p;
}

class PointDB : public ::testing::Test {
protected:
    void SetUp() override { table.SetCode(&code); }
    void TearDown() override { table.DBClose(); }

    CString wpath(const std::string& name) { return dir.wpath(name); }
    std::string path(const std::string& name) { return dir.path(name); }
    // A new table with these points, open.
    void Create(const std::vector<CgPoint>& points, const std::string& name = "job.dbf") {
        ASSERT_EQ(table.DBCreate(wpath(name)), 1);
        for (CgPoint p : points) ASSERT_EQ(table.RecAdd(&p), 1) << p.getName().ToUtf8();
        ASSERT_EQ(table.DBFlush(), 1);
    }
    // Closes, then opens again as the program does.
    void Reopen(const std::string& name = "job.dbf") {
        table.DBClose();
        ASSERT_EQ(table.DBOpen(wpath(name)), 1) << table.DBLastError();
    }
    // A table made directly through the engine with these fields and the
    // point tag.
    void MakeRaw(const std::string& name, const std::vector<FIELD4INFO>& fields) {
        std::vector<FIELD4INFO> list = fields;
        list.push_back({nullptr, 0, 0, 0, 0});
        const TAG4INFO tags[] = {{"NAME_TAG", "NAME", ".NOT. DELETED()", r4unique, 0},
                                 {nullptr, nullptr, nullptr, 0, 0}};
        Code4 other;
        Data4 d;
        ASSERT_EQ(d.create(other, path(name).c_str(), list.data(), tags), 0);
        d.close();
    }

    ScratchDir dir;
    Code4 code;
    PointTable table;
};

// The 19 fields of a point table; stake-order width as given.
std::vector<FIELD4INFO> BaseFields(unsigned short stakeWidth) {
    return {{"NAME", 'C', 32, 0, 0},     {"DESC", 'C', 32, 0, 0},     {"NORTH", 'N', 16, 6, 0},
            {"EAST", 'N', 16, 6, 0},     {"ELEVATION", 'N', 16, 6, 0}, {"CODE", 'C', 32, 0, 0},
            {"STATE", 'N', 4, 0, 0},     {"PNTREF", 'C', 32, 0, 0},   {"PNTGEO", 'N', 4, 0, 0},
            {"DTMATTRIB", 'N', 4, 0, 0}, {"TIMESTAMP", 'C', 32, 0, 0}, {"ROLE", 'N', 4, 0, 0},
            {"ID", 'C', 10, 0, 0},       {"SURVORDER", 'C', 2, 0, 0}, {"PNTSURV", 'N', 4, 0, 0},
            {"ZONENUMBER", 'N', 4, 0, 0}, {"SURVHORD", 'C', 2, 0, 0}, {"SURVVORD", 'C', stakeWidth, 0, 0},
            {"NOTE", 'C', 32, 0, 0}};
}

TEST_F(PointDB, NewTableFormat) {
    ASSERT_EQ(table.DBCreate(wpath("job.dbf")), 1);
    EXPECT_EQ(table.GetFieldLayout(), CCgPointDB::kLayoutBase);
    Data4& d = table.GetData();
    const std::vector<FIELD4INFO> expected = BaseFields(4);
    ASSERT_EQ(d.numFields(), 19);
    for (int i = 0; i < 19; ++i) {
        Field4 f(d, i + 1);
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(f.name(), expected[i].name);
        EXPECT_EQ(f.type(), expected[i].type);
        EXPECT_EQ(f.len(), expected[i].len);
        EXPECT_EQ(f.decimals(), expected[i].dec);
    }
    Tag4 tag(d, "NAME_TAG");
    ASSERT_TRUE(tag.isValid());
    EXPECT_STREQ(tag.expr(), "NAME");
    EXPECT_STREQ(tag.filter(), ".NOT. DELETED()");
    EXPECT_EQ(tag.unique(), r4unique);
    EXPECT_EQ(table.reindexCalls, 0);  // a new table is not reindexed

    Reopen();
    EXPECT_EQ(table.reindexCalls, 1);
    EXPECT_EQ(table.GetFieldLayout(), CCgPointDB::kLayoutBase);
    EXPECT_STREQ(table.GetData().alias(), "Alias");
    EXPECT_EQ(table.RecCount(), 0);
    EXPECT_EQ(table.RecFirst(), 0);
}

TEST_F(PointDB, RoundTripWithPaddedNames) {
    CgPoint p = Point(L"7", 5000.125, 6000.5);
    p.setElevation(101.25);
    p.setDesc(L"Iron pin");
    p.setCode(L"IP");
    p.setRole(3);
    Create({Point(L"10"), p, Point(L"A12"), Point(L"2")});
    Reopen();

    EXPECT_EQ(table.CreatePaddedName(L"7"), CString(std::wstring(31, L' ') + L"7"));
    ASSERT_EQ(table.RecFind(L"7"), 1);
    EXPECT_EQ(table.raw(CCgPointDB::fNAME), std::string(31, ' ') + "7");
    EXPECT_EQ(table.get(CCgPointDB::fDESC), CString(L"Iron pin"));
    EXPECT_EQ(table.get(CCgPointDB::fCODE), CString(L"IP"));
    EXPECT_EQ(static_cast<long>(table.GetField(CCgPointDB::fROLE)), 3);
    EXPECT_DOUBLE_EQ(static_cast<double>(table.GetField(CCgPointDB::fNORTH)), 5000.125);
    EXPECT_DOUBLE_EQ(static_cast<double>(table.GetField(CCgPointDB::fEAST)), 6000.5);
    EXPECT_DOUBLE_EQ(static_cast<double>(table.GetField(CCgPointDB::fELEVATION)), 101.25);

    // Right-aligned names: shorter numbers first, then by characters.
    EXPECT_EQ(table.names(), (std::vector<std::string>{"2", "7", "10", "A12"}));
    EXPECT_EQ(table.RecCount(), 4);
    ASSERT_EQ(table.RecLast(), 1);
    EXPECT_EQ(table.get(CCgPointDB::fNAME).Trim(), CString(L"A12"));
    ASSERT_EQ(table.RecPrev(), 1);
    EXPECT_EQ(table.get(CCgPointDB::fNAME).Trim(), CString(L"10"));
    EXPECT_EQ(table.RecNext(), 1);
    EXPECT_EQ(table.RecNext(), 0);

    // Exact matches only; nothing beyond the field's width.
    EXPECT_EQ(table.RecFind(L"1"), 0);
    EXPECT_EQ(table.RecFind(L"A1"), 0);
    EXPECT_EQ(table.RecFind(CString(std::wstring(40, L'9').c_str())), 0);
    EXPECT_EQ(table.RecGoto(0), 0);
    ASSERT_EQ(table.RecGoto(1), 1);
    EXPECT_EQ(table.get(CCgPointDB::fNAME).Trim(), CString(L"10"));
    EXPECT_EQ(table.RecGoto(99), 0);

    // An update through RecFind, written at once.
    ASSERT_EQ(table.RecFind(L"10"), 1);
    CgPoint moved = Point(L"10", 1.5, 2.5);
    ASSERT_EQ(table.RecUpdate(&moved, 1), 1);
    Reopen();
    ASSERT_EQ(table.RecFind(L"10"), 1);
    EXPECT_DOUBLE_EQ(static_cast<double>(table.GetField(CCgPointDB::fNORTH)), 1.5);
}

TEST_F(PointDB, DuplicateNamesAreRefused) {
    Create({Point(L"7"), Point(L"10")});
    CgPoint dup = Point(L"7", 1.0, 1.0);
    EXPECT_EQ(table.RecAdd(&dup), 0);
    EXPECT_EQ(table.DBLastError(), r4unique);
    EXPECT_EQ(table.RecCount(), 2);

    // Renaming a point to a taken name is refused at the flush and dropped.
    ASSERT_EQ(table.RecFind(L"10"), 1);
    EXPECT_EQ(table.RecUpdate(&dup, 1), 0);
    EXPECT_EQ(table.get(CCgPointDB::fNAME).Trim(), CString(L"10"));
    Reopen();
    EXPECT_EQ(table.names(), (std::vector<std::string>{"7", "10"}));
    ASSERT_EQ(table.RecFind(L"7"), 1);
    EXPECT_DOUBLE_EQ(static_cast<double>(table.GetField(CCgPointDB::fNORTH)), 1000.0);
}

TEST_F(PointDB, DeleteAndReindex) {
    Create({Point(L"1"), Point(L"2"), Point(L"3")});
    ASSERT_EQ(table.RecFind(L"2"), 1);
    EXPECT_EQ(table.RecDel(), 1);
    EXPECT_EQ(table.RecCount(), 2);
    EXPECT_EQ(table.RecFind(L"2"), 0);
    CgPoint again = Point(L"2", 7.0, 8.0);
    EXPECT_EQ(table.RecAdd(&again), 1);
    ASSERT_EQ(table.DBFlush(), 1);
    EXPECT_EQ(table.RecCount(), 3);

    // Reopened (and so reindexed), the deleted record stays out of the tag.
    Reopen();
    EXPECT_EQ(table.GetData().recCount(), 4);
    EXPECT_EQ(table.RecCount(), 3);
    ASSERT_EQ(table.RecFind(L"2"), 1);
    EXPECT_DOUBLE_EQ(static_cast<double>(table.GetField(CCgPointDB::fNORTH)), 7.0);
    EXPECT_EQ(table.DBReindex(), 1);
    EXPECT_EQ(table.names(), (std::vector<std::string>{"1", "2", "3"}));

    // The index closed and opened again during an export.
    table.DBIndexClose();
    ASSERT_EQ(table.DBIndexOpen(1), 1);
    EXPECT_EQ(table.names(), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(PointDB, SortedRelationView) {
    Create({Point(L"1", 300.0), Point(L"2", 100.0), Point(L"3", 500.0), Point(L"4", 200.0), Point(L"5", 400.0),
            Point(L"6", 600.0)});
    Reopen();
    ASSERT_EQ(table.RelateCreate(), 1);
    EXPECT_EQ(table.GetRelateRow(), 1);
    EXPECT_EQ(table.RelateFieldCount(), 19);
    CString alias;
    EXPECT_EQ(table.RelateFieldName(3, &alias), CString(L"NORTH"));
    EXPECT_EQ(alias, CString(L"Alias"));
    EXPECT_EQ(table.RelateFieldName(19), CString(L"NOTE"));
    EXPECT_EQ(table.RelateFieldName(20), CString());
    EXPECT_EQ(table.RelateFieldName(0), CString());
    EXPECT_EQ(table.RelateFieldData(0), CString());
    EXPECT_EQ(table.RelateFieldData(1), CString(L"1"));  // no leading blanks

    auto column = [&](short sortColumn) {
        std::vector<std::string> out;
        EXPECT_EQ(table.RelateSort(sortColumn), 1);
        for (long row = 1; table.RelateGoto(row); ++row) out.push_back(table.RelateFieldData(1).ToUtf8());
        return out;
    };
    EXPECT_EQ(column(3), (std::vector<std::string>{"2", "4", "1", "5", "3", "6"}));
    EXPECT_EQ(column(-3), (std::vector<std::string>{"6", "3", "5", "1", "4", "2"}));
    EXPECT_EQ(column(1), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(table.RelateSort(0), 0);
    EXPECT_EQ(table.RelateSort(40), 0);

    // Moving the table leaves the view's row unknown: the next RelateGoto
    // starts again from the first row.
    ASSERT_EQ(table.RelateSort(3), 1);
    ASSERT_EQ(table.RelateGoto(2), 1);
    ASSERT_EQ(table.RecFind(L"6"), 1);
    EXPECT_EQ(table.GetRelateRow(), -1);
    ASSERT_EQ(table.RelateGoto(5), 1);
    EXPECT_EQ(table.RelateFieldData(1), CString(L"3"));
    EXPECT_EQ(table.RelateFieldData(3), CString(L"500.000000"));
    ASSERT_EQ(table.RelateGoto(1), 1);  // backwards
    EXPECT_EQ(table.RelateFieldData(1), CString(L"2"));
    EXPECT_EQ(table.RelateGoto(7), 0);
}

// The browser's name order is the one a surveyor reads: the numbers in a
// name by value, letters without case, whatever the names' lengths (the
// index's right-aligned keys alone would give G1, T8, CP1, T4A, A100).
TEST_F(PointDB, NamesSortNaturally) {
    Create({Point(L"G1"), Point(L"T8"), Point(L"CP1"), Point(L"T4A"), Point(L"A100"), Point(L"10"), Point(L"7"),
            Point(L"cp2"), Point(L"P10"), Point(L"P9"), Point(L"T4"), Point(L"KA0010000"), Point(L"KA10001")});
    Reopen();
    ASSERT_EQ(table.RelateCreate(), 1);
    auto column = [&](short sortColumn) {
        std::vector<std::string> out;
        EXPECT_EQ(table.RelateSort(sortColumn), 1);
        for (long row = 1; table.RelateGoto(row); ++row) out.push_back(table.RelateFieldData(1).ToUtf8());
        return out;
    };
    const std::vector<std::string> ascending = {"7",  "10", "A100", "CP1", "cp2", "G1",  "KA0010000",
                                                "KA10001", "P9", "P10",  "T4",  "T4A", "T8"};
    EXPECT_EQ(column(1), ascending);
    EXPECT_EQ(column(-1), std::vector<std::string>(ascending.rbegin(), ascending.rend()));
    // The index keeps its own order for finding names.
    EXPECT_EQ(table.RecFind(L"T4A"), 1);
}

TEST_F(PointDB, OneTablePerEngine) {
    Create({Point(L"1")}, "a.dbf");
    table.DBClose();
    Create({Point(L"2")}, "b.dbf");
    table.DBClose();
    PointTable first;
    first.SetCode(&code);
    ASSERT_EQ(first.DBOpen(wpath("a.dbf")), 1);
    ASSERT_EQ(table.DBOpen(wpath("b.dbf")), 1);
    EXPECT_FALSE(first.GetData().isValid());
    EXPECT_EQ(table.names(), (std::vector<std::string>{"2"}));
    first.DBClose();
}

// A table that exists but cannot be opened is reported and kept as it is,
// also when the caller switched the engine's safety off.
TEST_F(PointDB, ExistingTableThatWillNotOpenIsNeverReplaced) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const std::vector<Case> cases = {
        {"damaged header", [](const std::string& p) { ScratchDir::write(p, std::string("\x03garbage", 8)); }},
        {"duplicate names",
         [&](const std::string& p) {
             std::vector<FIELD4INFO> fields = BaseFields(4);
             fields.push_back({nullptr, 0, 0, 0, 0});
             Code4 other;
             Data4 d;
             ASSERT_EQ(d.create(other, p.c_str(), fields.data()), 0);
             for (int i = 0; i < 2; ++i) {
                 ASSERT_EQ(d.appendStart(), 0);
                 Field4(d, "NAME").assign((std::string(31, ' ') + "7").c_str());
                 ASSERT_EQ(d.append(), 0);
             }
             d.close();
         }},
        {"missing field",
         [&](const std::string& p) {
             std::vector<FIELD4INFO> fields = BaseFields(4);
             fields.erase(fields.begin() + 6);  // STATE
             fields.push_back({nullptr, 0, 0, 0, 0});
             Code4 other;
             Data4 d;
             ASSERT_EQ(d.create(other, p.c_str(), fields.data()), 0);
             d.close();
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "bad" + std::to_string(n++) + ".dbf";
        c.make(path(name));
        const std::string before = ScratchDir::read(path(name));
        ASSERT_FALSE(before.empty());
        code.safety = 0;

        // The program's sequence: open; create only when that fails.
        EXPECT_EQ(table.DBOpen(wpath(name)), 0);
        EXPECT_NE(table.DBLastError(), 0);
        table.DBClose();
        EXPECT_EQ(table.DBCreate(wpath(name)), 0);
        EXPECT_EQ(table.DBLastError(), r4noCreate);
        EXPECT_EQ(code.safety, 0);  // the caller's setting is given back
        table.DBClose();
        EXPECT_EQ(ScratchDir::read(path(name)), before);
    }
    // Locked by another program that opened it exclusively.
    code.safety = 1;
    Create({Point(L"1")}, "held.dbf");
    table.DBClose();
    const std::string before = ScratchDir::read(path("held.dbf"));
    {
        Code4 other;
        other.accessMode = OPEN4DENY_RW;
        Data4 holder(other, path("held.dbf").c_str());
        ASSERT_TRUE(holder.isValid());
        code.accessMode = OPEN4DENY_RW;
        EXPECT_EQ(table.DBOpen(wpath("held.dbf")), 0);
        EXPECT_EQ(table.DBLastError(), e4open);
        EXPECT_EQ(table.DBCreate(wpath("held.dbf")), 0);
        table.DBClose();
        holder.close();
    }
    code.accessMode = OPEN4DENY_NONE;
    EXPECT_EQ(ScratchDir::read(path("held.dbf")), before);
    Reopen("held.dbf");
    EXPECT_EQ(table.names(), (std::vector<std::string>{"1"}));
    table.DBClose();

    // An absent table is made.
    EXPECT_EQ(table.DBOpen(wpath("new.dbf")), 0);
    EXPECT_EQ(table.DBLastError(), r4noOpen);
    EXPECT_EQ(table.DBCreate(wpath("new.dbf")), 1);
}

TEST_F(PointDB, GeodeticFieldsGiveLayoutTwo) {
    std::vector<FIELD4INFO> fields = BaseFields(4);
    for (const char* f : {"LAT", "LON"}) fields.push_back({f, 'N', 16, 10, 0});
    for (const char* f : {"HGT", "LATSTDDEV", "LONSTDDEV", "HGTSTDDEV"}) fields.push_back({f, 'N', 16, 6, 0});
    MakeRaw("geo.dbf", fields);
    ASSERT_EQ(table.DBOpen(wpath("geo.dbf")), 1);
    EXPECT_EQ(table.GetFieldLayout(), CCgPointDB::kLayoutGeodetic);
    EXPECT_TRUE(table.GetField(CCgPointDB::fHGTSTDDEV).isValid());
    fields.pop_back();
    MakeRaw("some.dbf", fields);
    ASSERT_EQ(table.DBOpen(wpath("some.dbf")), 1);
    EXPECT_EQ(table.GetFieldLayout(), CCgPointDB::kLayoutBase);
}

// Stake orders live in a text field: new tables hold four digits, older
// tables two. An order that does not fit is refused, never cut.
TEST_F(PointDB, StakeOrdersOnNewAndOldTables) {
    MakeRaw("old.dbf", BaseFields(2));
    struct Case {
        const char* table;
        long order;
        bool fits;
    };
    const Case cases[] = {{"new.dbf", 99, true},   {"new.dbf", 100, true},  {"new.dbf", 9999, true},
                          {"new.dbf", 10000, false}, {"old.dbf", 99, true}, {"old.dbf", 100, false},
                          {"old.dbf", 9999, false}};
    ASSERT_EQ(table.DBCreate(wpath("new.dbf")), 1);
    table.DBClose();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.order));
        ASSERT_EQ(table.DBOpen(wpath(c.table)), 1);
        const CString name = CString(L"S") + CString(std::to_wstring(c.order));
        CgPoint p = Point(name);
        p.SetStakeOrder(c.order);
        EXPECT_EQ(table.RecAdd(&p), c.fits ? 1 : 0);
        ASSERT_EQ(table.DBFlush(), 1);
        if (c.fits) {
            Reopen(c.table);
            ASSERT_EQ(table.RecFind(name), 1);
            EXPECT_EQ(table.get(CCgPointDB::fSURVVORD), CString(std::to_wstring(c.order)));
        } else {
            EXPECT_EQ(table.DBLastError(), CCgPointDB::kErrStakeOrderTooWide);
            EXPECT_EQ(table.RecFind(name), 0);
        }
        table.DBClose();
    }

    // An update of an old table's point to a wider order is refused too, and
    // the record keeps its order.
    ASSERT_EQ(table.DBOpen(wpath("old.dbf")), 1);
    ASSERT_EQ(table.RecFind(L"S99"), 1);
    CgPoint p = Point(L"S99");
    p.SetStakeOrder(100);
    EXPECT_EQ(table.RecUpdate(&p, 1), 0);
    EXPECT_EQ(table.DBLastError(), CCgPointDB::kErrStakeOrderTooWide);
    Reopen("old.dbf");
    ASSERT_EQ(table.RecFind(L"S99"), 1);
    EXPECT_EQ(table.get(CCgPointDB::fSURVVORD), CString(L"99"));
}

}  // namespace
