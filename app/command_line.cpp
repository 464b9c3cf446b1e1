/*
 * Passes the address after each "--server" argument, in order, to parseServerAddress.
 */
#include "app/command_line.h"

#include "net/route.h"

void applyServerArguments(const std::vector<std::string>& args, std::string& host, int& port) {
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--server") parseServerAddress(args[i + 1], host, port);
}
