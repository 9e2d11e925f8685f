/*
 * Encodes preference changes as checksummed binary records appended to a string, and rebuilds the
 * key/value map by replaying such bytes. Each append function reserves a head, writes a body and
 * then calls seal, which needs the finished body to fill in length and checksum. replay checks the
 * header, then lets decode judge one record at a time and stops at the first that is not Ok, so
 * its result reflects an unbroken run of records. Damage is reported through the returned Replay,
 * while PrefStore decides whether to truncate or set the file aside.
 */
#include "engine/prefs/pref_log.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <vector>

namespace engine::pref_log {

namespace {

// These numbers are stored in the log, so changing one makes existing logs read wrongly. decode's
// range check also relies on 1 to 4 being contiguous.
enum Kind : uint8_t { kSetInt = 1, kSetFloat = 2, kSetText = 3, kDelete = 4, kDeleteAll = 5 };

constexpr size_t kRecordHead = 8;  // length + crc

void putU32(std::string& out, uint32_t v) {
  char b[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
               static_cast<char>((v >> 16) & 0xff), static_cast<char>((v >> 24) & 0xff)};
  out.append(b, 4);
}

uint32_t getU32(std::string_view in, size_t at) {
  // Going through unsigned char stops a byte of 0x80 or more from sign-extending over the higher
  // bits. Bytes 2C 01 00 00 give 0x2C + 0x100 = 300.
  auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])); };
  return byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24);
}

// Feeding the two pieces in turn gives the same CRC as one joined buffer, without copying the
// body. Covering the length means a damaged length that still fits the file is caught too.
uint32_t crcOf(std::string_view lengthBytes, std::string_view body) {
  uLong crc = crc32_z(0L, Z_NULL, 0);
  crc = crc32_z(crc, reinterpret_cast<const Bytef*>(lengthBytes.data()), lengthBytes.size());
  crc = crc32_z(crc, reinterpret_cast<const Bytef*>(body.data()), body.size());
  return static_cast<uint32_t>(crc);
}

// Frames the body that starts at `bodyStart` in `out`, whose 8 head bytes
// were reserved just before it.
void seal(std::string& out, size_t headStart) {
  size_t bodyStart = headStart + kRecordHead;
  uint32_t length = static_cast<uint32_t>(out.size() - bodyStart);
  std::string head;
  putU32(head, length);
  uint32_t crc = crcOf(head, std::string_view(out).substr(bodyStart));
  putU32(head, crc);
  // The replacement is exactly as long as the reserved head, so the body does not move.
  out.replace(headStart, kRecordHead, head);
}

size_t beginRecord(std::string& out, Kind kind) {
  size_t headStart = out.size();
  out.append(kRecordHead, '\0');
  out.push_back(static_cast<char>(kind));
  return headStart;
}

void putKey(std::string& out, std::string_view key) {
  putU32(out, static_cast<uint32_t>(key.size()));
  out.append(key);
}

// The key is a view into the bytes given to decode and is valid only while they live; the value is
// an owned copy.
struct Decoded {
  Kind kind{};
  std::string_view key;
  Value value;
  size_t end = 0;
};

enum class Status { Ok, Partial, ZeroTail, BadChecksum, Malformed };

// Needs at <= in.size(). The end field is set only once the checksum has held, so a caller may
// step to it after Ok but not after Partial or BadChecksum.
Status decode(std::string_view in, size_t at, Decoded& d) {
  size_t left = in.size() - at;
  if (left < kRecordHead) {
    return std::all_of(in.begin() + static_cast<std::ptrdiff_t>(at), in.end(), [](char c) { return c == 0; })
               ? Status::ZeroTail
               : Status::Partial;
  }
  uint32_t length = getU32(in, at);
  uint32_t crc = getU32(in, at + 4);
  if (length == 0 && crc == 0 &&
      std::all_of(in.begin() + static_cast<std::ptrdiff_t>(at), in.end(), [](char c) { return c == 0; })) {
    return Status::ZeroTail;  // space the file system gave out but whose data never landed
  }
  // Subtracting the head, known to fit by now, avoids the overflow that adding a huge length to an
  // offset could cause.
  if (left - kRecordHead < length) return Status::Partial;
  std::string_view body = in.substr(at + kRecordHead, length);
  if (crcOf(in.substr(at, 4), body) != crc) return Status::BadChecksum;
  d.end = at + kRecordHead + length;

  // The checksum held; now the body must be exactly one known record.
  if (body.empty()) return Status::Malformed;
  d.kind = static_cast<Kind>(static_cast<unsigned char>(body[0]));
  if (d.kind == kDeleteAll) return body.size() == 1 ? Status::Ok : Status::Malformed;
  // Five bytes are the kind and the key length, so the read at offset 1 stays inside the body.
  if (d.kind < kSetInt || d.kind > kDelete || body.size() < 5) return Status::Malformed;
  uint32_t keyLen = getU32(body, 1);
  if (body.size() - 5 < keyLen) return Status::Malformed;
  d.key = body.substr(5, keyLen);
  std::string_view rest = body.substr(5 + keyLen);
  switch (d.kind) {
    case kSetInt:
      if (rest.size() != 4) return Status::Malformed;
      d.value = static_cast<int32_t>(getU32(rest, 0));
      return Status::Ok;
    case kSetFloat:
      if (rest.size() != 4) return Status::Malformed;
      d.value = std::bit_cast<float>(getU32(rest, 0));
      return Status::Ok;
    case kSetText: {
      // The text must fill the rest exactly: with 9 bytes left, only a stored length of 5 is
      // accepted.
      if (rest.size() < 4 || rest.size() - 4 != getU32(rest, 0)) return Status::Malformed;
      d.value = std::string(rest.substr(4));
      return Status::Ok;
    }
    case kDelete:
      return rest.empty() ? Status::Ok : Status::Malformed;
    default:
      return Status::Malformed;
  }
}

std::string plural(size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// Names the keys of the records that still decode after a damaged one, for
// the warning; they are not applied since the damaged record came first.
std::string describeLater(std::string_view in, size_t at) {
  std::vector<std::string> keys;
  size_t count = 0;
  Decoded d;
  while (at < in.size() && decode(in, at, d) == Status::Ok) {
    ++count;
    if (d.kind == kDeleteAll) {
      if (keys.size() < 8) keys.emplace_back("(delete all)");
    } else if (keys.size() < 8 && std::find(keys.begin(), keys.end(), printableKey(d.key)) == keys.end()) {
      keys.push_back(printableKey(d.key));
    }
    at = d.end;
  }
  if (count == 0) return "";
  std::string text = ", including " + plural(count, "later intact record") + " (";
  for (size_t i = 0; i < keys.size(); ++i) text += (i ? ", " : "") + keys[i];
  if (count > keys.size()) text += ", ...";
  return text + ")";
}

}  // namespace

void appendHeader(std::string& out) { out.append(kMagic); }

void appendSet(std::string& out, std::string_view key, const Value& value) {
  if (const auto* i = std::get_if<int32_t>(&value)) {
    size_t head = beginRecord(out, kSetInt);
    putKey(out, key);
    putU32(out, static_cast<uint32_t>(*i));
    seal(out, head);
  } else if (const auto* f = std::get_if<float>(&value)) {
    size_t head = beginRecord(out, kSetFloat);
    putKey(out, key);
    putU32(out, std::bit_cast<uint32_t>(*f));
    seal(out, head);
  } else {
    const auto& text = std::get<std::string>(value);
    size_t head = beginRecord(out, kSetText);
    putKey(out, key);
    putU32(out, static_cast<uint32_t>(text.size()));
    out.append(text);
    seal(out, head);
  }
}

void appendDelete(std::string& out, std::string_view key) {
  size_t head = beginRecord(out, kDelete);
  putKey(out, key);
  seal(out, head);
}

void appendDeleteAll(std::string& out) {
  size_t head = beginRecord(out, kDeleteAll);
  seal(out, head);
}

// Must stay in step with appendSet, since PrefStore adds and subtracts these sizes to track its
// live bytes. Key "vol" with an int takes 8 + 1 + 4 + 3 + 4 = 20 bytes.
size_t setRecordSize(std::string_view key, const Value& value) {
  size_t valueSize = 4;
  if (const auto* text = std::get_if<std::string>(&value)) valueSize = 4 + text->size();
  return kRecordHead + 1 + 4 + key.size() + valueSize;
}

std::string snapshot(const Values& values) {
  std::string out;
  size_t bytes = kHeaderSize;
  for (const auto& [key, value] : values) bytes += setRecordSize(key, value);
  out.reserve(bytes);
  appendHeader(out);
  for (const auto& [key, value] : values) appendSet(out, key, value);
  return out;
}

Replay replay(std::string_view in) {
  Replay r;
  if (in.empty()) return r;
  if (in.size() < kHeaderSize) {
    if (kMagic.substr(0, in.size()) == in ||
        std::all_of(in.begin(), in.end(), [](char c) { return c == 0; })) {
      // headerOk stays true and goodEnd stays 0, so PrefStore treats the log as its own and writes
      // a new header with the next save.
      r.problem = "the header is cut short (" + plural(in.size(), "byte") + "); starting empty";
    } else {
      r.headerOk = false;
      r.problem = "not a preference log (unknown header)";
    }
    return r;
  }
  if (in.substr(0, kHeaderSize) != kMagic) {
    r.headerOk = false;
    // Seven matching bytes mean that only the eighth, the version, differs.
    r.problem = in.substr(0, 7) == kMagic.substr(0, 7) ? "written by a newer version (unknown format version)"
                                                        : "not a preference log (unknown header)";
    return r;
  }

  size_t at = kHeaderSize;
  // Reused across records: a delete leaves the previous value in place, so the value may be read
  // only for the set kinds.
  Decoded d;
  Status status = Status::Ok;
  while (at < in.size()) {
    status = decode(in, at, d);
    if (status != Status::Ok) break;
    switch (d.kind) {
      case kDelete: {
        auto it = r.values.find(d.key);
        // Deleting an absent key is harmless; PrefStore logs one when a key is set and deleted
        // between two saves.
        if (it != r.values.end()) r.values.erase(it);
        break;
      }
      case kDeleteAll: r.values.clear(); break;
      default: r.values.insert_or_assign(std::string(d.key), std::move(d.value)); break;
    }
    ++r.records;
    at = d.end;
  }
  // The offset moves only past records that were applied, so this is a safe length to cut the file
  // to. If the very first record is bad, it is 8, just the header.
  r.goodEnd = at;
  if (at == in.size()) return r;

  size_t dropped = in.size() - at;
  std::string where = "at byte " + std::to_string(at) + " (after " + plural(r.records, "good record") + ")";
  switch (status) {
    case Status::Partial:
      r.problem = "the record " + where + " is cut short (a torn write, or a damaged length); dropped the last " +
                  plural(dropped, "byte");
      break;
    case Status::ZeroTail:
      r.problem = "the log ends in " + plural(dropped, "zero byte") + " " + where +
                  " (an unfinished write); dropped them";
      break;
    case Status::BadChecksum:
    case Status::Malformed: {
      std::string later;
      if (in.size() - at >= kRecordHead) {
        // The sum is done in 64 bits so that a length near 4 GiB cannot wrap. After a checksum
        // failure the length itself may be wrong; decode then most likely rejects what it finds
        // there and no later records are named.
        uint64_t next = static_cast<uint64_t>(at) + kRecordHead + getU32(in, at);
        if (next < in.size()) later = describeLater(in, static_cast<size_t>(next));
      }
      r.problem = std::string("the record ") + where +
                  (status == Status::BadChecksum ? " fails its checksum" : " is malformed") +
                  "; dropped " + plural(dropped, "byte") + " from there" + later;
      break;
    }
    case Status::Ok: break;
  }
  return r;
}

std::string printableKey(std::string_view key) {
  std::string out = "\"";
  size_t shown = 0;
  for (char c : key) {
    // The limit counts key bytes before escaping, so 40 control bytes still print in full as 160
    // characters.
    if (++shown > 40) {
      out += "...";
      break;
    }
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace engine::pref_log
