// What the composer hands to features that come later: attachments (chosen, dropped or pasted
// files, the Attach button's chooser, sending text with them), the GIF and emoji panels and the
// recently used emoji. Each hook stays empty until its feature exists; an empty query reads as
// "no".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ComposerHooks {
    std::function<void(const std::vector<std::wstring>& paths)> attachFiles;
    std::function<void()> pickFiles;
    std::function<bool()> attachmentsPending;
    std::function<bool()> uploading;
    // The upload sends "msg_send" with the files once they are up.
    std::function<void(const std::string& text, int64_t replyTo)> sendWithAttachments;
    std::function<void()> openGifPanel;
    std::function<void()> openEmojiPanel;  // inserts at the caret
    std::function<void(const std::string& emoji)> emojiUsed;
};

extern ComposerHooks composerHooks;
