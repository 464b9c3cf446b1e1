// Downloads and blob uploads: the file store and the upload list take their packets.
#include "dispatch/dispatch.h"
#include "net/net.h"
#include "requests/file_transfer.h"

void handleFileData(const Pkt& p) { onFileData(fileStore, p); }

void handleFileErr(const Pkt& p) { onFileErr(fileStore, p); }

void handleUploadReady(const Pkt& p) {
    if (onBlobReady(blobUploads, p)) return;
    // Neither a blob nor (once attachments exist) the running file upload: nobody will send it.
    if (!p.get("fid").empty()) Net::send(uploadAbortPkt(p.get("fid")));
}

void handleUploadDone(const Pkt& p) { onBlobDone(blobUploads, p); }
