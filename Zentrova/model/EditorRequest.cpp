/*
 * Builds editor requests, pairing a newly created UUID with the caller's values, which are moved
 * in, not copied.
 */
#include "Zentrova/model/EditorRequest.h"

EditorRequest EditorRequest::make(TaskDefinition task, std::optional<JobEntry> replacing,
                                  std::optional<QString> scrollTo, std::optional<QString> describe)
{
    return {QUuid::createUuid(), std::move(task), std::move(replacing), std::move(scrollTo), std::move(describe)};
}
