/*
 * Exercises the tolerance notes of CGPSConfig against a real raw log in a temporary folder.
 * LogTolerances writes a real-time line followed by a post-processing line, and the tests read the
 * file back as bytes to see what each call added. The config remembers what it last noted, so a
 * test compares the log before and after a change, a repeat or ForgetLoggedTolerances. Each test
 * gets its own folder, log and config, so nothing noted in one reaches the next.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "../../nvtools/support/TempDir.h"
#include "app/gnss/G2.h"
#include "app/gnss/GPSConfig.h"
#include "app/rawdata/TDSRaw.h"

namespace {

// Member order matters: dir comes first so that it outlives raw, which writes inside it, and
// profile is a reference into config, so config must be declared before it.
struct ToleranceNotes : ::testing::Test {
    TempDir dir;
    CTDSRaw raw;
    CGPSConfig config;
    structProfileG2& profile = config.GetActiveProfile();

    ToleranceNotes() { raw.SetFileName(CString::FromUtf8((std::filesystem::path(dir.path()) / "job.raw").string())); }
    std::string Log() const
    {
        std::ifstream in(std::filesystem::path(dir.path()) / "job.raw", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

}  // namespace

TEST_F(ToleranceNotes, WrittenBeforeTheFirstPointAndOnlyAgainAfterAChange)
{
    profile.Tolerances.Selected_Tolerance = 1;
    structToleranceG2& t = profile.Tolerances.Tolerance[1];
    t.Observations = 3;
    t.SVElevation = 15;
    // 3.26 makes the rounding to one decimal visible: the note below reads PDOP=3.3.
    t.PDOP = 3.26;
    t.SVComputed = 6;
    profile.Reference.ID = 7;
    t.PostProcess = 1;
    t.PPUsage = 1;

    config.LogTolerances(&raw);
    // Repeats the call with nothing changed; the exact comparison below would fail if it had added
    // a second pair of lines.
    config.LogTolerances(&raw);
    const std::string first = Log();
    EXPECT_EQ(first,
              "--GNSS Profile Tolerance RT: Obs=3,Solution=" + G2::SolutionTypeText(config.GetModel(), 2048, 1).ToUtf8() +
                  ",Elev=15,PDOP=3.3,SVs=6,RefID=0007,StdDevH=0.100,StdDevV=0.100\n"
                  "--GNSS Profile Tolerance PP: Usage=Auto Start,TimeLessThan5SV=30,TimeLessThan6SV=25,"
                  "TimeLessThan7SV=20,TimeLessThan8SV=15,Time8OrMoreSV=10\n");

    // Another set in force: both notes again, the real-time one first.
    profile.Tolerances.Selected_Tolerance = 0;
    profile.Tolerances.Tolerance[0].RealTime = 0;
    profile.Tolerances.Tolerance[0].PostProcess = 1;
    // Usage 1 printed "Auto Start" above; 3 has no text, so the note has an empty Usage.
    profile.Tolerances.Tolerance[0].PPUsage = 3;
    config.LogTolerances(&raw);
    EXPECT_EQ(Log().substr(first.size()),
              "--GNSS Profile Tolerance RT: Not Active\n"
              "--GNSS Profile Tolerance PP: Usage=,TimeLessThan5SV=30,TimeLessThan6SV=25,TimeLessThan7SV=20,"
              "TimeLessThan8SV=15,Time8OrMoreSV=10\n");

    // A new connection forgets what was noted: the same set is noted again.
    const size_t noted = Log().size();
    config.ForgetLoggedTolerances();
    config.LogTolerances(&raw);
    // rfind with position 0 can match only at the start, so this is a starts-with test on the
    // newly added text.
    EXPECT_EQ(Log().substr(noted).rfind("--GNSS Profile Tolerance RT: Not Active\n", 0), 0u);
}

TEST_F(ToleranceNotes, AnyStationAndPostProcessingOff)
{
    profile.Reference.ID = -1;
    const CString rt = config.ToleranceNoteRealTime();
    EXPECT_NE(rt.Find(L",RefID=Any,"), -1) << rt.ToUtf8();
    EXPECT_EQ(config.ToleranceNotePostProcess(), CString(L"GNSS Profile Tolerance PP: Not Active"));
    // A set index out of range notes the first set rather than reading past the three.
    profile.Tolerances.Selected_Tolerance = 7;
    EXPECT_EQ(config.ToleranceNoteRealTime(), rt);
}

TEST_F(ToleranceNotes, WithoutALogTheNotesWaitForOne)
{
    // A call without a log must not count as noted, or the next one would find nothing changed and
    // write nothing.
    config.LogTolerances(nullptr);  // no application, so no log
    config.LogTolerances(&raw);
    EXPECT_NE(Log().find("GNSS Profile Tolerance RT"), std::string::npos);
}
