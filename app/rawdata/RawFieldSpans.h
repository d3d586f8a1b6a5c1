// Where the fields of one raw-data log line lie: shared by the reader that
// copies them out and the one that reads them where they lie.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace rawfields {

enum Kind { kBlank = 0, kNote = 1, kRecord = 2 };

// The line's kind; for a record, the pieces between commas as
// [first, second) offsets into the line, within its first maxLine
// characters. Runs of commas count as one; a "--" comment runs to the end
// of the line, short of the fields a block record writes after it. The
// pieces still hold any line break the line has.
int SplitSpans(std::wstring_view line, int maxLine, std::vector<std::pair<int, int>>& spans);

// Whether the first maxLine characters of the line hold a line break.
bool HasBreaks(std::wstring_view line, int maxLine);

}  // namespace rawfields
