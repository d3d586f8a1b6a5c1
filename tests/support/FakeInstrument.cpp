/*
 * Plays the far end of a serial line or TCP connection on a background thread, driven by a script
 * and by reply rules. Test threads only change shared state under one mutex and write to an
 * eventfd; the serving loop then wakes from its poll, flushes queued output, runs the script as
 * far as it can go and polls again. Incoming bytes are logged, cut into lines and matched against
 * the rules, whose replies join the same output queue as scripted ones. Waiting methods sleep on a
 * condition variable that the serving thread signals as it makes progress.
 */
#include "FakeInstrument.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "os/serial.h"

namespace kvtest {

namespace {

// Steady time, so a change of the system's clock neither stretches nor cuts a scripted pause.
long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Takes the descriptor by reference and leaves -1 behind. The other methods read -1 as "not open",
// and a second call on the same member does nothing.
void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

}  // namespace

// Each early return leaves m_ready false and no thread started; the destructor copes with such a
// half-built object. The thread starts last because it uses the descriptors set up here.
FakeInstrument::FakeInstrument(Transport transport, int comPort) : m_transport(transport), m_comPort(comPort)
{
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0)
        return;
    if (transport == Transport::Pty) {
        if (::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0)
            return;
        // Raw from the start, so nothing the fake sends is echoed or changed
        // before the link sets the line up. The fake keeps its slave end open
        // (and never reads it) so the master sees no hang-up between the
        // link's opens.
        termios t{};
        ::tcgetattr(m_slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(m_slave, TCSANOW, &t);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
        ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
        const char* name = ::ptsname(m_master);
        if (!name)
            return;
        m_devicePath = name;
        kv::os::set_com_device(comPort, m_devicePath);
    } else {
        // Non-blocking because Serve accepts while it holds the mutex: a client that has gone
        // again by then must not stall it there.
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_listener < 0)
            return;
        // Its connections may still hold the port when it listens again.
        const int on = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose a free port; getsockname then writes the chosen one into
        // the same structure. It is kept in m_tcpPort so that Listen can reopen on it.
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_tcpPort = ntohs(address.sin_port);
    }
    m_ready = true;
    m_thread = std::thread([this] { Serve(); });
}

FakeInstrument::~FakeInstrument()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    // Serve may be in a poll with no timeout, so the flag alone would not end it. The mutex is
    // free again before the join, as Serve needs it to read the flag.
    Wake();
    if (m_thread.joinable())
        m_thread.join();
    if (m_transport == Transport::Pty && !m_devicePath.empty())
        kv::os::set_com_device(m_comPort, "");
    // The thread has ended by now, so the descriptors can be closed without the lock.
    CloseLink();
    CloseFd(m_listener);
    CloseFd(m_wake);
}

void FakeInstrument::Wake()
{
    if (m_wake < 0)
        return;
    // An eventfd takes writes of eight bytes. Several wakes before the next read add up in one
    // counter, so a single read clears them. No lock is taken here, so callers may hold the mutex.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
}

FakeInstrument& FakeInstrument::Add(Step step)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_steps.push_back(std::move(step));
    }
    Wake();
    return *this;
}

FakeInstrument& FakeInstrument::Expect(const std::string& bytes) { return Add({Step::Expect, bytes, 0}); }
FakeInstrument& FakeInstrument::Reply(const std::string& bytes) { return Add({Step::Reply, bytes, 0}); }
FakeInstrument& FakeInstrument::Pause(int ms) { return Add({Step::Pause, {}, ms}); }
FakeInstrument& FakeInstrument::Hold(const std::string& gate) { return Add({Step::Hold, gate, 0}); }
FakeInstrument& FakeInstrument::HangUp() { return Add({Step::HangUp, {}, 0}); }

FakeInstrument& FakeInstrument::ReplyInChunks(const std::string& bytes, size_t chunk, int pauseMs)
{
    // A chunk of 0 would never advance the loop. With "ABCDE" and a chunk of 2 the steps are AB,
    // pause, CD, pause, E; empty bytes add no step.
    if (chunk == 0)
        chunk = 1;
    for (size_t at = 0; at < bytes.size(); at += chunk) {
        if (at > 0)
            Pause(pauseMs);
        Reply(bytes.substr(at, chunk));
    }
    return *this;
}

void FakeInstrument::Release(const std::string& gate)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A gate stays released: a Hold reached later, or a second Hold of the same name, passes
        // at once.
        m_released.insert(gate);
    }
    Wake();
}

bool FakeInstrument::WaitScriptDone(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // An empty script counts as done. Steps added later make the condition false again until they
    // have run.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return m_nextStep == m_steps.size(); });
}

void FakeInstrument::Answer(int call, const std::string& reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies[call] = reply;
    // Takes back an earlier Silence or AnswerUnaccepted for this call, so WillNotAnswer turns
    // false for it.
    m_unanswered.erase(call);
}

void FakeInstrument::AnswerUnaccepted(int call, const std::string& reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies[call] = reply;
    m_unanswered.insert(call);
}

void FakeInstrument::AnswerLine(const std::string& request, const std::string& reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lineReplies[request] = reply;
    m_unansweredLines.erase(request);
}

void FakeInstrument::AnswerLineUnaccepted(const std::string& request, const std::string& reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lineReplies[request] = reply;
    m_unansweredLines.insert(request);
}

void FakeInstrument::Silence(int call)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the rule for the call goes; an AnswerLine rule for an exact line of this call still
    // replies.
    m_replies.erase(call);
    m_unanswered.insert(call);
}

bool FakeInstrument::WillNotAnswer(const std::string& request)
{
    // "%R1Q,<call>,..."
    if (request.compare(0, 5, "%R1Q,") != 0)
        return false;
    const int call = std::atoi(request.c_str() + 5);
    std::lock_guard<std::mutex> lock(m_mutex);
    // An exact line's rule decides before its call's, in the same order as Receive. A line given
    // by AnswerLine is therefore reported as answered even if its call was silenced.
    if (m_lineReplies.count(request))
        return m_unansweredLines.count(request) != 0;
    return m_unanswered.count(call) != 0;
}

void FakeInstrument::Unlist(int call)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_unlisted.insert(call);
}

std::vector<std::string> FakeInstrument::Requests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void FakeInstrument::ClearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

void FakeInstrument::Send(const std::string& bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only queued here; the serving thread writes it, behind whatever is already waiting.
        m_outbox += bytes;
    }
    Wake();
}

std::string FakeInstrument::Received()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

bool FakeInstrument::WaitReceived(const std::string& what, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Searches everything since the start, so bytes that came before this call count too.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_received.find(what) != std::string::npos; });
}

bool FakeInstrument::WaitConnected(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Only TCP sets m_connection; with a terminal this waits out the time and returns false.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_connection >= 0; });
}

// Called with the lock held.
void FakeInstrument::Receive(const char* bytes, size_t n)
{
    m_received.append(bytes, n);
    for (size_t i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\r')
            continue;
        if (c != '\n') {
            m_line.push_back(c);
            continue;
        }
        // "%R1Q,17,0:" gives call 17, as atoi stops at the comma. A line without the prefix gets
        // -1 and is still recorded and matched against the exact rules.
        const int call = m_line.compare(0, 5, "%R1Q,") == 0 ? std::atoi(m_line.c_str() + 5) : -1;
        if (!m_unlisted.count(call))
            m_requests.push_back(m_line);
        const auto exact = m_lineReplies.find(m_line);
        const auto byCall = m_replies.find(call);
        if (exact != m_lineReplies.end())
            m_outbox += exact->second + "\r\n";
        else if (byCall != m_replies.end())
            m_outbox += byCall->second + "\r\n";
        // Cleared only at a line feed, so a request split over several reads is joined before it
        // is matched.
        m_line.clear();
    }
}

// Called with the lock held: as much of the outbox as the link takes now.
void FakeInstrument::Flush()
{
    // With no link open the outbox is kept, and it goes out once a TCP client connects.
    const int fd = m_transport == Transport::Pty ? m_master : m_connection;
    while (fd >= 0 && !m_outbox.empty()) {
        const ssize_t n = ::send(fd, m_outbox.data(), m_outbox.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        // A terminal is not a socket, so send refuses it and plain write takes over. For sockets,
        // send with MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE in the test program.
        if (n < 0 && errno == ENOTSOCK) {
            const ssize_t w = ::write(fd, m_outbox.data(), m_outbox.size());
            if (w <= 0)
                return;
            m_outbox.erase(0, static_cast<size_t>(w));
            continue;
        }
        // What the link did not take stays queued; Serve then polls for room to write and comes
        // back here.
        if (n <= 0)
            return;
        m_outbox.erase(0, static_cast<size_t>(n));
    }
}

void FakeInstrument::CloseLink()
{
    CloseFd(m_connection);
    CloseFd(m_master);
    CloseFd(m_slave);
}

// Called with the lock held.
int FakeInstrument::RunSteps()
{
    // Runs on through the steps until one has to wait. That step stays current and is tried again
    // on the next pass of Serve.
    while (m_nextStep < m_steps.size()) {
        Step& step = m_steps[m_nextStep];
        switch (step.kind) {
        case Step::Expect: {
            const size_t at = m_received.find(step.bytes, m_cursor);
            if (at == std::string::npos)
                return -1;
            // The next Expect searches after this match. With "abcabc" received, a first Expect of
            // "abc" moves the cursor to 3 and a second matches there and moves it to 6.
            m_cursor = at + step.bytes.size();
            break;
        }
        case Step::Reply:
            m_outbox += step.bytes;
            Flush();
            break;
        case Step::Pause: {
            const long long now = NowMs();
            // The end is fixed when the pause is first reached, so wake-ups in between do not
            // restart it. A pause of 50 begun at 1000 ends at 1050; woken at 1020, it returns 30
            // as the poll timeout.
            if (m_pauseUntil < 0)
                m_pauseUntil = now + step.ms;
            if (now < m_pauseUntil)
                return static_cast<int>(m_pauseUntil - now);
            m_pauseUntil = -1;
            break;
        }
        case Step::Hold:
            if (!m_released.count(step.bytes))
                return -1;
            break;
        case Step::HangUp:
            Flush();
            // Bytes still queued would be lost by closing. The non-empty outbox makes Serve poll
            // for writing, which leads back to this step.
            if (!m_outbox.empty())
                return -1;
            if (m_transport == Transport::Pty) {
                kv::os::set_com_device(m_comPort, "");
                CloseFd(m_master);
                CloseFd(m_slave);
            } else {
                CloseFd(m_connection);
            }
            break;
        }
        ++m_nextStep;
        m_changed.notify_all();
    }
    return -1;
}

bool FakeInstrument::StopListening()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_listening = false;
    Wake();
    // The wait gives up the mutex, which lets the serving thread close the listener. A connection
    // already accepted stays open.
    return m_changed.wait_for(lock, std::chrono::milliseconds(kGenerousMs), [this] { return m_listener < 0; });
}

bool FakeInstrument::Listen()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_listening = true;
    // Forgets an earlier failure, so Serve tries once more; a new failure ends the wait early
    // instead of using up the time limit.
    m_listenFailed = false;
    Wake();
    return m_changed.wait_for(lock, std::chrono::milliseconds(kGenerousMs),
                              [this] { return m_listener >= 0 || m_listenFailed; }) &&
           m_listener >= 0;
}

void FakeInstrument::Serve()
{
    while (true) {
        pollfd fds[3];
        nfds_t count = 0;
        int timeout = -1;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
            // The listener changes only here, never under a poll.
            if (m_transport == Transport::Tcp && !m_listening && m_listener >= 0) {
                CloseFd(m_listener);
                m_changed.notify_all();
            } else if (m_transport == Transport::Tcp && m_listening && m_listener < 0 && !m_listenFailed) {
                m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
                const int on = 1;
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                address.sin_port = htons(static_cast<uint16_t>(m_tcpPort));
                if (m_listener < 0 || ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
                    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                    ::listen(m_listener, 4) != 0) {
                    CloseFd(m_listener);
                    // Stops Serve from trying again on each pass; the next Listen clears it.
                    m_listenFailed = true;
                }
                m_changed.notify_all();
            }
            // Older output goes first, then the steps, whose result becomes the poll timeout: -1
            // waits for an event, a number wakes the loop when a pause ends.
            Flush();
            timeout = RunSteps();
            fds[count++] = {m_wake, POLLIN, 0};
            const int link = m_transport == Transport::Pty ? m_master : m_connection;
            // Writability is asked for only while bytes are queued; otherwise a link with room
            // would end each poll at once and the loop would spin.
            if (link >= 0)
                fds[count++] = {link, static_cast<short>(POLLIN | (m_outbox.empty() ? 0 : POLLOUT)), 0};
            if (m_listener >= 0)
                fds[count++] = {m_listener, POLLIN, 0};
        }
        // Polls without the mutex, so tests can add steps or rules meanwhile. A wake sent just
        // before the poll is not lost, as the eventfd stays readable until read.
        const int r = ::poll(fds, count, timeout);
        if (r < 0 && errno != EINTR)
            return;
        // A timeout means a pause is over; the next pass runs the steps that follow it.
        if (r <= 0)
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (nfds_t i = 0; i < count; ++i) {
            if (!fds[i].revents)
                continue;
            if (fds[i].fd == m_wake) {
                uint64_t value = 0;
                // Reading sets the counter back to zero; left unread, it would end each later poll
                // immediately.
                [[maybe_unused]] const ssize_t n = ::read(m_wake, &value, sizeof value);
            } else if (fds[i].fd == m_listener) {
                const int accepted = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (accepted >= 0) {
                    // A new client replaces the old one. The link comes before the listener in the
                    // array, so the old connection's pending bytes get a read first in this round.
                    CloseFd(m_connection);
                    m_connection = accepted;
                    m_changed.notify_all();
                }
            } else {
                char buffer[4096];
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    // Replies are only queued by this call; the flush at the top of the next pass
                    // sends them.
                    Receive(buffer, static_cast<size_t>(n));
                    m_changed.notify_all();
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    // The link closed its end: a connection is gone; a
                    // terminal cannot report this while the fake holds its
                    // slave end.
                    if (fds[i].fd == m_connection)
                        CloseFd(m_connection);
                }
            }
        }
    }
}

}  // namespace kvtest
