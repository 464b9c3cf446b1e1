// Downloads into memory and blob uploads: the bookkeeping behind every picture from the server.
#include <gtest/gtest.h>

#include "dispatch/dispatch.h"
#include "requests/file_transfer.h"

namespace {

struct Downloads : ::testing::Test {
    FileStore store;
    std::vector<Pkt> sent;
    // Each pair is the fid first and then the whole byte string handed to decode for it.
    std::vector<std::pair<std::string, std::string>> decoded;  // fid, bytes
    // Returned by the decode hook, so a test can clear it to make a complete download fail at
    // decoding.
    bool decodeOk = true;

    // Wires the store to recorders: each sent packet lands in `sent`, repaint does nothing, and
    // decode records its input and answers with decodeOk.
    void SetUp() override {
        store.send = [this](const Pkt& p) { sent.push_back(p); };
        store.repaint = [] {};
        store.decode = [this](const std::string& fid, const std::string& bytes) {
            decoded.emplace_back(fid, bytes);
            return decodeOk;
        };
    }

    // Builds a file_data packet where off is where the chunk should start, size is the total the
    // server announces and d is the chunk, e.g. data("f1", 4, 10, "efghij") completes a 10-byte
    // file after 4 bytes.
    static Pkt data(const std::string& fid, int64_t off, int64_t size, std::string d) {
        return Pkt("file_data").set("fid", fid).set("off", off).set("size", size).set("d", std::move(d));
    }
    // Flattens every sent packet to "fid@off" and fails the test if any of them is not a file_get,
    // so one comparison checks the whole request history.
    std::vector<std::string> gets() const {
        std::vector<std::string> out;
        for (const Pkt& p : sent) {
            EXPECT_EQ(p.type, "file_get");
            out.push_back(p.get("fid") + "@" + p.get("off"));
        }
        return out;
    }
    // at() throws for an unknown fid, so reading an entry that was never created fails loudly
    // instead of inserting a default one.
    const FileEntry& entry(const std::string& fid) { return store.entries.at(fid); }
};

TEST_F(Downloads, ChunksInOrderMakeAReadyPictureAndLateOnesAreDropped) {
    // An empty fid gives null and sends nothing.
    EXPECT_EQ(requestImage(store, ""), nullptr);
    EXPECT_TRUE(sent.empty());
    ASSERT_NE(requestImage(store, "f1"), nullptr);
    EXPECT_EQ(entry("f1").state, FileDownloading);

    // The first chunk starts at the entry's received count of 0, so it is taken and received
    // becomes 4 of the announced 10.
    onFileData(store, data("f1", 0, 10, "abcd"));
    onFileData(store, data("f1", 0, 10, "abcd"));   // duplicate: off is no longer 0
    onFileData(store, data("f1", 8, 10, "zz"));     // out of order
    onFileData(store, data("nobody", 0, 4, "xxxx"));  // never asked for
    // Only the first chunk counted: the duplicate, the gap at 8 and the unknown fid all left
    // received at 4.
    EXPECT_EQ(entry("f1").received, 4);
    // Offset 4 equals received, and 4 + 6 reaches the announced 10, so the entry turns ready.
    onFileData(store, data("f1", 4, 10, "efghij"));
    // One file_get per accepted chunk boundary: the first at 0, the next from the new received
    // count 4, and none after the file was complete.
    EXPECT_EQ(gets(), (std::vector<std::string>{"f1@0", "f1@4"}));
    EXPECT_EQ(entry("f1").state, FileReady);
    EXPECT_EQ(entry("f1").bytes, "abcdefghij");
    // Decode runs once, on the assembled file and not on the chunks.
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].second, "abcdefghij");

    // A ready entry is not asked for again.
    requestImage(store, "f1");
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(Downloads, FailuresAreFinalAndFreeTheBytes) {
    const struct {
        const char* name;
        std::vector<Pkt> answers;
    } cases[] = {
        {"empty chunk before the announced size", {data("f", 0, 100, "abc"), data("f", 3, 100, "")}},
        {"file_err", {data("f", 0, 100, "abc"), Pkt("file_err").set("fid", "f")}},
        {"over 10 MiB announced", {data("f", 0, kMaxMemoryDownload + 1, "abc")}},
    };
    for (const auto& c : cases) {
        // Clearing the entries gives each case a fresh "f", so one case's final state cannot leak
        // into the next.
        store.entries.clear();
        sent.clear();
        decoded.clear();
        requestImage(store, "f");
        for (const Pkt& p : c.answers) {
            // file_err packets go to onFileErr and all others to onFileData.
            if (p.type == "file_err") onFileErr(store, p);
            else onFileData(store, p);
        }
        // Every case ends FileFailed with its partial bytes released and nothing passed to decode.
        EXPECT_EQ(entry("f").state, FileFailed) << c.name;
        EXPECT_TRUE(entry("f").bytes.empty()) << c.name;
        EXPECT_TRUE(decoded.empty()) << c.name << ": no cut picture reaches the decoder";
        requestImage(store, "f");  // failed entries are not retried
        EXPECT_EQ(entry("f").state, FileFailed) << c.name;
    }

    // Undecodable bytes.
    store.entries.clear();
    // With decode refusing, even a complete 3-byte file ends FileFailed, so completion alone is
    // not success.
    decodeOk = false;
    requestImage(store, "g");
    onFileData(store, data("g", 0, 3, "xyz"));
    EXPECT_EQ(entry("g").state, FileFailed);
}

TEST_F(Downloads, ElevenMebibytesFailWithoutGrowth) {
    // The server claims 11 MiB and sends 256 KiB chunks; the buffer only ever holds what came.
    const int64_t claimed = int64_t(11) << 20;
    // 256 << 10 is 262144 bytes; forty such chunks make the 10 MiB the later block treats as
    // allowed.
    const std::string chunk(256 << 10, 'x');
    requestImage(store, "big");
    // An announced size over kMaxMemoryDownload fails the entry on its first chunk.
    onFileData(store, data("big", 0, claimed, chunk));
    EXPECT_EQ(entry("big").state, FileFailed);
    // Capacity under 1 MiB shows the buffer was never sized from the announced 11 MiB.
    EXPECT_LT(entry("big").bytes.capacity(), std::size_t(1) << 20);

    // 10 MiB in 256 KiB chunks is allowed; the buffer grows only with what arrives.
    requestImage(store, "tenMiB");
    int64_t off = 0;
    std::size_t largest = 0;
    // The bound of 60 exceeds the 40 chunks needed, and the state check ends the loop once the
    // entry is ready or failed.
    for (int i = 0; i < 60 && entry("tenMiB").state == FileDownloading; ++i) {
        onFileData(store, data("tenMiB", off, kMaxMemoryDownload, chunk));
        off += int64_t(chunk.size());
        // Tracks the peak capacity over the whole download, not just the final one.
        largest = std::max(largest, entry("tenMiB").bytes.capacity());
        // While still downloading, received must equal the running offset, so every in-order chunk
        // was counted.
        if (entry("tenMiB").state == FileDownloading) EXPECT_EQ(entry("tenMiB").received, off);
    }
    EXPECT_EQ(entry("tenMiB").state, FileReady);
    // At most twice the limit allows ordinary doubling growth while the bytes arrive.
    EXPECT_LE(largest, std::size_t(2 * kMaxMemoryDownload));

    requestImage(store, "over");
    // Exactly kMaxMemoryDownload bytes in a single chunk is accepted.
    onFileData(store, data("over", 0, kMaxMemoryDownload, std::string(kMaxMemoryDownload, 'y')));
    EXPECT_EQ(entry("over").state, FileReady);
    // One byte more than allowed, announced as less: fails on what arrived.
    requestImage(store, "over2");
    onFileData(store, data("over2", 0, 100, std::string(kMaxMemoryDownload + 1, 'y')));
    EXPECT_EQ(entry("over2").state, FileFailed);
}

TEST_F(Downloads, FourAtATimeAndMoreAsTheyFinish) {
    std::vector<std::string> fids;
    for (int i = 0; i < 30; ++i) fids.push_back("a" + std::to_string(i));
    // Mimics a redraw asking for every picture, so requestImage must do nothing for entries that
    // are already running or waiting.
    auto frame = [&] {
        for (const auto& f : fids) requestImage(store, f);
    };
    frame();
    // Only four file_get packets go out; the other 26 entries wait for a free place.
    EXPECT_EQ(sent.size(), 4u);
    frame();  // a later frame while all four still run asks for nothing more
    EXPECT_EQ(sent.size(), 4u);
    EXPECT_EQ(imageDownloadsRunning(store), 4);

    // A save-to-disk download does not take one of the four places.
    std::string saved;
    // The sink appends each arriving piece to saved and reports success.
    startDownload(store, "attachment", SaveTarget{[&](std::string_view c) { saved += c; return true; }, {}, "x"});
    // Still four: imageDownloadsRunning does not count the saving entry.
    EXPECT_EQ(imageDownloadsRunning(store), 4);

    int finished = 0;
    // Each round finishes every running picture and then calls frame to start more; 30 pictures
    // four at a time need 8 rounds, well under 20.
    for (int round = 0; round < 20 && finished < 30; ++round) {
        std::vector<std::string> running;
        for (const auto& [fid, e] : store.entries) {
            // saving() leaves the attachment out, so it is never finished here as a picture.
            if (e.state == FileDownloading && !e.saving()) running.push_back(fid);
        }
        EXPECT_LE(running.size(), 4u);
        for (const auto& fid : running) {
            // An announced size of 1 with one byte finishes each picture on its only chunk.
            onFileData(store, data(fid, 0, 1, "p"));
            ++finished;
        }
        frame();
    }
    EXPECT_EQ(finished, 30);
    for (const auto& f : fids) EXPECT_EQ(entry(f).state, FileReady) << f;
    EXPECT_EQ(sent.size(), 31u);  // one file_get each, plus the attachment

    // Both bytes of the 2-byte attachment go to the sink.
    onFileData(store, data("attachment", 0, 2, "ok"));
    EXPECT_EQ(saved, "ok");
    // A finished save returns to FileNotRequested with no bytes kept, whereas pictures stay
    // FileReady holding theirs.
    EXPECT_EQ(entry("attachment").state, FileNotRequested);
    EXPECT_TRUE(entry("attachment").bytes.empty());
}

TEST_F(Downloads, ADroppedConnectionAsksAgainFromTheStart) {
    // Five requests before any connection; at most four places can be taken.
    for (const char* f : {"a", "b", "c", "d", "e"}) requestImage(store, f);
    downloadsOnNetState(store, true, 1);  // the first connection is up
    store.entries.clear();
    sent.clear();
    for (const char* f : {"a", "b", "c", "d", "e"}) requestImage(store, f);
    // Leaves "a" half done at 5 of 10 bytes, while "b" below completes.
    onFileData(store, data("a", 0, 10, "12345"));
    onFileData(store, data("b", 0, 2, "ok"));

    // Connecting again: the four unanswered entries would otherwise hold every place forever.
    downloadsOnNetState(store, false, 1);
    // The partly received "a" is reset to not requested, so it will be asked for from the start.
    EXPECT_EQ(entry("a").state, FileNotRequested);
    // A finished picture survives the disconnection.
    EXPECT_EQ(entry("b").state, FileReady);
    // No places are held after the reset, since b finished and a, c and d were freed.
    EXPECT_EQ(imageDownloadsRunning(store), 0);

    // The new connection: a restart clears the counts, so the fresh answers are not "late".
    downloadsOnNetState(store, true, 2);
    sent.clear();
    requestImage(store, "a");
    // "a" is asked for again at offset 0, not at the 5 it once had.
    EXPECT_EQ(gets(), std::vector<std::string>{"a@0"});
    EXPECT_EQ(entry("a").received, 0);
    EXPECT_TRUE(entry("a").bytes.empty());
    onFileData(store, data("a", 5, 10, "67890"));  // an answer of the old transfer
    // The stale chunk at 5 does not match received 0, so it is dropped.
    EXPECT_EQ(entry("a").state, FileDownloading);
    onFileData(store, data("a", 0, 10, "abcde"));
    onFileData(store, data("a", 5, 10, "fghij"));
    EXPECT_EQ(entry("a").bytes, "abcdefghij");
    EXPECT_EQ(entry("a").state, FileReady);

    // A reconnection seen only as Connected with a new count resets too.
    requestImage(store, "c");
    // Count 3 differs from 2, so the running "c" is reset even without a disconnected report
    // first.
    downloadsOnNetState(store, true, 3);
    EXPECT_EQ(entry("c").state, FileNotRequested);
    requestImage(store, "c");
    downloadsOnNetState(store, true, 3);  // the same connection again: nothing lost
    EXPECT_EQ(entry("c").state, FileDownloading);
}

// Upload fixture with two channels: send for control packets and sendBulk for data chunks.
struct Blobs : ::testing::Test {
    BlobUploads uploads;
    std::vector<Pkt> sent, bulk;
    void SetUp() override {
        uploads.send = [this](const Pkt& p) { sent.push_back(p); };
        uploads.sendBulk = [this](const Pkt& p) { bulk.push_back(p); };
    }
};

// Keys are "s" plus a number that keeps climbing: three calls at 1700000000000 give 000, 001 and
// 002, the earlier clock 1699999999999 still gets 003, and 1700000000500 is larger, so it is used
// as given.
TEST_F(Blobs, KeysStrictlyIncreaseAsText) {
    std::vector<std::string> keys;
    for (int64_t ms : {1700000000000, 1700000000000, 1700000000000, 1699999999999, 1700000000500}) {
        keys.push_back(nextBlobKey(uploads, ms));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"s1700000000000", "s1700000000001", "s1700000000002",
                                              "s1700000000003", "s1700000000500"}));
}

TEST_F(Blobs, ReadyThenDoneCompletesByKeyAndFid) {
    std::vector<std::string> done;
    uploadBlob(uploads, "PNGDATA", "avatar.png", UploadAvatar, [&](const std::string& f) { done.push_back("a:" + f); },
               5000);
    uploadBlob(uploads, "ICON", "icon.png", UploadIcon, [&](const std::string& f) { done.push_back("i:" + f); }, 5000);
    // Each uploadBlob sends its upload_begin at once.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, "upload_begin");
    // The record carries the name, the byte length 7 of "PNGDATA", the kind as 1 for UploadAvatar
    // and the key s5000 from the clock value 5000.
    EXPECT_EQ(sent[0].records[0],
              (Pkt::Record{{"name", "avatar.png"}, {"size", "7"}, {"kind", "1"}, {"key", "s5000"}}));
    // The same clock value 5000 gives s5001, keeping keys strictly increasing.
    EXPECT_EQ(sent[1].get("key"), "s5001");

    // An unknown key is refused and sends nothing.
    EXPECT_FALSE(onBlobReady(uploads, Pkt("upload_ready").set("key", "s4999").set("fid", "zz")));
    // Ready is matched by key, so F2 binds to the icon upload.
    EXPECT_TRUE(onBlobReady(uploads, Pkt("upload_ready").set("key", "s5001").set("fid", "F2")));
    EXPECT_FALSE(onBlobReady(uploads, Pkt("upload_ready").set("key", "s5001").set("fid", "F3")));  // once only
    EXPECT_TRUE(onBlobReady(uploads, Pkt("upload_ready").set("key", "s5000").set("fid", "F1")));
    // Each accepted ready sends one upload_chunk with the fid and all the bytes, in ready order
    // rather than begin order.
    ASSERT_EQ(bulk.size(), 2u);
    EXPECT_EQ(bulk[0].type, "upload_chunk");
    EXPECT_EQ(bulk[0].records[0], (Pkt::Record{{"fid", "F2"}, {"d", "ICON"}}));
    EXPECT_EQ(bulk[1].get("d"), "PNGDATA");

    // Done is matched by fid; unknown and empty fids are refused.
    EXPECT_FALSE(onBlobDone(uploads, Pkt("upload_done").set("fid", "other")));
    EXPECT_FALSE(onBlobDone(uploads, Pkt("upload_done").set("fid", "")));
    EXPECT_TRUE(onBlobDone(uploads, Pkt("upload_done").set("fid", "F1")));
    EXPECT_TRUE(onBlobDone(uploads, Pkt("upload_done").set("fid", "F2")));
    // A second done for F2 is refused because the finished upload was removed.
    EXPECT_FALSE(onBlobDone(uploads, Pkt("upload_done").set("fid", "F2")));
    // Callbacks run in done order and receive the server's fid.
    EXPECT_EQ(done, (std::vector<std::string>{"a:F1", "i:F2"}));
    EXPECT_TRUE(uploads.running.empty());

    // A null callback is accepted; dropBlobUploads then discards the pending upload, so a later
    // ready for its key is refused.
    uploadBlob(uploads, "B", "banner", UploadBanner, nullptr, 1);
    dropBlobUploads(uploads);
    EXPECT_FALSE(onBlobReady(uploads, Pkt("upload_ready").set("key", sent.back().get("key")).set("fid", "F9")));
}

// The dispatcher hands the packets to the client's one store and upload list.
TEST(FileDispatch, PacketsReachTheStoreAndTheUploads) {
    // Uses the global fileStore and blobUploads that dispatchPacket routes to.
    std::vector<Pkt> sent, bulk;
    fileStore.send = [&](const Pkt& p) { sent.push_back(p); };
    fileStore.repaint = [] {};
    blobUploads.send = [&](const Pkt& p) { sent.push_back(p); };
    blobUploads.sendBulk = [&](const Pkt& p) { bulk.push_back(p); };

    requestImage(fileStore, "d1");
    dispatchPacket(Pkt("file_data").set("fid", "d1").set("off", 0).set("size", 2).set("d", "ok"));
    EXPECT_EQ(fileStore.entries.at("d1").state, FileReady);
    requestImage(fileStore, "d2");
    dispatchPacket(Pkt("file_err").set("fid", "d2"));
    EXPECT_EQ(fileStore.entries.at("d2").state, FileFailed);

    std::string done;
    uploadBlob(blobUploads, "bytes", "icon.png", UploadIcon, [&](const std::string& fid) { done = fid; }, 1);
    dispatchPacket(Pkt("upload_ready").set("key", sent.back().get("key")).set("fid", "F"));
    ASSERT_EQ(bulk.size(), 1u);
    dispatchPacket(Pkt("upload_done").set("fid", "F"));
    EXPECT_EQ(done, "F");

    // A refused upload with no file upload running drops the blobs.
    uploadBlob(blobUploads, "bytes", "avatar.png", UploadAvatar, nullptr, 2);
    // An error packet whose ctx is upload_begin reaches the upload list.
    dispatchPacket(Pkt("error").set("ctx", "upload_begin").set("msg", "Too many uploads."));
    EXPECT_TRUE(blobUploads.running.empty());

    // Fresh objects drop hooks whose lambdas capture this test's locals by reference, which would
    // dangle after it returns.
    fileStore = FileStore{};
    blobUploads = BlobUploads{};
}

}  // namespace
