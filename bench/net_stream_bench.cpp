// Sending while a large frame arrives slowly: a TLS peer on loopback trickles a 16 MiB frame
// at 8 Mbit/s while the client sends a 243-byte packet every 20 ms. Prints the largest gap
// between those packets as the peer receives them (target: at most 40 ms).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "base/files.h"
#include "net/fingerprint.h"
#include "net/frame.h"
#include "net/net.h"
#include "net/post.h"
#include "tests/support/ssl_blocking.h"

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds from a to b, negative when b is earlier.
double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Self-signed with the given key and valid from an hour before to an hour after now.
X509* selfSigned(EVP_PKEY* key) {
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_sign(cert, key, EVP_sha256());
    return cert;
}


}  // namespace

int main() {
    // A directory per process id, so parallel runs keep apart; it is removed at the end.
    const std::filesystem::path home = std::filesystem::temp_directory_path() / ("pz-net-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home / "Parlenza");
    ::setenv("APPDATA", home.c_str(), 1);

    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* cert = selfSigned(key);
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION);
    SSL_CTX_use_certificate(ctx, cert);
    SSL_CTX_use_PrivateKey(ctx, key);

    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port in a is 0, so the system picks a free one, read back by getsockname; a failed bind
    // or listen ends the run with 1.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 4) != 0) return 1;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);
    writeFileAtomic(home / "Parlenza/known_server.txt",
                    "127.0.0.1:" + std::to_string(port) + " " + certFingerprint(cert) + "\n");

    // 1000 bytes per millisecond is 8,000,000 bits per second, so a frame of about 16.8 million
    // bytes takes about 16.8 s.
    constexpr double kBytesPerMs = 1000.0;  // 8 Mbit/s
    const std::string frame = encodePkt(Pkt("big").set("data", std::string(kMaxFrameBody - 64, 'b')));
    std::atomic<bool> trickling{false}, done{false};
    double worstGap = 0;
    int packets = 0;
    // worstGap and packets are written only by this thread and read by main only after join, which
    // orders the accesses.
    std::thread peer([&] {
        const int fd = ::accept(listener, nullptr, nullptr);
        SSL* ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            trickling = true;
            const auto t0 = Clock::now();
            Clock::time_point last{};
            for (size_t off = 0; off < frame.size();) {
                // Send what the rate allows by now, then take in what the client sent.
                const size_t due = std::min(frame.size(), size_t(msBetween(t0, Clock::now()) * kBytesPerMs));
                if (due > off) {
                    sslWriteAll(ssl, std::string_view(frame).substr(off, due - off));
                    off = due;
                }
                pollfd p{fd, POLLIN, 0};
                // SSL_pending comes first because records already decrypted inside the SSL object
                // leave nothing on the socket for poll to see; poll waits at most 2 ms, so sending
                // resumes soon when nothing arrives.
                while (SSL_pending(ssl) > 0 || ::poll(&p, 1, 2) > 0) {
                    unsigned char head[4];
                    if (!sslReadExact(ssl, reinterpret_cast<char*>(head), 4)) break;
                    std::string body(readBe32(head), '\0');
                    if (!sslReadExact(ssl, body.data(), body.size())) break;
                    const auto now = Clock::now();
                    auto pkt = decodePkt(body);
                    if (pkt && pkt->type == "tick") {
                        // The first tick only sets last; each later one widens the largest gap by
                        // its arrival time.
                        if (packets++ > 0) worstGap = std::max(worstGap, msBetween(last, now));
                        last = now;
                    }
                    p.revents = 0;
                }
            }
        }
        // Set even when the handshake fails, so the send loop in main ends.
        done = true;
        SSL_free(ssl);
        ::close(fd);
    });

    Net::setServer("127.0.0.1", port);
    Net::start();
    while (!trickling || Net::state() != Connected) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Pkt tick("tick");
    // An empty-pad tick is encoded to learn the overhead, so the padded tick encodes to 243 bytes;
    // tickSize is printed to show the result.
    tick.set("pad", std::string(243 - encodePkt(Pkt("tick").set("pad", "")).size(), 'x'));
    const size_t tickSize = encodePkt(tick).size();
    auto next = Clock::now();
    double lateness = 0;  // the sender's own oversleeping, which the gap includes
    // Deadlines are absolute and 20 ms apart, so one late wake does not shift later sends;
    // lateness keeps the worst oversleep.
    while (!done) {
        lateness = std::max(lateness, msBetween(next, Clock::now()));
        Net::send(tick);
        next += std::chrono::milliseconds(20);
        std::this_thread::sleep_until(next);
    }
    peer.join();
    Net::stop();
    std::printf("%d packets of %zu bytes while a %zu-byte frame arrived at 8 Mbit/s: largest gap %.1f ms (target <= 40); "
                "the sender itself woke up to %.1f ms late\n",
                packets, tickSize, frame.size(), worstGap, lateness);
    SSL_CTX_free(ctx);
    X509_free(cert);
    EVP_PKEY_free(key);
    ::close(listener);
    std::filesystem::remove_all(home);
    return 0;
}
