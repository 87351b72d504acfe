/*
 * Splits text in one left-to-right pass, copying each non-empty run into its own string.
 */
#include "WrenbaseDirect/TextSplitting.h"

namespace WrenbaseDirect {

std::vector<std::string> splitDropping(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (end > start) {
            pieces.emplace_back(text.substr(start, end - start));
        }
        // Past the last piece this is size + 1, ending the loop: "a,,b" takes start through 0, 2,
        // 3 and 5.
        start = end + 1;
    }
    return pieces;
}

} // namespace WrenbaseDirect
