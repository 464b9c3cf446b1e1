// Saving the account's data export where the user chooses.
#pragma once

#include <string>

constexpr const char* kExportFileName = "parlenza-data-export.txt";

// Closes the modal in front, asks for a file, writes a UTF-8 byte-order mark and the text,
// and says how it went. Cancelling does nothing.
void saveDataExport(const std::string& text);
