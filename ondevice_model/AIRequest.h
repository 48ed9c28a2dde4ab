#pragma once
/// One call to a language model.
///
/// Example: AIRequest{u"You help."_s, u"Sentence: at 9"_s, schema, /*maxTokens=*/80, /*greedy=*/true}

#include "ondevice_model/AISchema.h"

#include <QString>
#include <optional>

struct AIRequest {
    QString instructions; ///< the standing instructions of the conversation
    QString prompt;       ///< the one prompt to answer
    /// When present, the answer must be one JSON value of this shape; otherwise it is free text.
    std::optional<AISchema> schema;
    qint64 maxTokens = 0; ///< the most tokens the answer may have
    bool greedy = false;  ///< always take the most likely next token instead of sampling

    bool operator==(const AIRequest &) const = default;
};
