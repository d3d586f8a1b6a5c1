// An NTRIP caster's source table reply taken in as it arrives, in pieces of
// any size: every "STR;" record that parses goes into the table, one that
// does not is left out and counted; a line past any record's length is
// dropped whole.
#pragma once

#include <cstddef>
#include <string>

class G2DataNTRIPSourcetable;

class G2SourcetableReader {
public:
    explicit G2SourcetableReader(G2DataNTRIPSourcetable& table) : m_table(table) {}
    void Take(const char* bytes, std::size_t count);
    // After the last piece; closed: the caster ended the connection. 1 when
    // the table is whole: its end line seen. One bad record does not make
    // the rest of the caster's mounts unusable.
    int Finish(bool closed);
    int GetSkipped() const { return m_skipped; }

private:
    G2DataNTRIPSourcetable& m_table;
    std::string m_line;
    bool m_end = false;
    int m_skipped = 0;
};
