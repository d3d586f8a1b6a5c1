// The output file behind every toXml: takes wide text, writes it as UTF-8 and
// replaces the target only once the whole document has been written.
//
// The text goes to a new temporary file in the target's folder. close() flushes
// it to the storage medium and renames it over the target, so the target is
// always either the previous file or the complete new one. Every write is
// checked; after the first failure the stream writes nothing more, and close()
// throws the temporary file away and answers false, leaving the previous file
// as it was.
//
// The destructor closes a stream that was not closed explicitly, keeping the
// new file only when every write succeeded and the stream is not being
// destroyed by an exception unwinding the writer (a document cut short that
// way is thrown away). It cannot report the outcome: a writer that needs to
// know whether the file was saved calls close() and checks its answer.
//
// No XML declaration and no byte-order mark are written; text goes out as
// given (tags, names, numbers). Text that comes from the user goes through
// xmlEscape (the value writers do that).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/CString.h"

class FStream {
public:
    // path: the file to write ('/' or '\\' separators; folders that exist
    // in another letter case are found). A stream that cannot create
    // its temporary file (no folder, no permission, a read-only target) is
    // not good() from the start; its writes go nowhere and close() fails.
    explicit FStream(const wchar_t* path);
    virtual ~FStream();
    FStream(const FStream&) = delete;
    FStream& operator=(const FStream&) = delete;

    // Appends the text as UTF-8, without its terminating zero. A null text
    // writes nothing.
    void write(const wchar_t* text);
    // Appends bytes that are UTF-8 already (numbers, tags).
    void writeUtf8(std::string_view bytes);

    // False once creating the temporary file or any write has failed, and
    // after a close() that failed.
    bool good() const { return !m_failed; }

    // Finishes the file: writes what is buffered, syncs it, renames it over
    // the target and syncs the folder. True when the target now holds the
    // whole document; false (the target untouched, the temporary file
    // removed) otherwise. Later calls return the first answer.
    bool close();

    // Asked every few hundred writes whether to go on (a progress window
    // kept alive, its Cancel read): false stops the stream as a failed
    // write does, and close() then keeps nothing.
    void SetGoOn(std::function<bool()> goOn) { m_goOn = std::move(goOn); }
    // True once the go-on question answered false.
    bool stopped() const { return m_stopped; }
    // The items a writer has counted as written (a job's points), for the
    // go-on question to show how far the document has come.
    void countItem() { ++m_items; }
    std::size_t items() const { return m_items; }

    // The temporary file being written; empty once closed (for tests).
    const std::string& tempPath() const { return m_temp; }

private:
    bool Close(bool keep);
    bool Flush();
    // Whether a write may go on: not failed or closed, and the go-on
    // question, when its turn comes, not answered false.
    bool GoOn();
    void Discard();

    int m_fd = -1;
    std::string m_target;   // UTF-8 path
    std::string m_temp;     // UTF-8 path of the temporary file
    std::string m_buffer;   // UTF-8 bytes not yet written
    bool m_failed = false;
    bool m_closed = false;
    bool m_saved = false;
    int m_uncaught = 0;     // exceptions in flight at construction
    std::function<bool()> m_goOn;
    unsigned m_writes = 0;
    bool m_stopped = false;
    std::size_t m_items = 0;
};

// The text with the characters that XML reserves written as entities (&amp;
// &lt; &gt; &quot; &apos;), tab, line feed and carriage return as character
// references (so an attribute value keeps them when read back), and the
// characters XML 1.0 cannot carry at all (other control characters,
// surrogates, U+FFFE, U+FFFF, values above U+10FFFF) left out. Safe both in
// attribute values and in element text.
CString xmlEscape(const wchar_t* text);
