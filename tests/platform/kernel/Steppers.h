// Created threads that take one step at a time, for watching the gate.
// DosCreateThread passes no argument, so each stepper is a function of its
// own over a global record.
#pragma once

#include "kernel/kernel.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <thread>

struct Stepper {
    std::atomic<int> steps{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    std::atomic<std::uint32_t> sleepMs{1};
    TID tid = 0;
    bool started = false;
};

template <int N> Stepper stepper;

template <int N> void stepperMain() {
    Stepper& self = stepper<N>;
    while (!self.stop) {
        ++self.steps;
        DosSleep(self.sleepMs);
    }
    self.ended = true;
}

// Waits for a condition that a correct kernel makes true soon; the limit only
// keeps a broken one from hanging the run.
template <typename Condition> bool eventually(Condition condition) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Long enough for a thread that is free to run to take many steps.
inline void quietWindow() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

template <int N> void startStepper(std::uint32_t sleepMs = 1) {
    Stepper& s = stepper<N>;
    s.steps = 0;
    s.stop = false;
    s.ended = false;
    s.sleepMs = sleepMs;
    ASSERT_EQ(DosCreateThread(stepperMain<N>, &s.tid, nullptr), NO_ERROR);
    s.started = true;
}

template <int N> void stopStepper() {
    Stepper& s = stepper<N>;
    if (!s.started) {
        return;
    }
    s.started = false;
    s.stop = true;
    DosResumeThread(s.tid);
    EXPECT_TRUE(eventually([&] { return s.ended.load(); }));
}
