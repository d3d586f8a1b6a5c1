// A scripted instrument for the instrument tests: the far end of a
// pseudo-terminal standing in on "COMn:", or a loopback TCP listener on a free
// port. It records every byte it receives, answers request lines by rules the
// test gives, and runs a script of steps (expect bytes, reply whole or in
// chunks, pause, hold until the test releases it, hang up) on its own thread,
// which the destructor stops and joins.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kvtest {

// Reply times the tests give a driver, in milliseconds. The fake answers at
// once, but a loaded machine may take seconds to run its thread, so a request
// the test expects answered gets a generous time. A short time only where
// every request of the operation goes unanswered: nothing then races it.
constexpr unsigned long kReplyTimeAnswered = 20000;
constexpr unsigned long kReplyTimeSilent = 200;
// The longest a test waits for something the fake should see or do; only a
// failure ever takes this long.
constexpr int kGenerousMs = 60000;

class FakeInstrument;

// Gives a driver (T2) the generous reply time, and the short one for the
// requests this fake was told to leave unanswered. The fake must outlive the
// driver's use of it.
template <class Driver>
void UseReplyTimes(Driver& driver, FakeInstrument& fake);

class FakeInstrument {
public:
    enum class Transport { Pty, Tcp };

    // Pty: the terminal becomes "COMn:" (comPort) until the fake ends.
    // Tcp: a listener on 127.0.0.1 (Port()), taking one connection at a time.
    explicit FakeInstrument(Transport transport = Transport::Pty, int comPort = 1);
    ~FakeInstrument();
    FakeInstrument(const FakeInstrument&) = delete;
    FakeInstrument& operator=(const FakeInstrument&) = delete;

    // False when the terminal or listener could not be made.
    bool Ready() const { return m_ready; }
    int Port() const { return m_tcpPort; }
    int ComPort() const { return m_comPort; }
    // The terminal device the link opens.
    std::string DevicePath() const { return m_devicePath; }

    // Script steps, run in order. Expect waits until bytes have come after
    // what earlier Expects matched (anything before them is skipped).
    FakeInstrument& Expect(const std::string& bytes);
    FakeInstrument& Reply(const std::string& bytes);
    // The bytes in pieces of chunk bytes with a pause between them.
    FakeInstrument& ReplyInChunks(const std::string& bytes, size_t chunk, int pauseMs);
    // Real time: shapes how the bytes arrive, never decides a result.
    FakeInstrument& Pause(int ms);
    // Waits until the test calls Release(gate).
    FakeInstrument& Hold(const std::string& gate);
    // The pulled cable: the terminal or the connection closes once the
    // replies before it have gone out.
    FakeInstrument& HangUp();
    void Release(const std::string& gate);
    // True once every step has run; waits at most timeoutMs.
    bool WaitScriptDone(int timeoutMs = kGenerousMs);

    // Rules for request lines (their CR and LF removed). A Tessel request
    // "%R1Q,<call>,..." is answered with the reply of its call; an exact
    // line's reply comes first. A reply goes out followed by CR LF.
    void Answer(int call, const std::string& reply);
    void AnswerLine(const std::string& request, const std::string& reply);
    // Requests of this call go unanswered from now on (until Answer).
    void Silence(int call);
    // Requests of this call are answered with a reply the driver does not
    // take as the answer (a refusal or a reply it cannot read), so it waits
    // out its reply time as for silence.
    void AnswerUnaccepted(int call, const std::string& reply);
    void AnswerLineUnaccepted(const std::string& request, const std::string& reply);
    // True for a request line (CR and LF removed) whose call was silenced or
    // answered unaccepted: a driver may wait for it only briefly, as no
    // answer will race the wait (T2::SetReplyTimeoutOverride).
    bool WillNotAnswer(const std::string& request);
    // Requests of this call are answered by their rule but left out of
    // Requests(): a connected driver's status polls.
    void Unlist(int call);
    // Every request line received.
    std::vector<std::string> Requests();
    void ClearRequests();

    // Bytes to the link at once, as they are.
    void Send(const std::string& bytes);
    // Everything received so far.
    std::string Received();
    // Waits until what has been received contains what; false after
    // timeoutMs.
    bool WaitReceived(const std::string& what, int timeoutMs = kGenerousMs);
    // TCP: waits until a client is connected.
    bool WaitConnected(int timeoutMs = kGenerousMs);
    // TCP: the instrument's service stops taking connections (a connection
    // is then refused) and takes them again on the same port; each returns
    // once the listener is closed or open (false when it cannot listen).
    bool StopListening();
    bool Listen();

private:
    struct Step {
        enum Kind { Expect, Reply, Pause, Hold, HangUp } kind;
        std::string bytes;  // Expect, Reply; the gate of Hold
        int ms = 0;         // Pause
    };

    FakeInstrument& Add(Step step);
    void Wake();
    void Serve();
    void Receive(const char* bytes, size_t n);
    // Runs the steps that can run now; ms until a pause ends, or -1.
    int RunSteps();
    void Flush();
    void CloseLink();

    bool m_ready = false;
    Transport m_transport;
    int m_comPort = 0;
    int m_tcpPort = 0;
    std::string m_devicePath;
    int m_master = -1, m_slave = -1;  // the terminal's ends; the fake holds both
    int m_listener = -1, m_connection = -1;
    bool m_listening = true;  // the serving thread keeps the listener so
    bool m_listenFailed = false;
    int m_wake = -1;  // eventfd: steps, sends or the stop came
    bool m_stop = false;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_received;
    size_t m_cursor = 0;  // what Expect steps have matched
    std::string m_outbox;
    std::string m_line;
    std::vector<Step> m_steps;
    size_t m_nextStep = 0;
    long long m_pauseUntil = -1;  // steady clock, milliseconds
    std::set<std::string> m_released;
    std::map<int, std::string> m_replies;
    std::set<int> m_unlisted;
    std::set<int> m_unanswered;  // silenced or answered unaccepted
    std::set<std::string> m_unansweredLines;
    std::map<std::string, std::string> m_lineReplies;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

template <class Driver>
void UseReplyTimes(Driver& driver, FakeInstrument& fake)
{
    driver.SetReplyTimeoutOverride(
        kReplyTimeAnswered, [&fake](const std::string& request) { return fake.WillNotAnswer(request); },
        kReplyTimeSilent);
}

}  // namespace kvtest
