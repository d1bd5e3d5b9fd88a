/*
 * Maps a file of known, modest size and indexes it there; otherwise reads it into the buffer.
 */
#include "run/exchange_input.h"

#include "run/file_io.h"

#if defined(_WIN32)
#define DISCVEIL_FILENO _fileno
#else
#define DISCVEIL_FILENO fileno
#endif

namespace discveil {

bool takeInExchangeFile(std::FILE* file, const char* name, ExchangeInput& input, TextLines& lines) {
    FileSource source(file);
    const std::size_t size = source.sizeHint();
    if (size > 0 && size <= bytesTheCountMayNeed(lines.limit()) &&
        input.mapped.map(DISCVEIL_FILENO(file), name, size)) {
        lines.index(input.mapped.view());
        // Asked after indexing, since that scan touches the pages and can reveal a cut.
        return !input.lost();
    }
    return readLines(source, input.bytes, lines);
}

}  // namespace discveil
