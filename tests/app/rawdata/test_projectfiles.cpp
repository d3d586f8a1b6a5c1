// The project's file set: default names, folder changes and the name checks
// of the project dialogs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "../../nvtools/support/TempDir.h"
#include "app/rawdata/ProjectFiles.h"

namespace {

// CProjectFiles takes CString while TempDir hands out narrow UTF-8 paths, so paths on disk pass
// through here first.
CString W(const std::string& s) { return CString::FromUtf8(s); }

TEST(ProjectFiles, FolderAndDefaultNames)
{
    // Without a project path there is no base name to build on, so the getters return an empty
    // string rather than a bare extension. The mode already has its default of 1, which gives the
    // .raw form below.
    CProjectFiles files;
    EXPECT_EQ(files.GetRawFile(1), CString());
    EXPECT_EQ(files.GetAutomapFile(1), CString());
    EXPECT_EQ(files.MakeProjectFilePath(L".ini"), CString());
    EXPECT_EQ(files.GetFolder(1), CString());
    EXPECT_EQ(files.GetRawFileMode(), 1);

    // The last folder of the path, Job1, becomes the base of the default names. Argument 1 asks
    // for the full path and 0 for the bare name, so GetFolder gives either the whole path or just
    // Job1.
    files.SetProjectPath(L"/data/KV Projects/Job1/");
    EXPECT_EQ(files.GetFolder(1), CString(L"/data/KV Projects/Job1/"));
    EXPECT_EQ(files.GetFolder(0), CString(L"Job1"));
    EXPECT_EQ(files.GetProjectsRoot(), CString(L"/data/KV Projects/"));
    EXPECT_EQ(files.GetRawFile(1), CString(L"/data/KV Projects/Job1/Job1.raw"));
    EXPECT_EQ(files.GetRawFile(0), CString(L"Job1.raw"));
    // The default raw name follows the mode even when the mode changes after the path was set:
    // Job1.raw becomes Job1.rae.
    files.SetRawFileMode(CProjectFiles::kRawModeEnciphered);
    EXPECT_EQ(files.GetRawFile(0), CString(L"Job1.rae"));
    EXPECT_EQ(files.GetAutomapFile(0), CString(L"Job1_automap.csv"));
    // The suffix is appended directly to folder and project name, so it brings its own underscore
    // or dot. Line ends trailing it are dropped, as they would otherwise become part of the file
    // name.
    EXPECT_EQ(files.MakeProjectFilePath(L"_figures.dbf\r\n"), CString(L"/data/KV Projects/Job1/Job1_figures.dbf"));
}

TEST(ProjectFiles, AnotherFolderClearsTheNamesTheSameFolderKeepsThem)
{
    CProjectFiles files;
    files.SetProjectPath(L"/p/Job1");
    files.SetRawFile(L"/p/Job1/Other.raw");
    // The automap list belongs to the project folder: only codes.csv is kept of this path, and the
    // full name is built from the project path. The feature file may lie anywhere and keeps its
    // own path.
    files.SetAutomapFile(L"/elsewhere/codes.csv");
    files.SetFeatureFile(L"/x/attr.fea");
    EXPECT_EQ(files.GetAutomapFile(1), CString(L"/p/Job1/codes.csv"));

    // Folders are compared without regard to case or a closing slash, so this is still /p/Job1 and
    // the names set above survive.
    files.SetProjectPath(L"/P/JOB1/");
    EXPECT_EQ(files.GetRawFile(0), CString(L"Other.raw"));
    EXPECT_EQ(files.GetAutomapFile(0), CString(L"codes.csv"));

    // A really different folder drops both chosen names, and the defaults are formed from Job2.
    // The feature file does not depend on the folder and stays.
    files.SetProjectPath(L"/p/Job2");
    EXPECT_EQ(files.GetRawFile(1), CString(L"/p/Job2/Job2.raw"));
    EXPECT_EQ(files.GetAutomapFile(1), CString(L"/p/Job2/Job2_automap.csv"));
    EXPECT_EQ(files.GetFeatureFile(1), CString(L"/x/attr.fea"));

    // Copying a set copies every field.
    CProjectFiles copy;
    copy = files;
    EXPECT_EQ(copy.GetFolder(1), CString(L"/p/Job2/"));
    EXPECT_EQ(copy.GetFeatureFile(0), CString(L"attr.fea"));

    // Unlike a change of folder, a reset clears the feature file too.
    files.Reset();
    EXPECT_EQ(files.GetFolder(1), CString());
    EXPECT_EQ(files.GetFeatureFile(1), CString());
}

TEST(ProjectFiles, PathUtilities)
{
    // A closing separator is ignored, so a folder path yields its last folder. Slash and backslash
    // both separate.
    EXPECT_EQ(CProjectFiles::ExtractFileName(L"/a/b/Job1/"), CString(L"Job1"));
    EXPECT_EQ(CProjectFiles::ExtractFileName(L"C:\\a\\Job1.raw"), CString(L"Job1.raw"));
    EXPECT_EQ(CProjectFiles::ExtractFileName(L"Job1.raw"), CString(L"Job1.raw"));
    // The text after the dot is returned even where the dot stands in a folder name, hence
    // 2/readme. The result is in lower case: DMB gives dmb.
    EXPECT_EQ(CProjectFiles::GetFileExtension(L"/a/v1.2/readme"), CString(L"2/readme"));
    EXPECT_EQ(CProjectFiles::GetFileExtension(L"x.DMB"), CString(L"dmb"));
    EXPECT_EQ(CProjectFiles::GetFileExtension(L"none"), CString());

    // The string is edited in place and loses only its last extension. An empty or null string has
    // nothing to remove and gives 0.
    CString path = L"scan.tar.gz";
    EXPECT_EQ(CProjectFiles::RemoveExtension(&path, nullptr), 1);
    EXPECT_EQ(path, CString(L"scan.tar"));
    CString empty;
    EXPECT_EQ(CProjectFiles::RemoveExtension(&empty, nullptr), 0);
    EXPECT_EQ(CProjectFiles::RemoveExtension(nullptr, nullptr), 0);
}

TEST(ProjectFiles, NameValidation)
{
    // The validators edit the name in place, so result is what the name must hold afterwards, for
    // refused names as well. Only the raw log check reads enciphered.
    struct Case {
        const wchar_t* name;
        int enciphered;
        int ok;
        const wchar_t* result;
    };
    // A missing extension is added to suit the mode, and a fitting one keeps its case. The
    // extension of the other mode is refused, not swapped: Job.raw with enciphered 1 gives 0 and
    // stays Job.raw.
    const Case raw[] = {
        {L"Job", 1, 1, L"Job.rae"}, {L"Job", 0, 1, L"Job.raw"},   {L"Job.RAW", 0, 1, L"Job.RAW"},
        {L"Job.raw", 1, 0, L"Job.raw"}, {L"Job.rae", 0, 0, L"Job.rae"}, {L"", 0, 0, L""},
        // A name reaching out of the project folder is refused.
        {L"../Job.raw", 0, 0, L"../Job.raw"}, {L"sub\\Job", 0, 0, L"sub\\Job"},
    };
    for (const Case& c : raw) {
        CString name = c.name;
        // The message starts filled so that an accepted name passes only if the validator empties
        // it.
        CString message = L"stale";
        EXPECT_EQ(CProjectFiles::ValidateRawFileName(&name, c.enciphered, &message), c.ok) << c.name;
        EXPECT_EQ(name, CString(c.result)) << c.name;
        if (c.ok)
            EXPECT_TRUE(message.IsEmpty()) << c.name;
        else
            EXPECT_FALSE(message.IsEmpty()) << c.name;
    }
    EXPECT_EQ(CProjectFiles::ValidateRawFileName(nullptr, 0, nullptr), 0);

    const Case automap[] = {{L"codes", 0, 1, L"codes.csv"}, {L"codes.CSV", 0, 1, L"codes.CSV"},
                            {L"codes.txt", 0, 0, L"codes.txt"}, {L"", 0, 0, L""},
                            {L"/tmp/codes.csv", 0, 0, L"/tmp/codes.csv"}};
    for (const Case& c : automap) {
        CString name = c.name;
        EXPECT_EQ(CProjectFiles::ValidateAutomapFileName(&name, nullptr), c.ok) << c.name;
        EXPECT_EQ(name, CString(c.result)) << c.name;
    }

    // Here a foreign extension is replaced instead of refused: scan.txt loses txt and becomes
    // scan.xml. An empty name is accepted and turns into the bare extension without a dot.
    const Case xml[] = {{L"scan.txt", 0, 1, L"scan.xml"}, {L"scan.", 0, 1, L"scan.xml"},
                        {L"scan.XML", 0, 1, L"scan.XML"}, {L"", 0, 1, L"xml"}, {L"scan", 0, 1, L"scan.xml"}};
    for (const Case& c : xml) {
        CString name = c.name;
        EXPECT_EQ(CProjectFiles::ValidateXmlFileName(&name, L"xml", nullptr), c.ok) << c.name;
        EXPECT_EQ(name, CString(c.result)) << c.name;
    }
    CString name = L"scan";
    EXPECT_EQ(CProjectFiles::ValidateXmlFileName(&name, L"", nullptr), 0);
}

TEST(ProjectFiles, FoldersAndFilesOnDisk)
{
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    CProjectFiles files;
    CString message;
    EXPECT_EQ(files.EnsureFolder(&message), 0);

    // Setting the path creates nothing on disk; the folder appears only with EnsureFolder.
    files.SetProjectPath(W(dir.file("Job1")));
    EXPECT_EQ(files.FolderExists(nullptr), 0);
    EXPECT_EQ(files.EnsureFolder(&message), 1);
    EXPECT_EQ(files.EnsureFolder(&message), 1);  // an existing folder is success
    EXPECT_EQ(files.FolderExists(nullptr), 1);

    const CString ini = files.MakeProjectFilePath(L".ini");
    // The old content shows that CreateEmptyFile truncates a file already there.
    TempDir::write(ini.ToUtf8(), "old");
    EXPECT_EQ(CProjectFiles::CreateEmptyFile(ini, &message), 1);
    EXPECT_EQ(TempDir::read(ini.ToUtf8()), "");
    EXPECT_EQ(CProjectFiles::FileExists(ini), 1);
    EXPECT_EQ(CProjectFiles::PathExists(ini, nullptr), 1);

    message.Empty();
    // The parent folder is not created along the way, so this fails and explains itself in the
    // message.
    EXPECT_EQ(CProjectFiles::CreateEmptyFile(W(dir.file("nofolder/x.ini")), &message), 0);
    EXPECT_FALSE(message.IsEmpty());
    EXPECT_EQ(CProjectFiles::PathExists(W(dir.file("missing")), &message), 0);

    // A file in the way of the folder is not a folder.
    TempDir::write(dir.file("plain"), "x");
    message.Empty();
    EXPECT_EQ(CProjectFiles::CreateFolder(W(dir.file("plain")), &message), 0);
    EXPECT_FALSE(message.IsEmpty());

    // The source is recorded before it exists. CopyRawFileExists looks at the disk on each call,
    // so the answer changes once the file is written.
    files.SetCopyRawFile(W(dir.file("source.raw")));
    EXPECT_EQ(files.CopyRawFileExists(), 0);
    TempDir::write(dir.file("source.raw"), "JB,NMx\n");
    EXPECT_EQ(files.CopyRawFileExists(), 1);
}

// What a write cut off before its file took its name leaves in the project
// folder is removed at the next open; what the surveyor or the project
// keeps there, even named alike, stays. A document stream's temporary of a
// program still running (this one) is still being written.
TEST(ProjectFiles, StrayTemporariesAreRemovedAndNothingElse)
{
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    char own[64];
    // The first field after the tilde is the writing process's id in hex. With the id of this
    // running test the file must stay, while 7ffffffe lies above any id Linux hands out and counts
    // as gone.
    std::snprintf(own, sizeof own, "Job.xml.~%x.0.1a2b", static_cast<unsigned>(::getpid()));
    // Several rows differ only slightly. Without a tilde, the mixed suffix x7KmQ2 is stray but
    // backup, also six characters, is not; after a tilde even the lower-case jdbmkf is stray.
    const struct {
        std::string name;
        bool stray;
    } files[] = {
        {"Export.txt.tmp", true},           // an ASCII export cut off
        {"Lines.shp.tmp", true},            // a shapefile export
        {"Lines_GIS.part.dbf", true},       // its table
        {"Out.qvr.part", true},             // a log conversion
        {"Job.raw.part", true},             // the raw editor's rewrite
        {"Job.xml.~7ffffffe.3.9c1f", true},  // a stream of a program gone
        {own, false},                       // one of this program
        {".~Job.ini.Ab3dE9", true},         // an atomic write
        {"Job.dbf.~x7KmQ2", true},          // a compaction of the table
        {"Job.kvk.~8RfXmE", true},          // the table's keys
        {"Job.kvk.~jdbmkf", true},          // a suffix of small letters
        {"Job.dbf.x7KmQ2", true},           // an earlier version's
        {"Job.kvk.8RfXmE", true},
        {"Job.dbf.backup", false},          // the surveyor's copy
        {"Job.dbf", false},
        {"Job.raw", false},
        {"Job.raw.pending", false},
        {"Job.kvk", false},
        {".Kestrova.lock", false},
        {"notes.tmp", false},               // no writer's target before it
        {"Photo 3.jpg", false},
    };
    std::vector<CString> expected;
    for (const auto& f : files) {
        TempDir::write(dir.file(f.name.c_str()), "x");
        if (f.stray)
            expected.push_back(W(f.name));
    }
    // The removed names come back sorted and the vectors are compared in order, so the expected
    // ones are sorted by the same plain string comparison.
    std::sort(expected.begin(), expected.end(), [](const CString& a, const CString& b) { return a.str() < b.str(); });
    const std::vector<CString> removed = CProjectFiles::RemoveStrayTemporaries(W(dir.path()) + L"/");
    EXPECT_EQ(removed, expected);
    for (const auto& f : files)
        EXPECT_EQ(std::filesystem::exists(dir.file(f.name.c_str())), !f.stray) << f.name;
    // A second pass finds nothing more, and the folder is accepted without its closing slash.
    EXPECT_TRUE(CProjectFiles::RemoveStrayTemporaries(W(dir.path())).empty());
}

}  // namespace
