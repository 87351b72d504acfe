#pragma once

#include "Wrenbase/Scan/ScanEvent.h"

#include <QObject>

#include <exception>
#include <memory>
#include <stop_token>

namespace Spacewren {

// The events of one whole-disk scan, delivered on the main thread.
//
// Consumer (main thread): connect to `eventArrived`, then to `ended` and `failed`. Every event arrives in the
// order it was sent, then exactly one of `ended` (the scan is over) or `failed` (it stopped with the error,
// e.g. Wrenbase::Cancelled when the producer gave up on its own). `cancel()` or destroying the stream stops
// the scan: no signal at all arrives after that, not even from events already sent.
//
// Producer (any thread): take a `Sink` on the main thread when the stream is made, hand it to the work, and
// `send` events, then `finish()` or `fail(error)` once. The sink's `stopToken()` is stopped when the consumer
// cancels; the work checks it and ends. Anything sent after the end or after cancellation is dropped, so the
// producer needs no care about the consumer's lifetime.
class ScanStream : public QObject {
    Q_OBJECT

  public:
    class Sink {
      public:
        // False once nothing more will be delivered (the stream ended, was cancelled or destroyed).
        bool send(Wrenbase::ScanEvent event) const;
        void finish() const;
        void fail(std::exception_ptr error) const;
        std::stop_token stopToken() const;

      private:
        friend class ScanStream;
        struct Channel;
        explicit Sink(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {}
        std::shared_ptr<Channel> channel_;
    };

    explicit ScanStream(QObject* parent = nullptr);
    ~ScanStream() override;

    // The producer's end; every sink of one stream feeds the same consumer.
    Sink sink() const;

    // Stops the scan; nothing is delivered afterwards. Harmless after the end.
    void cancel();
    bool isCancelled() const { return cancelled_; }
    // True once `ended` or `failed` was emitted.
    bool isOver() const { return over_; }

  signals:
    void eventArrived(const Wrenbase::ScanEvent& event);
    void ended();
    void failed(std::exception_ptr error);

  private:
    void drain();

    std::shared_ptr<Sink::Channel> channel_;
    bool cancelled_ = false;
    bool over_ = false;
};

} // namespace Spacewren

Q_DECLARE_METATYPE(Wrenbase::ScanEvent)
Q_DECLARE_METATYPE(std::exception_ptr)
