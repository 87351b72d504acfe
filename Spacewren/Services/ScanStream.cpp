#include "Spacewren/Services/ScanStream.h"

#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace Spacewren {

namespace {

struct End {
    std::exception_ptr error; // null: the scan is over
};

using Item = std::variant<Wrenbase::ScanEvent, End>;

} // namespace

// Shared by the stream and its sinks. The stream unhooks itself under the lock before it goes, so a sink
// never posts to a destroyed object; events posted before that are discarded with the object. The lock only
// keeps the sinks apart and the stream's lifetime: the events themselves are handed over through `pending`,
// which the main thread takes whole without waiting for anyone.
struct ScanStream::Sink::Channel {
    struct Node {
        Item item;
        Node* next = nullptr;
    };

    std::mutex mutex;
    ScanStream* owner = nullptr;
    bool closed = false; // the producer ended or the consumer stopped: nothing more is queued
    std::stop_source stop;
    std::atomic<Node*> pending{nullptr}; // sent, not yet taken; the latest first
    std::deque<Item> taken;              // the consumer's: taken, not yet delivered

    ~Channel() { dropPending(); }

    bool push(Item item) {
        std::lock_guard lock(mutex);
        if (closed || owner == nullptr) {
            return false;
        }
        closed = std::holds_alternative<End>(item);
        auto* node = new Node{std::move(item)};
        Node* head = pending.load(std::memory_order_relaxed);
        do {
            node->next = head;
        } while (
            !pending.compare_exchange_weak(head, node, std::memory_order_release, std::memory_order_relaxed));
        if (head == nullptr) {
            ScanStream* stream = owner;
            QMetaObject::invokeMethod(
                stream, [stream] { stream->drain(); }, Qt::QueuedConnection);
        }
        return !closed;
    }

    // Moves what was sent, in the order it was sent, behind what is taken already. Main thread.
    void take() {
        Node* node = pending.exchange(nullptr, std::memory_order_acquire);
        std::vector<Node*> sent;
        for (; node != nullptr; node = node->next) {
            sent.push_back(node);
        }
        for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
            taken.push_back(std::move((*it)->item));
            delete *it;
        }
    }

    void dropPending() {
        Node* node = pending.exchange(nullptr, std::memory_order_acquire);
        while (node != nullptr) {
            delete std::exchange(node, node->next);
        }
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
    }
    channel_->dropPending();
    channel_->taken.clear();
    if (!over_) {
        cancelled_ = true;
    }
    channel_->stop.request_stop();
}

void ScanStream::drain() {
    channel_->take();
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
