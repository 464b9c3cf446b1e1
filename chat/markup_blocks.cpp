// Block level: code fences, quotes, headings, bullets and paragraphs, line by line.
#include "chat/markup.h"

namespace {

constexpr std::u16string_view kFence = u"```";

bool startsWith(std::u16string_view s, std::u16string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

} // namespace

std::vector<MarkupBlock> splitBlocks(std::u16string_view content) {
    std::vector<std::u16string_view> lines;
    // Splits on LF only: CR stays at line ends, and "a\n" yields the lines "a" and "".
    for (size_t start = 0;;) {
        const size_t lf = content.find(u'\n', start);
        if (lf == std::u16string_view::npos) {
            lines.push_back(content.substr(start));
            break;
        }
        lines.push_back(content.substr(start, lf - start));
        start = lf + 1;
    }
    markupWork.examined += content.size();

    // Where each line's first fence is, and the next line at or after each index that holds
    // one: an opening fence finds its closing line without rescanning the lines after it.
    std::vector<size_t> fenceAt(lines.size()), nextFenceLine(lines.size() + 1, lines.size());
    // Filled from the last line back, so each nextFenceLine[k] copies slot k+1. The extra slot at
    // lines.size() is the "none" value, which keeps the whole scan linear.
    for (size_t k = lines.size(); k-- > 0;) {
        fenceAt[k] = lines[k].find(kFence);
        markupWork.examined += lines[k].size();
        nextFenceLine[k] = fenceAt[k] != std::u16string_view::npos ? k : nextFenceLine[k + 1];
    }

    std::vector<MarkupBlock> blocks;
    auto add = [&](BlockKind kind, std::u16string_view text) { blocks.push_back({kind, std::u16string(text)}); };

    for (size_t i = 0; i < lines.size(); ++i) {
        const std::u16string_view line = lines[i];
        // Only a fence at the very start of a line opens a block; a fence further in leaves the
        // line to the rules below.
        if (fenceAt[i] == 0) {
            const std::u16string_view rest = line.substr(kFence.size());
            const size_t close = rest.find(kFence);
            // "```x```" on one line is a one-line code block; text after its closing fence is
            // dropped.
            if (close != std::u16string_view::npos) {
                add(BlockKind::CodeBlock, rest.substr(0, close));
                continue;
            }
            const size_t last = nextFenceLine[i + 1];
            if (last < lines.size()) {
                std::u16string text;
                bool first = true;
                auto append = [&](std::u16string_view part) {
                    if (!first) text += u'\n';
                    text += part;
                    first = false;
                };
                // The rest of the opening line is kept only when it holds a space. So "```cpp"
                // contributes nothing, while "```int x;" keeps "int x;".
                if (rest.find(u' ') != std::u16string_view::npos) append(rest);
                for (size_t k = i + 1; k < last; ++k) append(lines[k]);
                // Text before the closing fence on its line is kept, text after it is dropped, and
                // scanning resumes on the following line.
                if (fenceAt[last] > 0) append(lines[last].substr(0, fenceAt[last]));
                blocks.push_back({BlockKind::CodeBlock, std::move(text)});
                i = last;
                continue;
            }
            // No closing fence: an ordinary line.
        }
        if (startsWith(line, u"> ")) {
            // A "> " line joins the quote block only when the previous line was itself a quote
            // line; otherwise it starts a new quote.
            if (i > 0 && !blocks.empty() && blocks.back().kind == BlockKind::Quote && startsWith(lines[i - 1], u"> ")) {
                blocks.back().text += u'\n';
                blocks.back().text += line.substr(2);
            } else {
                add(BlockKind::Quote, line.substr(2));
            }
        } else if (startsWith(line, u"### ")) {
            add(BlockKind::Heading3, line.substr(4));
        } else if (startsWith(line, u"## ")) {
            add(BlockKind::Heading2, line.substr(3));
        } else if (startsWith(line, u"# ")) {
            add(BlockKind::Heading1, line.substr(2));
        } else if (startsWith(line, u"- ") || startsWith(line, u"* ")) {
            add(BlockKind::Bullet, line.substr(2));
        } else if (!blocks.empty() && blocks.back().kind == BlockKind::Paragraph) {
            blocks.back().text += u'\n';
            blocks.back().text += line;
        } else {
            add(BlockKind::Paragraph, line);
        }
    }
    return blocks;
}
