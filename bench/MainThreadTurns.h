#pragma once

// Times every turn of the main thread while a page does its work: each pass of the event loop (all posted
// events, the timers and sockets due, the paints) and each call the benchmark makes itself, as a user would
// by a click. The longest turn is the longest the window cannot answer input.
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>

class MainThreadTurns {
  public:
    // The goal: one frame at 60 Hz.
    static constexpr double goalMs = 16.0;

    // Runs `work` as one turn.
    template <typename Work> void run(Work work) {
        QElapsedTimer clock;
        clock.start();
        work();
        count(double(clock.nsecsElapsed()) / 1e6);
    }

    // Passes of the event loop until `done` holds (two minutes at most); answers whether it held. An idle
    // pass sleeps a moment, so that the pool's threads have the cores as they would in the application.
    template <typename Done> bool until(Done done) {
        const QDeadlineTimer deadline(120'000);
        while (!done()) {
            if (deadline.hasExpired()) {
                return false;
            }
            pass();
        }
        return true;
    }

    // Passes of the event loop for `ms` milliseconds.
    void settle(int ms) {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            pass();
        }
    }

    double longestMs() const { return longest_; }
    int turns() const { return turns_; }
    int overGoal() const { return over_; }
    void reset() { *this = MainThreadTurns(); }

  private:
    void pass() {
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (ms < 0.05) {
            QThread::usleep(200);
            return;
        }
        count(ms);
    }

    void count(double ms) {
        // With SPACEWREN_BENCH_SLOW_EVENTS set, each turn past half the goal is named by its number, to tell
        // which step of the page's work it was.
        if (ms > goalMs / 2 && qEnvironmentVariableIsSet("SPACEWREN_BENCH_SLOW_EVENTS")) {
            std::fprintf(stderr, "slow turn %d: %.1f ms\n", turns_, ms);
        }
        ++turns_;
        longest_ = std::max(longest_, ms);
        over_ += ms > goalMs ? 1 : 0;
    }

    double longest_ = 0;
    int turns_ = 0;
    int over_ = 0;
};

// The application of a benchmark: with SPACEWREN_BENCH_SLOW_EVENTS set, every event that keeps the main
// thread past the goal is named on stderr (receiver and event type), to find what a long turn was made of.
class TimedApplication : public QApplication {
  public:
    TimedApplication(int& argc, char** argv)
        : QApplication(argc, argv), logs_(qEnvironmentVariableIsSet("SPACEWREN_BENCH_SLOW_EVENTS")) {}

    bool notify(QObject* receiver, QEvent* event) override {
        if (!logs_ || depth_ > 0) {
            return QApplication::notify(receiver, event);
        }
        ++depth_;
        const int type = event->type();
        // Taken before: the event may delete its receiver.
        const char* name = receiver->metaObject()->className();
        QElapsedTimer clock;
        clock.start();
        const bool done = QApplication::notify(receiver, event);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        --depth_;
        if (ms > MainThreadTurns::goalMs / 2) {
            std::fprintf(stderr, "slow event: %.1f ms, type %d, to %s\n", ms, type, name);
        }
        return done;
    }

  private:
    bool logs_;
    int depth_ = 0;
};
