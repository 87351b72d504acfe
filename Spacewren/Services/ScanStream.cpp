#include "Spacewren/Services/ScanStream.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <deque>
#include <iterator>
#include <mutex>
#include <optional>
#include <variant>

namespace Spacewren {

namespace {

struct End {
    std::exception_ptr error; // null: the scan is over
};

using Item = std::variant<Wrenbase::ScanEvent, End>;

} // namespace

// Shared by the stream and its sinks. The stream unhooks itself under the lock before it goes, so a sink
// never posts to a destroyed object; events posted before that are discarded with the object.
struct ScanStream::Sink::Channel {
    std::mutex mutex;
    ScanStream* owner = nullptr;
    std::deque<Item> queue;
    bool closed = false; // the producer ended or the consumer stopped: nothing more is queued
    std::stop_source stop;
    std::deque<Item> taken; // the consumer's: taken from the queue, not yet delivered

    bool push(Item item) {
        std::lock_guard lock(mutex);
        if (closed || owner == nullptr) {
            return false;
        }
        closed = std::holds_alternative<End>(item);
        bool wake = queue.empty();
        queue.push_back(std::move(item));
        if (wake) {
            ScanStream* stream = owner;
            QMetaObject::invokeMethod(
                stream, [stream] { stream->drain(); }, Qt::QueuedConnection);
        }
        return !closed;
    }
};

bool ScanStream::Sink::send(Wrenbase::ScanEvent event) const {
    return channel_->push(std::move(event));
}

void ScanStream::Sink::finish() const {
    channel_->push(End{});
}

void ScanStream::Sink::fail(std::exception_ptr error) const {
    channel_->push(End{std::move(error)});
}

std::stop_token ScanStream::Sink::stopToken() const {
    return channel_->stop.get_token();
}

ScanStream::ScanStream(QObject* parent) : QObject(parent), channel_(std::make_shared<Sink::Channel>()) {
    channel_->owner = this;
}

ScanStream::~ScanStream() {
    cancel();
}

ScanStream::Sink ScanStream::sink() const {
    return Sink(channel_);
}

void ScanStream::cancel() {
    {
        std::lock_guard lock(channel_->mutex);
        channel_->owner = nullptr;
        channel_->closed = true;
        channel_->queue.clear();
    }
    channel_->taken.clear();
    if (!over_) {
        cancelled_ = true;
    }
    channel_->stop.request_stop();
}

void ScanStream::drain() {
    {
        // The main thread never waits for a sender: it takes the whole queue at once, and when a sender holds
        // the lock for its moment it looks again on the next turn.
        std::unique_lock lock(channel_->mutex, std::try_to_lock);
        if (!lock.owns_lock()) {
            QMetaObject::invokeMethod(
                this, [this] { drain(); }, Qt::QueuedConnection);
            return;
        }
        if (channel_->taken.empty()) {
            channel_->taken.swap(channel_->queue);
        } else {
            std::move(channel_->queue.begin(), channel_->queue.end(), std::back_inserter(channel_->taken));
            channel_->queue.clear();
        }
    }
    // A slot may cancel or destroy the stream: check again before each item.
    while (!cancelled_ && !over_ && !channel_->taken.empty()) {
        Item item = std::move(channel_->taken.front());
        channel_->taken.pop_front();
        if (auto* event = std::get_if<Wrenbase::ScanEvent>(&item)) {
            QPointer<ScanStream> alive(this);
            emit eventArrived(*event);
            if (!alive) {
                return;
            }
        } else {
            over_ = true;
            auto error = std::get<End>(item).error;
            {
                std::lock_guard lock(channel_->mutex);
                channel_->owner = nullptr;
            }
            if (error) {
                emit failed(error);
            } else {
                emit ended();
            }
            return;
        }
    }
}

} // namespace Spacewren
