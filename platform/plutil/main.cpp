// A stand-in for the platform's "plutil -lint" on machines that lack it: it reads each file with
// the library's own property-list readers and answers in the platform tool's form, "<path>: OK"
// with status 0, or "<path>: <what is wrong>" with status 1.
//
// Only regular files are linted, and of them only those the catalog would read: what is opened is
// judged by its descriptor (links followed), nothing is waited on (a pipe nobody writes to is
// refused at once) and no more than LaunchJob::fileSizeLimit bytes are read, so no file put at the
// path, nor one swapped in after the caller looked, can hold the linter up or fill its memory.

#include "launchd/LaunchJob.h"
#include "launchd/Plist.h"
#include "tasks/Files.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstring>

static void writeLine(std::FILE *stream, const QByteArray &path, const QByteArray &message)
{
    std::fprintf(stream, "%s: %s\n", path.constData(), message.constData());
}

static bool lintFile(const QByteArray &path)
{
    const Files::BoundedRead read = Files::readRegularNativeFile(path, LaunchJob::fileSizeLimit);
    switch (read.status) {
    case Files::BoundedRead::Status::Read:
        break;
    case Files::BoundedRead::Status::TooBig:
        writeLine(stderr, path,
                  "The file is larger than " + QByteArray::number(LaunchJob::fileSizeLimit / (1024 * 1024))
                      + " MiB, more than any launchd job needs, so it isn't read.");
        return false;
    case Files::BoundedRead::Status::NotRegular:
        writeLine(stderr, path, "Only regular files are linted: " + read.reason.toUtf8() + '.');
        return false;
    case Files::BoundedRead::Status::Missing:
    case Files::BoundedRead::Status::Failed:
        writeLine(stderr, path, "file does not exist or is not readable (" + read.reason.toUtf8() + ")");
        return false;
    }
    const auto result = Plist::read(read.data);
    if (const auto *error = std::get_if<PlistError>(&result)) {
        writeLine(stderr, path, error->message.toUtf8());
        return false;
    }
    writeLine(stdout, path, "OK");
    return true;
}

int main(int argc, char **argv)
{
    if (argc < 3 || std::strcmp(argv[1], "-lint") != 0) {
        std::fprintf(stderr, "usage: plutil -lint file...\n");
        return 1;
    }
    bool allValid = true;
    for (int i = 2; i < argc; ++i)
        allValid = lintFile(QByteArray(argv[i])) && allValid;
    return allValid ? 0 : 1;
}
