/*
 * Checks how a ScanStream carries events from a producer, possibly on another thread, to slots on
 * the main thread. The producer holds a sink and calls send, then finish or fail; the stream
 * queues these and emits eventArrived, ended or failed once the main thread's event loop runs. The
 * tests therefore run the loop before they read what was delivered. Cancelling or destroying the
 * stream drops queued events and signals a stop to the producer through its sink. The last test
 * covers the futures of FakeEngine, answered from the event loop or by hand.
 */
#include "Spacewren/Services/ScanStream.h"

#include "Support/App/FakeEngine.h"

#include <QCoreApplication>
#include <QTest>

#include <gmock/gmock.h>

#include <stdexcept>
#include <thread>

using namespace Spacewren;
using Wrenbase::ScanEvent;

namespace {

ScanEvent progress(std::int64_t bytes) {
    return ScanEvent{ScanEvent::Progress{"/x", bytes}};
}

// The connections capture this without a context object, so nothing disconnects them when the
// recorder goes: it must stay in place and alive while the stream can still emit.
struct Recorder {
    std::vector<std::int64_t> bytes;
    int ended = 0;
    std::vector<std::string> failures;

    void watch(ScanStream& stream) {
        QObject::connect(&stream, &ScanStream::eventArrived, [this](const ScanEvent& event) {
            bytes.push_back(std::get<ScanEvent::Progress>(event.value).scannedBytes);
        });
        QObject::connect(&stream, &ScanStream::ended, [this] { ++ended; });
        QObject::connect(&stream, &ScanStream::failed, [this](std::exception_ptr error) {
            // An exception_ptr can only be read by rethrowing it; the message is kept for
            // comparison.
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                failures.push_back(e.what());
            }
        });
    }
};

} // namespace

TEST(ScanStream, DeliversEventsFromAWorkerInOrderThenOneEnd) {
    ScanStream stream;
    Recorder recorder;
    recorder.watch(stream);
    auto sink = stream.sink();
    std::thread worker([sink] {
        for (int i = 0; i < 1000; ++i) {
            sink.send(progress(i));
        }
        sink.finish();
        // The first ending wins: after finish a send is refused and returns false, and the late
        // fail reaches no slot.
        EXPECT_FALSE(sink.send(progress(-1)));
        sink.fail(std::make_exception_ptr(std::runtime_error("late")));
    });
    worker.join();
    EXPECT_TRUE(recorder.bytes.empty()); // nothing is delivered outside the main thread's event loop
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.ended == 1; }, 30000))
        << "waited for recorder.ended == 1";
    // One more pass of the loop, so that a second end or the late failure would show if it had
    // been queued.
    QCoreApplication::processEvents();
    ASSERT_EQ(recorder.bytes.size(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(recorder.bytes[i], i);
    }
    EXPECT_TRUE(recorder.failures.empty());
    EXPECT_TRUE(stream.isOver());
    EXPECT_FALSE(stream.isCancelled());
}

TEST(ScanStream, EventsSentWhileTheMainThreadTakesThemAllArriveInOrder) {
    ScanStream stream;
    Recorder recorder;
    recorder.watch(stream);
    auto sink = stream.sink();
    // The worker keeps sending while the main thread takes what has come: each side holds the queue in turn.
    std::thread worker([sink] {
        for (int i = 0; i < 20'000; ++i) {
            sink.send(progress(i));
            if (i % 500 == 0) {
                std::this_thread::yield();
            }
        }
        sink.finish();
    });
    // The wait comes before the join so that the main thread delivers while the worker is still
    // sending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.ended == 1; }, 60'000));
    worker.join();
    ASSERT_EQ(recorder.bytes.size(), 20'000u);
    for (int i = 0; i < 20'000; ++i) {
        ASSERT_EQ(recorder.bytes[i], i);
    }
}

TEST(ScanStream, ASlotThatCancelsStopsTheRestOfWhatWasTaken) {
    ScanStream stream;
    std::vector<std::int64_t> seen;
    QObject::connect(&stream, &ScanStream::eventArrived, [&](const ScanEvent& event) {
        seen.push_back(std::get<ScanEvent::Progress>(event.value).scannedBytes);
        // All ten events and the end are queued before the loop runs. Cancelling at the third,
        // value 2, drops 3 to 9 and the end as well.
        if (seen.size() == 3) {
            stream.cancel();
        }
    });
    int ends = 0;
    QObject::connect(&stream, &ScanStream::ended, [&] { ++ends; });
    auto sink = stream.sink();
    for (int i = 0; i < 10; ++i) {
        sink.send(progress(i));
    }
    sink.finish();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(stream.isCancelled());
}

TEST(ScanStream, FailureCarriesTheError) {
    ScanStream stream;
    Recorder recorder;
    recorder.watch(stream);
    // Each sink() call gives a handle on the same stream, so the failure sent through the second
    // ends what the first began.
    stream.sink().send(progress(1));
    stream.sink().fail(std::make_exception_ptr(std::runtime_error("disk gone")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.failures.size() == 1u; }, 30000))
        << "waited for recorder.failures.size() == 1u";
    EXPECT_EQ(recorder.failures[0], "disk gone");
    EXPECT_THAT(recorder.bytes, testing::ElementsAre(1));
    EXPECT_EQ(recorder.ended, 0);
}

TEST(ScanStream, CancellingStopsTheProducerAndDeliversNothingMore) {
    ScanStream stream;
    Recorder recorder;
    recorder.watch(stream);
    auto sink = stream.sink();
    // The consumer cancels from its first event; events already queued behind it are dropped.
    QObject::connect(&stream, &ScanStream::eventArrived, &stream, [&stream] { stream.cancel(); });
    sink.send(progress(1));
    sink.send(progress(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.bytes.size() == 1u; }, 30000))
        << "waited for recorder.bytes.size() == 1u";
    EXPECT_TRUE(sink.stopToken().stop_requested());
    EXPECT_FALSE(sink.send(progress(3)));
    sink.finish();
    QTest::qWait(50);
    EXPECT_THAT(recorder.bytes, testing::ElementsAre(1));
    EXPECT_EQ(recorder.ended, 0);
    EXPECT_TRUE(stream.isCancelled());
}

TEST(ScanStream, DestroyingTheStreamStopsTheProducer) {
    Recorder recorder;
    auto stream = std::make_unique<ScanStream>();
    recorder.watch(*stream);
    auto sink = stream->sink();
    sink.send(progress(1));
    stream.reset();
    EXPECT_TRUE(sink.stopToken().stop_requested());
    EXPECT_FALSE(sink.send(progress(2)));
    sink.finish();
    QTest::qWait(50);
    EXPECT_TRUE(recorder.bytes.empty());

    // Destroyed by its own consumer while delivering.
    auto owned = std::make_unique<ScanStream>();
    int seen = 0;
    QObject::connect(owned.get(), &ScanStream::eventArrived, [&] {
        ++seen;
        // The stream is deleted inside its own signal, so the delivery must not touch it again or
        // go on to event 2.
        owned.reset();
    });
    auto second = owned->sink();
    second.send(progress(1));
    second.send(progress(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen == 1; }, 30000)) << "waited for seen == 1";
    QTest::qWait(50);
    EXPECT_EQ(seen, 1);
}

TEST(FakeEngine, AnswersLaterOrWhenTheTestFinishesTheCall) {
    TestSupport::FakeEngine engine;
    // A preset answer is given from the event loop, so the future is still unfinished right after
    // the call.
    engine.historyOp.answer = std::vector<Wrenbase::DeletionLogEntry>{};
    auto answered = engine.history(5);
    EXPECT_FALSE(answered.isFinished());
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.isFinished(); }, 30000));
    EXPECT_EQ(std::get<0>(engine.historyOp.calls.at(0)), 5);

    auto pending = engine.deleteSimulatorRuntime("R1");
    EXPECT_EQ(engine.deleteSimulatorRuntimeOp.pendingCount(), 1u);
    // With no answer set, the call stays pending until the test ends it; fail finishes the future
    // at once, with no event loop needed.
    engine.deleteSimulatorRuntimeOp.fail(WrenbaseDirect::SimulatorError{});
    ASSERT_TRUE(pending.isFinished());
    EXPECT_THROW(pending.waitForFinished(), WrenbaseDirect::SimulatorError);

    auto duplicates = engine.findDuplicates();
    duplicates.cancel();
    EXPECT_TRUE(engine.findDuplicatesOp.oldestCancelled());
}
