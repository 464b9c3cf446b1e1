/*
 * Fills the buffer from getentropy in pieces of at most 256 bytes.
 */
#include <unistd.h>

#include "net/seed_source.h"

bool systemEntropy(unsigned char* out, std::size_t len) {
    while (len > 0) {
        const std::size_t step = len > 256 ? 256 : len;  // getentropy's limit per call
        // Any failing piece returns false at once, leaving the buffer partly filled.
        if (getentropy(out, step) != 0) return false;
        out += step;
        len -= step;
    }
    return true;
}
