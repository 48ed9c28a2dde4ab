/*
 * Encodes the message at construction, so what() only returns a pointer.
 */
#include "tasks/TaskError.h"

#include <utility>

// m_utf8 is built from m_description, which must stay declared first.
TaskError::TaskError(QString description)
    : m_description(std::move(description))
    , m_utf8(m_description.toUtf8())
{
}

const char *TaskError::what() const noexcept
{
    return m_utf8.constData();
}
