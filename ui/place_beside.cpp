#include <algorithm>

#include "ui/widgets.h"

Point placeBesideIn(const Rect& work, const Rect& anchor, int width, int height, bool sideways) {
    Point p;
    if (sideways) {
        p.y = anchor.top;
        p.x = anchor.right + 8;
        if (p.x + width > work.right) p.x = anchor.left - width - 8;
    } else {
        p.x = anchor.left;
        p.y = anchor.bottom + 6;
        if (p.y + height > work.bottom) p.y = anchor.top - height - 6;
    }
    // Inside the work area, 4 px from its edges; the left and top limits win.
    p.x = std::max(work.left + 4, std::min(p.x, work.right - width - 4));
    p.y = std::max(work.top + 4, std::min(p.y, work.bottom - height - 4));
    return p;
}
