// The program's point table: how a job point is written into a record and
// read back, and the index rebuild every open relies on.
#pragma once

#include <optional>
#include <string>

#include "model/CCgPointDB.h"

class Pnt;

class CCgPointDBKV : public CCgPointDB {
public:
    // Uses the application's shared database engine.
    CCgPointDBKV();
    ~CCgPointDBKV() override = default;

    // Rebuilds every index tag: 1; 0 after telling the user of a duplicate
    // name, or on any other engine failure.
    int DBReindex() override;
    void RecAssign(CgPoint* point) override;
    // The text a grid shows for a stored value of the field (field names in
    // upper case): coordinates as distances in job units, latitude and
    // longitude as angles, enumeration codes by name, time stamps with a
    // blank between date and time; other fields as stored.
    CString FieldDisplayText(CString field, CString value);
    // Fills the point from the current record.
    void RecToPoint(CgPoint* point);

    // Fields of the current record as RecToPoint reads them. ReadName turns a
    // left-aligned name of an older table into the right-aligned form.
    CString ReadName();
    CString ReadDesc();
    CString ReadCode();
    CString ReadPntRef();
    CString ReadTimeStamp();

    // DBLastError when a text of the point holds a character the table's
    // 8-bit code page cannot keep: stored, it would read back as another
    // name (two such names would collide in the unique index).
    static constexpr int kErrTextNotStorable = -2002;
    // The first text attribute of the point that the code page cannot keep
    // whole; empty when all can be stored.
    static CString UnstorableText(const CgPoint* point);
    // The same for a point record (name, description, note), checked before
    // it is offered to the table: key-in and imports refuse it first.
    static CString UnstorableText(const Pnt& point);
    // What the surveyor is told of such a text.
    static CString UnstorableMessage(const CString& text);

    // Texts cut to their field's width since the table was made: the point
    // then holds the cut text as well, so that the table, the point and the
    // raw record written from it agree.
    long GetCutTextCount() const { return m_cutTexts; }
    // Ahead of a store, whose raw record is written before the table's:
    // false, told as the store would tell it, when the table will refuse
    // the point; else true, the point's texts cut to their fields' widths
    // as the record will hold them (counted as cut), so that the raw record
    // written from it carries what the table will.
    bool FitRecord(CgPoint* point);
    // While one stands, the store that follows a FitRecord the point passed
    // (RecAdd, RecUpdate) does not check the point's values again, which
    // would find what FitRecord found: its caller changes none of them in
    // between. Only the first store of that point takes it.
    class Fitted {
    public:
        Fitted(CCgPointDBKV* table, const CgPoint* point);
        ~Fitted();
        Fitted(const Fitted&) = delete;
        Fitted& operator=(const Fitted&) = delete;

    private:
        CCgPointDBKV* m_table;
        const CgPoint* m_outer = nullptr;
    };

protected:
    // Refuses, with a message, a point whose texts cannot be stored whole.
    bool RecValuesFit(const CgPoint* point) override;

private:
    CString FieldText(FieldId id);
    // Writes the text into the field, cut to its width: the cut text, or
    // none when the field holds it whole.
    std::optional<CString> AssignText(FieldId id, const CString& value);
    // The text as the field will hold it when it is too wide for it; none
    // when it fits (or ends, at a NUL, before the field does).
    std::optional<CString> CutText(FieldId id, const CString& value);
    // The name right-aligned in the name field.
    void AssignName(const CString& name);
    bool IsPlaceholder(const CString& text);

    // The two texts that stand for "no description", once loaded.
    CString m_placeholder[2];
    std::string m_nameKey;
    long m_cutTexts = 0;
    // The point of the innermost Fitted, until its store takes it.
    const CgPoint* m_fitted = nullptr;
};
