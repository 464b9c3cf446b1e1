// Files fetched from the server in chunks (stop-and-wait, one "file_get" per chunk) and the
// single-chunk uploads of pictures held in memory (profile picture, server icon, banner).
// Portable bookkeeping: the Windows image store decodes what arrives through `decode`.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "net/pkt.h"

enum FileState : int32_t { FileNotRequested = 0, FileDownloading = 1, FileReady = 2, FileFailed = 3 };

// Where a save-to-disk download writes its chunks. Empty `write` means an in-memory download.
struct SaveTarget {
    std::function<bool(std::string_view chunk)> write;  // false: the write failed
    std::function<void(bool complete)> finish;          // closes the file
    std::string path;                                   // shown when it completes
};

struct FileEntry {
    int32_t state = FileNotRequested;
    std::string bytes;      // in-memory data
    int64_t size = 0;       // total announced by the server
    int64_t received = 0;
    SaveTarget save;
    bool saving() const { return bool(save.write); }
};

// In-memory downloads larger than this fail (pictures; attachments are saved to disk).
constexpr int64_t kMaxMemoryDownload = int64_t(10) << 20;
// Image downloads running at once.
constexpr int kMaxImageDownloads = 4;

struct FileStore {
    std::map<std::string, FileEntry, std::less<>> entries;  // never removed while the program runs
    std::function<void(const Pkt&)> send;                   // unset: Net::send
    // Turns the complete bytes of an in-memory download into a picture; false marks it failed.
    // Unset (no decoder here): the entry stays ready with its bytes.
    std::function<bool(const std::string& fid, const std::string& bytes)> decode;
    std::function<void()> repaint;                          // unset: askRepaint and askRepaintPopups
    int connection = 0;  // the connection the running downloads were asked on
};

extern FileStore fileStore;

Pkt fileGetPkt(std::string_view fid, int64_t off);

// In-memory downloads running (save-to-disk downloads not counted).
int imageDownloadsRunning(const FileStore& store);

// The entry of `fid` for a picture: requested now (state 1, "file_get" at 0) when it was never
// requested and fewer than four image downloads run, else left for a later frame. Null for an
// empty fid.
const FileEntry* requestImage(FileStore& store, std::string_view fid);

// Starts (or restarts) the download of an entry from offset 0 with empty counts.
void startDownload(FileStore& store, std::string_view fid, SaveTarget save = {});

// "file_data" {fid, off, size, d} and "file_err" {fid}.
void onFileData(FileStore& store, const Pkt& p);
void onFileErr(FileStore& store, const Pkt& p);

// The connection left Connected (or came back as a new one): downloads still running will get
// no answer, so they return to "not requested" and are asked for again.
void resetRunningDownloads(FileStore& store);
// Called on every connection state change; resets when connection `count` is not the one the
// running downloads were asked on, or when not connected.
void downloadsOnNetState(FileStore& store, bool connected, int count);

// Blob uploads.
struct BlobUpload {
    std::string key, fid, bytes;
    std::function<void(const std::string& fid)> completion;
};

struct BlobUploads {
    std::vector<BlobUpload> running;
    int64_t lastKeyMs = 0;
    std::function<void(const Pkt&)> send;      // unset: Net::send
    std::function<void(const Pkt&)> sendBulk;  // unset: Net::sendBulk
};

extern BlobUploads blobUploads;

// Kinds: 1 profile picture, 2 server icon, 3 profile banner.
enum UploadKind : int32_t { UploadAttachment = 0, UploadAvatar = 1, UploadIcon = 2, UploadBanner = 3 };

Pkt uploadBeginBlobPkt(std::string_view name, int64_t size, int32_t kind, std::string_view key);
Pkt uploadChunkPkt(std::string_view fid, std::string_view bytes);
Pkt uploadAbortPkt(std::string_view fid);

// "s" + milliseconds, strictly above the last key given even within one millisecond.
std::string nextBlobKey(BlobUploads& uploads, int64_t nowMs);

// Sends "upload_begin" and keeps the bytes until the server is ready for them.
void uploadBlob(BlobUploads& uploads, std::string bytes, std::string_view name, int32_t kind,
                std::function<void(const std::string& fid)> completion, int64_t nowMs);
void uploadBlob(std::string bytes, std::string_view name, int32_t kind,
                std::function<void(const std::string& fid)> completion);

// "upload_ready" {key, fid}: a blob's bytes go out in one chunk; false when no blob has the key.
bool onBlobReady(BlobUploads& uploads, const Pkt& p);
// "upload_done" {fid}: the blob leaves the list and its completion runs; false when none matches.
bool onBlobDone(BlobUploads& uploads, const Pkt& p);
// A failed upload without a running file upload: every blob upload is dropped.
void dropBlobUploads(BlobUploads& uploads);
