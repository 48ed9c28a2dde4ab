#pragma once
/// The failure that task operations throw: one complete sentence that the user reads.
///
/// Example:
///     try { service.save(task, std::nullopt, /*load=*/true); }
///     catch (const TaskError &error) { showNotice(error.description()); }

#include <QByteArray>
#include <QString>
#include <exception>

class TaskError final : public std::exception {
public:
    explicit TaskError(QString description);

    /// The whole message, as shown to the user.
    const QString &description() const { return m_description; }

    /// The same message in UTF-8.
    const char *what() const noexcept override;

    /// Two errors are equal when their texts are.
    bool operator==(const TaskError &other) const { return m_description == other.m_description; }

private:
    QString m_description;
    QByteArray m_utf8;
};
