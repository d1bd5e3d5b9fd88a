#include "text/line_reader.h"

#include <cstring>

namespace discveil {

long MemorySource::read(char* buffer, std::size_t capacity) {
    std::size_t count = bytes_.size() - offset_;
    if (count > capacity) count = capacity;
    std::memcpy(buffer, bytes_.data() + offset_, count);
    offset_ += count;
    return static_cast<long>(count);
}

bool LineReader::refill() {
    if (atEnd_) return false;
    long count = source_.read(buffer_, sizeof buffer_);
    if (count <= 0) {
        atEnd_ = true;
        failed_ = count < 0;
        return false;
    }
    position_ = 0;
    end_ = static_cast<std::size_t>(count);
    return true;
}

bool LineReader::next(std::string& line) {
    line.clear();
    for (;;) {
        if (position_ == end_ && !refill()) return !line.empty() && !failed_;
        const char* start = buffer_ + position_;
        const std::size_t available = end_ - position_;
        const void* feed = std::memchr(start, '\n', available);
        if (feed == nullptr) {
            line.append(start, available);
            position_ = end_;
            continue;
        }
        const std::size_t length = static_cast<const char*>(feed) - start + 1;
        line.append(start, length);
        position_ += length;
        // CR LF becomes one line feed; the CR may have come with the last read.
        if (line.size() >= 2 && line[line.size() - 2] == '\r') line.erase(line.size() - 2, 1);
        return true;
    }
}

unsigned countPieces(ByteSource& source, unsigned limit, bool& failed) {
    failed = false;
    unsigned long long pieces = 0;  // of the lines ended so far
    std::size_t line = 0;           // bytes of the current line so far, as read
    bool lastWasCR = false;         // the byte before the next one read is a CR
    char buffer[1 << 16];
    // Lines are found with memchr; a line of n characters with its line feed
    // counts piecesOf(n), and a CR right before the line feed is not one of them.
    for (;;) {
        const long count = source.read(buffer, sizeof buffer);
        if (count < 0) {
            failed = true;
            return static_cast<unsigned>(pieces > limit ? limit + 1ull : pieces);
        }
        if (count == 0) break;
        const char* p = buffer;
        const char* const end = buffer + count;
        while (p < end) {
            const void* feed = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            if (feed == nullptr) {
                line += static_cast<std::size_t>(end - p);
                lastWasCR = end[-1] == '\r';
                break;
            }
            const char* lf = static_cast<const char*>(feed);
            line += static_cast<std::size_t>(lf - p);
            const bool crBefore = lf > p ? lf[-1] == '\r' : lastWasCR;
            if (crBefore) --line;
            pieces += piecesOf(line + 1);
            line = 0;
            lastWasCR = false;
            p = lf + 1;
        }
        // Whole pieces of an unfinished line count already: a file without
        // line feeds is refused after reading what the limit needs.
        if (pieces + line / kPieceLength > limit) return limit + 1;
    }
    if (line > 0) pieces += piecesOf(line);
    return static_cast<unsigned>(pieces > limit ? limit + 1ull : pieces);
}

}  // namespace discveil
