#pragma once
// Servers of our own for the update tests, always on 127.0.0.1 and a port the system picks:
// cpp-httplib's server for well-behaved replies, and a raw socket server whose every connection
// runs a script of ours (silence, endless bodies, malformed headers).

#include <httplib.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace TestSupport
{

constexpr const char* kLoopback = "127.0.0.1";

class LoopbackServer
{
public:
    explicit LoopbackServer(std::function<void(httplib::Server&)> routes)
    {
        routes(server_);
        // Recorded before the reply goes out, so a client that has its answer sees the record.
        server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            std::lock_guard<std::mutex> guard(lock_);
            targets_.push_back(request.target);
            return httplib::Server::HandlerResponse::Unhandled;
        });
        port_ = server_.bind_to_any_port(kLoopback);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer()
    {
        server_.stop();
        thread_.join();
    }

    int port() const { return port_; }
    std::string hostAndPort() const { return std::string(kLoopback) + ":" + std::to_string(port_); }
    // Raw request targets in arrival order.
    std::vector<std::string> targets()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return targets_;
    }

private:
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    std::mutex lock_;
    std::vector<std::string> targets_;
};

// Each accepted connection runs script(fd, stopping) on its own thread; the script should end
// soon after stopping() turns true.
class RawServer
{
public:
    using Script = std::function<void(int fd, const std::function<bool()>& stopping)>;

    explicit RawServer(Script script) : script_(std::move(script))
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(listener_, 8), 0);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~RawServer()
    {
        stop_.store(true);
        acceptor_.join();
        for (auto& t : connections_) t.join();
        close(listener_);
    }

    int port() const { return port_; }
    std::string hostAndPort() const { return std::string(kLoopback) + ":" + std::to_string(port_); }
    int accepted() const { return accepted_.load(); }
    // What the last connection sent before the script began answering (the request head).
    std::string lastRequest()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return lastRequest_;
    }

    // Reads the request head (up to the empty line) so the script answers after it.
    std::string readRequest(int fd)
    {
        std::string head;
        char c;
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536)
        {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
            {
                if (stop_.load()) break;
                continue;
            }
            if (read(fd, &c, 1) != 1) break;
            head += c;
        }
        std::lock_guard<std::mutex> guard(lock_);
        lastRequest_ = head;
        return head;
    }

    // Sends everything unless the peer has gone; false then.
    static bool sendAll(int fd, const std::string& data)
    {
        size_t at = 0;
        while (at < data.size())
        {
            ssize_t n = send(fd, data.data() + at, data.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return false;
            at += size_t(n);
        }
        return true;
    }

private:
    void acceptLoop()
    {
        while (!stop_.load())
        {
            pollfd p{listener_, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            ++accepted_;
            connections_.emplace_back([this, fd] {
                readRequest(fd);
                script_(fd, [this] { return stop_.load(); });
                close(fd);
            });
        }
    }

    Script script_;
    int listener_ = -1;
    int port_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::thread acceptor_;
    std::vector<std::thread> connections_;
    std::mutex lock_;
    std::string lastRequest_;
};

// A body of the given size that is not just one repeated byte.
inline std::string patternBody(size_t size)
{
    std::string body(size, '\0');
    uint32_t x = 2463534242u;
    for (auto& c : body)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return body;
}

} // namespace TestSupport
