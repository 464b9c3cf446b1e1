// Files on the server: each is one file in the data folder named by its random id, with a
// row in the database (owner, kind, name, size, when created and when first used). Pictures
// (profile picture, server icon, profile banner) are uploaded first, then named by their id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/server.h"

// Upload kinds.
constexpr int kFileAttachment = 0;
constexpr int kFileAvatar = 1;
constexpr int kFileIcon = 2;
constexpr int kFileBanner = 3;

// Size bounds of an upload, and the largest piece one "file_data" carries.
constexpr int64_t kMaxUploadBytes = 10 << 20;
constexpr int64_t kFileChunkBytes = 256 << 10;
// Side limit of square pictures other than GIF profile pictures.
constexpr int64_t kMaxSquareSide = 256;

// A file id as this server makes them: 32 lower-case hex digits (128 random bits).
bool isFileId(std::string_view fid);
std::string newFileId();

// The folder, the sweep timer and the clean-up of what a crash left behind.
bool startFiles(Server& s, std::string& error);
void stopFiles(Server& s);

// Drops uploads whose data did not come in time and deletes unused files.
void sweepFiles(Server& s);

struct FileRow {
    std::string fid;
    int64_t owner = 0;
    int kind = 0;
    std::string name;
    int64_t size = 0;
    int64_t created = 0;
    int64_t used = 0;  // Unix seconds of the first use, 0 while unused
};
std::optional<FileRow> fileById(Db& db, std::string_view fid);

// Whether `fid` may replace `current` as a picture of `kind` for account `uid`: empty
// (removing it) and `current` itself always may; otherwise it must be a finished, unused
// upload of that kind by that account.
bool pictureAllowed(Db& db, int64_t uid, int kind, const std::string& fid, const std::string& current);
// After a picture changed from `before` to `after` and the change is stored: the new file is
// marked used and the replaced one deleted.
void pictureChanged(Server& s, const std::string& before, const std::string& after);

// Deletes a file and its row.
void deleteFile(Server& s, const std::string& fid);
