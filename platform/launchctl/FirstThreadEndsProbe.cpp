// For the tests: a program whose first thread ends (pthread_exit in main) while a second one runs
// on, the shape in which /proc reads the whole process as a zombie. The running thread appends a
// byte to the file named by the first argument every 10 ms, so that a test can tell it still runs
// without asking /proc.
//
// With "replace" as the second argument no thread lasts: each starts the next and ends at once,
// so that a look at /proc/<pid>/task mostly finds the threads it listed gone by the time it reads
// them.
#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int beat = -1;
std::atomic<Clock::rep> lastBeat{0};

void beatEvery10Milliseconds()
{
    const Clock::rep now = Clock::now().time_since_epoch().count();
    Clock::rep last = lastBeat.load();
    if (Clock::duration(now - last) >= std::chrono::milliseconds(10) && lastBeat.compare_exchange_strong(last, now))
        (void)::write(beat, ".", 1);
}

void *relay(void *)
{
    beatEvery10Milliseconds();
    pthread_attr_t detached;
    pthread_attr_init(&detached);
    pthread_attr_setdetachstate(&detached, PTHREAD_CREATE_DETACHED);
    pthread_t next;
    // A machine short of threads for a moment is waited out: the relay must not end.
    while (::pthread_create(&next, &detached, relay, nullptr) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pthread_attr_destroy(&detached);
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    const bool replace = argc == 3 && std::strcmp(argv[2], "replace") == 0;
    if (argc != 2 && !replace)
        return 64;
    beat = ::open(argv[1], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (beat < 0)
        return 73;
    if (replace) {
        relay(nullptr);
    } else {
        std::thread([] {
            while (true) {
                (void)::write(beat, ".", 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }).detach();
    }
    ::pthread_exit(nullptr);
}
