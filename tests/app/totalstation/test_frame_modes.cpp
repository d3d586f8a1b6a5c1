// Frame detection, mode by mode: which bytes make a frame, fed to the
// detector one byte at a time as the readers do.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "FrameCases.h"
#include "app/totalstation/GPSSerial.h"

using kvtest::FrameCase;

namespace {

// The frames the reader would queue for these bytes: the detector's complete
// frames that are not empty, and a frame that fills the buffer.
std::vector<std::string> Cut(CGPSSerial& link, const std::string& bytes)
{
    std::vector<std::string> frames;
    char building[CGPSSerial::kFrameSize + 16] = {};
    int length = 0;
    for (char c : bytes) {
        if (link.DetectFrame(c, building, &length) || length >= CGPSSerial::kFrameSize) {
            if (length > 0)
                frames.emplace_back(building, static_cast<size_t>(length));
            length = 0;
        }
    }
    return frames;
}

}  // namespace

TEST(FrameModes, EveryModeHasItsEntryAndNoOtherValueIsStored)
{
    std::vector<int> powers;
    for (int mode = 1; mode <= 16384; mode *= 2)
        powers.push_back(mode);
    EXPECT_EQ(CGPSSerial::FrameModes(), powers);

    std::set<int> covered;
    for (const FrameCase& c : kvtest::FrameCases())
        covered.insert(c.mode);
    for (int mode : powers)
        EXPECT_TRUE(mode == 1 || covered.count(mode)) << "no case for mode " << mode;

    CGPSSerial link;
    EXPECT_EQ(link.GetFrameMode(), 2);
    ASSERT_EQ(link.SetFrameMode(16, 0), 0);  // stored; 0: nothing is open
    EXPECT_EQ(link.GetFrameMode(), 16);
    for (int bad : {0, 3, 6, 32768, -2}) {
        link.SetFrameMode(bad, 0);
        EXPECT_EQ(link.GetFrameMode(), 16) << bad;
    }
    // Mode 1 cuts nothing byte by byte: every read is a frame of its own.
    link.SetFrameMode(1, 0);
    char frame[CGPSSerial::kFrameSize + 1] = {};
    int length = 0;
    EXPECT_FALSE(link.DetectFrame('\r', frame, &length));
    EXPECT_EQ(length, 0);
}

TEST(FrameModes, EachCaseCutsItsFrames)
{
    for (const FrameCase& c : kvtest::FrameCases()) {
        CGPSSerial link;
        link.SetFrameMode(c.mode, 0);
        link.SetTerminators(c.terminators);
        EXPECT_EQ(Cut(link, c.bytes), c.frames) << "mode " << c.mode << ": " << c.name;
    }
}

TEST(FrameModes, TerminatorsAreUpToFourBytesAndCloseGoesBackToCarriageReturn)
{
    CGPSSerial link;
    char out[5] = {1, 1, 1, 1, 1};
    link.GetTerminators(out);
    EXPECT_EQ(std::string(out), "\r");
    link.SetTerminators("\r\n*#>");
    link.GetTerminators(out);
    EXPECT_EQ(std::string(out), "\r\n*#");
    link.SetFrameMode(2, 0);
    // A printable terminator is kept, as mode 2 keeps every printable byte.
    EXPECT_EQ(Cut(link, "AB#CD>EF*"), (std::vector<std::string>{"AB#", "CD>EF*"}));
    link.Close();
    link.GetTerminators(out);
    EXPECT_EQ(std::string(out), "\r");
}
