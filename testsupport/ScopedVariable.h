#pragma once
/// Sets an environment variable while it lives, then puts back what was there (or unsets it).
/// For tests that point a program they start (the run wrapper, the launchctl stand-in) at a
/// temporary home or state folder.
///
/// Example: const ScopedVariable home("HOME", QFile::encodeName(fakes.home()));

#include <QByteArray>
#include <QtGlobal>

class ScopedVariable final
{
public:
    ScopedVariable(const char *name, const QByteArray &value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};
