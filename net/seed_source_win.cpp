/*
 * Fills the buffer from RtlGenRandom in chunks, returning false on the first failing call.
 */
#include <windows.h>
#include <ntsecapi.h>  // RtlGenRandom: advapi32's SystemFunction036

#include "net/seed_source.h"

bool systemEntropy(unsigned char* out, std::size_t len) {
    while (len > 0) {
        // Chunks of at most 0x10000 bytes keep every length within RtlGenRandom's ULONG parameter.
        const ULONG step = len > 0x10000 ? 0x10000 : ULONG(len);
        if (!RtlGenRandom(out, step)) return false;
        out += step;
        len -= step;
    }
    return true;
}
