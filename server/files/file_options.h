// Settings of the file part of the server (command-line options).
#pragma once

#include <string>

struct FileOptions {
    int limitUpload = 30;          // uploads begun per account per hour (0 turns the limit off)
    int uploadTimeout = 60;        // seconds an upload may wait for its data before it is dropped
    int unusedLifetime = 86400;    // seconds a finished upload may stay unused before it is deleted
};

bool isFileOption(const std::string& name);
// Sets the option from its text value; false when the value is not acceptable.
bool parseFileOption(const std::string& name, const std::string& value, FileOptions& o);
const char* fileUsageText();
