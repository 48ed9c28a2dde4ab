// For the tests: a program whose first thread ends (pthread_exit in main) while a second one runs
// on, the shape in which /proc reads the whole process as a zombie. The second thread appends a
// byte to the file named by the first argument every 10 ms, so that a test can tell it still runs
// without asking /proc.
#include <chrono>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 64;
    const int beat = ::open(argv[1], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (beat < 0)
        return 73;
    std::thread([beat] {
        while (true) {
            (void)::write(beat, ".", 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }).detach();
    ::pthread_exit(nullptr);
}
