// The open-file limit decides how many connections the server can hold (one descriptor
// each). The common default soft limit of 1024 is far below what the hard limit allows.
#pragma once

// Raises the soft limit to the hard limit and returns how many connections fit: the limit
// less the descriptors already open and a few kept for the database and files.
long raiseOpenFileLimit();
