// The freed total's JSON: what reads writes back and reads again.
#include "FuzzSupport.h"
#include "Wrenbase/Removal/FreedTotal.h"

#include <cstdlib>

// Only the byte count is compared by value; for the two optional fields it is their presence that
// must survive. Text that toJSON wrote and fromJSON refuses also aborts, since `again` is then
// empty.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto total = Wrenbase::FreedTotal::fromJSON(FuzzSupport::view(data, size));
    if (total) {
        auto again = Wrenbase::FreedTotal::fromJSON(total->toJSON());
        if (!again || again->bytes != total->bytes || again->since.has_value() != total->since.has_value() ||
            again->countedThrough.has_value() != total->countedThrough.has_value()) {
            std::abort();
        }
    }
    return 0;
}
