#pragma once
// The preference log's on-disk format (see docs/prefs-store.md).
//
//   file   = header record*
//   header = "INKPREF" 0x01                      (8 bytes: magic and version)
//   record = length:u32 crc:u32 body[length]     (little-endian)
//            crc is CRC-32 (zlib's) of the 4 length bytes followed by the body
//   body   = kind:u8 ...
//            1 set int      keyLen:u32 key value:i32
//            2 set float    keyLen:u32 key bits:u32   (IEEE-754 bits, exact)
//            3 set text     keyLen:u32 key textLen:u32 text
//            4 delete key   keyLen:u32 key
//            5 delete all
//
// Replaying the records in order gives the store's contents. A compacted log
// is a header and one "set" record per live key. Used by PrefStore and the
// read-only dump; not meant for other callers.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine::pref_log {

using Value = std::variant<int32_t, float, std::string>;
using Values = std::map<std::string, Value, std::less<>>;

inline constexpr std::string_view kMagic{"INKPREF\x01", 8};
inline constexpr size_t kHeaderSize = 8;

void appendHeader(std::string& out);
void appendSet(std::string& out, std::string_view key, const Value& value);
void appendDelete(std::string& out, std::string_view key);
void appendDeleteAll(std::string& out);
// The bytes appendSet would add for this key and value.
size_t setRecordSize(std::string_view key, const Value& value);
// A whole compacted log: the header and one set record per key.
std::string snapshot(const Values& values);

struct Replay {
  Values values;
  // Bytes from the start of the file that hold a valid header and valid
  // records; everything after is dropped.
  uint64_t goodEnd = 0;
  size_t records = 0;
  // False when the file is not a preference log (or a newer version of one).
  bool headerOk = true;
  // Empty when the whole file was valid; otherwise what was dropped and why.
  std::string problem;
};

Replay replay(std::string_view bytes);

// A key as shown in a console line: quoted, control bytes escaped, shortened.
std::string printableKey(std::string_view key);

}  // namespace engine::pref_log
