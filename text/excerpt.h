// Outside text quoted in a message: a file may hold a megabyte in one field,
// NUL bytes or bytes that are no UTF-8, and none of that belongs on the
// operator's terminal. An excerpt is short and printable whatever it quotes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace millplan::text {

// How many bytes of a value a message quotes at most.
inline constexpr std::size_t kExcerptBytes = 40;

// `bytes` in double quotes, printable ASCII kept, every other byte (control
// characters, quotes and backslashes included) written as \xNN or \", \\;
// cut after `most` bytes of the value with "... (N bytes)" added.
std::string Excerpt(std::string_view bytes, std::size_t most = kExcerptBytes);

// A message made by a library that quotes outside text raw (CLI11 echoes a
// value it refuses): every byte outside printable ASCII written as \xNN, and
// every word (a run without spaces) longer than `most_word` bytes cut to its
// first kExcerptBytes with "... (N bytes)". Printable text passes unchanged,
// excerpts included.
std::string PrintableMessage(std::string_view message, std::size_t most_word = 200);

}  // namespace millplan::text
