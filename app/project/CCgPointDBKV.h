// The program's point table: how a job point is written into a record and
// read back, and the index rebuild every open relies on.
#pragma once

#include "model/CCgPointDB.h"

class CCgPointDBKV : public CCgPointDB {
public:
    // Uses the application's shared database engine.
    CCgPointDBKV();
    ~CCgPointDBKV() override = default;

    // Rebuilds every index tag: 1; 0 after telling the user of a duplicate
    // name, or on any other engine failure.
    int DBReindex() override;
    void RecAssign(CgPoint* point) override;
    // Fills the point from the current record.
    void RecToPoint(CgPoint* point);

    // Fields of the current record as RecToPoint reads them. ReadName turns a
    // left-aligned name of an older table into the right-aligned form.
    CString ReadName();
    CString ReadDesc();
    CString ReadCode();
    CString ReadPntRef();
    CString ReadTimeStamp();

private:
    CString FieldText(FieldId id);
    void AssignText(FieldId id, const CString& value);
    static bool IsPlaceholder(const CString& text);
};
