// The replay file: a small header of fixed fields, the checksums, the input
// stream and a CRC-32 of it all (layout in the README, "Replays").
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/replay.h"
#include "platform/core/excerpt.h"

namespace {

// Turns a Replay into file bytes and back, and tells whether a loaded one belongs to this game.
// WriteReplay appends the fields through Out and ends with a CRC; ReadReplay checks size, magic,
// version and CRC before In takes the fields apart in the same order, then runs an InputReader
// through the input stream. The two file functions add disk access around these, and TickInput's
// methods pack one tick's input into the bits the stream carries. Failures come back as false with
// a message in `problem`. ReadReplay does not compare the game version or content hash, so a
// loaded replay still has to go through CheckFits.
constexpr char MAGIC[4] = {'T', 'T', 'R', 'P'};

// The common reflected CRC-32, a byte at a time through a table built on the first call. The ASCII
// text "123456789" gives 0xCBF43926, a quick check after any change here.
uint32_t Crc32(const uint8_t* data, size_t size) {
  static uint32_t table[256] = {};
  static bool made = false;
  if (!made) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    made = true;
  }
  // Starting from all ones makes leading zero bytes count; from 0 they would leave the sum
  // unchanged.
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

class Out {
 public:
  void Byte(uint8_t b) { bytes.push_back(b); }
  // Lowest byte first, whatever the machine's own order: 0x0102 in two bytes is 02 01. In::Fixed
  // and the CRC check in ReadReplay rely on this order.
  void Fixed(uint64_t v, int size) {
    for (int i = 0; i < size; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
  }
  // Seven bits a byte, lowest first, with the top bit set on all but the last: 300 becomes AC 02.
  void Varint(uint64_t v) {
    while (v >= 0x80) {
      Byte(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    Byte(static_cast<uint8_t>(v));
  }
  void Text(const std::string& s) {
    Varint(s.size());
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  std::vector<uint8_t> bytes;
};

// Reads fields in order; the first one that does not fit names what was
// wrong and every later read gives zeros.
class In {
 public:
  In(const uint8_t* data, size_t size) : _data(data), _size(size) {}
  bool Fixed(uint64_t& v, int size, const char* what) {
    if (!Need(static_cast<size_t>(size), what)) return false;
    v = 0;
    for (int i = 0; i < size; ++i) v |= static_cast<uint64_t>(_data[_at + static_cast<size_t>(i)]) << (8 * i);
    _at += static_cast<size_t>(size);
    return true;
  }
  // Undoes Out::Varint and refuses a value above `max`, so callers can use the result as a count
  // or size. Ten bytes cover 64 bits; a tenth that still asks for more is refused.
  bool Varint(uint64_t& v, uint64_t max, const char* what) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (!Need(1, what)) return false;
      const uint8_t b = _data[_at++];
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v <= max || Bad(std::string(what) + " is out of range");
    }
    return Bad(std::string(what) + " is out of range");
  }
  bool Text(std::string& s, const char* what) {
    uint64_t size = 0;
    if (!Varint(size, Replay::MAX_TEXT, what) || !Need(size, what)) return false;
    s.assign(reinterpret_cast<const char*>(_data + _at), size);
    _at += size;
    // Read as unsigned, so bytes from 0x80 up, as in UTF-8 text, pass; as signed chars they would
    // be negative and count as control characters.
    for (unsigned char c : s)
      if (c < 0x20 || c == 0x7F) return Bad(std::string(what) + " holds a control character");
    return true;
  }
  bool Bytes(std::vector<uint8_t>& out, size_t size, const char* what) {
    if (!Need(size, what)) return false;
    out.assign(_data + _at, _data + _at + size);
    _at += size;
    return true;
  }
  size_t left() const { return _size - _at; }
  const std::string& problem() const { return _problem; }
  bool Bad(const std::string& what) {
    // Keeps the first problem, since later ones are mere consequences of it.
    if (_problem.empty()) _problem = what;
    return false;
  }

 private:
  bool Need(size_t size, const char* what) {
    // `_at` stays within `_size`, so the subtraction cannot wrap, while `_at + size` could for a
    // huge size. An earlier problem also fails here, which stops later reads.
    if (_problem.empty() && size <= _size - _at) return true;
    return Bad(std::string("the file ends inside ") + what);
  }
  const uint8_t* _data;
  size_t _size;
  size_t _at = 0;
  std::string _problem;
};

// Fields carry no tags, so this order and these widths must match WriteReplay's exactly. A change
// to either side is a change of format.
bool ReadFields(In& in, Replay& r) {
  uint64_t v = 0, count = 0;
  if (!in.Text(r.build, "the game version") || !in.Fixed(r.contentHash, 8, "the content hash") ||
      !in.Fixed(r.seed, 8, "the seed") || !in.Varint(count, Replay::MAX_SAVED, "the count of saved values"))
    return false;
  r.saved.clear();
  for (uint64_t i = 0; i < count; ++i) {
    std::string key;
    if (!in.Text(key, "a saved value's name") || !in.Fixed(v, 4, "a saved value")) return false;
    // Through uint32_t the four bytes get their sign back: FFFFFFFF is -1.
    r.saved.emplace_back(key, static_cast<int32_t>(static_cast<uint32_t>(v)));
  }
  if (!in.Varint(v, Replay::MAX_TICKS, "the tick count")) return false;
  r.ticks = static_cast<int64_t>(v);
  if (r.ticks < 1) return in.Bad("the replay holds no tick");
  if (!in.Varint(v, 3600, "the checksum interval")) return false;
  if (v < 1) return in.Bad("the checksum interval is 0");
  r.checksumEvery = static_cast<int>(v);
  // The count is not in the file but follows from two fields: 150 ticks at an interval of 60 give
  // 2 checksums, after ticks 60 and 120. `v` is still the interval, at least 1 by the check above.
  const uint64_t checks = static_cast<uint64_t>(r.ticks) / v;
  // Checked before the resize, so a short file cannot ask for memory it has no data for. It also
  // means the reads in the loop below cannot run out, which is why their results are ignored.
  if (checks * 4 > in.left()) return in.Bad("the file ends inside the checksums");
  r.checksums.resize(checks);
  for (uint32_t& c : r.checksums) {
    in.Fixed(v, 4, "the checksums");
    c = static_cast<uint32_t>(v);
  }
  if (!in.Fixed(v, 4, "the final checksum") || !in.Fixed(count, 1, "the pointer grid")) return false;
  r.finalChecksum = static_cast<uint32_t>(v);
  // InputReader shifts by this number, so it has to be bounded before the stream is decoded.
  if (count > 4) return in.Bad("the pointer grid is finer than a sixteenth of a pixel");
  r.gridShift = static_cast<int>(count);
  if (!in.Varint(count, Replay::MAX_FILE_BYTES, "the input stream's length")) return false;
  return in.Bytes(r.inputBits, count, "the input stream");
}

}  // namespace

// ---- Ticks' input ----------------------------------------------------------------------

TickInput TickInput::Of(const eng::InputModule::State& s) {
  TickInput t;
  t.x = s.pointer.x;
  t.y = s.pointer.y;
  for (int b = 0; b < BUTTONS; ++b)
    t.buttons |= (s.held[b] ? 1u << b : 0u) | (s.down[b] ? 1u << (b + 3) : 0u) | (s.up[b] ? 1u << (b + 6) : 0u);
  // The stream stores `keys` in 18 bits, two for each of nine keys; more keys need a wider field
  // there and a new format version.
  for (int k = 0; k < KEYS; ++k) t.keys |= (s.keyHeld[k] ? 1u << k : 0u) | (s.keyDown[k] ? 1u << (k + KEYS) : 0u);
  t.width = s.width;
  t.height = s.height;
  return t;
}

// The inverse of Of. Pressed and released flags are overwritten along with the held ones, so none
// lingers from the tick before.
void TickInput::ApplyTo(eng::InputModule::State& s) const {
  s.pointer = {x, y, 0};
  for (int b = 0; b < BUTTONS; ++b) {
    s.held[b] = buttons & (1u << b);
    s.down[b] = buttons & (1u << (b + 3));
    s.up[b] = buttons & (1u << (b + 6));
  }
  for (int k = 0; k < KEYS; ++k) {
    s.keyHeld[k] = keys & (1u << k);
    s.keyDown[k] = keys & (1u << (k + KEYS));
  }
  s.width = width;
  s.height = height;
}

bool TickInput::operator==(const TickInput& o) const {
  // Comparing bytes also makes a NaN equal to itself. SetInputs drops a change that equals the
  // input before it, so this decides what gets coded.
  return std::memcmp(&x, &o.x, 4) == 0 && std::memcmp(&y, &o.y, 4) == 0 && buttons == o.buttons && keys == o.keys &&
         width == o.width && height == o.height;
}

// ---- The file ---------------------------------------------------------------------------

std::vector<uint8_t> WriteReplay(const Replay& r) {
  Out out;
  for (char c : MAGIC) out.Byte(static_cast<uint8_t>(c));
  out.Byte(Replay::FORMAT_VERSION);
  // Cut to the length In::Text accepts, as the names below are; the number of saved values is
  // capped for the same reason.
  out.Text(r.build.substr(0, Replay::MAX_TEXT));
  out.Fixed(r.contentHash, 8);
  out.Fixed(r.seed, 8);
  const size_t saved = std::min<size_t>(r.saved.size(), Replay::MAX_SAVED);
  out.Varint(saved);
  for (size_t i = 0; i < saved; ++i) {
    out.Text(r.saved[i].first.substr(0, Replay::MAX_TEXT));
    out.Fixed(static_cast<uint32_t>(r.saved[i].second), 4);
  }
  out.Varint(static_cast<uint64_t>(r.ticks));
  out.Varint(static_cast<uint64_t>(r.checksumEvery));
  for (uint32_t c : r.checksums) out.Fixed(c, 4);
  out.Fixed(r.finalChecksum, 4);
  out.Byte(static_cast<uint8_t>(r.gridShift));
  out.Varint(r.inputBits.size());
  out.bytes.insert(out.bytes.end(), r.inputBits.begin(), r.inputBits.end());
  // The sum is taken before its own four bytes are appended, so it covers everything from the
  // magic on.
  out.Fixed(Crc32(out.bytes.data(), out.bytes.size()), 4);
  return out.bytes;
}

bool ReadReplay(const std::vector<uint8_t>& bytes, Replay& out, std::string& problem) {
  const std::string size = std::to_string(bytes.size()) + " bytes";
  if (bytes.size() > Replay::MAX_FILE_BYTES) {
    problem = "too big for a replay (" + size + "; a replay is at most " + std::to_string(Replay::MAX_FILE_BYTES) +
              ")";
    return false;
  }
  // Five bytes are the magic and the version, so `bytes[4]` can be read below.
  if (bytes.size() < 5 || std::memcmp(bytes.data(), MAGIC, 4) != 0) {
    problem = "not a replay (it does not start with \"TTRP\")";
    return false;
  }
  // Comes before the CRC and the fields, because another format version may lay out everything
  // after this byte differently.
  if (bytes[4] != Replay::FORMAT_VERSION) {
    problem = "a replay of format version " + std::to_string(bytes[4]) + "; this game reads version " +
              std::to_string(Replay::FORMAT_VERSION);
    return false;
  }
  // Nine is the five bytes of the start plus the CRC; with fewer, `body - 5` below would wrap
  // around.
  if (bytes.size() < 9) {
    problem = "cut short (" + size + ")";
    return false;
  }
  const size_t body = bytes.size() - 4;
  uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) stored |= static_cast<uint32_t>(bytes[body + static_cast<size_t>(i)]) << (8 * i);
  if (Crc32(bytes.data(), body) != stored) {
    problem = "damaged or cut short: its checksum does not match its " + size;
    return false;
  }
  // Filled locally, so `out` keeps its old value on any failure.
  Replay r;
  In in(bytes.data() + 5, body - 5);
  // A matching CRC shows only that the bytes are as written, not that the values are in range, so
  // each field is still checked.
  if (!ReadFields(in, r)) {
    problem = "damaged: " + in.problem();
    return false;
  }
  if (in.left() != 0) {
    problem = "damaged: " + std::to_string(in.left()) + " bytes more than its fields hold";
    return false;
  }
  InputReader reader(r);
  TickInput tick;
  // The ticks are thrown away; the walk is there to find a bad stream now and not in the middle of
  // playing it.
  while (reader.Next(tick)) {
  }
  if (reader.failed()) {
    problem = "damaged: at tick " + std::to_string(reader.failedAt()) + ", " + reader.problem();
    return false;
  }
  if (!reader.EndsCleanly()) {
    problem = "damaged: the input stream holds more than its " + std::to_string(r.ticks) + " ticks";
    return false;
  }
  // The reader refers to `r` and its input bytes, so the move has to wait until its last use.
  out = std::move(r);
  return true;
}

bool ReadReplayFile(const std::string& path, Replay& out, std::string& problem) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) {
    problem = path + ": no such file";
    return false;
  }
  // Refused before opening: a directory has no bytes to read, and opening a pipe could block.
  if (!std::filesystem::is_regular_file(status)) {
    problem = path + ": not a regular file";
    return false;
  }
  const auto size = std::filesystem::file_size(path, ec);
  // A failed size query is let through, since the read below is bounded anyway.
  if (!ec && size > Replay::MAX_FILE_BYTES) {
    problem = path + ": too big for a replay (" + std::to_string(size) + " bytes; a replay is at most " +
              std::to_string(Replay::MAX_FILE_BYTES) + ")";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> bytes;
  if (file) {
    // One byte past the limit is enough to tell a file that grew meanwhile.
    bytes.resize(Replay::MAX_FILE_BYTES + 1);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(file.gcount()));
  }
  // A file shorter than the buffer sets both the fail and the end-of-file bits, which is the
  // normal case. Failure without end of file means it did not open or a read broke off.
  if (!file && !file.eof()) {
    problem = path + ": cannot be read";
    return false;
  }
  if (!ReadReplay(bytes, out, problem)) {
    problem = path + ": " + problem;
    return false;
  }
  return true;
}

bool WriteReplayFile(const std::string& path, const Replay& replay, std::string& problem) {
  const std::vector<uint8_t> bytes = WriteReplay(replay);
  // Written beside and renamed over, so a reader never sees half a replay.
  const std::string temporary = path + ".part";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings out errors still waiting in the buffer, and a stream that failed to open or
    // write tests false here too.
    if (!file.flush()) {
      problem = "cannot write " + path;
      std::error_code ec;
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    // The message is built before the cleanup, which reuses `ec`. Whatever stood at `path` is
    // still there.
    problem = "cannot write " + path + " (" + ec.message() + ")";
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

// ---- Whether it fits this game ----------------------------------------------------------

std::string HashText(uint64_t hash) {
  static const char* const DIGITS = "0123456789abcdef";
  std::string s(16, '0');
  // Fills from the last digit back, four bits at a time, so leading zeros stay: 0xAB ends in "ab"
  // after fourteen zeros.
  for (int i = 15; i >= 0; --i, hash >>= 4) s[static_cast<size_t>(i)] = DIGITS[hash & 15];
  return s;
}

// Both must match exactly. The version is compared first, so a replay that differs in both is
// reported by its version.
bool CheckFits(const Replay& replay, const std::string& build, uint64_t contentHash, std::string& problem) {
  if (replay.build != build) {
    problem = "recorded by twotone " + eng::Excerpt(replay.build) + "; this is twotone " + build +
              ", which plays it differently";
    return false;
  }
  if (replay.contentHash != contentHash) {
    problem = "recorded with content " + HashText(replay.contentHash) + "; this game's content is " +
              HashText(contentHash);
    return false;
  }
  return true;
}
