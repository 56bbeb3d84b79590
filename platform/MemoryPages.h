#pragma once
// Memory pages of a large buffer that is about to be filled.

#include <cstddef>

// Asks the kernel to back a freshly reserved buffer's pages in one call: filling megabytes page by
// page otherwise takes a trap per page, which costs most on a virtual machine. Only a hint: buffers
// under a megabyte are left alone, and where the kernel lacks the call the pages come as they are
// written.
void BackPagesForWriting(void* data, std::size_t bytes);
