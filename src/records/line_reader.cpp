/*
 * Delivers input bytes as lines, or counts the pieces those lines take up. Both paths pull blocks
 * from a ByteSource until it returns zero or a negative count, and both treat CR LF as one line
 * feed even when a block boundary splits it. LineReader keeps its unread bytes between calls;
 * countPieces stores no text.
 */
#include "records/line_reader.h"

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
        // Zero is a plain end and a negative count a failure; either one stops further reads for
        // good.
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
        // Refilling overwrites the buffer, so it waits until every byte is consumed. A last line
        // without a line feed is still delivered once, but after a read failure the partial line
        // is rejected.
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
    unsigned pieces = 0;
    std::size_t inPiece = 0;  // characters of the current piece so far
    bool pendingCR = false;   // a CR whose fate depends on the next byte
    char buffer[1 << 16];
    auto addCharacter = [&](char c) {
        ++inPiece;
        if (c == '\n' || inPiece == kPieceLength) {
            ++pieces;
            inPiece = 0;
        }
    };
    while (pieces <= limit) {
        long count = source.read(buffer, sizeof buffer);
        if (count < 0) {
            failed = true;
            return pieces;
        }
        if (count == 0) break;
        for (long k = 0; k < count && pieces <= limit; ++k) {
            const char c = buffer[k];
            if (pendingCR) {
                pendingCR = false;
                // The held CR was not part of a CR LF, so it counts: CR CR LF makes two
                // characters, not three.
                if (c != '\n') addCharacter('\r');
            }
            if (c == '\r') {
                pendingCR = true;
                continue;
            }
            addCharacter(c);
        }
    }
    if (pendingCR) addCharacter('\r');
    if (inPiece > 0) ++pieces;
    // A final CR or open piece can push the count past limit + 1, so it is capped there.
    return pieces > limit ? limit + 1 : pieces;
}

}  // namespace discveil
