#pragma once
/// File queries answered by the real file system, with the home folder of a test: paths in a
/// test's temporary folder are checked for real, and "~" means the test's home.
///
/// Example: FakeFileQueries files(home.path());

#include "checks/FileQueries.h"

class FakeFileQueries final : public FileQueries
{
public:
    explicit FakeFileQueries(QString home) : m_home(std::move(home)) {}

    bool exists(const QString &path) const override { return m_system.exists(path); }
    bool isFolder(const QString &path) const override { return m_system.isFolder(path); }
    bool isExecutableFile(const QString &path) const override { return m_system.isExecutableFile(path); }
    QString homePath() const override { return m_home; }

private:
    SystemFileQueries m_system;
    QString m_home;
};
