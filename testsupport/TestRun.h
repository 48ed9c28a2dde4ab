#pragma once
/// Runs every test of a test program inside a Qt application object of the given type, then,
/// in a sanitizer build, checks for leaks once the application object and its threads are gone,
/// instead of at exit.
///
/// At exit the check would race the threads Qt has just stopped: QThread::wait() returns before
/// the thread has run its thread-exit destructors, and OpenSSL frees a thread's own state (its
/// error queue and random generators) in one of them. OpenSSL's exit handler, which runs before
/// the check, drops those destructors, so a network thread still on its way out left that state
/// behind whenever the machine was busy. Run here, the check finds such a thread still alive,
/// with its state in hand, or already done.
///
/// Example: int main(int argc, char **argv) { return TestRun::run<QCoreApplication>(argc, argv); }

#include <gmock/gmock.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace TestRun {

template <typename Application>
int run(int &argc, char **argv)
{
    int status = 0;
    {
        Application app(argc, argv);
        testing::InitGoogleMock(&argc, argv);
        status = RUN_ALL_TESTS();
    }
#if defined(__SANITIZE_ADDRESS__)
    // Ends the process as the exit check would when there are leaks, and turns that check off.
    __lsan_do_leak_check();
#endif
    return status;
}

} // namespace TestRun
