/*
 * Saves documents through FStream into scratch folders and checks what is left on disk, then runs
 * xmlEscape over a table of texts. Written text goes to a temporary file in the target's folder,
 * which takes over the target's name when the stream is closed or destroyed in good order. After a
 * save the tests therefore look at the content under the target name and at the folder listing,
 * where a leftover temporary file would show up. A save that fails has to make close() return
 * false and leave what stood there before.
 */
#include <csignal>
#include <stdexcept>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "XmlCapture.h"
#include "model/FStream.h"

namespace {

TEST(FStream, WritesWideTextAsUtf8WithoutTerminatorsOrDeclaration) {
    EXPECT_EQ(CaptureXml([](FStream& out) { out.write(L"Zone"); }), "Zone");
    // Empty and null text both add nothing, so callers need not test a string before writing it.
    EXPECT_EQ(CaptureXml([](FStream& out) {
                  out.write(L"");
                  out.write(nullptr);
              }),
              "");
    // Characters outside any 8-bit code page survive as UTF-8.
    EXPECT_EQ(CaptureXml([](FStream& out) { out.write(L"12\u00b0 caf\u00e9 \u0394"); }),
              "12\xc2\xb0 caf\xc3\xa9 \xce\x94");
    EXPECT_EQ(CaptureXml([](FStream& out) {
                  out.write(L"<Feature>");
                  out.write(L"</Feature>");
              }),
              "<Feature></Feature>");
}

TEST(FStream, LongDocumentArrivesWhole) {
    std::string expected;
    std::string got = CaptureXml([&](FStream& out) {
        // The pieces grow from 15 to 24 characters and add up to about 453,000 bytes, so the text
        // has to survive many separate writes.
        for (int i = 0; i < 20000; ++i) {
            CString piece;
            piece.Format(L"<P id=\"%d\">%d</P>", i, i * 7);
            out.write(piece);
            expected += piece.ToUtf8();
        }
    });
    EXPECT_EQ(got.size(), expected.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print both long texts.
    EXPECT_TRUE(got == expected);
}

TEST(FStream, TargetIsReplacedOnlyWhenClosed) {
    ScratchDir dir;
    ScratchDir::write(dir.path("job.xml"), "old job");
    FStream out(dir.wpath("job.xml"));
    ASSERT_TRUE(out.good());
    out.write(L"new job");
    // Until the close the previous file stands, the new text lies beside it.
    EXPECT_EQ(ScratchDir::read(dir.path("job.xml")), "old job");
    // rfind with start position 0 is a "starts with" test: the temporary file sits in the target's
    // own folder, which keeps the final rename within one file system.
    EXPECT_EQ(out.tempPath().rfind(dir.dir() + "/", 0), 0u);
    EXPECT_TRUE(out.close());
    EXPECT_TRUE(out.close());  // a second close gives the same answer
    EXPECT_EQ(ScratchDir::read(dir.path("job.xml")), "new job");
    EXPECT_EQ(dir.listing(), "job.xml;");
}

TEST(FStream, ReplacedFileKeepsItsPermissions) {
    ScratchDir dir;
    ScratchDir::write(dir.path("job.xml"), "old");
    // Set with chmod because the mode of a newly written file depends on the umask.
    ASSERT_EQ(chmod(dir.path("job.xml").c_str(), 0640), 0);
    {
        FStream out(dir.wpath("job.xml"));
        out.write(L"new");
        ASSERT_TRUE(out.close());
    }
    struct stat st {};
    ASSERT_EQ(stat(dir.path("job.xml").c_str(), &st), 0);
    // The mask drops the file type bits; a regular file would otherwise read 0100640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(FStream, LinkedTargetReplacesTheFileBehindTheLink) {
    ScratchDir dir;
    ScratchDir::write(dir.path("real.xml"), "old");
    // The link text is relative and resolves against the folder that holds the link.
    std::filesystem::create_symlink("real.xml", dir.path("job.xml"));
    {
        FStream out(dir.wpath("job.xml"));
        out.write(L"new");
        ASSERT_TRUE(out.close());
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path("job.xml")));
    EXPECT_EQ(ScratchDir::read(dir.path("real.xml")), "new");
    EXPECT_EQ(dir.listing(), "job.xml;real.xml;");
}

TEST(FStream, DestructorSavesACompleteDocument) {
    ScratchDir dir;
    ScratchDir::write(dir.path("job.xml"), "old");
    {
        FStream out(dir.wpath("job.xml"));
        out.write(L"<LandXML></LandXML>");
    }
    // No close() was called: leaving the block ran the destructor, which did the saving.
    EXPECT_EQ(ScratchDir::read(dir.path("job.xml")), "<LandXML></LandXML>");
    EXPECT_EQ(dir.listing(), "job.xml;");
}

TEST(FStream, DocumentCutShortByAnExceptionIsThrownAway) {
    ScratchDir dir;
    ScratchDir::write(dir.path("job.xml"), "old");
    try {
        // The stream is declared inside the try block so that it is destroyed by stack unwinding,
        // the case its destructor has to tell from a normal end of scope.
        FStream out(dir.wpath("job.xml"));
        out.write(L"<LandXML><Units>");
        throw std::runtime_error("writer failed half-way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ScratchDir::read(dir.path("job.xml")), "old");
    EXPECT_EQ(dir.listing(), "job.xml;");
}

TEST(FStream, StreamThatCannotBeCreatedReportsItAndCreatesNothing) {
    ScratchDir dir;
    FStream out(dir.wpath("no/such/folder/job.xml"));
    EXPECT_FALSE(out.good());
    // Writing to a stream that failed to open must be harmless, since callers may look at the
    // result only when they close.
    out.write(L"text");
    EXPECT_FALSE(out.close());
    EXPECT_EQ(dir.listing(), "");

    FStream none(nullptr);
    EXPECT_FALSE(none.close());
    FStream empty(L"");
    EXPECT_FALSE(empty.close());
}

TEST(FStream, TargetThatIsAFolderIsNotReplaced) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path("job.xml"));
    FStream out(dir.wpath("job.xml"));
    EXPECT_FALSE(out.good());
    EXPECT_FALSE(out.close());
    EXPECT_TRUE(std::filesystem::is_directory(dir.path("job.xml")));
}

// Lowers the file-size limit so that writes fail as on a full medium, and
// restores it afterwards.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // Ignored before the limit is lowered: the default action of SIGXFSZ ends the process,
        // while with the signal ignored the write just returns an error.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = m_old;
        // Only the soft limit changes. The hard limit stays, so an unprivileged process may raise
        // the soft one again.
        lower.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    // Undoes the constructor in reverse, so the old signal handler comes back only after the old
    // limit is in force.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

TEST(FStream, FailedWriteLeavesThePreviousFileIntact) {
    ScratchDir dir;
    ScratchDir::write(dir.path("job.xml"), "<LandXML>the previous job</LandXML>");
    // Both flags start with the value the test does not expect, so the checks below pass only if
    // the block really assigned them.
    bool closed = true;
    bool goodAfterWriting = true;
    {
        // Declared before the stream and so destroyed after it; the stream's clean-up still runs
        // under the limit.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        FStream out(dir.wpath("job.xml"));
        ASSERT_TRUE(out.good());
        const std::wstring block(1000, L'x');
        // 200 blocks of 1000 characters make 200,000 bytes against a limit of 4096, so good()
        // turns false while writing, before close() is called.
        for (int i = 0; i < 200; ++i) out.write(block.c_str());
        goodAfterWriting = out.good();
        closed = out.close();
    }
    EXPECT_FALSE(goodAfterWriting);
    EXPECT_FALSE(closed);
    EXPECT_EQ(ScratchDir::read(dir.path("job.xml")), "<LandXML>the previous job</LandXML>");
    EXPECT_EQ(dir.listing(), "job.xml;");
}

TEST(FStream, FailedRenameIsReportedAndCleansUp) {
    ScratchDir dir;
    FStream out(dir.wpath("job.xml"));
    ASSERT_TRUE(out.good());
    out.write(L"new");
    // Something else takes the name meanwhile: a non-empty folder cannot be
    // replaced by a file.
    std::filesystem::create_directories(dir.path("job.xml/inside"));
    EXPECT_FALSE(out.close());
    EXPECT_FALSE(out.good());
    EXPECT_EQ(dir.listing(), "job.xml;");
}

TEST(XmlEscape, ReservedAndUnrepresentableCharacters) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    // An ampersand is escaped even where it already begins an entity, so "&amp;" gains a second
    // "amp;". Tab and line breaks become numeric references because a parser would turn the raw
    // characters into spaces inside an attribute. Control characters such as 0x07 and the
    // noncharacters U+FFFE and U+FFFF are dropped, as XML 1.0 does not allow them.
    const Case cases[] = {
        {L"", L""},
        {L"plain text 12.5", L"plain text 12.5"},
        {L"Smith & Sons", L"Smith &amp; Sons"},
        {L"a<b>c", L"a&lt;b&gt;c"},
        {L"6\" pipe", L"6&quot; pipe"},
        {L"O'Brien", L"O&apos;Brien"},
        {L"&amp;", L"&amp;amp;"},
        {L"line1\nline2\r\tend", L"line1&#10;line2&#13;&#9;end"},
        {L"bell\x07 nul-free\x1f", L"bell nul-free"},
        {L"caf\u00e9 \u00b0 \U0001F600", L"caf\u00e9 \u00b0 \U0001F600"},
        {L"\xfffe\xffff ok", L" ok"},
    };
    for (const Case& c : cases) EXPECT_EQ(xmlEscape(c.in), CString(c.out)) << CString(c.in).ToUtf8();
    EXPECT_EQ(xmlEscape(nullptr), CString(L""));
    // Surrogates and values beyond Unicode have no place in XML.
    std::wstring bad = L"a";
    // Appended through casts because a universal character name in a literal may not denote a
    // surrogate or a value above 0x10FFFF. The second value needs a wchar_t wider than 16 bits.
    bad += static_cast<wchar_t>(0xD800);
    bad += static_cast<wchar_t>(0x110000);
    bad += L"b";
    EXPECT_EQ(xmlEscape(bad.c_str()), CString(L"ab"));
}

}  // namespace
