// The program's arguments.
#pragma once

#include <string>
#include <vector>

// Every "--server ADDRESS" pair, in order, sets host and port (net/route.h reads the address);
// a "--server" with nothing after it is ignored.
void applyServerArguments(const std::vector<std::string>& args, std::string& host, int& port);
