// Packet codec and frame reader throughput on typical traffic shapes.
#include "net/frame.h"
#include "net/pkt.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A chat message as the server relays it: ~1 KB frame, mostly text content.
Pkt messagePacket() {
    // Words are appended until the text reaches 900 characters, then trimmed to exactly 900.
    std::string content;
    const char* words[] = {"meeting ", "tomorrow ", "at ", "ten, ", "bring ", "the ", "notes ",
                           "and ", "coffee. "};
    for (size_t i = 0; content.size() < 900; ++i) content += words[i % 9];
    content.resize(900);
    Pkt p("msg");
    // Fixed values, so every run encodes the same bytes.
    p.set("mid", int64_t(918273645546372819))
        .set("cid", int64_t(4411))
        .set("uid", int64_t(10027))
        .set("content", content)
        .set("ts", int64_t(1718000000123))
        .set("nonce", "5f2c9a7e1b3d4c6a8e0f1a2b3c4d5e6f")
        .set("kind", "text")
        .set("reply", int64_t(0));
    return p;
}

// A channel member list: 100 records of seven fields.
Pkt memberListPacket() {
    Pkt p("members");
    // Each record maps seven field names to string values; numbers are stored as decimal text.
    p.records.resize(100);
    for (int i = 0; i < 100; ++i) {
        auto& r = p.records[i];
        r["uid"] = std::to_string(10000 + i);
        r["name"] = std::string("user").append(std::to_string(i));
        r["display"] = std::string("Member Number ").append(std::to_string(i));
        r["role"] = i == 0 ? "owner" : (i < 5 ? "admin" : "member");
        // Join times one day (86,400,000 ms) apart, e.g. record 2 is 1700172800000.
        r["joined"] = std::to_string(1700000000000 + i * 86400000LL);
        r["status"] = i % 3 ? "online" : "away";
        r["avatar"] = std::string("a").append(std::to_string(i * 7919));
    }
    return p;
}

// Every iteration encodes the same packet, so the size from the last one serves for all; bytes
// processed is iterations times frame size, and frame_bytes shows the size itself.
void encodeBench(benchmark::State& state, const Pkt& p) {
    size_t bytes = 0;
    for (auto _ : state) {
        std::string frame = encodePkt(p);
        bytes = frame.size();
        benchmark::DoNotOptimize(frame);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.SetItemsProcessed(state.iterations());
    state.counters["frame_bytes"] = double(bytes);
}

void decodeBench(benchmark::State& state, const Pkt& p) {
    // substr(4) drops the 4-byte length prefix, since decodePkt is given the body alone.
    const std::string body = encodePkt(p).substr(4);
    for (auto _ : state) {
        auto decoded = decodePkt(body);
        if (!decoded) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
    state.SetItemsProcessed(state.iterations());
}

// Each benchmark builds its packet before encodeBench or decodeBench starts the timed loop.
void BM_EncodeMessage(benchmark::State& state) { encodeBench(state, messagePacket()); }
void BM_DecodeMessage(benchmark::State& state) { decodeBench(state, messagePacket()); }
void BM_EncodeMemberList(benchmark::State& state) { encodeBench(state, memberListPacket()); }
void BM_DecodeMemberList(benchmark::State& state) { decodeBench(state, memberListPacket()); }

// Many small frames (pings, acks, typing notices) read in pieces of state.range(0) bytes, as a
// non-blocking socket would hand them over. Items are frames.
void BM_FrameReaderStream(benchmark::State& state) {
    std::string stream;
    size_t frames = 0;
    // 2000 frames cycling ping, ack and typing, counted as they are built so each pass can check
    // how many came out.
    for (int i = 0; i < 2000; ++i, ++frames) {
        switch (i % 3) {
            case 0: stream += encodePkt(Pkt("ping")); break;
            case 1: stream += encodePkt(Pkt("ack").set("mid", int64_t(100000 + i))); break;
            default:
                stream += encodePkt(Pkt("typing").set("cid", int64_t(4411)).set("uid", int64_t(i)));
        }
    }
    const size_t chunk = size_t(state.range(0));
    for (auto _ : state) {
        FrameReader reader;
        size_t got = 0;
        // at advances by chunk; the last piece may be shorter, since substr stops at the end of
        // the stream.
        for (size_t at = 0; at < stream.size(); at += chunk) {
            std::string_view in = std::string_view(stream).substr(at, chunk);
            // feed is called until the piece is empty; one piece can hold several frames, and with
            // small pieces one frame spans several.
            while (!in.empty()) {
                if (reader.feed(in) == FrameReader::Result::Frame) {
                    benchmark::DoNotOptimize(reader.body().data());
                    ++got;
                }
            }
        }
        // Each pass must yield all 2000 frames, or the run is marked as failed.
        if (got != frames) state.SkipWithError("frame count mismatch");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(frames));
}

}  // namespace

BENCHMARK(BM_EncodeMessage);
BENCHMARK(BM_DecodeMessage);
BENCHMARK(BM_EncodeMemberList);
BENCHMARK(BM_DecodeMemberList);
// 16-byte pieces split nearly every frame, 1460 is a common TCP segment payload on Ethernet, and
// 65536 hands over large blocks at once.
BENCHMARK(BM_FrameReaderStream)->Arg(16)->Arg(1460)->Arg(65536);

BENCHMARK_MAIN();
