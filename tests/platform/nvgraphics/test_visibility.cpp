/*
 * Turns text such as "faces=off, text=off" into a VisibilitySetting and compares the setting's
 * ToString with the expected text. Each part is on, off or left open, and ToString writes just the
 * parts that were set. Failed parses must report an error and leave their output as it was. Merge
 * then lays one parsed setting over another.
 */
#include <gtest/gtest.h>

#include "nvgraphics/Visibility.h"

using namespace nvgraphics;

namespace {

struct OptionCase {
    const char* text;
    const char* expected;  // VisibilitySetting::ToString of the result
};

}  // namespace

TEST(VisibilityOptions, ParsesTheFormsCallersPass)
{
    // The expected text follows a fixed order of parts, not the order of the input: "markers=off,
    // lines=off" comes back with lines first. A bare on or off sets all seven parts, while a bare
    // part name means on.
    const OptionCase cases[] = {
        {"faces=off", "faces=off"},
        {"FACES = Off", "faces=off"},
        {"off", "faces=off,edges=off,lines=off,markers=off,text=off,images=off,lights=off"},
        {" On ", "faces=on,edges=on,lines=on,markers=on,text=on,images=on,lights=on"},
        {"everything = off", "faces=off,edges=off,lines=off,markers=off,text=off,images=off,lights=off"},
        {"markers=off, lines=off, text=off", "lines=off,markers=off,text=off"},
        {"text", "text=on"},
        {"edges=on,markers=off", "edges=on,markers=off"},
        // A later item overrides an earlier one, within "everything" too.
        {"everything=off, faces=on", "faces=on,edges=off,lines=off,markers=off,text=off,images=off,lights=off"},
        {"faces=on, faces=off", "faces=off"},
        {"lights=off, markers=on, faces=on, edges=on, lines=on, text=on, images=on",
         "faces=on,edges=on,lines=on,markers=on,text=on,images=on,lights=off"},
    };
    for (const auto& c : cases) {
        VisibilitySetting s;
        std::string error;
        ASSERT_TRUE(ParseVisibilityOptions(c.text, s, error)) << c.text << ": " << error;
        EXPECT_EQ(s.ToString(), c.expected) << c.text;
    }
}

TEST(VisibilityOptions, RefusesBadTextAndLeavesTheSettingAlone)
{
    // An empty item is refused wherever it stands, at the start, middle or end. "on=off" fails
    // because on is a value for the whole text, not a part's name.
    const char* bad[] = {"", "   ", "faces=maybe", "colour=off", "faces=off,", ",faces=off",
                         "faces=off,,text=off", "=off", "faces==off", "faces=", "face=off", "on=off"};
    for (const char* text : bad) {
        VisibilitySetting s;
        // Starting with text already off makes a half-applied parse visible: "faces=off," has a
        // good first item, yet faces must stay open.
        s.Set(Part::Text, false);
        const VisibilitySetting before = s;
        std::string error;
        EXPECT_FALSE(ParseVisibilityOptions(text, s, error)) << '"' << text << '"';
        EXPECT_FALSE(error.empty()) << '"' << text << '"';
        EXPECT_EQ(s, before) << '"' << text << '"';
    }
}

TEST(VisibilityOptions, PartListNamesPartsWithoutValues)
{
    std::array<bool, kPartCount> which{};
    std::string error;
    ASSERT_TRUE(ParsePartList("Markers, lines ,text", which, error)) << error;
    // The slots run faces, edges, lines, markers, text, images, lights, so the three names fill
    // slots 2, 3 and 4.
    EXPECT_EQ(which, (std::array<bool, kPartCount>{false, false, true, true, true, false, false}));

    ASSERT_TRUE(ParsePartList("everything", which, error)) << error;
    for (bool b : which) EXPECT_TRUE(b);

    for (const char* text : {"", "markers=off", "off", "markers,,lines", "shadows"}) {
        // Only slot 0 starts true, so a call that cleared the array before failing would show.
        std::array<bool, kPartCount> untouched{true};
        EXPECT_FALSE(ParsePartList(text, untouched, error)) << '"' << text << '"';
        EXPECT_TRUE(untouched[0]) << '"' << text << '"';
    }
}

TEST(VisibilityOptions, MergeKeepsPartsTheLaterSettingLeavesOpen)
{
    VisibilitySetting own;
    std::string error;
    ASSERT_TRUE(ParseVisibilityOptions("faces=off, text=off", own, error));
    VisibilitySetting later;
    ASSERT_TRUE(ParseVisibilityOptions("text=on, edges=off", later, error));
    // The later setting wins where it speaks: text goes from off to on and edges=off is added,
    // while faces, open in later, stays off.
    own.Merge(later);
    EXPECT_EQ(own.ToString(), "faces=off,edges=off,text=on");
    EXPECT_FALSE(own.IsEmpty());
    EXPECT_TRUE(VisibilitySetting{}.IsEmpty());
    EXPECT_EQ(VisibilitySetting{}.ToString(), "");
}
