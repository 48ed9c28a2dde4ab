#pragma once
/// A language model behind one small interface, so that nothing else touches a platform model.
/// Implementations: AppleOnDeviceModel (the platform's on-device model) and FakeModel (a script).
/// Callers hold a model as std::shared_ptr<AIModel>: a call that outlives its caller keeps the
/// model alive until it returns.
///
/// Example:
///     std::stop_source cancel;
///     const AIResult<QString> reply = model->respond(request, cancel.get_token());
///     if (const auto *failure = std::get_if<AIFailure>(&reply)) log(failure->message);

#include "ondevice_model/AIAvailability.h"
#include "ondevice_model/AIFailure.h"
#include "ondevice_model/AIRequest.h"

#include <QString>
#include <stop_token>

class AIModel {
public:
    virtual ~AIModel() = default;

    /// Whether the model can answer now, and why not. No side effects.
    virtual AIAvailability availability() const = 0;

    /// The model's context window in tokens. No side effects.
    virtual qint64 contextSize() const = 0;

    /// Answers one request on the calling thread, blocking until the answer, a failure, or (when
    /// the model honours it) the caller's cancellation through `cancel`. Never throws: every
    /// failure is an AIFailure, and cancellation is AIFailure::cancelled(). Safe to call from
    /// several threads at once.
    virtual AIResult<QString> respond(const AIRequest &request, std::stop_token cancel) = 0;

    /// Lets the model prepare for requests carrying these instructions; may do nothing. Never fails.
    virtual void prewarm(const QString &instructions) = 0;

protected:
    AIModel() = default;
    AIModel(const AIModel &) = default;
    AIModel &operator=(const AIModel &) = default;
};
