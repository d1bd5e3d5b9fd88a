// UTF-16 <-> UTF-8, for the command line and the file names that Windows
// hands over in UTF-16.
//
// Inside, the programs work with UTF-8 strings; on Windows every name goes
// back to UTF-16 before it reaches the file system, so a name outside the
// console's code page (e.g. U+20BB7, a surrogate pair) arrives unchanged.
// A Windows name may hold a surrogate without its partner; it is carried as
// the three-byte form of its code (as WTF-8 does) and comes back as the
// same unit, so that every name survives the round trip.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace discveil {

std::string utf8FromUtf16(std::u16string_view units);

// Bytes that are not UTF-8 (a stray continuation byte, a truncated or
// overlong sequence, a code above U+10FFFF) each become U+FFFD.
std::u16string utf16FromUtf8(std::string_view bytes);

// The code of the UTF-8 sequence that starts at bytes[at], and its length
// in `length`; U+FFFD with length 1 where no valid sequence starts.
char32_t decodeUtf8At(std::string_view bytes, std::size_t at, std::size_t& length);

}  // namespace discveil
