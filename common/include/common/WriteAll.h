#pragma once
#include <cstddef>

// Writes every byte of `data` to the open descriptor `fd`, going on after an interrupted or
// short write; false when the descriptor takes no more (a full disk, a file size limit).
bool WriteAll(int fd, const char* data, size_t size);
