#pragma once

#include <QPromise>

#include <cstdint>
#include <memory>

namespace Spacewren {

// The open question whether to delete items for good. `answer` is finished exactly once with the user's
// choice (true = delete), by AppModel::answerPermanentDeletion.
struct PermanentDeletion {
    std::int64_t count = 0;
    std::int64_t bytes = 0;
    std::shared_ptr<QPromise<bool>> answer;
};

} // namespace Spacewren
