// The project's feature-code file handed to the job's automap list: every
// line kept whole and written back, codes standing on two lines, and the
// file rewritten after an edit.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../core/ExchangeProject.h"
#include "app/mainframe/Prompt.h"
#include "app/points/EdFcfDoc.h"
#include "app/project/AutomapCollectionKV.h"
#include "app/project/LXDocKV.h"
#include "compute/FeatureControl.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
using kvtest::ExchangeProject;
using kvtest::W;
using kvtest::write_bytes;

namespace {

const std::string kHeader =
    "KEY,DESC TEXT,DESC LAYER,SYMBOL,SYM SCALE,SYM LAYER,SYM TRIM,MOVE DESC,MOVE NUM,MOVE ELEV,MOVE NODE,"
    "CONNECT,LINE LAYER,LINE TYPE,COLOR,2D,LINES,PLINE WIDTH,LEGAL DESC";

// The cases are a code on two lines (0 and 4), quotes that must survive, a line of two fields
// only, "(null)" texts, and a blank line that still makes an entry. In the file each stands one
// line further down, behind the header.
const std::vector<std::string> kLines = {
    "FENCE,Fence line,,,,,,,,,,1,FENCES,,3,,1,,",
    "KERB,\"Kerb top\",,,,,,,,,,1,,,,,,,",
    "TREE,Tree",
    "POST,(null),,,,,,,,,,,,,,,,,,,,,(null)",
    "FENCE,Second fence,,,,,,,,,,0,,,9",
    "",
};

std::vector<std::string> read_lines(const std::filesystem::path& p)
{
    // Binary mode keeps a stray carriage return in the line, where the comparison with kHeader
    // would show it.
    std::ifstream in(p, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Counts commas without regard to quotes, which holds because no quoted text in kLines contains
// one. An empty line counts as 1 field.
int fields(const std::string& line) { return 1 + static_cast<int>(std::count(line.begin(), line.end(), ',')); }

// The k-th field, counted from 0, with its quotes left on. For "TREE,Tree" and k = 1, start moves
// past the comma at 4 to 5 and the rest, "Tree", is returned. A line with too few fields gives an
// empty string, just as an empty field does.
std::string field(const std::string& line, int k)
{
    size_t start = 0;
    for (int i = 0; i < k; ++i) {
        start = line.find(',', start);
        if (start == std::string::npos)
            return std::string();
        ++start;
    }
    const size_t end = line.find(',', start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

struct AutomapFile : ::testing::Test {
    ExchangeProject project;
    std::filesystem::path path;

    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        path = project.dir / "Codes_automap.csv";
        std::string text = kHeader + "\n";
        for (const auto& line : kLines)
            text += line + "\n";
        write_bytes(path, text);
    }
};

}  // namespace

TEST_F(AutomapFile, EveryLineReachesTheListAndTheFirstOfTwoEqualCodesAnswers)
{
    CEdFcfDoc codes;
    ASSERT_EQ(codes.Load(W(path)), 1);
    AutomapCollectionKV& automap = TheLXDoc().Automap();
    EXPECT_EQ(automap.GetFilePath(), W(path));
    EXPECT_EQ(automap.GetHeader(), CString::FromAnsi(kHeader) + L"\n");
    // The blank last line is counted too, so six entries are expected.
    ASSERT_EQ(automap.GetCount(), static_cast<int>(kLines.size()));

    // The lower-case text reaches the upper-case code.
    AutomapObjectKV* fence = automap.Find(L"fence");
    ASSERT_NE(fence, nullptr);
    EXPECT_EQ(fence, automap.GetAt(0));
    EXPECT_EQ(fence->getFeature(), codes.FindCode(L"FENCE"));
    EXPECT_EQ(automap.GetAt(4)->getName(), L"FENCE");
    // The second FENCE has a record of its own, although a search by name answers with the first.
    EXPECT_NE(automap.GetAt(4)->getFeature(), fence->getFeature());
    EXPECT_EQ(codes.FindCode(L"POST")->description, L"");
    // Short lines are filled up with empty fields behind their text: "TREE,Tree" has 2 and gets 30
    // more. That is why only the first part of the line is compared with the source.
    for (int i = 0; i < automap.GetCount(); ++i) {
        EXPECT_EQ(fields(automap.GetAt(i)->GetLine().ToUtf8()), AutomapObjectKV::kFieldCount) << i;
        // The line is kept as read, quotes and "(null)" included.
        EXPECT_EQ(automap.GetAt(i)->GetLine().Left(static_cast<int>(kLines[static_cast<size_t>(i)].size())),
                  CString::FromAnsi(kLines[static_cast<size_t>(i)]))
            << i;
    }
    // Every entry has its style segment.
    EXPECT_NE(codes.FindCode(L"KERB")->slot2, 0);
}

TEST_F(AutomapFile, AnEditRewritesTheFileLineByLine)
{
    CEdFcfDoc codes;
    ASSERT_EQ(codes.Load(W(path)), 1);
    AutomapCollectionKV& automap = TheLXDoc().Automap();
    AutomapObjectKV* post = automap.Find(L"POST");
    ASSERT_NE(post, nullptr);
    // Refused values return false; the file read back below shows the 5 set afterwards.
    EXPECT_FALSE(post->SetMarkerColour(256));
    EXPECT_FALSE(post->SetMarkerSize(0.0));
    ASSERT_TRUE(post->SetMarkerColour(5));
    post->SetMarkerSymbol(40);  // no such symbol: the fallback

    // Nothing here asks for a save: the setters write the file themselves, so it can be read at
    // once.
    const auto lines = read_lines(path);
    ASSERT_EQ(lines.size(), kLines.size() + 1);
    EXPECT_EQ(lines[0], kHeader);
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(fields(lines[i]), AutomapObjectKV::kFieldCount) << i;
    // Both lines of the code that stands twice are written back.
    EXPECT_EQ(field(lines[1], 1), "Fence line");
    EXPECT_EQ(field(lines[5], 0), "FENCE");
    EXPECT_EQ(field(lines[5], 1), "Second fence");
    EXPECT_EQ(field(lines[2], 1), "\"Kerb top\"");
    EXPECT_EQ(field(lines[4], AutomapObjectKV::kMarkerColour), "5");
    EXPECT_EQ(field(lines[4], AutomapObjectKV::kMarkerSymbol), "10");
    // The blank line comes back as 32 empty fields, hence 31 commas.
    EXPECT_EQ(lines[6], std::string(31, ','));
    // No temporary file is left behind.
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));

    // Read again, the edit holds.
    CEdFcfDoc again;
    ASSERT_EQ(again.Load(W(path)), 1);
    EXPECT_EQ(again.FindCode(L"POST")->b.markerColour, 5);
    EXPECT_EQ(again.GetCount(), codes.GetCount());
}

TEST_F(AutomapFile, AFileThatCannotBeOpenedAnswersMinusOneAndKeepsTheTable)
{
    CEdFcfDoc codes;
    ASSERT_EQ(codes.Load(W(path)), 1);
    const int count = codes.GetCount();
    CString told;
    // The handler has to stand ready before Load, which shows the box and returns only once it is
    // answered.
    project.session().on<CPrompt>([&](WindowDriver& p) {
        told = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    EXPECT_EQ(codes.Load(W(project.dir / "missing.csv")), -1);
    EXPECT_EQ(told, CLoadStr(21815));
    EXPECT_EQ(codes.GetCount(), count);
    // This file does not exist either, but its name gives 0 instead of -1, and no handler is set
    // up for a box.
    EXPECT_EQ(codes.Load(W(project.dir / "codes.txt")), 0);

    // The table going away takes its automap entries with it.
    {
        // Loading a second table and destroying it empties the document's list, even though codes
        // is still alive.
        CEdFcfDoc other;
        ASSERT_EQ(other.Load(W(path)), 1);
    }
    EXPECT_EQ(TheLXDoc().Automap().GetCount(), 0);
}
