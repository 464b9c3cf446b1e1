// Uploads of pictures and downloads against the real server: the bytes come back whole, every
// refusal stores nothing, pictures take only the sender's own uploads of the right kind,
// replaced and unused files go, and uploads whose data never comes are dropped.
#include <openssl/sha.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <thread>

#include "tests/native/community_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string id(int64_t v) { return std::to_string(v); }

// A picture made by ImageMagick: `args` are its options and output, such as
// "-size 40x30 xc:red png:-".
std::string picture(const std::string& args) {
    std::string out;
    if (FILE* p = popen(("convert " + args + " 2>/dev/null").c_str(), "r")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        if (pclose(p) != 0) out.clear();
    }
    EXPECT_FALSE(out.empty()) << "convert " << args;
    return out;
}

std::string sha256Hex(const std::string& bytes) {
    unsigned char d[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), d);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : d) out += {hex[b >> 4], hex[b & 15]};
    return out;
}

struct ServerFiles : ServerCommunity {
    // The first packet of one of `types` after sending `p` (others, such as presence, are
    // skipped); "(nothing)" after 5 s of silence.
    Pkt answer(Account& a, const Pkt& p, const std::set<std::string>& types) {
        a.c->send(p);
        for (;;) {
            Pkt q = nextPkt(*a.c, 5000);
            if (q.type == "(nothing)" || types.count(q.type)) return q;
        }
    }

    Pkt begin(Account& a, int kind, int64_t size, const std::string& name = "pic.png") {
        return answer(a, pkt("upload_begin", {{"name", name}, {"size", id(size)}, {"kind", id(kind)}, {"key", "s42"}}),
                      {"upload_ready", "error"});
    }

    Pkt chunk(Account& a, const std::string& fid, const std::string& bytes) {
        return answer(a, pkt("upload_chunk", {{"fid", fid}, {"d", bytes}}), {"upload_done", "error"});
    }

    // A whole upload; the file id, or empty after a failure.
    std::string upload(Account& a, int kind, const std::string& bytes) {
        Pkt ready = begin(a, kind, int64_t(bytes.size()));
        EXPECT_EQ(ready.type, "upload_ready") << ready.get("msg");
        Pkt done = chunk(a, ready.get("fid"), bytes);
        EXPECT_EQ(done.type, "upload_done") << done.get("msg");
        EXPECT_EQ(done.get("fid"), ready.get("fid"));
        return done.type == "upload_done" ? done.get("fid") : std::string();
    }

    Pkt fileGet(Account& a, const std::string& fid, int64_t off) {
        return answer(a, pkt("file_get", {{"fid", fid}, {"off", id(off)}}), {"file_data", "file_err"});
    }

    // The names in the files folder.
    std::set<std::string> stored() {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(data() + "/files", ec)) names.insert(e.path().filename().string());
        return names;
    }

    // "fid|owner|kind|name|size|used" per row of the files table.
    std::set<std::string> rows() {
        std::set<std::string> out;
        sqlite3* h = nullptr;
        EXPECT_EQ(sqlite3_open_v2((data() + "/parlenza.db").c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT fid, owner, kind, name, size, used > 0 FROM files", -1, &st, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::string row;
                for (int i = 0; i < 6; ++i)
                    row += (i ? "|" : "") + std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
                out.insert(row);
            }
        }
        sqlite3_finalize(st);
        sqlite3_close(h);
        return out;
    }

    // Waits up to `seconds` for the folder to hold exactly `names`.
    bool storedBecomes(const std::set<std::string>& names, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (stored() != names && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return stored() == names;
    }
};

// The uploads of the sweep test wait for data 1 s at most, and go when unused for 2 s.
struct ServerFileSweeps : ServerFiles {
    void SetUp() override { start({"--upload-timeout", "1", "--unused-lifetime", "2"}); }
};

struct ServerFileLimit : ServerFiles {
    void SetUp() override { start({"--limit-upload", "2"}); }
};

TEST_F(ServerFiles, ChunkedDownloadGivesBackTheUploadedBytes) {
    Account ann = account("ann"), bob = account("bob");
    // A banner just under the size limit: one upload packet, some forty download pieces.
    const std::string banner = picture("-size 1700x1900 xc:gray bmp3:-");
    ASSERT_LE(banner.size(), size_t(10) << 20);
    ASSERT_GT(banner.size(), size_t(9) << 20);

    Pkt ready = begin(ann, 3, int64_t(banner.size()), "banner");
    ASSERT_EQ(ready.type, "upload_ready") << ready.get("msg");
    EXPECT_EQ(ready.get("key"), "s42");
    const std::string fid = ready.get("fid");
    EXPECT_EQ(fid.size(), 32u);
    EXPECT_EQ(fid.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE(stored().empty());  // nothing is stored before the data
    Pkt done = chunk(ann, fid, banner);
    ASSERT_EQ(done.type, "upload_done") << done.get("msg");
    EXPECT_EQ(stored(), std::set<std::string>{fid});
    EXPECT_EQ(rows(), std::set<std::string>{fid + "|" + id(ann.uid) + "|3|banner|" + id(int64_t(banner.size())) + "|0"});

    // Another account reads it piece by piece, each piece asked for where the last ended.
    std::string got;
    int pieces = 0;
    for (;;) {
        Pkt d = fileGet(bob, fid, int64_t(got.size()));
        ASSERT_EQ(d.type, "file_data");
        ASSERT_EQ(d.get("fid"), fid);
        ASSERT_EQ(d.get("off"), id(int64_t(got.size())));
        ASSERT_EQ(d.get("size"), id(int64_t(banner.size())));
        ASSERT_LE(d.get("d").size(), 262144u);
        if (d.get("d").empty()) break;
        got += d.get("d");
        ++pieces;
    }
    EXPECT_EQ(got.size(), banner.size());
    EXPECT_EQ(sha256Hex(got), sha256Hex(banner));
    EXPECT_EQ(pieces, int((banner.size() + 262143) / 262144));

    // A piece from the middle; offsets outside the file and unknown ids get "file_err".
    Pkt mid = fileGet(bob, fid, 1000);
    EXPECT_EQ(mid.get("d"), banner.substr(1000, 262144));
    using Ask = std::tuple<const char*, std::string, int64_t>;
    for (const auto& [what, f, off] : {Ask{"past the end", fid, int64_t(banner.size()) + 1}, Ask{"negative", fid, -1},
                                       Ask{"unknown", std::string(32, 'a'), 0}, Ask{"not an id", "../parlenza.db", 0}}) {
        Pkt e = fileGet(bob, f, off);
        EXPECT_EQ(e.type, "file_err") << what;
        EXPECT_EQ(e.get("fid"), f) << what;
    }
}

TEST_F(ServerFiles, EveryRefusalIsAnErrorAndStoresNothing) {
    Account ann = account("ann"), bob = account("bob");
    const std::string png = picture("-size 64x48 gradient:red-blue png:-");
    const std::string gif = picture("-size 64x48 xc:red gif:-");
    const std::string bmp = picture("-size 64x48 xc:red bmp3:-");
    const std::string big = picture("-size 300x300 xc:blue png:-");
    std::string giant = png;  // the same file, its header claiming 60000 × 60000
    for (int i : {16, 20}) giant.replace(size_t(i), 4, std::string("\x00\x00\xea\x60", 4));

    struct BeginCase {
        const char* what;
        int kind;
        int64_t size;
        const char* name;
    };
    for (const BeginCase& b : {BeginCase{"attachment", 0, 100, "a.png"}, {"unknown kind", 4, 100, "a.png"},
                               {"negative kind", -1, 100, "a.png"}, {"empty", 1, 0, "a.png"},
                               {"over 10 MiB", 3, (10 << 20) + 1, "a.png"}, {"no name", 1, 100, ""}}) {
        Pkt e = begin(ann, b.kind, b.size, b.name);
        EXPECT_EQ(e.type, "error") << b.what;
        EXPECT_EQ(e.get("ctx"), "upload_begin") << b.what;
        EXPECT_NE(e.get("msg"), "") << b.what;
    }

    struct ChunkCase {
        const char* what;
        int kind;
        std::string bytes;
        int64_t announced;  // 0: the size of the bytes
    };
    const ChunkCase chunks[] = {
        {"short chunk", 3, png, int64_t(png.size()) + 1},
        {"long chunk", 3, png, int64_t(png.size()) - 1},
        {"not a picture", 3, std::string(500, 'x'), 0},
        {"cut header", 3, png.substr(0, 20), 0},
        {"60000 x 60000", 3, giant, 0},
        {"300 x 300 icon", 2, big, 0},
        {"300 x 300 avatar", 1, big, 0},
        {"GIF icon", 2, gif, 0},
        {"BMP avatar", 1, bmp, 0},
    };
    for (const ChunkCase& k : chunks) {
        Pkt ready = begin(ann, k.kind, k.announced ? k.announced : int64_t(k.bytes.size()));
        ASSERT_EQ(ready.type, "upload_ready") << k.what;
        Pkt e = chunk(ann, ready.get("fid"), k.bytes);
        EXPECT_EQ(e.type, "error") << k.what;
        EXPECT_EQ(e.get("ctx"), "upload_chunk") << k.what;
        // One chunk ends the upload: the right bytes cannot follow.
        EXPECT_EQ(chunk(ann, ready.get("fid"), k.bytes.substr(0, 1)).type, "error") << k.what;
    }

    // Another account cannot fill ann's upload, and ann's upload survives the attempt.
    Pkt ready = begin(ann, 1, int64_t(png.size()));
    Pkt e = chunk(bob, ready.get("fid"), png);
    EXPECT_EQ(e.type, "error");
    EXPECT_EQ(e.get("ctx"), "upload_chunk");
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(rows().empty());
    // An aborted upload takes no data either.
    Pkt other = begin(ann, 1, int64_t(png.size()));
    ann.c->send(pkt("upload_abort", {{"fid", other.get("fid")}}));
    EXPECT_EQ(chunk(ann, other.get("fid"), png).type, "error");
    EXPECT_EQ(chunk(ann, ready.get("fid"), png).type, "upload_done");
    EXPECT_EQ(stored(), std::set<std::string>{ready.get("fid")});
}

TEST_F(ServerFiles, PicturesTakeOnlyTheSendersOwnUploadsOfTheirKind) {
    Account ann = account("ann"), bob = account("bob");
    const int64_t gid = createGuild(ann, "Harbour");
    join(bob, inviteCode(ann, gid));
    drain(ann);
    drain(bob);
    const std::string png = picture("-size 256x256 gradient:red-blue png:-");
    const std::string jpeg = picture("-size 200x100 gradient:green-white jpg:-");
    const std::string gif = picture("-size 900x300 xc:red xc:blue -loop 0 gif:-");

    const std::string first = upload(ann, 1, png);
    std::vector<Pkt> seen;
    ok(ann, pkt("set_avatar", {{"fid", first}}));
    auto* u = waitFor(bob, seen, "sync", "u", "uid", ann.uid);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(recordGet(*u, "avatar"), first);

    // Another's upload, the wrong kind, a used one and an invented id are refused.
    const std::string bobs = upload(bob, 1, jpeg);
    const std::string banner = upload(ann, 3, gif);
    EXPECT_EQ(refused(ann, pkt("set_avatar", {{"fid", bobs}})), "That picture isn't a file on this server.");
    EXPECT_NE(refused(ann, pkt("set_avatar", {{"fid", banner}})), "");
    EXPECT_NE(refused(ann, pkt("set_banner_img", {{"fid", first}})), "");
    EXPECT_NE(refused(bob, pkt("set_avatar", {{"fid", first}})), "");
    EXPECT_NE(refused(ann, pkt("set_avatar", {{"fid", std::string(32, '0')}})), "");
    EXPECT_NE(refused(ann, pkt("guild_update", {{"gid", id(gid)}, {"name", "Harbour"}, {"icon", first}})), "");
    ok(ann, pkt("set_banner_img", {{"fid", banner}}));

    // A moving GIF replaces the first picture, whose file goes.
    const std::string second = upload(ann, 1, gif);
    EXPECT_EQ(stored(), (std::set<std::string>{first, bobs, banner, second}));
    drain(bob);
    seen.clear();
    ok(ann, pkt("set_avatar", {{"fid", second}}));
    u = waitFor(bob, seen, "sync", "u", "uid", ann.uid);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(recordGet(*u, "avatar"), second);
    EXPECT_EQ(stored(), (std::set<std::string>{bobs, banner, second}));
    EXPECT_EQ(fileGet(bob, first, 0).type, "file_err");
    EXPECT_EQ(fileGet(bob, second, 0).get("size"), id(int64_t(gif.size())));
    ok(ann, pkt("set_avatar", {{"fid", second}}));  // the same picture again changes nothing
    EXPECT_EQ(stored(), (std::set<std::string>{bobs, banner, second}));

    // The server icon: only ann's icon upload; saving without "icon" keeps it; a used icon
    // cannot become a second server's; removing it deletes the file.
    const std::string icon = upload(ann, 2, jpeg);
    EXPECT_NE(refused(bob, pkt("guild_update", {{"gid", id(gid)}, {"name", "Harbour"}, {"icon", icon}})), "");
    auto set = ok(ann, pkt("guild_update", {{"gid", id(gid)}, {"name", "Harbour"}, {"icon", icon}}));
    EXPECT_EQ(recordGet(*findRec(set, "sync", "g", "gid", gid), "icon"), icon);
    auto kept = ok(ann, pkt("guild_update", {{"gid", id(gid)}, {"name", "Harbour 2"}}));
    EXPECT_EQ(recordGet(*findRec(kept, "sync", "g", "gid", gid), "icon"), icon);
    const int64_t other = createGuild(ann, "Other");
    EXPECT_NE(refused(ann, pkt("guild_update", {{"gid", id(other)}, {"name", "Other"}, {"icon", icon}})), "");
    ok(ann, pkt("guild_update", {{"gid", id(gid)}, {"name", "Harbour"}, {"icon", ""}}));
    ok(ann, pkt("set_avatar", {{"fid", ""}}));
    EXPECT_EQ(stored(), (std::set<std::string>{bobs, banner}));
    EXPECT_EQ(rows(), (std::set<std::string>{bobs + "|" + id(bob.uid) + "|1|pic.png|" + id(int64_t(jpeg.size())) + "|0",
                                             banner + "|" + id(ann.uid) + "|3|pic.png|" + id(int64_t(gif.size())) + "|1"}));
}

TEST_F(ServerFileSweeps, LateDataIsRefusedAndUnusedUploadsGo) {
    Account ann = account("ann");
    const std::string png = picture("-size 32x32 xc:red png:-");
    Pkt late = begin(ann, 1, int64_t(png.size()));
    ASSERT_EQ(late.type, "upload_ready");
    const std::string unused = upload(ann, 1, png);
    const std::string used = upload(ann, 1, png);
    ok(ann, pkt("set_avatar", {{"fid", used}}));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    Pkt e = chunk(ann, late.get("fid"), png);
    EXPECT_EQ(e.type, "error");
    EXPECT_EQ(e.get("ctx"), "upload_chunk");
    EXPECT_TRUE(storedBecomes({used}, 10));
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(ServerFileLimit, UploadsPerHourAreLimited) {
    Account ann = account("ann"), bob = account("bob");
    EXPECT_EQ(begin(ann, 1, 100).type, "upload_ready");
    EXPECT_EQ(begin(ann, 1, 100).type, "upload_ready");
    Pkt e = begin(ann, 1, 100);
    EXPECT_EQ(e.type, "error");
    EXPECT_EQ(e.get("ctx"), "upload_begin");
    EXPECT_EQ(begin(bob, 1, 100).type, "upload_ready");  // per account
}

}  // namespace
