// A stand-in for the platform's "plutil -lint" on machines that lack it: it reads each file with
// the library's own property-list readers and answers in the platform tool's form, "<path>: OK"
// with status 0, or "<path>: <what is wrong>" with status 1.

#include "launchd/Plist.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <cstring>

static void writeLine(std::FILE *stream, const QByteArray &path, const QByteArray &message)
{
    std::fprintf(stream, "%s: %s\n", path.constData(), message.constData());
}

static bool lintFile(const QByteArray &path)
{
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly)) {
        writeLine(stderr, path, "file does not exist or is not readable (" + file.errorString().toUtf8() + ")");
        return false;
    }
    const auto result = Plist::read(file.readAll());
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
