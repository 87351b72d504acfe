#include "Spacewren/Services/ScanStream.h"

#include <QMetaObject>
#include <QPointer>

#include <deque>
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
    if (!over_) {
        cancelled_ = true;
    }
    channel_->stop.request_stop();
}

void ScanStream::drain() {
    // A slot may cancel or destroy the stream: take one item at a time and check again before each.
    while (!cancelled_ && !over_) {
        std::optional<Item> item;
        {
            std::lock_guard lock(channel_->mutex);
            if (channel_->queue.empty()) {
                return;
            }
            item = std::move(channel_->queue.front());
            channel_->queue.pop_front();
        }
        if (auto* event = std::get_if<Wrenbase::ScanEvent>(&*item)) {
            QPointer<ScanStream> alive(this);
            emit eventArrived(*event);
            if (!alive) {
                return;
            }
        } else {
            over_ = true;
            auto error = std::get<End>(*item).error;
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
