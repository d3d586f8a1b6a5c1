#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "os/winsock.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every test talks to itself on 127.0.0.1 only.
class SocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        ASSERT_NE(listener, INVALID_SOCKET);
        sockaddr_in a = loopback(0);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t len = sizeof a;
        ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);
        port = ntohs(a.sin_port);
    }
    void TearDown() override {
        for (SOCKET s : opened) closesocket(s);
        closesocket(listener);
        WSACleanup();
        kv::os::set_connect_timeout(20000);
    }
    static sockaddr_in loopback(unsigned short p) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(p);
        a.sin_addr.s_addr = inet_addr("127.0.0.1");
        return a;
    }
    SOCKET client() {
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        opened.push_back(s);
        return s;
    }
    int connect_to(SOCKET s, unsigned short p) {
        sockaddr_in a = loopback(p);
        return connect(s, reinterpret_cast<SOCKADDR*>(&a), sizeof a);
    }

    SOCKET listener = INVALID_SOCKET;
    unsigned short port = 0;
    std::vector<SOCKET> opened;
};

TEST_F(SocketTest, ConnectSendReceiveAndSelect) {
    ASSERT_EQ(listen(listener, 4), 0);
    SOCKET c = client();
    ASSERT_EQ(connect_to(c, port), 0) << WSAGetLastError();
    SOCKET server = accept(listener, nullptr, nullptr);
    ASSERT_NE(server, INVALID_SOCKET);
    opened.push_back(server);

    // select with a count of 0, as the callers write it: nothing to read yet.
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(c, &readable);
    timeval brief{0, 50000};
    EXPECT_EQ(select(0, &readable, nullptr, nullptr, &brief), 0);
    EXPECT_FALSE(FD_ISSET(c, &readable));

    ASSERT_EQ(send(server, "$GPGGA,1\r\n", 10, 0), 10);
    FD_ZERO(&readable);
    FD_SET(c, &readable);
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(c, &writable);
    timeval generous{60, 0};  // returns as soon as the bytes are in
    EXPECT_EQ(select(0, &readable, &writable, nullptr, &generous), 2);
    EXPECT_TRUE(FD_ISSET(c, &readable));
    EXPECT_TRUE(FD_ISSET(c, &writable));
    char buf[64];
    EXPECT_EQ(recv(c, buf, sizeof buf, 0), 10);
    EXPECT_EQ(std::string(buf, 10), "$GPGGA,1\r\n");

    // A receive time-out in milliseconds ends the wait with an error.
    DWORD ms = 100;
    ASSERT_EQ(setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms), 0);
    const auto start = Clock::now();
    EXPECT_EQ(recv(c, buf, sizeof buf, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(90));

    // The peer closing: a receive of 0, then writes fail without ending the process.
    closesocket(server);
    opened.pop_back();
    EXPECT_EQ(recv(c, buf, sizeof buf, 0), 0);
    // The first write may still go out; the peer's reset then fails the next.
    int result = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (result != SOCKET_ERROR && Clock::now() < deadline) {
        result = send(c, "x", 1, 0);
        if (result != SOCKET_ERROR) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(result, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
}

TEST_F(SocketTest, ConnectToAClosedPortIsRefused) {
    // The listener is bound and never listened: the port stays ours, so no
    // other test's listener can be given it, and a connect there is refused.
    SOCKET c = client();
    EXPECT_EQ(connect_to(c, port), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
}

TEST_F(SocketTest, ConnectGivesUpAfterItsTimeout) {
    // A listener that never accepts: once its queue is full the system drops
    // further connection requests, and a connect would wait for minutes.
    ASSERT_EQ(listen(listener, 0), 0);
    kv::os::set_connect_timeout(300);
    bool timedOut = false;
    for (int i = 0; i < 8 && !timedOut; ++i) {
        SOCKET c = client();
        const auto start = Clock::now();
        if (connect_to(c, port) == SOCKET_ERROR) {
            EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
            EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(290));
            timedOut = true;
        }
    }
    EXPECT_TRUE(timedOut);
    // The socket keeps its blocking mode.
    EXPECT_EQ(fcntl(opened.back(), F_GETFL) & O_NONBLOCK, 0);
}

TEST(SocketLayer, NamesResolveOnThisMachine) {
    const hostent* host = gethostbyname("localhost");
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->h_addrtype, AF_INET);
    in_addr first;
    std::memcpy(&first, host->h_addr_list[0], sizeof first);
    EXPECT_EQ(std::string(inet_ntoa(first)).rfind("127.", 0), 0u);
    EXPECT_EQ(inet_addr("127.0.0.1"), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(inet_addr("not an address"), INADDR_NONE);
}

TEST(SocketLayer, StartsAreCountedAndErrorsMapped) {
    WSADATA data;
    EXPECT_EQ(WSAStartup(MAKEWORD(3, 0), &data), WSAVERNOTSUPPORTED);
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);

    for (int code : {WSAECONNREFUSED, WSAETIMEDOUT, WSAEWOULDBLOCK, WSAECONNRESET, WSAENOTSOCK, 0}) {
        WSASetLastError(code);
        EXPECT_EQ(WSAGetLastError(), code);
    }
    EXPECT_EQ(closesocket(-1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

}  // namespace
